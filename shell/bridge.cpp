#include "shell/bridge.h"

#include <QMetaObject>
#include <QPointer>

#include "core/app.h"
#include "core/call_workers.h"
#include "core/operations.h"

Bridge::Bridge(sorvanta::App& app, sorvanta::CallWorkers& workers, std::function<bool()> originAllowed, QObject* parent)
    : QObject(parent), app_(app), workers_(workers), originAllowed_(std::move(originAllowed)) {
    for (const auto& name : sorvanta::operationNames()) operations_ << QString::fromStdString(name);
}

void Bridge::call(int id, const QString& operation, const QString& argsJson) {
    if (!originAllowed_()) {
        emit reply(id, false, QStringLiteral("Panggilan ditolak: asal halaman tidak dikenal"));
        return;
    }
    QPointer<Bridge> self(this);
    const std::string op = operation.toStdString();
    const bool queued =
        workers_.submit(sorvanta::longOperation(op), [self, id, op, args = argsJson.toStdString(), &app = app_] {
            auto result = sorvanta::callOperation(app, op, args);
            auto json = QString::fromStdString(result.json);
            bool ok = result.ok;
            if (!self) return;
            QMetaObject::invokeMethod(
                self,
                [self, id, ok, json] {
                    if (self) emit self->reply(id, ok, json);
                },
                Qt::QueuedConnection);
        });
    if (!queued) emit reply(id, false, QStringLiteral("Panggilan ditolak: program sedang ditutup"));
}

void Bridge::postEvent(const QString& name, const QString& payloadJson) {
    QPointer<Bridge> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, name, payloadJson] {
            if (self) emit self->event(name, payloadJson);
        },
        Qt::QueuedConnection);
}
