#pragma once

#include "ui/components/ChoiceButton.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace vantermoor {

class AppModel;

namespace ui {

class ChoiceChip;
class SelectionMenu;
class Switch;
class SymbolBadge;
class SymbolImage;

// One of the three appearance cards: a badge, the title and a check mark on a card that takes the
// row's share of the width, 64 pt high. Selected, the card is drawn in its selected form with the
// badge active and the check mark filled; assistive tools read it as checked. Clicking only asks
// (`clicked`): the page selects the card that matches the stored appearance.
class AppearanceCard : public ChoiceButton {
    Q_OBJECT

public:
    // `value` is "light", "dark" or "system"; any other value is drawn as "system".
    AppearanceCard(QString value, QWidget *parent = nullptr);

    static constexpr int cardHeight = 64;

    QString value() const { return m_value; }
    static QString title(const QString &value);
    static QString symbol(const QString &value);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    SymbolBadge *m_badge;
    SymbolImage *m_mark;
};

// The settings page "settings" (通用与外观): the appearance, the layout of the action buttons,
// launch at login, the music application, the way to the shortcuts page and the quit button.
// Every choice is written into the model's preferences at once; every control shows the model's
// value, never its own click (the login switch shows what the system answered).
class PreferencesView : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesView(AppModel &model, QWidget *parent = nullptr);

    const QList<AppearanceCard *> &appearanceCards() const { return m_cards; }
    ChoiceChip *gridChip() const { return m_grid; }
    ChoiceChip *listChip() const { return m_list; }
    Switch *loginSwitch() const { return m_login; }
    SelectionMenu *musicMenu() const { return m_music; }
    QPushButton *keysButton() const { return m_keys; }
    QPushButton *quitButton() const { return m_quit; }

    // The music menu's value label for a stored bundle identifier.
    static QString musicLabel(const QString &musicApp);

private:
    void preferencesAssigned();
    void askLogin(bool wanted);
    template <typename Change>
    void changePreferences(Change change);

    AppModel &m_model;
    QList<AppearanceCard *> m_cards;
    ChoiceChip *m_grid;
    ChoiceChip *m_list;
    Switch *m_login;
    SelectionMenu *m_music;
    QPushButton *m_keys;
    QPushButton *m_quit;
};

} // namespace ui

} // namespace vantermoor
