#pragma once

#include <QPushButton>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The button of an action's sheets that adds the action to the favourites ("添加到常用", with a
// star) or removes it ("从常用移除", with a struck-out star): 11 pt secondary text after its icon,
// 6 pt on each side, 32 pt high, in the quiet style. A click calls the model's favorite(id); the
// label follows the model's favourites whenever they are assigned, whoever changed them.
class FavoriteSheetButton : public QPushButton {
    Q_OBJECT

public:
    FavoriteSheetButton(AppModel &model, QString id, QWidget *parent = nullptr);

    static constexpr int buttonHeight = 32;
    static constexpr int horizontalPadding = 6;

    const QString &actionID() const { return m_id; }
    // Whether the action is among the favourites, as the label shows it.
    bool isFavorite() const { return m_favorite; }

private:
    void refresh();

    AppModel &m_model;
    QString m_id;
    bool m_favorite = false;
};

} // namespace vantermoor::ui
