/*
 * Builds the search field as one horizontal row of a magnifying-glass symbol, a frameless
 * QLineEdit and a clear button, over a rounded surface this widget paints itself. Focus changes of
 * the line edit reach the widget through an event filter that sets m_focused and repaints,
 * switching the outline to the accent ring. Text changes show or hide the clear button and are
 * passed on as this widget's own textChanged; the clear button empties the field and gives it the
 * focus back. An optional Control-plus-key shortcut, which Qt maps to Command on macOS, also calls
 * focusField.
 */
#include "ui/components/SearchInput.h"

#include "ui/components/HoverButton.h"
#include "ui/components/SymbolImage.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>

namespace vantermoor::ui {

// The clear button: a plain symbol button (no wash) in an 18 × 22 pt frame.
class SearchInput::ClearButton : public HoverButton {
public:
    explicit ClearButton(QWidget *parent = nullptr) : HoverButton(parent) {
        // The same label serves as tooltip and accessible name.
        const QString label = QStringLiteral("清除搜索");
        setToolTip(label);
        setAccessibleName(label);
        setFixedSize(18, 22);
        setCursor(Qt::ArrowCursor);
        // The ring circles the symbol.
        FocusRing::attach(this, [this] {
            // The ring is a circle exactly the size of the 13 pt symbol, centred in the frame.
            const qreal side = symbolSide(13);
            const QPointF centre = QRectF(rect()).center();
            return FocusShape{QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), side / 2};
        });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const qreal side = symbolSide(13);
        const QRectF box = rect();
        // A pressed plain button dims its label.
        const qreal opacity = isDown() ? 0.6 : 1.0;
        // The symbol is centred in the 18 × 22 frame, so it sits in the middle of the row's
        // height.
        paintSymbol(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), QStringLiteral("xmark.circle.fill"),
                    toneColor(palette(), Tone::secondary, opacity));
    }
};

SearchInput::SearchInput(const QString &prompt, std::optional<Qt::Key> command, QWidget *parent) : QWidget(parent), m_prompt(prompt) {
    setFixedHeight(fieldHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QFont font = QuickStyle::font(13);

    auto *row = new QHBoxLayout(this);
    // Ten points of side room keep the glass and the clear button clear of the rounded edge.
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(7);

    m_glass = new SymbolImage(QStringLiteral("magnifyingglass"), 13, Tone::secondary);
    row->addWidget(m_glass, 0, Qt::AlignVCenter);

    m_field = new QLineEdit();
    m_field->setFrame(false);
    m_field->setFont(font);
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(prompt);
    // The widget's own painted outline shows the focus instead of the platform's focus rectangle.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field draws no background of its own: the rounded surface behind it is the field's.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    m_field->setAutoFillBackground(false);
    // The filter is how the input learns the field's focus changes, which drive the outline.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    // The field takes the focus given to the input, and the input stands for it in the keyboard's
    // round, so that the round can be ordered with it in place (NoFocus widgets cannot be moved).
    setFocusPolicy(m_field->focusPolicy());
    setFocusProxy(m_field);

    m_clear = new ClearButton();
    // The field starts empty, so the button starts hidden; the textChanged handler keeps it in
    // step afterwards.
    m_clear->setVisible(false);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Programmatic setText also goes through this handler, so the clear button follows both
        // typing and code.
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_field->clear();
        // After clearing, the focus returns to the field so typing can continue at once.
        focusField();
    });

    if (command) {
        m_shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, *command)), this);
        // The shortcut fires anywhere in the window that holds this widget, not only when the
        // field has focus.
        m_shortcut->setContext(Qt::WindowShortcut);
        connect(m_shortcut, &QShortcut::activated, this, &SearchInput::focusField);
    }
}

QString SearchInput::text() const { return m_field->text(); }

void SearchInput::setText(const QString &text) {
    // An equal text is not set again, since QLineEdit::setText would clear the selection and move
    // the cursor to the end.
    if (text != m_field->text()) m_field->setText(text);
}

void SearchInput::focusField() {
    // The focus is given as by a shortcut, whether it came from the shortcut or the clear button.
    m_field->setFocus(Qt::ShortcutFocusReason);
}

bool SearchInput::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    // The filter only observes: every event still reaches the field.
    return QWidget::eventFilter(watched, event);
}

void SearchInput::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    fillRounded(painter, box, radius, QuickStyle::surface(palette()));
    // Focused: a 1.5 pt accent stroke at 65% opacity; otherwise a 0.7 pt border hairline.
    if (m_focused) {
        strokeRoundedInside(painter, box, radius, 1.5, QuickStyle::withOpacity(QuickStyle::accent(palette()), 0.65));
    } else {
        strokeRoundedInside(painter, box, radius, 0.7, QuickStyle::border(palette()));
    }
}

} // namespace vantermoor::ui
