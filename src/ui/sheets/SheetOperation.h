#pragma once

#include "app/model/AppModel.h"
#include "core/Error.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SheetActions.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vantermoor::ui {

// What a sheet's long-running operation (emptying the Trash, scanning or moving caches, reading
// or writing energy modes, saving a scene) holds while it runs.
struct SheetWork {
    // Taken in the model's busy ids for the whole operation (empty: none), so that refreshes,
    // scene starts and updates wait for it whether or not its sheet is still on the screen.
    QString busyID;
    // The sheet's action bar is blocked for the whole operation: the sheet cannot be closed, the
    // model refuses other sheets and the close command beeps. The block belongs to this showing
    // of the sheet and ends with the work, on the screen or not.
    bool blocksClosing = false;
    // A failure with no sheet left to show it goes to the banner; otherwise it is dropped (a read
    // whose answer only the sheet wanted).
    bool reportsWhenGone = true;
};

// What work of type T gives its sheet: the value, or nothing for work without one.
template <typename T>
using SheetResult = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// How an operation ends, in this order. Only `succeeded` and `afterwards` run once the sheet has
// gone; the others run only while it is still there (its showing still the model's, the widget
// not deleted), so none of them reaches a closed sheet.
template <typename Result>
struct SheetOutcome {
    // A success, whatever became of the sheet: what the model is told (a toast, the sheet closed
    // by its showing).
    std::function<void(AppModel &, const Result &)> succeeded;
    // A success while the sheet is there: what it shows of it.
    std::function<void(Result)> shown;
    // Awaited after a success, still holding the busy id and the block (the refresh after an
    // energy write); its failure goes to the banner.
    std::function<QCoro::Task<>(AppModel &)> afterwards;
    // A failure while the sheet is there: its own line. Unset, or once the sheet has gone, the
    // failure goes to the banner (see SheetWork::reportsWhenGone).
    std::function<void(const QString &)> failed;
    // Last, however the work ended, while the sheet is there: the sheet is free again.
    std::function<void()> ended;
};

namespace detail {

// Holds the busy id and the block from the start of the operation to its end, however it ends.
// Everything is reached through guarded pointers: the model and the sheet may go meanwhile.
class SheetWorkHold {
public:
    SheetWorkHold(AppModel &model, SheetActions *actions, SheetWork work)
        : m_model(&model), m_actions(actions), m_busyID(std::move(work.busyID)), m_blocks(work.blocksClosing) {
        if (!m_busyID.isEmpty()) m_model->holdBusy(m_busyID);
        if (m_blocks && m_actions) m_actions->setBlocked(true);
    }
    SheetWorkHold(const SheetWorkHold &) = delete;
    SheetWorkHold &operator=(const SheetWorkHold &) = delete;
    ~SheetWorkHold() { release(); }

    void release() {
        // The bar mirrors its flag into its model: nothing is touched once the model has gone.
        if (!m_model) return;
        if (m_blocks && m_actions) m_actions->setBlocked(false);
        if (!m_busyID.isEmpty()) m_model->releaseBusy(m_busyID);
        m_model = nullptr;
    }

private:
    QPointer<AppModel> m_model;
    QPointer<SheetActions> m_actions;
    QString m_busyID;
    bool m_blocks;
};

template <typename T>
QCoro::Task<> sheetOperation(QPointer<AppModel> model, QPointer<QWidget> sheet, quint64 showing, QPointer<SheetActions> actions, SheetWork work,
                             QCoro::Task<T> operation, SheetOutcome<SheetResult<T>> outcome) {
    const bool reportsWhenGone = work.reportsWhenGone;
    SheetWorkHold hold(*model, actions, std::move(work));
    // A closed sheet lingers until it is deleted later: it counts as gone once its showing ended.
    const auto there = [&] { return sheet && model && model->sheetInstance() == showing; };
    std::optional<SheetResult<T>> result;
    QString failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            result.emplace();
        } else {
            auto value = co_await std::move(operation);
            result = std::move(value);
        }
    } catch (...) {
        failure = userDescription(std::current_exception());
    }
    if (!model) co_return;
    if (result) {
        if (outcome.succeeded) outcome.succeeded(*model, *result);
        if (there() && outcome.shown) outcome.shown(std::move(*result));
        if (outcome.afterwards) {
            QCoro::Task<> next = outcome.afterwards(*model);
            std::optional<QString> later;
            try {
                co_await std::move(next);
            } catch (...) {
                later = userDescription(std::current_exception());
            }
            if (!model) co_return;
            if (later) model->setBanner(*later);
        }
    } else if (there() && outcome.failed) {
        outcome.failed(failure);
    } else if (there() || reportsWhenGone) {
        model->setBanner(failure);
    }
    if (there() && outcome.ended) outcome.ended();
    hold.release();
}

} // namespace detail

// Runs a sheet's long-running operation to its end as a main-thread task of its own (see
// runModelTask), so that it outlives the sheet: it takes the busy id and blocks `actions` (the
// sheet's bar) as `work` says within the call, keeps the sheet and the model by guarded pointers,
// and hands the outcome to `outcome`. `operation` has already run up to its first suspension.
template <typename T>
void runSheetOperation(AppModel &model, QWidget &sheet, SheetActions *actions, SheetWork work, QCoro::Task<T> operation,
                       SheetOutcome<SheetResult<T>> outcome) {
    // The sheet's showing: its bar's, or the one on show while a sheet without a bar starts work.
    const quint64 showing = actions ? actions->instance() : model.sheetInstance();
    runModelTask(model, detail::sheetOperation<T>(QPointer<AppModel>(&model), QPointer<QWidget>(&sheet), showing, QPointer<SheetActions>(actions),
                                                  std::move(work), std::move(operation), std::move(outcome)));
}

} // namespace vantermoor::ui
