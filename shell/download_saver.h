// Saves the files the page hands to the web engine's download flow (a
// workbook made in the page, say): a native "save as" dialog proposes the
// page's suggested name, and the page hears how it went through the
// "berkasDisimpan" event. No path ever comes from the page.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

class DownloadSaver : public QObject {
    Q_OBJECT
public:
    // `report(name, payloadJson)` posts an event to the page.
    DownloadSaver(QWebEngineProfile* profile, QWebEnginePage* page, QWidget* dialogParent,
                  std::function<void(const QString&, const QString&)> report);

private:
    void save(QWebEngineDownloadRequest* download);
    void reportOutcome(const QString& file, const QString& status);

    QWebEnginePage* page_;
    QWidget* dialogParent_;
    std::function<void(const QString&, const QString&)> report_;
    QString testFolder_;
};
