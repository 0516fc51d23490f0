/*
 * Builds the window around one web page and connects that page to the program. The constructor
 * sets up the profile with its scheme handler, the page, the bridge on a web channel and the
 * injected script, and loads the start page last, when all of these are in place. Afterwards a
 * finished load or a maximise request yields an action for perform, while emitEvent passes events
 * to the page through the bridge.
 */
#include "shell/main_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "shell/asset_scheme.h"
#include "shell/bridge.h"
#include "shell/download_saver.h"
#include "shell/echo.h"

namespace {

const QColor kBackground(27, 38, 54);  // #1B2636, opaque
const QUrl kStartPage(QStringLiteral("sorvanta://app/"));

bool ownOrigin(const QUrl& url) { return url.scheme() == kAssetScheme && url.host() == kAssetHost; }

QString readResource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return ownOrigin(url); }

MainWindow::MainWindow(sorvanta::App& app, sorvanta::CallWorkers& workers) : app_(app) {
    setWindowTitle(QString::fromUtf8(sorvanta::kWindowTitle));
    resize(1280, 800);
    setMinimumSize(1024, 650);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto* profile = new QWebEngineProfile(this);  // off the record: nothing kept on disk
    profile->installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(profile));

    page_ = new GuardedPage(profile, this);
    page_->setBackgroundColor(kBackground);
    auto* s = page_->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    // The origin is looked up at call time, not now, so calls are refused from the moment the page
    // has moved elsewhere.
    bridge_ = new Bridge(
        app_, workers, [this] { return ownOrigin(page_->url()); }, this);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("bridge"), bridge_);
    if (sorvanta::processEnv("SORVANTA_TEST_OPS") == std::optional<std::string>("1"))
        channel->registerObject(QStringLiteral("echo"), new Echo(this));
    page_->setWebChannel(channel);
    // The saver is a child of the profile, which deletes it. Its reports go through bridge_, so
    // the bridge is created first.
    new DownloadSaver(profile, page_, this,
                      [this](const QString& name, const QString& payload) { bridge_->postEvent(name, payload); });

    // The channel client and our bridge run before any page script, so the
    // page only has to wait for window.backend.
    QWebEngineScript script;
    script.setName(QStringLiteral("sorvanta-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world shares its globals with the page's scripts; from an isolated world the page
    // could not see window.backend.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(readResource(":/qtwebchannel/qwebchannel.js") + "\n" + readResource(":/shell/bridge.js"));
    page_->scripts().insert(script);

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setAutoFillBackground(true);
    view_->setPalette(pal);
    setCentralWidget(view_);

    // The success flag is ignored, so a failed first load also brings the window up instead of
    // leaving it hidden.
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) { perform(start_.navigationFinished()); });

    // With 1920x1040 available at the origin and a 1280x800 window, the centres are (959, 519) and
    // (639, 399), so the window moves to (320, 120).
    if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

    // Chromium moves to about:blank and about:srcdoc without asking
    // acceptNavigationRequest. The main frame never stays anywhere but on our
    // own page: whatever took it elsewhere, the start page is loaded again.
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // Our own address passes the check, so the reload does not set off another one; an empty
        // address is left alone.
        if (!url.isEmpty() && !ownOrigin(url)) page_->load(kStartPage);
    });

    page_->load(kStartPage);
}

void MainWindow::perform(sorvanta::WindowStart::Action action) {
    using A = sorvanta::WindowStart::Action;
    switch (action) {
        case A::ShowMinimised:
            showMinimized();
            break;
        case A::ShowMaximised:
            showMaximized();
            break;
        case A::Maximise:
            showMaximized();
            break;
        case A::Nothing:
            break;
    }
}

// Payload strings must be valid UTF-8, since dump() throws on others.
void MainWindow::emitEvent(const std::string& name, const nlohmann::json& payload) {
    bridge_->postEvent(QString::fromStdString(name), QString::fromStdString(payload.dump()));
}

// The file manager is started from the window's thread; the call answers
// once it has been asked.
bool MainWindow::openFolder(const std::filesystem::path& folder) {
    const QString path = QString::fromStdU16String(folder.u16string());
    bool opened = false;
    // The lambda may use the caller's locals by reference because the caller waits for it to end.
    // On the window's own thread that wait would deadlock, so call this from another thread.
    QMetaObject::invokeMethod(
        this, [&] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }, Qt::BlockingQueuedConnection);
    return opened;
}

// Queued so that start_ is used on the window's thread, as in the load handler, and needs no lock;
// the caller does not wait.
void MainWindow::requestMaximise() {
    QMetaObject::invokeMethod(
        this, [this] { perform(start_.maximiseRequested()); }, Qt::QueuedConnection);
}
