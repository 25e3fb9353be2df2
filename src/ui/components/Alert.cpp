/*
 * Builds a window-modal alert panel as a frameless sheet of a window. The constructor lays out the
 * icon, title, message and an empty button row, and addButton fills that row. Clicks go through
 * answer, while Escape and a window close go through reject; both set m_answered, so answered is
 * emitted once. showEvent fixes the height and places the panel at the window's top, and
 * paintEvent draws the shadow, fill and border inside the transparent shadow margins.
 */
#include "ui/components/Alert.h"

#include "ui/components/SheetPresenter.h"
#include "ui/components/Text.h"
#include "ui/components/ApplicationIcon.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

// The bottom room is the deepest because paintEvent draws the shadow 8 below the panel.
QMargins Alert::shadowMargins() { return QMargins(18, 10, 18, 26); }

QFont Alert::messageFont() { return QuickStyle::font(11); }

Alert::Alert(QWidget &window, const QByteArray &icon, const QString &title, const QString &message)
    : QDialog(window.window(), Qt::Sheet | Qt::FramelessWindowHint), m_window(window.window()) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QuickStyle::font(13));
    const QMargins room = shadowMargins();
    // With a 260 panel and 18 on each side, the dialog is 296 wide.
    setFixedWidth(panelWidth + room.left() + room.right());

    auto *column = new QVBoxLayout(this);
    const int side = (panelWidth - textWidth) / 2;
    column->setContentsMargins(room.left() + side, room.top() + 20, room.right() + side, room.bottom() + 18);
    column->setSpacing(0);
    column->addWidget(new ApplicationIcon(icon, 64), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_title = makeText(title, QuickStyle::font(13, QFont::DemiBold), Tone::primary, TextOption::wraps);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_message = makeText(message, messageFont(), Tone::primary, TextOption::wraps);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setHidden(message.isEmpty());
    column->addWidget(m_message);
    column->addSpacing(20);
    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setSpacing(8);
    column->addLayout(m_buttonRow);
    setAccessibleName(title);
    setAccessibleDescription(message);
}

QPushButton *Alert::addButton(const QString &title, Role role, bool isDefault) {
    auto *button = new QPushButton(escapeMnemonics(title));
    RoundedActionButtonStyle::apply(button, isDefault);
    setDestructive(button, role == Role::destructive);
    setControlSize(button, ControlSize::small);
    // With auto-default off, only the button made default answers Return, not whichever button has
    // focus.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the last cancel-role button is kept; with none, Escape answers with a null button.
    if (role == Role::cancel) m_cancel = button;
    connect(button, &QPushButton::clicked, this, [this, button] { answer(button); });
    m_buttonRow->addWidget(button, 1);
    m_buttons.append(button);
    return button;
}

void Alert::reject() {
    // Escape and the window manager's close answer as the cancel button does.
    if (!m_answered) {
        m_answered = true;
        emit answered(m_cancel);
    }
    QDialog::reject();
}

void Alert::answer(QPushButton *button) {
    if (m_answered) return;
    m_answered = true;
    emit answered(button);
    if (button == m_cancel) {
        // Calls the base reject directly; cancel closes as rejected, while every other button
        // closes as accepted.
        QDialog::reject();
    } else {
        accept();
    }
}

void Alert::showEvent(QShowEvent *event) {
    // The panel keeps its width whatever it says; its lines wrap there and give it its height.
    QLayout *column = layout();
    // The height comes from the layout at the fixed width, so wrapped lines are counted.
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(width()) : column->totalSizeHint().height());
    QDialog::showEvent(event);
    if (!m_window) return;
    // The panel is placed only while its window exists; it is then lifted so the panel's edge, not
    // its shadow room, meets the window's top.
    placeSheet(*this, *m_window);
    // The panel, not its shadow's room, meets the window's top, as a sheet does.
    move(pos() - QPoint(0, shadowMargins().top()));
}

void Alert::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF panel = QRectF(rect()).marginsRemoved(shadowMargins());
    // In the dark appearance the shadow is deeper (alpha 150, not 70) and the border is white, not
    // black.
    const bool dark = QuickStyle::appearance(palette()) == Appearance::dark;
    paintSoftShadow(painter, panel.translated(0, 8), radius, 18, QColor(0, 0, 0, dark ? 150 : 70));
    fillRounded(painter, panel, radius, QuickStyle::canvas(palette()));
    strokeRoundedInside(painter, panel, radius, 0.5, dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38));
}

} // namespace vantermoor::ui
