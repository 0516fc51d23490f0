// The object the page talks to over the web channel. Calls run on the call
// workers (a long one on its own lane); answers and events come back as
// signals on the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace sorvanta {
class App;
class CallWorkers;
}  // namespace sorvanta

class Bridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList operations READ operations CONSTANT)

public:
    // `originAllowed` tells whether the page currently shown is our own.
    Bridge(sorvanta::App& app, sorvanta::CallWorkers& workers, std::function<bool()> originAllowed,
           QObject* parent = nullptr);

    QStringList operations() const { return operations_; }

    Q_INVOKABLE void call(int id, const QString& operation, const QString& argsJson);

    // Thread-safe: queues the event to the UI thread.
    void postEvent(const QString& name, const QString& payloadJson);

signals:
    void reply(int id, bool ok, const QString& json);
    void event(const QString& name, const QString& payloadJson);

private:
    // Hands memory the allocator keeps back to the system once calls pause.
    void trimSoon();

    sorvanta::App& app_;
    sorvanta::CallWorkers& workers_;
    std::function<bool()> originAllowed_;
    QStringList operations_;
    QTimer* trim_;
};
