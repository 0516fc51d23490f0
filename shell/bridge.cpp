#include "shell/bridge.h"

#include <QMetaObject>
#include <QPointer>

#include "core/app.h"
#include "core/call_workers.h"
#include "core/operations.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// How long calls must pause before the allocator is trimmed.
constexpr int kTrimAfterMs = 1500;

}  // namespace

Bridge::Bridge(sorvanta::App& app, sorvanta::CallWorkers& workers, std::function<bool()> originAllowed, QObject* parent)
    : QObject(parent), app_(app), workers_(workers), originAllowed_(std::move(originAllowed)) {
    for (const auto& name : sorvanta::operationNames()) operations_ << QString::fromStdString(name);
    trim_ = new QTimer(this);
    trim_->setSingleShot(true);
    trim_->setInterval(kTrimAfterMs);
    connect(trim_, &QTimer::timeout, this, [this] {
#ifdef __GLIBC__
        // glibc keeps the memory of freed large blocks (a 1 MB list answer
        // and its copies on the way to the page, the web engine's own
        // buffers) in its heaps for reuse; measured here, 25-60 MB of this
        // process stayed held after a login or a list. Trimming walks the
        // heaps, so it runs on a worker, not on the UI thread.
        workers_.submit(false, [] { malloc_trim(0); });
#endif
    });
}

void Bridge::trimSoon() { trim_->start(); }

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
                    if (!self) return;
                    emit self->reply(id, ok, json);
                    self->trimSoon();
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
