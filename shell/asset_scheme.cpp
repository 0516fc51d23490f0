/*
 * Answers the web view's requests for the program's own pages from resources compiled into the
 * binary. registerScheme tells the web engine how to treat the scheme; afterwards requestStarted
 * takes each request through the method and host check, the path check and the resource lookup,
 * and ends it with a failure or a reply typed by file extension.
 */
#include "shell/asset_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

QByteArray mediaType(const QString& path) {
    static const QHash<QString, QByteArray> types{
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"ttf", "font/ttf"},
        {"eot", "application/vnd.ms-fontobject"},
    };
    // The text after the last dot decides: "/a/Logo.PNG" gives "png" and so image/png. A path
    // without a dot yields the whole path, which matches no entry and falls back to octet-stream.
    return types.value(path.section('.', -1).toLower(), "application/octet-stream");
}

}  // namespace

void AssetSchemeHandler::registerScheme() {
    QWebEngineUrlScheme scheme(kAssetScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not a local scheme: like web content, the page may load nothing from
    // the disk (file:) itself; files come only through the web engine's own
    // chooser and downloads.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != kAssetHost) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path();
    if (path.isEmpty() || path == "/") path = "/index.html";
    // Resource paths are fixed at build time; ".." cannot leave :/web.
    if (path.contains("..")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QFile file(":/web" + path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the buffer after this method has returned, so the job owns it as its parent
    // and both go together.
    auto* buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(mediaType(path), buffer);
}
