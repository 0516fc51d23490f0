/*
 * Takes over the profile's download requests and ends each in a saved file or a cancelled or
 * failed download. A request passes the page and origin check, gets a cleaned name and a target
 * path, and is accepted once its folder and file name are set. The result comes later through the
 * finished signal and goes to the page as a small JSON event; a request that fails the first check
 * is cancelled with no event.
 */
#include "shell/download_saver.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "core/config/settings.h"

namespace {

// Only files the page made itself (blob URLs of our own origin) are saved.
bool fromOwnPage(const QUrl& url) { return url.toString().startsWith(QStringLiteral("blob:sorvanta://app/")); }

// The suggested name without any folder part, never empty.
QString plainName(const QString& suggested) {
    QString name = QFileInfo(suggested).fileName();
    // Where the platform does not count a backslash as a separator, fileName() leaves it in:
    // "a\b.xlsx" becomes "a_b.xlsx". A suggestion ending in "/" has no file name and gets the
    // default.
    name.replace(QChar('\\'), QChar('_'));
    return name.isEmpty() ? QStringLiteral("berkas.xlsx") : name;
}

}  // namespace

DownloadSaver::DownloadSaver(QWebEngineProfile* profile, QWebEnginePage* page, QWidget* dialogParent,
                             std::function<void(const QString&, const QString&)> report)
    : QObject(profile), page_(page), dialogParent_(dialogParent), report_(std::move(report)) {
    // Test-only: save into this folder without asking, so the end-to-end
    // tests need no dialog.
    if (auto folder = sorvanta::processEnv("SORVANTA_TEST_DOWNLOAD_DIR")) testFolder_ = QString::fromStdString(*folder);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::save);
}

void DownloadSaver::save(QWebEngineDownloadRequest* download) {
    if (download->page() != page_ || !fromOwnPage(download->url())) {
        download->cancel();
        return;
    }
    const QString name = plainName(download->suggestedFileName());
    QString target;
    if (!testFolder_.isEmpty()) {
        target = QDir(testFolder_).filePath(name);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString filter = name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                                   ? QStringLiteral("Buku Kerja Excel (*.xlsx)")
                                   : QStringLiteral("Semua Berkas (*)");
        target = QFileDialog::getSaveFileName(dialogParent_, QStringLiteral("Simpan Berkas"),
                                              QDir(folder).filePath(name), filter);
    }
    // getSaveFileName returns an empty string when the user dismisses the dialog; the test folder
    // gives a path in any case, since the name is never empty.
    if (target.isEmpty()) {
        download->cancel();
        reportOutcome(name, QStringLiteral("batal"));
        return;
    }
    const QFileInfo info(target);
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    // Connected before accept(), so the end is not missed. An end state other than completed, such
    // as an interrupted download, is reported as "gagal".
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, info] {
        if (!download->isFinished()) return;
        const bool saved = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        reportOutcome(info.fileName(), saved ? QStringLiteral("berhasil") : QStringLiteral("gagal"));
    });
    download->accept();
}

void DownloadSaver::reportOutcome(const QString& file, const QString& status) {
    const QJsonObject payload{{QStringLiteral("nama"), file}, {QStringLiteral("status"), status}};
    report_(QStringLiteral("berkasDisimpan"), QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}
