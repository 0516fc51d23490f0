// Program entry: the main window with the page, the start-up hook on a task
// of its own, and the exit status 0 whatever happens.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <exception>
#include <chrono>
#include <thread>

#include "core/app.h"
#include "core/call_workers.h"
#include "core/config/settings.h"
#include "shell/asset_scheme.h"
#include "shell/keychain_store.h"
#include "shell/main_window.h"

#ifndef _WIN32
#include "core/platform/title_bar_standin.h"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Qt ends the process on a fatal error (no display, say); report it the way
// every other start failure is reported and still leave with status 0.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Error: %s\n", msg.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(0);
    }
    std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

// glibc gives each thread that allocates a heap of its own, up to eight per
// core, and each keeps the memory it once held: with ten call workers and
// the web engine's threads, several megabytes more after a login than with
// two heaps. The web engine's processes, started from this one, take the
// same limit from the environment.
void limitHeaps() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) qputenv("MALLOC_ARENA_MAX", "2");
#endif
}

int runShell(int argc, char** argv) {
    limitHeaps();
    qInstallMessageHandler(qtMessage);
    AssetSchemeHandler::registerScheme();
    // The page speaks Indonesian: the web engine takes its locale (dates in
    // date inputs as dd/mm/yyyy, number formats) from Qt's default locale,
    // which must be set before the engine starts.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(sorvanta::kWindowTitle));

    sorvanta::App app(sorvanta::loadSettings());
    KeychainStore keychain;
    app.setSecretStore(&keychain);
    // Eight workers for ordinary calls (as many as the pool's default
    // connections) and two for long ones such as the address pull.
    sorvanta::CallWorkers workers(8, 2);
    MainWindow window(app, workers);
#ifndef _WIN32
    sorvanta::standInRegisterWindow(sorvanta::kWindowTitle);
#endif
    std::thread([&app, &window] { app.startup(&window); }).detach();
    int rc = qapp.exec();
    // Calls still running get a moment to finish; then the database
    // connections are closed cleanly. The detached start-up tasks may still
    // hold the window, so the process leaves without unwinding it.
    workers.stop(std::chrono::seconds(3));
    app.shutdown();
    std::fflush(stdout);
    std::_Exit(0);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        runShell(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Error: kesalahan tak dikenal\n");
    }
    return 0;
}
