#include "ui/components/AccessibleControls.h"

#include "ui/components/CheckBox.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Switch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

namespace vantermoor::ui {

namespace {

// A checkable control read as `role`, checked while it is on (a switch, a checkbox) or chosen (a
// choice button), whose press and toggle both do exactly what a click does: a switch then only
// asks, and a choice is made by its owner, which alone moves the check marks.
class AccessibleCheckable : public QAccessibleWidget {
public:
    AccessibleCheckable(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        if (const auto *toggle = qobject_cast<const Switch *>(widget())) {
            state.checked = toggle->isOn();
        } else {
            state.checked = static_cast<const QAbstractButton *>(widget())->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }

    void doAction(const QString &action) override {
        if (!widget()->isEnabled()) return;
        if (action == toggleAction() || action == pressAction()) static_cast<QAbstractButton *>(widget())->click();
    }
};

class AccessibleProgress : public QAccessibleWidget {
public:
    explicit AccessibleProgress(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = true;
        return state;
    }
};

// A decoration: no element of its own for assistive tools, which pass over what they read as
// invisible.
class AccessibleDecoration : public QAccessibleWidget {
public:
    explicit AccessibleDecoration(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return QString(); }
};

using Interfaces = QHash<QString, std::function<QAccessibleInterface *(QWidget *)>>;

Interfaces &interfaces() {
    static Interfaces registered;
    return registered;
}

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const auto found = interfaces().constFind(className);
    return found == interfaces().cend() ? nullptr : (*found)(static_cast<QWidget *>(object));
}

} // namespace

void registerAccessibleInterface(const QString &className, std::function<QAccessibleInterface *(QWidget *widget)> make) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    interfaces().insert(className, std::move(make));
}

void installAccessibleControls() {
    static const bool installed = [] {
        const auto toggle = [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleCheckable(widget, QAccessible::CheckBox); };
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::Switch"), toggle);
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::CheckBox"), toggle);
        // Assistive tools look a class up along its base classes: this serves every kind of choice.
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::ChoiceButton"),
                                    [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleCheckable(widget, QAccessible::RadioButton); });
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::ApplicationIcon"),
                                    [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleDecoration(widget); });
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::ProgressIndicator"),
                                    [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleProgress(widget); });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vantermoor::ui
