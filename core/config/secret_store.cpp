/*
 * Places database passwords in the system credential store, or adds them to the settings-file
 * changes when the store is absent or refuses, and remembers in works_ how the last request went.
 */
#include "core/config/secret_store.h"

#include <cctype>

namespace sorvanta {

std::string PasswordStore::key(const std::string& database) {
    std::string k = "koneksi-";
    for (char c : database) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

std::optional<std::string> PasswordStore::readStored(const std::string& database) {
    if (!system_) return std::nullopt;
    auto answer = system_->read(key(database));
    // NotFound still counts as working: the store answered, it just holds nothing.
    works_ = answer.outcome != SecretStore::Outcome::Failed;
    if (answer.outcome != SecretStore::Outcome::Done) return std::nullopt;
    return answer.secret;
}

PasswordStore::Placed PasswordStore::place(const std::string& database, const std::string& password,
                                           SettingChanges& changes) {
    const std::string fileKey = settingKey(database, "PASSWORD");
    Placed placed;
    if (system_) {
        auto answer = system_->write(key(database), password);
        works_ = answer.outcome == SecretStore::Outcome::Done;
        if (works_) {
            // nullopt drops the file's line, which would otherwise win over the stored password at
            // the next start.
            changes.emplace_back(fileKey, std::nullopt);
            placed.place = Place::SystemStore;
            return placed;
        }
        placed.systemError = answer.error;
    } else {
        placed.systemError = "tidak ada penyimpanan kredensial sistem";
    }
    // placed.place keeps its default here, SettingsFile.
    changes.emplace_back(fileKey, password);
    return placed;
}

}  // namespace sorvanta
