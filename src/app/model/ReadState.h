#pragma once

#include "core/Models.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace vantermoor {

// One setting's last read: its value, the reason it could not be read, or still loading. The
// model stores only values and reasons; a key without an entry has not been read yet and shows
// like loading.
class ReadState {
public:
    enum class Case { value, unavailable, loading };

    static ReadState value(SettingValue read) { return ReadState(std::move(read)); }
    static ReadState unavailable(QString reason) { return ReadState(Reason{std::move(reason)}); }
    static ReadState loading() { return ReadState(Loading{}); }

    Case kind() const noexcept { return static_cast<Case>(m_state.index()); }
    // The value read; absent for the other cases.
    std::optional<SettingValue> settingValue() const {
        if (const auto *read = std::get_if<SettingValue>(&m_state)) return *read;
        return std::nullopt;
    }
    // The reason shown to the user; empty for the other cases.
    QString reason() const {
        if (const auto *reason = std::get_if<Reason>(&m_state)) return reason->text;
        return {};
    }

    // Exact: levels compare as doubles, not with SettingValue::matches(), so that any change
    // of a read level reaches the views.
    friend bool operator==(const ReadState &, const ReadState &) = default;

private:
    struct Reason {
        QString text;
        friend bool operator==(const Reason &, const Reason &) = default;
    };
    struct Loading {
        friend bool operator==(const Loading &, const Loading &) = default;
    };

    explicit ReadState(std::variant<SettingValue, Reason, Loading> state) : m_state(std::move(state)) {}

    // In the order of Case.
    std::variant<SettingValue, Reason, Loading> m_state;
};

// The last read state of every setting read so far.
using ReadStates = std::map<SettingKey, ReadState, RawValueOrder>;

} // namespace vantermoor
