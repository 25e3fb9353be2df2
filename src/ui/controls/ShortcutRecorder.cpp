#include "ui/controls/ShortcutRecorder.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantermoor {

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kHorizontalPadding = 12;
constexpr int kHeight = 28;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The accent colour.
QColor accent(const QPalette &palette) { return palette.color(QPalette::Highlight); }
// A separator line: the label colour's hue, which the caller gives its own opacity.
QColor separator(const QPalette &palette) { return palette.color(QPalette::WindowText); }

// The recorder for assistive tools: a button named by its owner whose value is the stored
// shortcut, not the prompt or warning the title may show while recording.
class AccessibleRecorderButton : public QAccessibleWidget {
public:
    explicit AccessibleRecorderButton(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return static_cast<const RecorderButton *>(widget())->accessibleValue();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override {
        if (action == pressAction()) static_cast<RecorderButton *>(widget())->click();
    }
};

void installAccessibleFactory() {
    static const bool installed = [] {
        ui::registerAccessibleInterface(QStringLiteral("vantermoor::RecorderButton"),
                                        [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleRecorderButton(widget); });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

const QString RecorderButton::kNotSet = QStringLiteral("未设置");

RecorderButton::RecorderButton(const platform::Keyboard &keyboard, platform::SystemSound &sound, QWidget *parent)
    : QAbstractButton(parent), m_keyboard(keyboard), m_recording(sound) {
    setFocusPolicy(Qt::StrongFocus);
    // It fills the frame its owner gives it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFont(ui::QuickStyle::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &RecorderButton::begin);
    ui::FocusRing::attach(this, kCornerRadius);
    installAccessibleFactory();
    refresh();
}

void RecorderButton::setStored(const std::optional<Hotkey> &stored) {
    const std::optional<QString> label = stored ? std::optional(stored->label) : std::nullopt;
    if (label == m_storedLabel) return;
    m_storedLabel = label;
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
}

QString RecorderButton::accessibleValue() const { return m_storedLabel.value_or(kNotSet); }

void RecorderButton::refresh() {
    setText(m_recording.title());
    update();
}

void RecorderButton::begin() {
    m_recording.begin();
    refresh();
    setFocus(Qt::OtherFocusReason);
}

QSize RecorderButton::sizeHint() const {
    // Wide enough for the prompt, so that starting a recording does not resize the control.
    const QFontMetrics metrics(font());
    const int width = std::max(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(ShortcutRecording::kPrompt));
    return QSize(width + 2 * kHorizontalPadding, kHeight);
}

QSize RecorderButton::minimumSizeHint() const { return QSize(2 * kHorizontalPadding + QFontMetrics(font()).height() * 3, kHeight); }

bool RecorderButton::event(QEvent *event) {
    // While recording every key is the shortcut being recorded: no window shortcut takes it
    // first, and Tab does not move the focus.
    if (m_recording.recording()) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void RecorderButton::keyPressEvent(QKeyEvent *event) {
    if (!m_recording.recording()) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A modifier pressed alone is no key press in the platform's terms; the recording waits for
    // the key that comes with it.
    const auto stroke = m_keyboard.keyStroke(*event);
    if (!stroke) return;
    const ShortcutRecording::KeyResult result = m_recording.keyDown(*stroke);
    refresh();
    if (result == ShortcutRecording::KeyResult::Finished) clearFocus();
}

void RecorderButton::focusOutEvent(QFocusEvent *event) {
    // Another window coming to the front leaves the focus where it is, as a popup does; only a
    // focus that moved elsewhere ends the recording.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason && m_recording.sessionActive()) {
        m_recording.finish();
        refresh();
    }
    QAbstractButton::focusOutEvent(event);
}

void RecorderButton::hideEvent(QHideEvent *event) {
    // Its window hid or closed, or the control itself went out of sight: the recording ends.
    // The focus change that comes with a window going away is the one a deactivated window
    // makes, which leaves a recording open, so only this tells. The window may be hiding
    // because it is being destroyed, so the recording is abandoned, not finished.
    if (m_recording.sessionActive()) {
        m_recording.abandon();
        refresh();
    }
    QAbstractButton::hideEvent(event);
}

void RecorderButton::paintEvent(QPaintEvent *) {
    const bool recording = m_recording.recording();
    const QPalette &colours = palette();
    const qreal border = recording ? 1.0 : 0.6;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, recording ? withAlpha(accent(colours), 0.08) : colours.color(QPalette::Base));
    // At rest the control has the fill of the card it sits on, so its outline alone shows where it
    // is: the separator's hue at 0.3 itself, not the faint hairline of cards and buttons.
    painter.setPen(QPen(recording ? withAlpha(accent(colours), 0.6) : withAlpha(separator(colours), 0.3), border));
    painter.drawPath(shape);

    painter.setPen(recording ? accent(colours) : colours.color(QPalette::ButtonText));
    painter.setFont(font());
    const QRect textArea = rect().adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    painter.drawText(textArea, Qt::AlignCenter, painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

ShortcutRecorder::ShortcutRecorder(const platform::Keyboard &keyboard, platform::SystemSound &sound, std::optional<Hotkey> current,
                                   ShortcutRecording::OnRecord onRecord, QWidget *parent)
    : QWidget(parent), m_button(new RecorderButton(keyboard, sound, this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setShortcut(std::move(current), std::move(onRecord));
}

void ShortcutRecorder::setShortcut(std::optional<Hotkey> current, ShortcutRecording::OnRecord onRecord) {
    m_button->recording().onRecord = std::move(onRecord);
    m_button->recording().showCurrent(current);
    m_button->setStored(current);
    m_button->refresh();
}

} // namespace vantermoor
