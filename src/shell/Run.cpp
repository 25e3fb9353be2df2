#include "shell/Run.h"

#include "core/Error.h"
#include "shell/AppDelegate.h"
#include "shell/DiagnosticsReport.h"
#include "shell/HostSession.h"
#include "shell/QuitSignals.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace vantermoor {

namespace {

const char *const kDiagnostics = "--diagnostics";
const char *const kTestAwake = "--test-awake";

bool hasArgument(int argc, char **argv, const char *wanted) {
    for (int index = 1; index < argc; ++index) {
        if (qstrcmp(argv[index], wanted) == 0) return true;
    }
    return false;
}

void printError(const QString &sentence) {
    const QByteArray line = sentence.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
}

// Writes all of the bytes to standard output; the errno of the failure, or 0.
int writeOut(const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += written;
    }
    return 0;
}

QCoro::Task<> report(platform::Host *host, bool testAwake, int *status) {
    try {
        const QJsonObject result = co_await diagnosticsReport(*host, testAwake);
        // A report that cannot be written is a failure, said as one.
        if (const int error = writeOut(reportDocument(result)); error != 0) {
            printError(QStringLiteral("无法输出诊断报告：%1").arg(systemErrorText(error)));
            *status = 1;
        }
    } catch (const std::exception &error) {
        printError(QStringLiteral("无法完成诊断报告：%1").arg(userDescription(error)));
        *status = 1;
    }
    QCoreApplication::exit(*status);
}

// The host, or none once the reason it could not be opened is on standard error.
std::unique_ptr<HostSession> openHostOrSayWhy() {
    try {
        return openHost();
    } catch (const std::exception &error) {
        printError(userDescription(error));
        return nullptr;
    }
}

int runDiagnostics(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    // A closed standard output is a write that fails, not a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::unique_ptr<HostSession> session = openHostOrSayWhy();
    if (!session) return 1;
    int status = 0;
    QCoro::Task<> task = report(&session->host(), hasArgument(argc, argv, kTestAwake), &status);
    Q_UNUSED(task);
    application.exec();
    return status;
}

int runApplication(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantermoor"));
    QApplication::setApplicationDisplayName(QStringLiteral("青禾小舟"));
    // Closing windows never quits; only the quit flow does.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<HostSession> session = openHostOrSayWhy();
    if (!session) return 1;
    if (!session->becomeApplication()) {
        // As on a Mac: opening the application again brings the running one forward.
        session->askRunningApplicationToReopen();
        return 0;
    }
    session->showToPerson();
    installSystemLook(session->host());

    int status = 0;
    {
        AppDelegate delegate(session->host());
        const QPointer<AppDelegate> weak(&delegate);
        // Every quit request enters the one quit flow: the menus, the platform's quit event
        // (filtered below) and the three signals.
        QuitSignals quitSignals([weak](int) {
            if (weak) weak->requestTermination();
        });
        struct QuitFilter final : QObject {
            QPointer<AppDelegate> delegate;
            bool eventFilter(QObject *watched, QEvent *event) override {
                if (watched != qApp || event->type() != QEvent::Quit || !delegate) return false;
                delegate->requestTermination();
                return true;
            }
        } quitFilter;
        quitFilter.delegate = weak;
        application.installEventFilter(&quitFilter);
        delegate.applicationDidFinishLaunching();
        status = application.exec();
        application.removeEventFilter(&quitFilter);
    }
    return status;
}

} // namespace

void installSystemLook(platform::Host &host) {
    // The system's colours, which this machine's platform does not supply.
    const auto palette = [](platform::Application::Appearance appearance) {
        return ui::QuickStyle::systemPalette(appearance == platform::Application::Appearance::Dark ? ui::Appearance::dark
                                                                                                   : ui::Appearance::light);
    };
    QApplication::setPalette(palette(host.application().systemAppearance()));
    host.application().observeSystemAppearance(
        [palette](platform::Application::Appearance appearance) { QApplication::setPalette(palette(appearance)); });
    ui::ApplicationStyle::install();
}

int run(int argc, char **argv) {
    if (hasArgument(argc, argv, kDiagnostics)) return runDiagnostics(argc, argv);
    return runApplication(argc, argv);
}

} // namespace vantermoor
