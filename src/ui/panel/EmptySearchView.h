#pragma once

#include <QWidget>

class QLabel;

namespace vantermoor::ui {

class SymbolImage;

// The empty state of the panel and of the button-management sections: with an empty search text
// (not trimmed: spaces count as a search) the no-favourites message, "还没有常用按钮"; otherwise the
// no-results message, "没有找到相关功能". Centred, with 28 pt above and below.
class EmptySearchView : public QWidget {
    Q_OBJECT

public:
    explicit EmptySearchView(const QString &query = QString(), QWidget *parent = nullptr);

    void setQuery(const QString &query);
    QLabel *title() const { return m_title; }
    QLabel *message() const { return m_message; }
    SymbolImage *image() const { return m_image; }

private:
    SymbolImage *m_image;
    QLabel *m_title;
    QLabel *m_message;
};

} // namespace vantermoor::ui
