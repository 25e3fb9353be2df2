/*
 * Makes the leading part of a tile a button that switches the action's setting, but only while the
 * model holds an on/off read of that setting. Otherwise it is a passive heading that lets presses
 * and keys pass through to the widget beneath. Each time the action status or scene activity
 * changes, follow recomputes the content, the interactive flag, the focus policy, the enabled
 * state and the accessible name. paintEvent and the input handlers branch on that flag. An
 * accessibility factory, installed once, makes assistive tools see the same switch between a
 * button and static text.
 */
#include "ui/tiles/QuickActionLabel.h"

#include "app/model/AppModel.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/Shapes.h"
#include "ui/tiles/ActionGlyph.h"
#include "ui/tiles/TileBinding.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

namespace {

// While it only shows the heading, assistive tools read the label as text, not as a button.
class AccessibleLabel : public QAccessibleWidget {
public:
    // Starts with the Button role and clicked as its controlling signal; role() below picks the
    // actual role on every call.
    explicit AccessibleLabel(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) { addControllingSignal(QStringLiteral("clicked(bool)")); }

    QAccessible::Role role() const override { return label()->isInteractive() ? QAccessible::Button : QAccessible::StaticText; }
    QStringList actionNames() const override { return label()->isInteractive() ? QStringList{pressAction()} : QStringList(); }
    void doAction(const QString &action) override {
        // Clicks through assistive tools only when the label is both interactive and enabled, so
        // nothing toggles while the action waits.
        if (action == pressAction() && label()->isInteractive() && label()->isEnabled()) label()->click();
    }

private:
    QuickActionLabel *label() const { return static_cast<QuickActionLabel *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object) {
    // Matches the fully qualified meta-object class name of QuickActionLabel; any other object
    // gets nullptr, leaving it to other factories.
    if (className == QLatin1String("vantermoor::ui::QuickActionLabel") && object && object->isWidgetType()) {
        return new AccessibleLabel(static_cast<QWidget *>(object));
    }
    return nullptr;
}

void installAccessibleFactory() {
    // A function-local static, so the factory is installed only once however many labels are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QuickActionLabel::QuickActionLabel(AppModel &model, ActionDefinition action, bool showDetail, bool showStatus, qreal verticalPadding, QWidget *parent)
    : HoverButton(parent), m_model(model), m_action(std::move(action)), m_showDetail(showDetail), m_showStatus(showStatus),
      m_verticalPadding(verticalPadding) {
    installAccessibleFactory();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setToolTip(m_action.detail);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Checked at click time, because the connection lasts while the flag changes with each
        // follow.
        if (m_interactive) m_model.toggle(m_action);
    });
    followActionStatus(model, this, [this] { follow(); });
    followSceneActivity(model, this, [this] { follow(); });
    // Runs once now, so the flag, focus policy and content are set before the first show.
    follow();
}

void QuickActionLabel::follow() {
    QuickActionHeading::Content content = QuickActionHeading::contentFor(m_model, m_action, m_showDetail, m_showStatus);
    std::optional<bool> on;
    // on stays empty unless the action has a setting key, the model holds a state for it, that
    // state reads as a value, and the value yields a boolean.
    if (const std::optional<SettingKey> key = m_action.interaction().key()) {
        const auto found = m_model.states().find(*key);
        if (found != m_model.states().end()) {
            if (const std::optional<SettingValue> read = found->second.settingValue()) on = read->boolValue();
        }
    }
    m_interactive = on.has_value();
    // Tab focus only, and none while passive, so keyboard navigation skips a plain heading.
    setFocusPolicy(m_interactive ? Qt::TabFocus : Qt::NoFocus);
    // Waits, and fades, with the rest of its tile also where it is no button; meanwhile the
    // pointer reaches the tile beneath it, whose secondary click still offers the details.
    const bool waiting = actionWaits(m_model, m_action.id);
    setEnabled(!waiting);
    // Transparent while waiting, so presses reach the tile beneath instead of stopping at the
    // disabled label.
    setAttribute(Qt::WA_TransparentForMouseEvents, waiting);
    // Named after what a click does.
    setAccessibleName(m_interactive ? (*on ? QStringLiteral("关闭") : QStringLiteral("开启")) + m_action.name : m_action.name);
    setAccessibleDescription(content.secondLine);
    // Geometry and the height memo are reset only when the content changed. The repaint below
    // always runs, because the enabled and interactive states change the drawing but are not part
    // of the content.
    if (content != m_content) {
        m_content = std::move(content);
        m_heights.forget();
        updateGeometry();
    }
    update();
}

int QuickActionLabel::heightForWidth(int width) const {
    return m_heights.height(width, [this](int wide) {
        // The heading's height at that width plus the padding above and below, rounded up.
        return static_cast<int>(std::ceil(QuickActionHeading::height(m_content, wide) + 2 * m_verticalPadding));
    });
}

QSize QuickActionLabel::sizeHint() const {
    const int width = static_cast<int>(std::ceil(QuickActionHeading::idealWidth(m_content)));
    return QSize(width, heightForWidth(width));
}

// The minimum height is the one needed at a width of 200.
QSize QuickActionLabel::minimumSizeHint() const { return QSize(static_cast<int>(ActionGlyph::side), heightForWidth(200)); }

void QuickActionLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    const QRectF inner = box.adjusted(0, m_verticalPadding, 0, -m_verticalPadding);
    if (!m_interactive) {
        // Passive: the heading alone, with no button chrome, drawn at the disabled opacity while
        // waiting.
        paintWithOpacity(painter, box, isEnabled() ? 1.0 : disabledButtonOpacity,
                         [&](QPainter &layer) { QuickActionHeading::paint(layer, inner, palette(), m_content); });
        return;
    }
    QuietButtonStyle::paint(painter, box, palette(), state(),
                            [&](QPainter &layer) { QuickActionHeading::paint(layer, inner, palette(), m_content); });
}

// Not a button while it only shows the heading: presses pass to the tile beneath.
void QuickActionLabel::mousePressEvent(QMouseEvent *event) {
    if (!m_interactive) {
        // An ignored event is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    HoverButton::mousePressEvent(event);
}

void QuickActionLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_interactive) {
        event->ignore();
        return;
    }
    HoverButton::mouseReleaseEvent(event);
}

void QuickActionLabel::keyPressEvent(QKeyEvent *event) {
    if (!m_interactive) {
        event->ignore();
        return;
    }
    HoverButton::keyPressEvent(event);
}

} // namespace vantermoor::ui
