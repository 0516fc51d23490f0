// A bare echo on the web channel, beside the bridge, for the benchmarks'
// baselines: what the transport alone costs, with no worker, no operation
// table and no JSON of our own. Registered only when SORVANTA_TEST_OPS=1.
#pragma once

#include <QObject>
#include <QString>

class Echo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Answers `text` at once with the same id.
    Q_INVOKABLE void echo(int id, const QString& text) { emit replied(id, text); }
    // Keeps a text (a large answer, say) to be sent back by give().
    Q_INVOKABLE void hold(const QString& text) { held_ = text; }
    Q_INVOKABLE void give(int id) { emit replied(id, held_); }

signals:
    void replied(int id, const QString& text);

private:
    QString held_;
};
