// The operating system's credential store through QtKeychain: Secret
// Service on Linux, Credential Manager on Windows, Keychain on macOS.
#pragma once

#include <QObject>
#include <QThread>
#include <chrono>
#include <functional>
#include <mutex>

#include "core/config/secret_store.h"

namespace QKeychain {
class Job;
}

class KeychainStore : public sorvanta::SecretStore {
public:
    // Jobs run one at a time on a thread of their own with its own event
    // loop: QtKeychain's jobs and the Secret Service client answer through
    // the event loop of the thread that started them, and the UI thread is
    // kept out of it (a failing session-bus start there stalls the web
    // view's drawing).
    KeychainStore();
    ~KeychainStore() override;

    Answer read(const std::string& key) override;
    Answer write(const std::string& key, const std::string& secret) override;
    Answer remove(const std::string& key) override;

private:
    // Makes a job with `make` on the store's thread, starts it there and
    // waits in the calling thread for its end.
    Answer run(std::function<QKeychain::Job*()> make, bool reading);

    QThread thread_;
    QObject* home_;      // lives on thread_
    std::mutex oneJob_;  // QtKeychain runs its jobs one after another anyway
};
