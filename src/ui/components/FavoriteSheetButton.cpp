/*
 * Keeps a quiet button's label and star in step with whether one action id is among the model's
 * favourites. A click only asks the model. The label changes when the model next assigns its
 * preferences, through refresh.
 */
#include "ui/components/FavoriteSheetButton.h"

#include "app/model/AppModel.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

namespace vantermoor::ui {

FavoriteSheetButton::FavoriteSheetButton(AppModel &model, QString id, QWidget *parent)
    : QPushButton(parent), m_model(model), m_id(std::move(id)) {
    QuietButtonStyle::apply(this);
    setFont(QuickStyle::font(11));
    setTone(this, Tone::secondary);
    const int icon = static_cast<int>(symbolSide(11));
    setIconSize(QSize(icon, icon));
    setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    setFixedHeight(buttonHeight);
    // Return in a sheet answers its primary button, never this one.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { m_model.favorite(m_id); });
    connect(&m_model, &AppModel::preferencesAssigned, this, &FavoriteSheetButton::refresh);
    refresh();
}

void FavoriteSheetButton::refresh() {
    // The flag is read from the model's preferences each time, never flipped locally, so a change
    // made elsewhere shows here too.
    m_favorite = m_model.preferences().favorites.contains(m_id);
    setText(m_favorite ? QStringLiteral("从常用移除") : QStringLiteral("添加到常用"));
    setIcon(symbolIcon(m_favorite ? QStringLiteral("star.slash") : QStringLiteral("star")));
}

} // namespace vantermoor::ui
