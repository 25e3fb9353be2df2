#pragma once

#include "app/model/SheetRoute.h"
#include "services/DisplayModeService.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class CheckBox;
class ChoiceRow;
class InfoNote;
class InlineError;
class SelectionMenu;
class SheetActions;
class SheetPoll;
class Surface;

// Choosing a display mode by previewing it. While no preview is pending the sheet lists the online
// displays and the chosen display's modes (its HiDPI modes, or all of them, the current mode
// first and marked "当前"); "预览所选模式" switches the display for this session through the model,
// which reverts it 15 seconds later unless it is kept. While the preview is pending the sheet
// asks whether to keep it, counting the seconds down on the model's clock, and cannot be closed;
// a restore that failed asks to be tried again. The lists are read again when shown, every 3
// seconds and whenever a display changes, except while a preview is pending; a mode the user
// picked survives those reads while the display still has it, an untouched pick follows the
// display's current mode. When the preview ends the lists come back with the display's mode as
// it is then. The sheet's end (its destruction, not its window hiding) restores a preview still
// pending.
class ResolutionSheet : public QWidget {
    Q_OBJECT

public:
    ResolutionSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);
    ~ResolutionSheet() override;

    static constexpr int pollMilliseconds = 3000;
    static constexpr int listHeight = 210;

    // The display's modes offered: the HiDPI ones (all with `showAll`) and always the current one,
    // which comes first; the others in the service's order.
    static std::vector<DisplayModeInfo> offeredModes(const DisplayInfo &display, bool showAll);
    // The display's name, with " · 主显示器" for the main display.
    static QString displayLabel(const DisplayInfo &display);

    const std::vector<DisplayInfo> &displays() const { return m_displays; }
    platform::DisplayID displayID() const { return m_displayID; }
    std::int32_t modeID() const { return m_modeID; }
    bool showsAll() const { return m_showAll; }
    QString error() const;
    // The chosen display; absent when none is.
    std::optional<DisplayInfo> selectedDisplay() const;
    bool isPending() const;
    bool canPreview() const;

    // Reads the displays again; `resetSelection` picks the display's current mode again.
    void reload(bool resetSelection);
    // As the display menu's and a mode row's choice, the toggle, and the buttons.
    void chooseDisplay(platform::DisplayID id);
    void chooseMode(std::int32_t id);
    void setShowAll(bool all);
    void preview();
    void keep();
    void restore();

    Surface *keepCard() const { return m_keepCard; }
    QLabel *keepTitle() const { return m_keepTitle; }
    QLabel *keepLine() const { return m_keepLine; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *keepButton() const { return m_keep; }
    QWidget *chooser() const { return m_chooser; }
    SelectionMenu *displayMenu() const { return m_displayMenu; }
    CheckBox *showAllBox() const { return m_showAllBox; }
    QList<ChoiceRow *> modeRows() const { return m_rows; }
    InfoNote *unusableNote() const { return m_unusable; }
    InlineError *inlineError() const { return m_error; }
    QPushButton *previewButton() const { return m_preview; }
    SheetActions *actions() const { return m_actions; }
    SheetPoll *poll() const { return m_poll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeKeepCard();
    QWidget *makeChooser();
    // A read while no preview is pending.
    void refresh();
    void pendingChanged();
    void showDisplays();
    void showModes();
    void updateState();

    AppModel &m_model;
    // The model outlives the sheet in the application; not always while it is torn down.
    QPointer<AppModel> m_modelAlive;
    std::vector<DisplayInfo> m_displays;
    platform::DisplayID m_displayID = 0;
    std::int32_t m_modeID = 0;
    bool m_showAll = false;
    bool m_pending;
    bool m_appeared = false;
    std::vector<DisplayInfo> m_menuDisplays;
    // What the rows show: the display, its offered modes and its current mode.
    std::optional<std::pair<platform::DisplayID, std::vector<DisplayModeInfo>>> m_shownModes;
    std::int32_t m_shownCurrent = 0;

    Surface *m_keepCard;
    QLabel *m_keepTitle;
    QLabel *m_keepLine;
    QPushButton *m_restore;
    QPushButton *m_keep;
    QWidget *m_chooser;
    SelectionMenu *m_displayMenu;
    CheckBox *m_showAllBox;
    QWidget *m_rowsHolder;
    QList<ChoiceRow *> m_rows;
    QList<QWidget *> m_dividers;
    InfoNote *m_unusable;
    InlineError *m_error;
    QPushButton *m_preview;
    SheetActions *m_actions;
    SheetPoll *m_poll;
};

} // namespace vantermoor::ui
