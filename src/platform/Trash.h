#pragma once

#include <QString>

namespace vantermoor::platform {

// The user's Trash, as the file manager reaches it. Moving an item there never deletes it.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the file or folder at the path into the Trash (under another name when the Trash
    // already holds one of that name); throws the file system's error. Safe to call from any
    // thread: moving caches runs in the background.
    virtual void moveToTrash(const QString &path) = 0;
};

} // namespace vantermoor::platform
