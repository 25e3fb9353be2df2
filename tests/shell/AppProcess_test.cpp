// The real application as a person meets it: the `vantermoor` executable on a private X display
// (Xvfb) with a private D-Bus session and its accessibility bus, driven from outside through the
// accessibility interface a screen reader uses, finding controls by their accessible names and
// pressing them. The test reads the Mac through its own simulated host on the application's
// folder. Nothing is added to the program for it.

#include "platform/sim/SimHost.h"
#include "support/Async.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <csignal>
#include <functional>
#include <memory>

namespace vantermoor::testing {
namespace {

using namespace std::chrono_literals;

// Waits for a condition of another process, checking every 50 ms.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 60s) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QThread::msleep(50);
    }
    return true;
}

// The private desktop every test of this file shares: an X server and a D-Bus session whose
// accessibility bus starts on first use, in a runtime folder of their own, so that desktops of
// other test processes never meet. libatspi reads the session's address once. The desktop ends
// with the test program.
class Desktop : public ::testing::Environment {
public:
    static Desktop *shared() {
        static Desktop *desktop = [] {
            auto *made = new Desktop();
            ::testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        return desktop->m_started ? desktop : nullptr;
    }

    void TearDown() override {
        // The session bus goes first: the accessibility bus and its registry end with it.
        for (QProcess *process : {&m_bus, &m_x}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(10000)) process->kill();
            process->waitForFinished(10000);
        }
    }

    QString display;
    QString bus;
    QString runtime;

private:
    Desktop() { m_started = start(); }

    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            !m_runtime.isValid()) {
            return false;
        }
        runtime = m_runtime.path();
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        // Both print what they chose: the display's number, the bus's address. The X server keeps
        // running between clients: by default it resets when its last client leaves and turns
        // away a client that connects meanwhile, as the next application started would be.
        m_x.setProcessEnvironment(environment);
        m_x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_x.waitForReadyRead(30000)) return false;
        display = QStringLiteral(":") + QString::fromLatin1(m_x.readLine().trimmed());
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_bus.setProcessEnvironment(environment);
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForReadyRead(30000)) return false;
        bus = QString::fromLatin1(m_bus.readLine().trimmed());
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qunsetenv("AT_SPI_BUS_ADDRESS");
        atspi_init();
        // The accessibility bus and its registry start on first use: up before any application
        // looks for them, so that none starts without reaching them.
        return waitFor([] {
            GError *error = nullptr;
            AtspiAccessible *desktop = atspi_get_desktop(0);
            const int children = desktop ? atspi_accessible_get_child_count(desktop, &error) : -1;
            if (desktop) g_object_unref(desktop);
            const bool reached = children >= 0 && !error;
            if (error) g_error_free(error);
            return reached;
        });
    }

    bool m_started = false;
    QProcess m_x;
    QProcess m_bus;
    QTemporaryDir m_runtime;
};

// An accessible object of the application, released when it goes.
struct Node {
    AtspiAccessible *object = nullptr;
    explicit Node(AtspiAccessible *held = nullptr) : object(held) {}
    Node(Node &&other) noexcept : object(std::exchange(other.object, nullptr)) {}
    Node &operator=(Node &&other) noexcept {
        std::swap(object, other.object);
        return *this;
    }
    ~Node() {
        if (object) g_object_unref(object);
    }
    explicit operator bool() const { return object != nullptr; }
};

QString takeText(gchar *text) {
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

bool pressable(AtspiAccessible *object) {
    AtspiAction *action = atspi_accessible_get_action_iface(object);
    if (!action) return false;
    const bool any = atspi_action_get_n_actions(action, nullptr) > 0;
    g_object_unref(action);
    return any;
}

bool showing(AtspiAccessible *object) {
    AtspiStateSet *states = atspi_accessible_get_state_set(object);
    const bool shown = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states) g_object_unref(states);
    return shown;
}

// The first showing object of the subtree with the accessible name; with `control`, only one that
// can be pressed (a label may carry the same text).
Node find(AtspiAccessible *root, const QString &name, bool control, int depth = 0) {
    if (depth > 40) return Node();
    const int count = atspi_accessible_get_child_count(root, nullptr);
    for (int index = 0; index < count; ++index) {
        Node child(atspi_accessible_get_child_at_index(root, index, nullptr));
        if (!child) continue;
        if (!showing(child.object)) continue;
        const QString childName = takeText(atspi_accessible_get_name(child.object, nullptr));
        if (childName == name && (!control || pressable(child.object))) return child;
        if (Node found = find(child.object, name, control, depth + 1)) return found;
    }
    return Node();
}

// The application's process as the accessibility registry knows it.
Node applicationOf(qint64 pid) {
    Node desktop(atspi_get_desktop(0));
    const int count = atspi_accessible_get_child_count(desktop.object, nullptr);
    for (int index = 0; index < count; ++index) {
        Node app(atspi_accessible_get_child_at_index(desktop.object, index, nullptr));
        if (app && atspi_accessible_get_process_id(app.object, nullptr) == static_cast<guint>(pid)) return app;
    }
    return Node();
}

// Presses the control: its first action ("Press", or "Toggle" for a switch).
bool press(const Node &node) {
    AtspiAction *action = atspi_accessible_get_action_iface(node.object);
    if (!action) return false;
    const bool done = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return done;
}

class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = Desktop::shared();
        if (!desktop) GTEST_SKIP() << "Xvfb and dbus-daemon are needed to run the application on a desktop";
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(home());
    }
    void TearDown() override {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        host.reset();
    }

    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString dataHome() const { return dir.filePath(QStringLiteral("data")); }
    QString hostFolder() const { return dataHome() + QStringLiteral("/vantermoor/simulated-mac"); }
    QString supportFolder() const { return hostFolder() + QStringLiteral("/home/Library/Application Support/青禾小舟"); }

    QProcessEnvironment environment(bool withDisplay) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), desktop->runtime);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        if (withDisplay) {
            environment.insert(QStringLiteral("DISPLAY"), desktop->display);
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop->bus);
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        }
        return environment;
    }

    QProcess &start(const QStringList &arguments = {}, bool withDisplay = true, const QString &outputFile = {}) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess &process = *processes.back();
        process.setProcessEnvironment(environment(withDisplay));
        if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
        process.setProgram(QStringLiteral(VANTERMOOR_EXECUTABLE));
        process.setArguments(arguments);
        process.start();
        EXPECT_TRUE(process.waitForStarted(30000));
        return process;
    }

    // Runs the program to its end; its exit status, standard output and error.
    struct Finished {
        int status = -1;
        QByteArray output;
        QByteArray error;
    };
    Finished runToEnd(const QStringList &arguments, bool withDisplay, const QString &outputFile = {}) {
        QProcess &process = start(arguments, withDisplay, outputFile);
        Finished finished;
        EXPECT_TRUE(process.waitForFinished(120000));
        finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        finished.output = process.readAllStandardOutput();
        finished.error = process.readAllStandardError();
        return finished;
    }

    // The Mac as the application's own folder holds it.
    platform::sim::SimHost &mac() {
        if (!host) host = std::make_unique<platform::sim::SimHost>(hostFolder());
        return *host;
    }
    QString interfaceStyle() {
        const auto style = mac().storedPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"));
        return style && style->text() ? *style->text() : QString();
    }
    double brightness() {
        const QJsonArray displays = mac().store().read()[QStringLiteral("displays")].toObject()[QStringLiteral("list")].toArray();
        return displays.at(0).toObject()[QStringLiteral("brightness")].toDouble();
    }
    static QByteArray readFile(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool journalExists() const { return QFile::exists(supportFolder() + QStringLiteral("/SceneRecovery.json")); }

    // Waits for the showing control (or, without `pressable`, anything) with that name in the
    // application's windows.
    Node control(const QProcess &process, const QString &name, std::chrono::milliseconds limit = 60s, bool pressable = true) {
        Node found;
        waitFor(
            [&] {
                Node app = applicationOf(process.processId());
                if (app) found = find(app.object, name, pressable);
                return static_cast<bool>(found);
            },
            limit);
        return found;
    }
    // Presses the control once it has stayed the same object for a moment: a view rebuilt just
    // then would take a press of the control it replaced with it (a button's press lands a
    // moment after the call).
    void pressControl(const QProcess &process, const QString &name) {
        Node node;
        const bool settled = waitFor([&] {
            Node first = control(process, name);
            QThread::msleep(300);
            Node second = control(process, name, 2s);
            if (!first || first.object != second.object) return false;
            node = std::move(second);
            return true;
        });
        ASSERT_TRUE(settled && node) << name.toStdString() << " never showed";
        ASSERT_TRUE(press(node)) << name.toStdString();
    }

    // The status item, then the panel's control.
    void openPanel(const QProcess &process) {
        pressControl(process, QStringLiteral("青禾小舟"));
        ASSERT_TRUE(control(process, QStringLiteral("深色模式")));
    }

    void killHard(QProcess &process) {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }

    Desktop *desktop = nullptr;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::unique_ptr<platform::sim::SimHost> host;
};

TEST_F(AppProcessTest, AFirstStartMakesTheMacAndTheStatusItemOpensThePanelWhoseSwitchChangesDarkMode) {
    QProcess &app = start();
    // The settings window opens on every ordinary launch.
    ASSERT_TRUE(control(app, QStringLiteral("按钮管理 — 青禾小舟"), 60s, false)) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(hostFolder() + QStringLiteral("/state.json")));
    EXPECT_TRUE(interfaceStyle().isEmpty());

    openPanel(app);
    pressControl(app, QStringLiteral("深色模式"));
    ASSERT_TRUE(waitFor([&] { return interfaceStyle() == QLatin1String("Dark"); }));

    // SIGTERM is a quit request: the application ends by itself.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().toStdString();
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
}

TEST_F(AppProcessTest, ASceneKilledWhileItRunsIsRecoveredAtTheNextStart) {
    QProcess &first = start();
    openPanel(first);
    pressControl(first, QStringLiteral("夜间阅读"));
    ASSERT_TRUE(waitFor([&] { return interfaceStyle() == QLatin1String("Dark") && std::abs(brightness() - 0.4) < 0.004; }));
    ASSERT_TRUE(control(first, QStringLiteral("结束并恢复")));
    ASSERT_TRUE(journalExists());
    killHard(first);

    QProcess &second = start();
    openPanel(second);
    pressControl(second, QStringLiteral("尝试恢复"));
    ASSERT_TRUE(waitFor([&] { return interfaceStyle().isEmpty() && std::abs(brightness() - 0.62) < 0.004 && !journalExists(); }));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(60000));
}

TEST_F(AppProcessTest, ASceneKilledWhileItsDarkModeScriptIsHeldIsRecoveredAtTheNextStart) {
    QProcess &first = start();
    openPanel(first);
    // The System Events script that switches dark mode takes its time.
    platform::sim::ToolFault held;
    held.tool = QStringLiteral("osascript");
    held.delayMilliseconds = 3000;
    held.times = 1;
    mac().scriptToolFault(held);
    pressControl(first, QStringLiteral("夜间阅读"));
    ASSERT_TRUE(waitFor([&] {
        const auto runs = mac().toolRuns();
        return !runs.empty() && runs.back().tool == QLatin1String("osascript");
    }));
    ASSERT_TRUE(journalExists());
    killHard(first);
    // The script the application started ends by itself, having switched dark mode on.
    ASSERT_TRUE(waitFor([&] { return interfaceStyle() == QLatin1String("Dark"); }));

    QProcess &second = start();
    openPanel(second);
    pressControl(second, QStringLiteral("尝试恢复"));
    ASSERT_TRUE(waitFor([&] { return interfaceStyle().isEmpty() && std::abs(brightness() - 0.62) < 0.004 && !journalExists(); }))
        << "dark: " << interfaceStyle().toStdString() << ", brightness: " << brightness() << ", journal: " << journalExists() << "\n"
        << readFile(supportFolder() + QStringLiteral("/SceneRecovery.json")).toStdString();
}

TEST_F(AppProcessTest, ASecondLaunchAsksTheFirstToReopenAndEnds) {
    QProcess &first = start();
    openPanel(first);
    // Hidden again: the panel is the surface in use, and reopening shows it.
    pressControl(first, QStringLiteral("青禾小舟"));
    ASSERT_TRUE(waitFor([&] { return !control(first, QStringLiteral("深色模式"), 200ms); }));
    const Finished second = runToEnd({}, true);
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(control(first, QStringLiteral("深色模式")));
}

TEST_F(AppProcessTest, TheDiagnosticsReportNeedsNoDisplayAndWritesNoFileOfTheApplication) {
    const Finished plain = runToEnd({QStringLiteral("--diagnostics")}, false);
    ASSERT_EQ(plain.status, 0) << plain.error.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(plain.output).object();
    EXPECT_TRUE(report.contains(QStringLiteral("displays")));
    EXPECT_TRUE(report.contains(QStringLiteral("powerProfiles")));
    EXPECT_FALSE(report.contains(QStringLiteral("awakeAcquired")));
    EXPECT_FALSE(report.contains(QStringLiteral("dnd")));
    EXPECT_FALSE(QDir(supportFolder()).exists());

    // With the keep-awake test, in either order, and with power and display faults.
    mac().scriptCallFault(platform::sim::CallFault{QStringLiteral("displays.onlineCount"), QString(), platform::sim::CallFaultKind::Fail});
    platform::sim::ToolFault pmset;
    pmset.tool = QStringLiteral("pmset");
    pmset.exitStatus = 1;
    mac().scriptToolFault(pmset);
    const Finished tested = runToEnd({QStringLiteral("--test-awake"), QStringLiteral("--diagnostics")}, false);
    ASSERT_EQ(tested.status, 0) << tested.error.toStdString();
    const QJsonObject faulted = QJsonDocument::fromJson(tested.output).object();
    EXPECT_TRUE(faulted[QStringLiteral("awakeAcquired")].toBool());
    EXPECT_TRUE(faulted[QStringLiteral("awakeReleased")].toBool());
    EXPECT_TRUE(faulted.contains(QStringLiteral("displayError")));
    EXPECT_TRUE(faulted.contains(QStringLiteral("powerError")));
    EXPECT_TRUE(mac().heldAssertions().empty());
    EXPECT_FALSE(QDir(supportFolder()).exists());
}

TEST_F(AppProcessTest, AReportThatCannotBeWrittenFailsWithASentence) {
    const Finished full = runToEnd({QStringLiteral("--diagnostics")}, false, QStringLiteral("/dev/full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.error.contains("无法输出诊断报告")) << full.error.toStdString();
}

TEST_F(AppProcessTest, AMacThatCannotBeOpenedIsASentenceAndStatusOne) {
    // Its folder's parent is a file.
    QDir().mkpath(dataHome());
    QFile blocker(dataHome() + QStringLiteral("/vantermoor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Finished failed = runToEnd({QStringLiteral("--diagnostics")}, false);
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(failed.error.trimmed().isEmpty());
    EXPECT_TRUE(failed.output.isEmpty());
}

} // namespace
} // namespace vantermoor::testing
