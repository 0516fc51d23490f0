// Where the two database passwords are kept: the operating system's
// credential store when it works (the shell provides it), else the settings
// file, which is then written owner-only.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "core/config/settings.h"

namespace sorvanta {

// The operating system's credential store, one secret per key. Calls may
// come from any thread and wait for the store's answer.
class SecretStore {
public:
    enum class Outcome { Done, NotFound, Failed };
    struct Answer {
        Outcome outcome = Outcome::Failed;
        std::string secret;  // what read found
        std::string error;   // the store's own words when it failed
    };

    virtual ~SecretStore() = default;
    virtual Answer read(const std::string& key) = 0;
    virtual Answer write(const std::string& key, const std::string& secret) = 0;
    // NotFound when there was nothing to remove.
    virtual Answer remove(const std::string& key) = 0;
};

// The passwords of the report-card ("RAPOR") and Dapodik ("DAPODIK")
// databases. The settings file's line wins over the credential store, so a
// password typed into the file by hand is used; a password stored through
// the program lives in one place only.
class PasswordStore {
public:
    // `system` may be null: no credential store on this computer. Set once,
    // before the store is first used.
    void setSystemStore(SecretStore* system) { system_ = system; }

    // The password kept in the credential store for `database`, if any.
    // Also learns whether the store works.
    std::optional<std::string> readStored(const std::string& database);

    // Where a new password went.
    enum class Place { SystemStore, SettingsFile };
    struct Placed {
        Place place = Place::SettingsFile;
        std::string systemError;  // why the credential store did not take it
    };

    // Puts `password` into the credential store and adds the removal of the
    // settings file's line to `changes`; when the store is missing or fails,
    // adds the password's line to `changes` instead (the settings file is
    // then written owner-only by writeSettingsFile).
    Placed place(const std::string& database, const std::string& password, SettingChanges& changes);

    // Whether the credential store answered the last time it was asked.
    bool systemStoreWorks() const { return system_ && works_.load(); }

    // The credential store's key of a database's password.
    static std::string key(const std::string& database);

private:
    SecretStore* system_ = nullptr;
    std::atomic<bool> works_{false};
};

}  // namespace sorvanta
