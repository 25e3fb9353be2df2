/*
 * Lets the user tick external volumes and eject them through AppModel. showVolumes rebuilds one
 * checkbox row per volume only when the model's vector changes. m_selected, a set of volume URLs,
 * holds the ticks, and showSelection writes it into every checkbox and derives the eject button
 * and the close block from it and the busy set. Each poll's refresh prunes the set to URLs still
 * listed. eject hands the ticked, listed URLs to the model and empties the set at once.
 */
#include "ui/sheets/DisksSheet.h"

#include "app/model/AppModel.h"
#include "ui/components/CheckBox.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/sheets/SheetSupport.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace vantermoor::ui {

namespace {

// Busy key whose presence in the model's busy() set means an eject is running.
const QString kEject = QStringLiteral("eject");

// The URLs the model currently lists, used to prune the selection.
QSet<QUrl> listedVolumes(const AppModel &model) {
    QSet<QUrl> listed;
    for (const VolumeInfo &volume : model.volumes()) listed.insert(volume.url);
    return listed;
}

} // namespace

DisksSheet::DisksSheet(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("推出磁盘"), QStringLiteral("eject"),
                                       QStringLiteral("仅列出外接且可安全推出的卷宗。推出前请保存正在使用的文件。")));
    m_group = new SettingsGroup();
    column->addWidget(m_group);
    m_empty = emptyCard();
    column->addWidget(m_empty);

    m_eject = new QPushButton(QStringLiteral("推出所选磁盘"));
    m_actions = new SheetActions(model, QStringLiteral("取消"), false, {}, {m_eject});
    column->addWidget(m_actions);
    connect(m_eject, &QPushButton::clicked, this, &DisksSheet::eject);

    // Each tick runs refresh, so the selection is pruned as volumes come and go.
    m_poll = new SheetPoll(model, this, std::chrono::milliseconds(pollMilliseconds), [this] { refresh(); });

    showVolumes();
    connect(&model, &AppModel::volumesChanged, this, &DisksSheet::showVolumes);
    // The eject button and the close block follow the eject's start and end.
    connect(&model, &AppModel::busyChanged, this, &DisksSheet::showSelection);
}

QWidget *DisksSheet::emptyCard() {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(new SymbolImage(QStringLiteral("externaldrive"), 30, Tone::secondary), 0, Qt::AlignHCenter);
    QLabel *text = makeText(QStringLiteral("没有可推出的外接磁盘"), QuickStyle::font(13), Tone::secondary);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return quickSurface(content, false);
}

// True exactly while the model's busy set holds the eject key.
bool DisksSheet::isEjecting() const { return m_model.busy().contains(kEject); }

void DisksSheet::refresh() {
    m_model.refreshDevices();
    // A volume that went (ejected, unplugged) leaves the selection too.
    m_selected.intersect(listedVolumes(m_model));
    showSelection();
}

void DisksSheet::eject() {
    // The ticked volumes still listed, in the list's order.
    QList<QUrl> chosen;
    for (const VolumeInfo &volume : m_model.volumes()) {
        if (m_selected.contains(volume.url)) chosen << volume.url;
    }
    // Example: ticks {A, C} with the list [C, B, A] give [C, A].
    m_model.eject(chosen);
    // At once, not when the eject ends.
    m_selected.clear();
    showSelection();
}

void DisksSheet::showVolumes() {
    const std::vector<VolumeInfo> &volumes = m_model.volumes();
    m_group->setVisible(!volumes.empty());
    // The group and the empty card are never shown together.
    m_empty->setVisible(volumes.empty());
    if (volumes != m_shown) {
        m_shown = volumes;
        rebuildRows();
    }
    // Runs even when the rows are unchanged, because the ticks or the busy state may have moved.
    showSelection();
}

void DisksSheet::rebuildRows() {
    for (CheckBox *box : std::as_const(m_rows)) {
        // With the row around it, once the event that listed the volumes again is over.
        box->parentWidget()->hide();
        box->parentWidget()->deleteLater();
    }
    m_rows.clear();
    for (const VolumeInfo &volume : m_shown) {
        auto *row = new QWidget();
        auto *padding = new QVBoxLayout(row);
        padding->setContentsMargins(14, 14, 14, 14);
        auto *box = new CheckBox(volume.name, QStringLiteral("externaldrive"));
        // The name takes the row's width and no more: a long one is cut there, never widening the sheet.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The URL is stored on the box; showSelection reads it back to match the box against the
        // set.
        box->setProperty("volume", volume.url);
        padding->addWidget(box);
        connect(box, &CheckBox::toggled, this, [this, url = volume.url](bool ticked) {
            if (ticked) {
                m_selected.insert(url);
            } else {
                m_selected.remove(url);
            }
            // The set is changed first, and the box's state is then written back from the set.
            showSelection();
        });
        m_group->addRow(row);
        m_rows << box;
    }
}

void DisksSheet::showSelection() {
    const bool ejecting = isEjecting();
    for (CheckBox *box : std::as_const(m_rows)) box->setCheckedSilently(m_selected.contains(box->property("volume").toUrl()));
    // Needs at least one tick and no eject running.
    m_eject->setEnabled(!m_selected.isEmpty() && !ejecting);
    // While an eject runs, the actions are blocked as well.
    m_actions->setBlocked(ejecting);
}

void DisksSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Reads the list at once on showing; unlike refresh, it does not prune the ticks itself.
    m_model.refreshDevices();
}

} // namespace vantermoor::ui
