// Where a new database password goes: the credential store when it takes
// it, else the settings file; and what start-up learns from the store.
#include <gtest/gtest.h>

#include <map>

#include "core/config/secret_store.h"

using namespace sorvanta;

namespace {

// A credential store in memory that works, or fails every call as a
// computer without a Secret Service does.
class StoreInMemory : public SecretStore {
public:
    // The flag is fixed for the life of the object, so a test sees either a working store or a
    // failing one throughout.
    explicit StoreInMemory(bool works) : works_(works) {}

    // Failed and NotFound are different answers: the first says the store cannot be used, the
    // second that it works but holds nothing under this key. PasswordStore draws its opinion of
    // the store from this difference.
    Answer read(const std::string& key) override {
        if (!works_) return {Outcome::Failed, {}, "No backend"};
        auto it = entries.find(key);
        if (it == entries.end()) return {Outcome::NotFound, {}, {}};
        return {Outcome::Done, it->second, {}};
    }
    Answer write(const std::string& key, const std::string& secret) override {
        if (!works_) return {Outcome::Failed, {}, "No backend"};
        entries[key] = secret;
        return {Outcome::Done, {}, {}};
    }
    Answer remove(const std::string& key) override {
        if (!works_) return {Outcome::Failed, {}, "No backend"};
        // erase returns how many entries went, 1 or 0 for a map, which decides between Done and
        // NotFound.
        return {entries.erase(key) ? Outcome::Done : Outcome::NotFound, {}, {}};
    }

    // Public so that a test can look at the stored entries without going through read.
    std::map<std::string, std::string> entries;

private:
    bool works_;
};

}  // namespace

TEST(PasswordStoreTest, WorkingStoreTakesThePasswordAndTheFileLineGoes) {
    StoreInMemory system(true);
    PasswordStore store;
    // The store is handed over as a plain pointer to a local object, so ownership stays with the
    // test. It is declared before PasswordStore and therefore outlives it.
    store.setSystemStore(&system);
    SettingChanges changes;
    auto placed = store.place("RAPOR", "rahasia baru", changes);
    EXPECT_EQ(placed.place, PasswordStore::Place::SystemStore);
    // The key is built from the connection's name in lower case: RAPOR becomes koneksi-rapor.
    EXPECT_EQ(system.entries, (std::map<std::string, std::string>{{"koneksi-rapor", "rahasia baru"}}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, "SORVANTA_RAPOR_PASSWORD");
    // A change without a value asks the settings writer to delete the key's lines, so an older
    // password in the file cannot remain beside the new one.
    EXPECT_FALSE(changes[0].second.has_value()) << "the password lives in one place only";
    EXPECT_TRUE(store.systemStoreWorks());
    EXPECT_EQ(store.readStored("RAPOR"), "rahasia baru");
    EXPECT_EQ(store.readStored("DAPODIK"), std::nullopt);
    EXPECT_TRUE(store.systemStoreWorks()) << "an entry not found still means the store works";
}

TEST(PasswordStoreTest, FailingOrMissingStoreFallsBackToTheSettingsFile) {
    StoreInMemory failing(false);
    // The casts give both list elements one type. From a StoreInMemory pointer and a bare nullptr
    // the compiler could not deduce the type of the list.
    for (SecretStore* system : {static_cast<SecretStore*>(&failing), static_cast<SecretStore*>(nullptr)}) {
        PasswordStore store;
        store.setSystemStore(system);
        // Reading comes first, as at start-up: a failed read yields no password and marks the
        // store as not working, even before anything is placed.
        EXPECT_EQ(store.readStored("DAPODIK"), std::nullopt);
        EXPECT_FALSE(store.systemStoreWorks());
        SettingChanges changes;
        auto placed = store.place("DAPODIK", "dapo", changes);
        EXPECT_EQ(placed.place, PasswordStore::Place::SettingsFile);
        // The reason has to be filled for a store that is absent as well, where there is no error
        // text from a store to pass on.
        EXPECT_FALSE(placed.systemError.empty());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].first, "SORVANTA_DAPODIK_PASSWORD");
        // place writes no file itself. It adds the line to be written to changes, and the caller
        // hands these to the settings writer.
        EXPECT_EQ(changes[0].second, "dapo");
        EXPECT_FALSE(store.systemStoreWorks());
    }
}
