// The main window: the web view with the page, the navigation guard, the
// bridge and the first showing.
#pragma once

#include <QMainWindow>
#include <QWebEnginePage>

#include "core/app.h"
#include "core/call_workers.h"
#include "core/platform/window_start.h"

class Bridge;
class QWebEngineView;

// Keeps the page on our own origin: every other navigation and every new
// window is refused.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

class MainWindow : public QMainWindow, public sorvanta::ShellContext {
    Q_OBJECT
public:
    MainWindow(sorvanta::App& app, sorvanta::CallWorkers& workers);

    // ShellContext, callable from any thread.
    void emitEvent(const std::string& name, const nlohmann::json& payload) override;
    void requestMaximise() override;
    bool openFolder(const std::filesystem::path& folder) override;

private:
    void perform(sorvanta::WindowStart::Action action);

    sorvanta::App& app_;
    QWebEngineView* view_;
    GuardedPage* page_;
    Bridge* bridge_;
    sorvanta::WindowStart start_;
};
