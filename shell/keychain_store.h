// The operating system's credential store through QtKeychain: Secret
// Service on Linux, Credential Manager on Windows, Keychain on macOS.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

#include "core/secret_store.h"

namespace QKeychain {
class Job;
}

class KeychainStore : public sorvanta::SecretStore {
public:
    // Jobs run on the thread of `home` (the UI thread): QtKeychain's jobs
    // and the Secret Service client answer through that thread's event loop.
    explicit KeychainStore(QObject* home);

    Answer read(const std::string& key) override;
    Answer write(const std::string& key, const std::string& secret) override;
    Answer remove(const std::string& key) override;

private:
    // Makes a job with `make` on the home thread, starts it and waits for its
    // end in the calling thread (which must not be the home thread's event
    // loop itself: there a local loop waits instead).
    Answer run(std::function<QKeychain::Job*()> make, bool reading);

    QPointer<QObject> home_;
};
