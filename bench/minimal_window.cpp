// The baseline window: Qt WebEngine at its plainest, one view of the same
// size as the program's window loading a tiny page. It prints "loaded" when
// the load has finished, then stays idle until it is ended.
#include <QApplication>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1280, 800);
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::printf("loaded %s\n", ok ? "ok" : "failed");
        std::fflush(stdout);
    });
    view.setHtml(
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Sorvanta</title></head>"
                       "<body><p>Sorvanta</p></body></html>"));
    view.show();
    return app.exec();
}
