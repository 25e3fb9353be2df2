// Construction: the data folder, "Preferences.json" with its backup copies, the scene engine
// with a journal left behind, the update controller and the launch-at-login state.

#include "app/model/AppModel.h"

#include "core/Error.h"
#include "core/SceneJournal.h"

#include <QPointer>

#include <cmath>
#include <cstdint>
#include <utility>

namespace vantermoor {

namespace {

// The schema this program writes; a newer file is not ours to read.
constexpr std::int64_t kSchemaVersion = 1;

} // namespace

const QString AppModel::kSupportFolderName = QStringLiteral("青禾小舟");

AppModel::AppModel(platform::Host &host, std::optional<QString> baseDirectory, AppModelOptions options, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_options(std::move(options)),
      m_clock(m_options.now()),
      m_displayModes(host),
      m_gateway(std::make_shared<SystemGateway>(host, m_options.gateway)),
      m_settings(m_options.settings ? m_options.settings : m_gateway),
      m_windowHiding(host.workspace(), host.bundle(), [pause = m_options.pause](std::chrono::milliseconds duration) {
          return pause(std::chrono::duration<double>(duration).count());
      }) {
    if (!m_options.timers) m_options.timers = mainThreadTimers();
    m_saves = m_options.saves ? m_options.saves : std::make_shared<SaveQueue>();

    // A test-data directory switches the online update check off.
    m_updater = std::make_unique<AppUpdateController>(host, host.bundle().informationDictionary().toVariantMap(), !baseDirectory,
                                                      QLocale::system(), m_options.timers);

    // The folder is created by the first save.
    m_supportDirectory = baseDirectory ? *baseDirectory : host.userFolders().applicationSupport() + QLatin1Char('/') + kSupportFolderName;
    m_preferenceFile.emplace(m_supportDirectory + QStringLiteral("/Preferences.json"));

    // The files are read, and a damaged one copied aside, here on the calling thread: the
    // banner depends on how the copy went, and no window is up yet that could stall. Every later
    // save runs on the save queue.
    QString message;
    loadPreferences(message);

    // The journal saves on the model's queue, so that its saves and those of the preferences
    // land in the order they were asked for.
    m_engine = std::make_unique<SceneEngine>(m_settings,
                                             std::make_shared<FileSceneJournal>(m_supportDirectory + QStringLiteral("/SceneRecovery.json"), m_saves));
    m_gateway->setPreferences([model = QPointer<AppModel>(this)] { return model ? model->preferences() : Preferences(); });
    loadRecovery(message);

    // The display configuration changed (a mode, a display online or offline, asleep or mirrored).
    m_host.screens().observeParameters([model = QPointer<AppModel>(this)] {
        if (model) emit model->screensChanged();
    });

    setBanner(message);
    m_ready = true;
    // An unreadable file that could not be copied aside stays as it is: it holds the only copy
    // of what the banner asks the user to check.
    if (!m_unreadableFileKept->load()) savePreferences();
    setLoginEnabled(host.loginItem().status() == platform::LoginItemStatus::Enabled);
}

void AppModel::loadPreferences(QString &message) {
    Preferences working;
    std::optional<QString> loadError;
    try {
        if (std::optional<Preferences> stored = m_preferenceFile->load()) {
            if (stored->schemaVersion > kSchemaVersion) {
                loadError = QStringLiteral("配置来自较新版本，请使用对应版本打开");
            } else {
                working = std::move(*stored);
            }
        }
    } catch (const std::exception &error) {
        loadError = userDescription(error);
    }

    if (loadError) {
        try {
            if (copyAside(m_preferenceFile->url(), backupPath(QStringLiteral("Preferences")))) {
                message = QStringLiteral("原配置未能读取，已保留备份。") + *loadError;
            }
        } catch (const std::exception &error) {
            message = QStringLiteral("配置无法读取且备份失败，请先检查数据目录。") + userDescription(error);
            m_unreadableFileKept->store(true);
        }
    }

    working.sanitize();
    // Not ready yet: nothing is saved or reported.
    setPreferences(std::move(working));
}

void AppModel::loadRecovery(QString &message) {
    try {
        m_engine->loadRecovery();
    } catch (const std::exception &error) {
        // The journal holds the before-values of a scene and is overwritten by the next scene
        // start, so it is copied aside first; while the copy fails, scene starts wait for it.
        // Whether the copy succeeds or not, the banner tells that nothing was changed
        // automatically.
        try {
            copyAside(m_supportDirectory + QStringLiteral("/SceneRecovery.json"), backupPath(QStringLiteral("SceneRecovery")));
        } catch (const std::exception &) {
            m_unreadableJournalKept = true;
        }
        message = QStringLiteral("场景恢复记录无法读取，未自动更改任何设置：") + userDescription(error);
    }
}

QString AppModel::backupPath(const QString &stem) const {
    const auto unixSeconds = static_cast<std::int64_t>(std::trunc(m_options.now() + kUnixToReferenceDate));
    return m_supportDirectory + QLatin1Char('/') + stem + QStringLiteral("-backup-") + QString::number(unixSeconds) + QStringLiteral(".json");
}

bool AppModel::copyAside(const QString &path, const QString &copy) {
    const std::optional<QByteArray> bytes = file::readIfPresent(path);
    if (!bytes) return false;
    file::replaceAtomically(copy, *bytes);
    return true;
}

} // namespace vantermoor
