/*
 * Draws a small info-symbol button with the unavailability label, and keeps its tool tip and
 * popover reason in step with the model's setting states. The popover is built lazily by
 * makePopover, which every accessor and flip call first. follow recomputes the text on each
 * statesChanged signal and writes m_reason only once the popover exists. Clicking toggles the
 * popover. Its permissions button closes the popover before asking the model to navigate to the
 * permissions page.
 */
#include "ui/tiles/UnavailableActionInfo.h"

#include "app/model/AppModel.h"
#include "ui/components/Popover.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantermoor::ui {

namespace {

// Gap between symbol and label, shared by sizeHint and paintEvent so the measured and painted
// widths agree.
constexpr qreal kSpacing = 3;
constexpr int kPopoverWidth = 280;

QFont infoFont() { return QuickStyle::font(11); }

} // namespace

UnavailableActionInfo::UnavailableActionInfo(AppModel &model, ActionDefinition action, QWidget *parent)
    : HoverButton(parent), m_model(model), m_action(std::move(action)) {
    setAccessibleName(m_action.name + QStringLiteral("不可用的原因"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &UnavailableActionInfo::flip);
    connect(&model, &AppModel::statesChanged, this, &UnavailableActionInfo::follow);
    // Run once here so the tool tip is set before the first states change arrives.
    follow();
}

void UnavailableActionInfo::makePopover() {
    // Built once, so the accessors and flip can call this freely.
    if (m_popover) return;
    auto *content = new QWidget();
    content->setFixedWidth(kPopoverWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(makeText(m_action.name, QuickStyle::font(13, QFont::DemiBold)));
    m_reason = makeText(QString(), QuickStyle::font(12), Tone::primary, TextOption::wraps);
    column->addWidget(m_reason);
    m_permissions = new QPushButton(QStringLiteral("权限与兼容…"));
    RoundedActionButtonStyle::apply(m_permissions, false);
    setControlSize(m_permissions, ControlSize::small);
    column->addWidget(m_permissions, 0, Qt::AlignLeft);
    m_popover = new Popover(content, this);
    // follow skipped the label while it was null, so the current reason is filled in here.
    m_reason->setText(reason(m_model, m_action));

    connect(m_popover, &Popover::closed, this, [this] { update(); });
    connect(m_permissions, &QPushButton::clicked, this, [this] {
        // The popover goes first: the settings window comes forward over where it was.
        m_popover->close();
        m_model.navigate(QStringLiteral("permissions"));
    });
}

Popover *UnavailableActionInfo::popover() {
    makePopover();
    return m_popover;
}

QLabel *UnavailableActionInfo::reasonLabel() {
    makePopover();
    return m_reason;
}

QPushButton *UnavailableActionInfo::permissionsButton() {
    makePopover();
    return m_permissions;
}

QString UnavailableActionInfo::reason(const AppModel &model, const ActionDefinition &action) {
    const std::optional<SettingKey> key = action.interaction().key();
    // With no key, or before that key has an entry in the states map, the iterator is end() and
    // the still-reading sentence is returned.
    const auto found = key ? model.states().find(*key) : model.states().end();
    if (found == model.states().end()) return QStringLiteral("正在读取状态…");
    return reason(found->second);
}

QString UnavailableActionInfo::reason(const ReadState &state) {
    switch (state.kind()) {
    case ReadState::Case::unavailable:
        return state.reason();
    case ReadState::Case::loading:
        return QStringLiteral("读取中…");
    case ReadState::Case::value:
        // A value falls out of the switch to the ready sentence; returning after the switch also
        // gives a result for any kind not listed.
        break;
    }
    return QStringLiteral("已就绪");
}

bool UnavailableActionInfo::isShowing() const { return m_popover && m_popover->isVisible(); }

void UnavailableActionInfo::follow() {
    const QString text = reason(m_model, m_action);
    setToolTip(text);
    if (m_reason) m_reason->setText(text);
}

void UnavailableActionInfo::flip() {
    makePopover();
    if (m_popover->isVisible()) {
        m_popover->close();
    } else {
        m_popover->open(this);
    }
}

QSize UnavailableActionInfo::sizeHint() const {
    const QFontMetricsF metrics(infoFont());
    // Width is symbolSide(11), the gap and the label's advance. Height is the taller of the font
    // line and the symbol. Each is rounded up and padded by 4, 2 on each side, matching the
    // 2-pixel inset in paintEvent.
    const qreal width = symbolSide(11) + kSpacing + metrics.horizontalAdvance(QStringLiteral("不可用"));
    return QSize(static_cast<int>(std::ceil(width)) + 4, static_cast<int>(std::ceil(std::max(metrics.height(), symbolSide(11)))) + 4);
}

void UnavailableActionInfo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The plain button style: no fill, the label dimmed while pressed.
    const ButtonState now = state();
    // Pressed drops the secondary colour to 60% opacity; disabled instead fades the whole layer.
    const QColor colour = QuickStyle::withOpacity(QuickStyle::secondary(palette()), now.pressed ? 0.6 : 1.0);
    const QRectF box = rect();
    const qreal glyph = symbolSide(11);
    paintWithOpacity(painter, box, now.enabled ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        qreal x = box.left() + 2;
        paintSymbol(layer, QRectF(x, box.center().y() - glyph / 2, glyph, glyph), QStringLiteral("info.circle"), colour);
        x += glyph + kSpacing;
        layer.setFont(infoFont());
        layer.setPen(colour);
        layer.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("不可用"));
    });
}

} // namespace vantermoor::ui
