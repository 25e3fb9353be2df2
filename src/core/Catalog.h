#pragma once

#include "core/Models.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the user can do: the built-in panel actions, how each is offered, and what a scene may hold.
namespace vantermoor {

// The choosers an action can open.
enum class ActionChoice { audio, energy, resolution, disks, music };
// The case name: "audio", "energy", "resolution", "disks", "music".
QString rawValue(ActionChoice choice);
inline size_t qHash(ActionChoice choice, size_t seed = 0) { return ::qHash(static_cast<int>(choice), seed); }

// "windows": the id of the action a scene runs by itself.
QString rawValue(SceneAutomaticAction action);

// How an action is offered: a switch, a chooser, a one-click action, an action reviewed before
// it runs, or nothing.
class ActionInteraction {
public:
    enum class Case { toggle, choice, immediate, review, unavailable };

    static ActionInteraction toggle(SettingKey key) { return ActionInteraction(Case::toggle, key, {}); }
    static ActionInteraction choice(ActionChoice choice) { return ActionInteraction(Case::choice, {}, choice); }
    static ActionInteraction immediate() { return ActionInteraction(Case::immediate, {}, {}); }
    static ActionInteraction review() { return ActionInteraction(Case::review, {}, {}); }
    static ActionInteraction unavailable() { return ActionInteraction(Case::unavailable, {}, {}); }

    Case kind() const { return m_case; }
    // The payloads: the key of a toggle, the chooser of a choice; absent otherwise.
    std::optional<SettingKey> key() const { return m_key; }
    std::optional<ActionChoice> choiceValue() const { return m_choice; }

    friend bool operator==(const ActionInteraction &, const ActionInteraction &) = default;

private:
    ActionInteraction(Case kind, std::optional<SettingKey> key, std::optional<ActionChoice> choice)
        : m_case(kind), m_key(key), m_choice(choice) {}

    Case m_case;
    std::optional<SettingKey> m_key;
    std::optional<ActionChoice> m_choice;
};

// One panel action.
struct ActionDefinition {
    // A switch bound to a setting, any other action, or an action that is not available.
    class Kind {
    public:
        enum class Case { toggle, action, pending };

        static Kind toggle(SettingKey key) { return Kind(Case::toggle, key); }
        static Kind action() { return Kind(Case::action, std::nullopt); }
        static Kind pending() { return Kind(Case::pending, std::nullopt); }

        Case kind() const { return m_case; }
        std::optional<SettingKey> key() const { return m_key; }

    private:
        Kind(Case kind, std::optional<SettingKey> key) : m_case(kind), m_key(key) {}

        Case m_case;
        std::optional<SettingKey> m_key;
    };

    QString id;
    QString name;
    QString symbol;
    QString category;
    QString detail;
    Kind kind;

    ActionDefinition(QString id, QString name, QString symbol, QString category, QString detail, Kind kind);

    // The 26 built-in actions in display order.
    static const std::vector<ActionDefinition> &builtIn();
    // The five category titles, starting with the "all" filter "全部".
    static const QStringList &categories();
    // The built-in action with that id, if any.
    static const ActionDefinition *find(const QString &id);

    ActionInteraction interaction() const;
    // The key when the action is a toggle; absent otherwise.
    std::optional<SettingKey> sceneSetting() const;
    // One line telling what the action does inside a scene.
    QString sceneInstruction() const;
};

// What a scene may contain.
namespace SceneCatalog {

// The scene-only brightness target; not part of the built-in actions.
const ActionDefinition &brightness();
// The built-in actions followed by brightness (27 entries).
const std::vector<ActionDefinition> &all();
// The ids allowed in SceneDefinition::actions: every non-toggle built-in action, plus "dnd".
const QSet<QString> &operationIDs();
// The operations that wait for the user while a scene runs: all but "windows".
const QSet<QString> &interactiveIDs();

} // namespace SceneCatalog

// The interactive actions of a running scene still waiting for the user.
struct SceneActionQueue {
    QString sceneID;
    QString sceneName;
    QStringList actions;
    qsizetype index = 0;

    // Validates the scene (throwing its error) and keeps its interactive actions in order.
    explicit SceneActionQueue(const SceneDefinition &scene);

    std::optional<QString> current() const;
    qsizetype remaining() const;
    void advance();

    friend bool operator==(const SceneActionQueue &, const SceneActionQueue &) = default;
};

} // namespace vantermoor
