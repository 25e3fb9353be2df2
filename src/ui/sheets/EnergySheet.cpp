/*
 * Shows and changes the energy mode of each power source through AppModel. load fetches a
 * PowerSnapshot through runSheetOperation, and received merges it into the chosen source m_source
 * and the picked mode m_selection. apply writes the pick for that source and takes back the
 * snapshot it confirms. m_reading and m_working keep the read and the write from overlapping or
 * repeating. showSnapshot rebuilds the source menu and mode rows only when their lists change,
 * then updateState sets every enabled and visible flag. Reads run on showing, on each poll and
 * when the application becomes active.
 */
#include "ui/sheets/EnergySheet.h"

#include "app/model/AppModel.h"
#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/SheetOperation.h"
#include "ui/sheets/SheetSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace vantermoor::ui {

namespace {

// The modes a profile offers, in the order the sheet lists them.
std::vector<EnergyMode> listedModes(const PowerProfile &profile) {
    std::vector<EnergyMode> modes;
    if (profile.supportsLow) modes.push_back(EnergyMode::low);
    // Automatic is always listed. For example, supportsLow true and supportsHigh false give [low,
    // automatic].
    modes.push_back(EnergyMode::automatic);
    if (profile.supportsHigh) modes.push_back(EnergyMode::high);
    return modes;
}

std::optional<PowerProfile> profileOf(const std::optional<PowerSnapshot> &snapshot, PowerSource source) {
    // Empty when there is no snapshot or no profile for that source; the first matching profile
    // wins.
    if (!snapshot) return std::nullopt;
    const auto found = std::find_if(snapshot->profiles.begin(), snapshot->profiles.end(),
                                    [source](const PowerProfile &profile) { return profile.source == source; });
    if (found == snapshot->profiles.end()) return std::nullopt;
    return *found;
}

} // namespace

QString EnergySheet::description(EnergyMode mode) {
    switch (mode) {
    case EnergyMode::automatic:
        return QStringLiteral("由系统平衡性能与能耗");
    case EnergyMode::low:
        return QStringLiteral("降低能耗，延长电池续航");
    case EnergyMode::high:
        return QStringLiteral("允许更高性能与风扇转速");
    }
    // Reached only for a value outside the three cases.
    return QString();
}

EnergySheet::EnergySheet(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this, 18);
    column->addWidget(new SheetHeading(QStringLiteral("能耗模式"), QStringLiteral("bolt.batteryblock"),
                                       QStringLiteral("分别设置电池与电源适配器，只显示这台 Mac 支持的选项。")));
    column->addWidget(snapshotBlock());
    m_readingLine = progressLine(QStringLiteral("正在读取能耗设置…"));
    column->addWidget(m_readingLine);
    m_error = new InlineError();
    column->addWidget(m_error);
    column->addWidget(new InfoNote(QStringLiteral("修改时 macOS 可能请求管理员授权。密码由系统接收，应用不会读取或保存。"),
                                   QStringLiteral("lock.shield"), false));

    m_spinner = new ProgressIndicator();
    m_apply = new QPushButton(QStringLiteral("应用模式"));
    m_actions = new SheetActions(model, QStringLiteral("完成"), false, {m_spinner}, {m_apply});
    column->addWidget(m_actions);
    connect(m_apply, &QPushButton::clicked, this, &EnergySheet::apply);

    // Polls pass false, so a pick that differs from the saved mode survives them.
    m_poll = new SheetPoll(model, this, std::chrono::milliseconds(pollMilliseconds), [this] { load(false); });
    // Becoming the active application again triggers a quiet read, as a poll does.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) load(false);
    });
    // "应用模式" waits while the model would refuse the write.
    for (auto change : {&AppModel::busyChanged, &AppModel::engineChanged, &AppModel::sceneStartingChanged}) {
        connect(&model, change, this, &EnergySheet::updateState);
    }
    // With no snapshot yet, this hides the snapshot block and leaves apply disabled.
    showSnapshot();
}

QWidget *EnergySheet::snapshotBlock() {
    // Kept so the whole block stays hidden until a first snapshot exists.
    auto *block = m_snapshotBlock = new QWidget();
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    m_current = new SettingRow(QStringLiteral("当前供电"), QStringLiteral("无法确定"));
    m_sourceMenu = new SelectionMenu(QStringLiteral("设置来源"), QString());
    m_sourceMenu->setFixedWidth(170);
    connect(m_sourceMenu, &SelectionMenu::selectionChanged, this, [this](const QVariant &value) {
        // The menu carries each source's rawValue as a string; a value matching no source changes
        // nothing.
        for (const PowerSource source : PowerSource::allCases()) {
            if (source.rawValue() == value.toString()) chooseSource(source);
        }
    });
    m_sourceGroup = new SettingsGroup({m_current, new SettingRow(QStringLiteral("设置来源"), QString(), m_sourceMenu)});
    column->addWidget(m_sourceGroup);

    auto *card = new QWidget();
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(8, 8, 8, 8);
    cardColumn->setSpacing(12);
    m_rowsHolder = new QWidget();
    auto *rows = new QVBoxLayout(m_rowsHolder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    cardColumn->addWidget(m_rowsHolder);
    m_saved = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    m_saved->setContentsMargins(12, 0, 12, 0);
    cardColumn->addWidget(m_saved);
    m_modeCard = quickSurface(card, false);
    column->addWidget(m_modeCard);

    // Shown by updateState when no profile in the snapshot supports the high mode.
    m_highNote = makeText(QStringLiteral("此机型未向系统开放高能耗模式。"), QuickStyle::font(12), Tone::secondary, TextOption::wraps);
    column->addWidget(m_highNote);
    return block;
}

std::optional<EnergyMode> EnergySheet::savedMode(const std::optional<PowerSnapshot> &snapshot, PowerSource source) {
    const std::optional<PowerProfile> profile = profileOf(snapshot, source);
    return profile ? profile->mode() : std::nullopt;
}

std::optional<PowerProfile> EnergySheet::profile() const { return profileOf(m_snapshot, m_source); }

QString EnergySheet::error() const { return m_error->message(); }

void EnergySheet::load(bool resetSelection) {
    // Only one read or write at a time. A poll during a write or another read is dropped, not
    // queued.
    if (m_working || m_reading) return;
    m_reading = true;
    updateState();
    // What a read finds is for this sheet alone: once it has gone, nothing is told.
    SheetOutcome<PowerSnapshot> outcome;
    // resetSelection is passed through, so only this read's own choice decides the reset.
    outcome.shown = [this, resetSelection](PowerSnapshot snapshot) { received(std::move(snapshot), resetSelection); };
    // The last snapshot and the pick stay.
    outcome.failed = [this](const QString &failure) { m_error->setMessage(failure); };
    // Clears the flag and redraws whatever the outcome was.
    outcome.ended = [this] {
        m_reading = false;
        showSnapshot();
    };
    // No busy key, closing not blocked, and nothing reported once the sheet has gone.
    runSheetOperation(m_model, *this, m_actions, SheetWork{.busyID = QString(), .blocksClosing = false, .reportsWhenGone = false},
                      m_model.gateway().power().snapshot(true), std::move(outcome));
}

void EnergySheet::received(PowerSnapshot snapshot, bool resetSelection) {
    // Whether the pick was the saved mode before this read: then it follows the saved mode.
    const std::optional<EnergyMode> noted = savedMode(m_snapshot, m_source);
    m_snapshot = std::move(snapshot);
    // A successful read clears any earlier error.
    m_error->setMessage(QString());
    if (profile()) {
        // Example: the saved mode and the pick were both low, and this read finds high saved, so
        // the pick moves to high. Had the pick been high while low was saved, it would stay.
        if (resetSelection || (noted && *noted == m_selection)) m_selection = savedMode(m_snapshot, m_source).value_or(EnergyMode::automatic);
        // The chosen source still has a profile, so it is kept.
        return;
    }
    // The chosen source offers nothing: the source the Mac runs on, else the first listed.
    if (m_snapshot->currentSource) {
        m_source = *m_snapshot->currentSource;
    } else if (!m_snapshot->profiles.empty()) {
        m_source = m_snapshot->profiles.front().source;
    } else {
        // Only when the snapshot lists no profiles; profile() is then empty and the mode card is
        // hidden.
        m_source = PowerSource::adapter;
    }
    m_selection = savedMode(m_snapshot, m_source).value_or(EnergyMode::automatic);
}

void EnergySheet::chooseSource(PowerSource source) {
    m_source = source;
    // Changing the source drops the pick in favour of that source's saved mode.
    m_selection = savedMode(m_snapshot, source).value_or(EnergyMode::automatic);
    showSnapshot();
}

void EnergySheet::pick(EnergyMode mode) {
    // A pick is ignored during a write but allowed during a read.
    if (m_working) return;
    m_selection = mode;
    updateState();
}

void EnergySheet::apply() {
    if (m_working || m_reading || !m_model.canChangeEnergy()) return;
    m_working = true;
    m_error->setMessage(QString());
    updateState();
    // Copied, so the outcome reports what was written even if the pick or source changes
    // meanwhile.
    const EnergyMode mode = m_selection;
    const PowerSource source = m_source;
    // The model holds "energy" for the write itself.
    SheetOutcome<PowerSnapshot> outcome;
    outcome.succeeded = [mode, source](AppModel &model, const PowerSnapshot &) {
        model.notify(source.title() + QStringLiteral("已设置为") + mode.title());
    };
    outcome.shown = [this](PowerSnapshot confirmed) {
        // The pick stays: it is now the saved mode.
        m_snapshot = std::move(confirmed);
        showSnapshot();
    };
    // The panel's lists and the settings show the change before the sheet takes another read;
    // the write stands whatever that read finds.
    outcome.afterwards = [](AppModel &model) { return model.refresh(false); };
    outcome.failed = [this](const QString &failure) { m_error->setMessage(failure); };
    outcome.ended = [this] {
        m_working = false;
        updateState();
    };
    // A write blocks closing and still reports its result after the sheet has gone.
    runSheetOperation(m_model, *this, m_actions, SheetWork{.busyID = QString(), .blocksClosing = true, .reportsWhenGone = true},
                      m_model.applyEnergy(mode, source), std::move(outcome));
}

void EnergySheet::showSnapshot() {
    if (m_snapshot) {
        m_current->detailLabel()->setText(m_snapshot->currentSource ? m_snapshot->currentSource->title() : QStringLiteral("无法确定"));
        std::vector<PowerSource> sources;
        for (const PowerProfile &profile : m_snapshot->profiles) sources.push_back(profile.source);
        // The menu is rebuilt only when the list of sources changes, keeping an open menu stable
        // across polls.
        if (sources != m_menuSources) {
            m_menuSources = sources;
            m_sourceMenu->clearOptions();
            for (const PowerSource source : sources) m_sourceMenu->addOption(source.title(), source.rawValue());
        }
    }
    // Set even when m_source is not among the options, as after the adapter fallback.
    m_sourceMenu->setSelection(m_source.rawValue());
    m_sourceMenu->setValueLabel(m_source.title());

    const std::optional<PowerProfile> shown = profile();
    // No profile gives an empty list, which removes every mode row.
    const std::vector<EnergyMode> modes = shown ? listedModes(*shown) : std::vector<EnergyMode>();
    if (modes != m_shownModes) {
        m_shownModes = modes;
        dropRows(m_rows);
        for (const EnergyMode mode : modes) {
            auto *row = new ChoiceRow(mode.title(), description(mode), ChoiceRow::Look{12, 5, 0.5, 8});
            row->setAccessibleName(QStringLiteral("能耗模式：") + mode.title());
            connect(row, &QAbstractButton::clicked, this, [this, mode] { pick(mode); });
            m_rowsHolder->layout()->addWidget(row);
            m_rows << row;
        }
    }
    // Without a profile the saved label keeps its old text; the card holding it is hidden anyway.
    if (shown) {
        const std::optional<EnergyMode> saved = shown->mode();
        m_saved->setText(QStringLiteral("已保存：") + (saved ? saved->title() : QStringLiteral("状态未知")));
    }
    updateState();
}

void EnergySheet::updateState() {
    const std::optional<PowerProfile> shown = profile();
    m_snapshotBlock->setVisible(m_snapshot.has_value());
    m_modeCard->setVisible(shown.has_value());
    m_highNote->setVisible(m_snapshot && std::none_of(m_snapshot->profiles.begin(), m_snapshot->profiles.end(),
                                                      [](const PowerProfile &profile) { return profile.supportsHigh; }));
    // The reading line shows only before the first snapshot; later reads are quiet.
    m_readingLine->setVisible(!m_snapshot && m_reading);
    m_sourceMenu->setEnabled(!m_working);
    // m_rows and m_shownModes are replaced together in showSnapshot, so each index names the same
    // mode in both.
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        m_rows[index]->setChosen(m_shownModes[index] == m_selection);
        m_rows[index]->setEnabled(!m_working);
    }
    const std::optional<EnergyMode> saved = shown ? shown->mode() : std::nullopt;
    // Example: automatic saved and automatic picked leaves apply disabled, since there is nothing
    // to write.
    m_apply->setEnabled(!m_working && !m_reading && shown && !(saved && *saved == m_selection) && m_model.canChangeEnergy());
    m_spinner->setVisible(m_working);
}

void EnergySheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The first showing starts over with the saved mode; showing again (with its window) keeps
    // the pick, as a poll does.
    load(!m_appeared);
    // Set after the load, so the first showing alone passes true.
    m_appeared = true;
}

} // namespace vantermoor::ui
