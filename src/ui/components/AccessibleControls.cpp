#include "ui/components/AccessibleControls.h"

#include "ui/components/CheckBox.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Switch.h"

#include <QAccessible>
#include <QAccessibleWidget>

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

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("vantermoor::ui::Switch") || className == QLatin1String("vantermoor::ui::CheckBox")) {
        return new AccessibleToggle(widget);
    }
    if (className == QLatin1String("vantermoor::ui::ProgressIndicator")) return new AccessibleProgress(widget);
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vantermoor::ui
