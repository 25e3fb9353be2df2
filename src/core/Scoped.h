#pragma once

// Small guards that undo something when a scope ends, however it ends.

#include <unistd.h>

#include <utility>

namespace vantermoor {

// A file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        if (this != &other) reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }

    // Closes the descriptor held so far (if any) and holds `fd` instead.
    void reset(int fd = -1) noexcept {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes now and reports close's own result (0, or -1 with errno set): after a write, a
    // failing close can be the first sign of lost data.
    int close() noexcept { return ::close(release()); }

private:
    int m_fd = -1;
};

// Raises a flag for the life of the scope and lowers it at the end, also when the scope is left
// by an exception, so that a failure can never leave an operation marked as still in progress.
class FlagScope {
public:
    explicit FlagScope(bool &flag) noexcept : m_flag(flag) { m_flag = true; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;
    ~FlagScope() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace vantermoor
