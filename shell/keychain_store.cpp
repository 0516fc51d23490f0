#include "shell/keychain_store.h"

#include <QMetaObject>
#include <future>
#include <memory>
#include <qt6keychain/keychain.h>

#include "core/app.h"

namespace {

// The entries' service name in the credential store.
const QString kService = QString::fromUtf8(sorvanta::kWindowTitle);

// How long a call waits for the store. Unlocking a locked keyring may ask
// the user for a password, so this is generous; a store that never answers
// (the program is closing, say) does not hold a call for ever.
constexpr auto kWait = std::chrono::minutes(2);

}  // namespace

KeychainStore::KeychainStore() : home_(new QObject) {
    thread_.setObjectName(QStringLiteral("keychain"));
    home_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, home_, &QObject::deleteLater);
    thread_.start();
}

KeychainStore::~KeychainStore() {
    thread_.quit();
    thread_.wait();
}

sorvanta::SecretStore::Answer KeychainStore::run(std::function<QKeychain::Job*()> make, bool reading) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    auto start = [promise, make, reading] {
        QKeychain::Job* job = make();
        job->setAutoDelete(true);
        // Never the unencrypted QSettings fallback: without a store the core
        // keeps the password in its own owner-only settings file, and says so.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, [promise, reading](QKeychain::Job* done) {
            Answer a;
            switch (done->error()) {
                case QKeychain::NoError:
                    a.outcome = Outcome::Done;
                    if (reading) a.secret = static_cast<QKeychain::ReadPasswordJob*>(done)->textData().toStdString();
                    break;
                case QKeychain::EntryNotFound:
                    a.outcome = Outcome::NotFound;
                    break;
                default:
                    a.outcome = Outcome::Failed;
                    a.error = done->errorString().toStdString();
                    break;
            }
            promise->set_value(std::move(a));
        });
        job->start();
    };

    std::lock_guard one(oneJob_);
    QMetaObject::invokeMethod(home_, start, Qt::QueuedConnection);
    if (answer.wait_for(kWait) != std::future_status::ready)
        return {Outcome::Failed, {}, "penyimpanan kredensial tidak menjawab"};
    return answer.get();
}

sorvanta::SecretStore::Answer KeychainStore::read(const std::string& key) {
    const QString k = QString::fromStdString(key);
    return run(
        [k] {
            auto* job = new QKeychain::ReadPasswordJob(kService);
            job->setKey(k);
            return job;
        },
        true);
}

sorvanta::SecretStore::Answer KeychainStore::write(const std::string& key, const std::string& secret) {
    const QString k = QString::fromStdString(key);
    const QString s = QString::fromStdString(secret);
    return run(
        [k, s] {
            auto* job = new QKeychain::WritePasswordJob(kService);
            job->setKey(k);
            job->setTextData(s);
            return job;
        },
        false);
}

sorvanta::SecretStore::Answer KeychainStore::remove(const std::string& key) {
    const QString k = QString::fromStdString(key);
    return run(
        [k] {
            auto* job = new QKeychain::DeletePasswordJob(kService);
            job->setKey(k);
            return job;
        },
        false);
}
