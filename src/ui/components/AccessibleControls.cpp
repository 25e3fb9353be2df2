#include "ui/components/AccessibleControls.h"

#include "ui/components/CheckBox.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Switch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

namespace vantermoor::ui {

namespace {

class AccessibleToggle : public QAccessibleWidget {
public:
    explicit AccessibleToggle(QWidget *widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {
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
        const auto toggle = [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleToggle(widget); };
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::Switch"), toggle);
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::CheckBox"), toggle);
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::ProgressIndicator"),
                                    [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleProgress(widget); });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vantermoor::ui
