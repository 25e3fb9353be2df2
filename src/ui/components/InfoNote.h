#pragma once

#include <QWidget>

class QLabel;

namespace vantermoor::ui {

class SymbolImage;

// An explanatory note: a 12 pt symbol and the text (12 pt, secondary, wrapping, selectable). A
// warning note has an orange symbol on a faint orange box with 12 pt padding; a plain note a
// secondary symbol, 2 pt padding and no box. The note takes the full width.
class InfoNote : public QWidget {
    Q_OBJECT

public:
    InfoNote(const QString &text, const QString &symbol, bool warning, QWidget *parent = nullptr);

    static constexpr qreal radius = 8;

    bool isWarning() const { return m_warning; }
    QLabel *textLabel() const { return m_text; }
    SymbolImage *symbolImage() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    SymbolImage *m_symbol;
    bool m_warning;
};

} // namespace vantermoor::ui
