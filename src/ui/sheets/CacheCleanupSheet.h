#pragma once

#include "app/model/SheetRoute.h"
#include "core/CacheCatalog.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class CheckBox;
class InfoNote;
class InlineError;
class ProgressIndicator;
class SettingsGroup;
class SheetActions;
class SheetScroll;

// One cache of the list: a checkbox named by the cache verbatim, its size at the trailing end,
// and under them its path with the home folder written "~" (selectable, at most two lines).
class CacheRow : public QWidget {
    Q_OBJECT

public:
    CacheRow(const CacheCandidate &candidate, const QString &home, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    CheckBox *checkBox() const { return m_box; }
    QLabel *sizeLabel() const { return m_size; }
    QLabel *pathLabel() const { return m_path; }

private:
    QString m_id;
    CheckBox *m_box;
    QLabel *m_size;
    QLabel *m_path;
};

// The reviewed clean-up of the rebuildable Xcode caches. Shown, it scans the user's home folder for
// the caches the catalogue allows and lists them with their sizes; nothing is ticked until the
// user ticks it. The ticked caches, their number and total size, and an explicit confirmation lead
// to "移到废纸篓", which moves exactly the caches of the last scan that are ticked at the press
// (each checked again before its move, by its device and file number) and then scans again.
// Any change of the ticks, and every scan, asks for the confirmation again. While Xcode runs
// (looked at whenever the sheet updates, when its window becomes active and at the press) the move
// waits. While caches move nothing can be done and the sheet cannot be closed. Failures show in
// the sheet's own error line; a move that outlives the sheet reports through the model.
class CacheCleanupSheet : public QWidget {
    Q_OBJECT

public:
    CacheCleanupSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    // The result of the last successful scan, in the catalogue's order.
    const std::vector<CacheCandidate> &items() const { return m_items; }
    // The paths of the ticked caches.
    const QSet<QString> &selected() const { return m_selected; }
    // The ticked caches, in the list's order, and their total size.
    std::vector<CacheCandidate> selectedItems() const;
    std::int64_t selectedBytes() const;
    bool isScanning() const { return m_scanning; }
    bool isMoving() const { return m_moving; }
    bool hasScanned() const { return m_scanned; }
    bool isConfirmed() const;
    bool xcodeRunning() const { return m_xcodeRunning; }
    QString error() const;

    // Scans again, unless a scan runs.
    void scan();
    // Ticks or unticks the cache with that path, as a click on its checkbox does.
    void setTicked(const QString &id, bool ticked);

    InfoNote *xcodeNote() const { return m_xcodeNote; }
    QWidget *scanningLine() const { return m_scanningLine; }
    InlineError *inlineError() const { return m_error; }
    QWidget *emptyState() const { return m_empty; }
    SheetScroll *list() const { return m_list; }
    QList<CacheRow *> rows() const { return m_rows; }
    QLabel *selectionCount() const { return m_count; }
    QLabel *selectionTotal() const { return m_total; }
    CheckBox *confirmBox() const { return m_confirm; }
    QWidget *confirmCard() const { return m_confirmCard; }
    QPushButton *rescanButton() const { return m_rescan; }
    QPushButton *moveButton() const { return m_move; }
    ProgressIndicator *spinner() const { return m_spinner; }
    SheetActions *actions() const { return m_actions; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *selectionBlock();
    void move();
    void showItems();
    void updateState();

    AppModel &m_model;
    std::vector<CacheCandidate> m_items;
    std::vector<CacheCandidate> m_shown;
    QSet<QString> m_selected;
    bool m_scanning = false;
    bool m_moving = false;
    bool m_scanned = false;
    bool m_xcodeRunning = false;
    bool m_appeared = false;

    InfoNote *m_xcodeNote;
    QWidget *m_scanningLine;
    InlineError *m_error;
    QWidget *m_empty;
    SheetScroll *m_list;
    SettingsGroup *m_group;
    QList<CacheRow *> m_rows;
    QWidget *m_selection;
    QLabel *m_count;
    QLabel *m_total;
    CheckBox *m_confirm;
    QWidget *m_confirmCard;
    QPushButton *m_rescan;
    QPushButton *m_move;
    ProgressIndicator *m_spinner;
    SheetActions *m_actions;
};

} // namespace vantermoor::ui
