/*
 * Lists the online displays with the modes a user can pick, and runs a preview that ends in either
 * a commit or a restore of a display's mode, all through the platform displays interface. snapshot
 * builds one DisplayInfo per online display through describe, which merges the filtered modes with
 * the current one, drops modes the user cannot tell apart and sorts them. preview records its
 * token in m_active before switching. commit, restore and preview's own failure path are the ways
 * that state ends, and each first compares the display's hardware identity with the token's. Each
 * mode change is confirmed by reading the current mode back.
 */
#include "services/DisplayModeService.h"

#include "core/Error.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vantermoor {

using platform::DisplayID;
using platform::DisplayMode;
using platform::Status;

namespace {

// Modes narrower than 640 or lower than 480 are not offered, nor accepted as a preview target.
constexpr std::int64_t kMinimumWidth = 640;
constexpr std::int64_t kMinimumHeight = 480;
// A count above this is refused before the list of ids is requested.
constexpr std::uint32_t kMaximumDisplays = 255;

// The sentence with the platform's code.
VantermoorError withCode(const QString &sentence, Status status) {
    // The platform status follows the sentence in full-width parentheses.
    return VantermoorError(QStringLiteral("%1（%2）").arg(sentence).arg(status));
}

// Fails with the sentence and the platform's code when the call did not succeed.
void check(Status status, const QString &sentence) {
    if (status != platform::kSuccess) throw withCode(sentence, status);
}

DisplayModeInfo info(const DisplayMode &mode) {
    return {mode.ioModeID, mode.width, mode.height, mode.pixelWidth, mode.pixelHeight, mode.refreshRate};
}

// Modes that differ only in their id are the same choice for the user.
QString duplicateKey(const DisplayModeInfo &mode) {
    // The refresh rate is scaled by 100 and rounded, so 59.94 and 59.9400001 share the key part
    // 5994 while 60 gives 6000. The id is left out on purpose.
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(mode.width)
        .arg(mode.height)
        .arg(mode.pixelWidth)
        .arg(mode.pixelHeight)
        .arg(static_cast<qint64>(std::round(mode.refreshRate * 100)));
}

// Smaller logical sizes come first, then the larger pixel width (the HiDPI variant), then the
// higher refresh rate. The id breaks any remaining tie, so the order is total. Example: 1512 × 982
// at 3024 pixels wide comes before 1512 × 982 at 1512 pixels wide.
bool shownBefore(const DisplayModeInfo &a, const DisplayModeInfo &b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    if (a.pixelWidth != b.pixelWidth) return a.pixelWidth > b.pixelWidth;
    if (a.refreshRate != b.refreshRate) return a.refreshRate > b.refreshRate;
    return a.id < b.id;
}

} // namespace

QString DisplayModeInfo::detail() const {
    QString text = QStringLiteral("%1 × %2 像素").arg(pixelWidth).arg(pixelHeight);
    // HiDPI when the logical size is smaller than the pixel size in either direction, as with 1512
    // × 982 drawn on 3024 × 1964 pixels.
    if (width < pixelWidth || height < pixelHeight) text += QStringLiteral(" · HiDPI");
    if (refreshRate > 0) {
        // Whole rates show no decimals: 120 gives "120 Hz", while 59.94 gives "59.94 Hz". A rate
        // of 0 or below takes the other branch.
        const int decimals = std::round(refreshRate) == refreshRate ? 0 : 2;
        text += QStringLiteral(" · %1 Hz").arg(refreshRate, 0, 'f', decimals);
    } else {
        text += QStringLiteral(" · 可变或系统刷新率");
    }
    return text;
}

DisplayModeService::DisplayModeService(platform::Host &host) : m_displays(host.displays()) {}

std::vector<DisplayMode> DisplayModeService::modes(DisplayID display) {
    std::vector<DisplayMode> kept;
    std::set<std::int32_t> ids;
    for (const DisplayMode &mode : m_displays.allModes(display)) {
        if (!mode.usableForDesktop || mode.width < kMinimumWidth || mode.height < kMinimumHeight) continue;
        // Of modes sharing an id, only the first in the platform's order is kept.
        if (ids.insert(mode.ioModeID).second) kept.push_back(mode);
    }
    return kept;
}

std::vector<DisplayInfo> DisplayModeService::snapshot() {
    const auto count = m_displays.onlineDisplayCount();
    check(count.status, QStringLiteral("无法读取显示器数量"));
    // Zero online displays, or more than 255, fails with the no-display sentence.
    if (count.value < 1 || count.value > kMaximumDisplays) throw VantermoorError(QStringLiteral("当前没有可用的在线显示器"));
    const auto ids = m_displays.onlineDisplayList(count.value);
    check(ids.status, QStringLiteral("无法读取在线显示器"));

    std::vector<DisplayInfo> displays;
    // A display whose current mode cannot be read fails the whole snapshot.
    for (const DisplayID id : ids.value) displays.push_back(describe(id));
    // Stable, so the other displays keep the platform's order behind the main one.
    std::stable_partition(displays.begin(), displays.end(), [](const DisplayInfo &display) { return display.isMain; });
    return displays;
}

DisplayInfo DisplayModeService::describe(DisplayID display) {
    const auto current = m_displays.currentMode(display);
    if (!current) throw VantermoorError(QStringLiteral("无法读取显示器 %1 的当前分辨率").arg(display));

    // The current mode is always offered, even one the filter leaves out, and it comes first so
    // that it is the one kept among modes the user cannot tell apart.
    std::vector<DisplayMode> candidates = modes(display);
    const auto isCurrent = [&](const DisplayMode &mode) { return mode.ioModeID == current->ioModeID; };
    if (std::none_of(candidates.begin(), candidates.end(), isCurrent)) candidates.push_back(*current);
    std::stable_partition(candidates.begin(), candidates.end(), isCurrent);

    DisplayInfo result;
    std::set<QString> keys;
    for (const DisplayMode &mode : candidates) {
        const DisplayModeInfo choice = info(mode);
        // The first mode with a key wins, which is the current one thanks to the partition above.
        // The sort below then gives it its place by size.
        if (keys.insert(duplicateKey(choice)).second) result.modes.push_back(choice);
    }
    std::sort(result.modes.begin(), result.modes.end(), shownBefore);

    result.id = display;
    // Without a screen name, the display's number is used in the fallback text.
    result.name = m_displays.screenName(display).value_or(QStringLiteral("显示器 %1").arg(display));
    result.isMain = m_displays.isMain(display);
    result.isBuiltIn = m_displays.isBuiltIn(display);
    result.isMirrored = m_displays.isInMirrorSet(display);
    result.isAsleep = m_displays.isAsleep(display);
    result.currentModeID = current->ioModeID;
    return result;
}

// Two devices that take the same DisplayID at different times compare unequal if their vendor,
// model, serial or built-in flag differ.
QString DisplayModeService::identity(DisplayID display) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(m_displays.vendorNumber(display))
        .arg(m_displays.modelNumber(display))
        .arg(m_displays.serialNumber(display))
        .arg(m_displays.isBuiltIn(display) ? 1 : 0);
}

void DisplayModeService::requireUsableDisplay(DisplayID display) {
    if (!m_displays.isOnline(display) || !m_displays.isActive(display) || m_displays.isAsleep(display)) {
        throw VantermoorError(QStringLiteral("显示器已离线或休眠，请唤醒后重新读取"));
    }
    if (m_displays.isInMirrorSet(display)) {
        throw VantermoorError(QStringLiteral("当前显示器属于镜像组合。请先在系统设置中退出镜像，以免连带改变其他屏幕"));
    }
}

DisplayPreviewToken DisplayModeService::preview(DisplayID displayID, std::int32_t modeID) {
    // Checked before anything is read, so a second preview changes nothing.
    if (m_active) throw VantermoorError(QStringLiteral("请先保留或恢复上一次分辨率预览"));
    requireUsableDisplay(displayID);

    const auto current = m_displays.currentMode(displayID);
    const auto offered = modes(displayID);
    const auto target = std::find_if(offered.begin(), offered.end(), [&](const DisplayMode &mode) { return mode.ioModeID == modeID; });
    if (!current || target == offered.end()) throw VantermoorError(QStringLiteral("这个显示模式已不可用，请选择其他模式"));
    // Refused before m_active is set, so there is nothing to undo.
    if (current->ioModeID == target->ioModeID) throw VantermoorError(QStringLiteral("已经在使用所选分辨率"));

    // In flight before the switch, so that nothing can start a second preview meanwhile.
    const DisplayPreviewToken token{QUuid::createUuid(), displayID, current->ioModeID, target->ioModeID, identity(displayID), *current, *target};
    m_active = token;

    const Status status = m_displays.setMode(displayID, *target);
    QString switchFailure;
    // Kept when setMode itself returned an error.
    Undo how = Undo::AfterRefusal;
    if (status != platform::kSuccess) {
        switchFailure = withCode(QStringLiteral("显示器拒绝了这个分辨率"), status).message();
    } else {
        const auto shown = m_displays.currentMode(displayID);
        // Success only when the read-back shows the target. The token stays in m_active until
        // commit or restore.
        if (shown && shown->ioModeID == target->ioModeID) return token;
        switchFailure = QStringLiteral("分辨率切换结果未能确认");
        how = Undo::AfterUnconfirmedSwitch;
    }

    // The preview always fails from here. When undoing fails too, both sentences are joined, and
    // on most undo failures the token stays active so that restore can be tried again.
    try {
        undo(token, how);
    } catch (const Error &restoreFailure) {
        throw VantermoorError(QStringLiteral("%1；原模式也未能恢复：%2").arg(switchFailure, restoreFailure.description()));
    }
    throw VantermoorError(switchFailure);
}

void DisplayModeService::restore(const DisplayPreviewToken &token) {
    undo(token, Undo::KeepLaterChange);
}

void DisplayModeService::undo(const DisplayPreviewToken &token, Undo how) {
    // A stale or foreign token is ignored without an error.
    if (!m_active || m_active->id != token.id) return;
    const DisplayID display = token.displayID;
    // An offline display ends the preview without switching anything back.
    if (!m_displays.isOnline(display)) {
        m_active.reset();
        return;
    }
    // A different device under the same id ends the preview and is never given the old mode.
    if (identity(display) != token.hardwareIdentity) {
        m_active.reset();
        throw VantermoorError(QStringLiteral("显示器设备已经变化，未将旧显示配置应用到新设备"));
    }
    const auto current = m_displays.currentMode(display);
    if (!current) throw VantermoorError(QStringLiteral("无法读取当前显示模式，恢复记录仍保留"));

    bool nothingToUndo = false;
    switch (how) {
    // Example with before 10 and applied 20: a restore while the display shows 30 keeps 30 and
    // ends the preview, while one showing 20 switches back to 10. After a refusal, showing 10
    // means nothing is undone.
    case Undo::KeepLaterChange: nothingToUndo = current->ioModeID != token.appliedModeID; break;
    case Undo::AfterRefusal: nothingToUndo = current->ioModeID == token.beforeModeID; break;
    // A switch that went through may still be showing late: the mode read now proves nothing.
    case Undo::AfterUnconfirmedSwitch: break;
    }
    if (nothingToUndo) {
        m_active.reset();
        return;
    }

    // A failed or unconfirmed switch back throws with m_active still set, so the caller can retry.
    check(m_displays.setMode(display, token.before), QStringLiteral("恢复原分辨率失败，请在系统设置中恢复"));
    const auto shown = m_displays.currentMode(display);
    if (!shown || shown->ioModeID != token.beforeModeID) {
        throw VantermoorError(QStringLiteral("原分辨率恢复结果未能确认，请在系统设置中检查"));
    }
    m_active.reset();
}

void DisplayModeService::commit(const DisplayPreviewToken &token) {
    // Unlike restore, a stale token fails here.
    if (!m_active || m_active->id != token.id) throw VantermoorError(QStringLiteral("这个分辨率预览已结束"));
    const DisplayID display = token.displayID;
    requireUsableDisplay(display);
    if (identity(display) != token.hardwareIdentity) {
        m_active.reset();
        throw VantermoorError(QStringLiteral("显示器设备已经变化，未保存旧显示配置"));
    }
    const auto current = m_displays.currentMode(display);
    // A mode changed since the preview ends it and nothing is saved.
    if (!current || current->ioModeID != token.appliedModeID) {
        m_active.reset();
        throw VantermoorError(QStringLiteral("当前分辨率已经变化，未保存过时的预览"));
    }

    // From here on a failure keeps the preview, so the user can still restore it.
    auto configuration = m_displays.beginConfiguration();
    check(configuration.status, QStringLiteral("无法开始保存显示配置"));
    if (!configuration.value) throw VantermoorError(QStringLiteral("无法创建显示配置"));
    const Status configured = configuration.value->configureMode(display, token.applied);
    if (configured != platform::kSuccess) {
        // The opened configuration is cancelled before the failure is thrown.
        configuration.value->cancel();
        check(configured, QStringLiteral("无法配置这个显示模式"));
    }
    check(configuration.value->complete(platform::DisplayConfigureOption::Permanently), QStringLiteral("无法保存分辨率；请恢复后重新尝试"));

    const auto saved = m_displays.currentMode(display);
    // Like every failure after beginConfiguration, this keeps the preview so that restore remains
    // possible.
    if (!saved || saved->ioModeID != token.appliedModeID) throw VantermoorError(QStringLiteral("保存后的分辨率未能确认"));
    m_active.reset();
}

} // namespace vantermoor
