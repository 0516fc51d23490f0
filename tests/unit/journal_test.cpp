// The change journal's pure rules (undoability, a row's net change
// over an entry) and its SQLite file on its own: entries, rows dropped after
// a failed commit, and the next start's reading of an unfinished entry.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/local_time.h"
#include "core/journal/call.h"
#include "core/journal/rules.h"
#include "tests/journal_file.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// A row known by its key. An insert passes nullptr as sebelum, a delete passes it as sesudah; the
// last field, which utuh() fills, stays empty.
RiwayatBaris baris(const char* kunci, const char* jenis, json sebelum, json sesudah) {
    return {"tabel_anggotakelas", kunci, jenis, std::move(sebelum), std::move(sesudah), "", ""};
}

// A row of a table without a key: whole images, known by no key.
RiwayatBaris utuh(const char* jenis, json sebelum, json sesudah) {
    return {"tabel_ptspas", "", jenis, std::move(sebelum), std::move(sesudah), "", kIdentitasBarisUtuh};
}

// Flattens rows to one comparable string, each as key, kind, before, after. The json library sorts
// an object's members by name, so their order in the literals below does not matter. No rows give
// an empty string.
std::string teks(const std::vector<RiwayatBaris>& rows) {
    std::string out;
    for (const auto& r : rows) out += r.kunci + " " + r.jenis + " " + r.sebelum.dump() + " " + r.sesudah.dump() + ";";
    return out;
}

// The random number keeps test processes apart, the counter keeps calls within one process apart.
fs::path folderSementara() {
    static int n = 0;
    auto dir = fs::temp_directory_path() /
               ("sorvanta-jurnal-" + std::to_string(std::random_device{}()) + "-" + std::to_string(n++));
    fs::create_directories(dir);
    return dir;
}

std::string sekarang() { return localTimeNow(); }

// Reads the SQLite file itself, past any Journal object, so an outcome that is still only in
// memory does not show.
std::string dariBerkas(const fs::path& dir, const std::string& sql) {
    return uji::firstValueOf(dir / kJournalFile, sql);
}

}  // namespace

TEST(JournalTest, WhatCanBeUndone) {
    // The arguments are the status, the number of rows, a note and an entry id. A pending status,
    // zero rows, a nonempty note or a nonzero id each rule the undo out.
    EXPECT_TRUE(bisaDibatalkan("berhasil", 3, "", 0));
    EXPECT_TRUE(bisaDibatalkan("tidak_lengkap", 3, "", 0)) << "the undo checks the rows as they stand";
    EXPECT_TRUE(bisaDibatalkan("gagal", 2, "", 0)) << "a call that committed some of its transactions";
    EXPECT_FALSE(bisaDibatalkan("menunggu", 3, "", 0)) << "still running";
    EXPECT_FALSE(bisaDibatalkan("berhasil", 0, "", 0));
    EXPECT_FALSE(bisaDibatalkan("berhasil", 3, "Sebagian baris tidak tercatat.", 0));
    EXPECT_FALSE(bisaDibatalkan("berhasil", 3, "", 9));
}

// One row met several times in one entry (a class move run per class, say).
TEST(JournalTest, NetChangeOfARow) {
    // The whole image of the row, for steps that insert or delete it; updates carry only the
    // members they changed.
    const json a = {{"k", "A"}, {"n", 1}};
    // For each member the earliest before and the latest after win. In the second case n first
    // appears in the second step, so its before value 1 comes from there. In the update then
    // delete case the deleted image says n is 1, but the first step saw 0, so the net delete
    // carries 0. A delete followed by an insert keeps only the members that differ: k is A on both
    // sides and drops out.
    const struct {
        const char* nama;
        std::vector<RiwayatBaris> rows;
        std::string net;
    } cases[] = {
        {"one update stays as it is",
         {baris("1", "update", {{"k", "A"}}, {{"k", "B"}})},
         R"(1 update {"k":"A"} {"k":"B"};)"},
        {"two updates: the first before, the last after",
         {baris("1", "update", {{"k", "A"}}, {{"k", "B"}}),
          baris("1", "update", {{"k", "B"}, {"n", 1}}, {{"k", "C"}, {"n", 2}})},
         R"(1 update {"k":"A","n":1} {"k":"C","n":2};)"},
        {"moved away and back: nothing",
         {baris("1", "update", {{"k", "A"}}, {{"k", "B"}}), baris("1", "update", {{"k", "B"}}, {{"k", "A"}})},
         ""},
        {"inserted, then updated: an insert of the last values",
         {baris("1", "insert", nullptr, a), baris("1", "update", {{"n", 1}}, {{"n", 5}})},
         R"(1 insert null {"k":"A","n":5};)"},
        {"updated, then deleted: a delete of the first values",
         {baris("1", "update", {{"n", 0}}, {{"n", 1}}), baris("1", "delete", a, nullptr)},
         R"(1 delete {"k":"A","n":0} null;)"},
        {"inserted, then deleted: nothing", {baris("1", "insert", nullptr, a), baris("1", "delete", a, nullptr)}, ""},
        {"deleted, then made again with other values: an update",
         {baris("1", "delete", a, nullptr), baris("1", "insert", nullptr, {{"k", "A"}, {"n", 3}})},
         R"(1 update {"n":1} {"n":3};)"},
        {"rows keep their first order",
         {baris("2", "update", {{"k", "A"}}, {{"k", "B"}}), baris("1", "update", {{"k", "A"}}, {{"k", "B"}}),
          baris("2", "update", {{"k", "B"}}, {{"k", "C"}})},
         R"(2 update {"k":"A"} {"k":"C"};1 update {"k":"A"} {"k":"B"};)"},
    };
    for (const auto& c : cases) EXPECT_EQ(teks(netChanges(c.rows)), c.net) << c.nama;
}

// Rows without a key net out as multisets of images, equal images being
// interchangeable, and pair up again as updates by closeness.
TEST(JournalTest, NetChangeOfRowsWithoutKey) {
    // Images a, b and c are one id in three classes, x and y another id in two. Closeness can
    // therefore be judged by the id they share.
    const json a = {{"id", 1}, {"kelas", "A"}};
    const json b = {{"id", 1}, {"kelas", "B"}};
    const json c = {{"id", 1}, {"kelas", "C"}};
    const json x = {{"id", 2}, {"kelas", "A"}};
    const json y = {{"id", 2}, {"kelas", "B"}};
    struct Case {
        const char* nama;
        std::vector<RiwayatBaris> rows;
        std::string net;
    };
    // A net row without a key gets the digest of an image as its kunci: the before image for an
    // update, the after image for an insert.
    const std::string ka = digestOf(a), kx = digestOf(x), kb = digestOf(b);
    // Moving twice removes a, adds b, removes b and adds c, which leaves a out and c in: one
    // update. Two inserts of b and one delete leave one insert. With two rows, x pairs with y
    // because they share the id, whereas x and b differ in both members.
    const Case cases[] = {
        {"moved twice: one update from the first image to the last",
         {utuh("update", a, b), utuh("update", b, c)},
         ka + R"( update {"id":1,"kelas":"A"} {"id":1,"kelas":"C"};)"},
        {"moved and moved back: nothing", {utuh("update", a, b), utuh("update", b, a)}, ""},
        {"two rows: each paired with its closest image",
         {utuh("update", x, y), utuh("update", a, b)},
         kx + R"( update {"id":2,"kelas":"A"} {"id":2,"kelas":"B"};)" + ka +
             R"( update {"id":1,"kelas":"A"} {"id":1,"kelas":"B"};)"},
        {"equal duplicates: counted, not merged",
         {utuh("insert", nullptr, b), utuh("insert", nullptr, b), utuh("delete", b, nullptr)},
         kb + R"( insert null {"id":1,"kelas":"B"};)"},
        {"deleted and made again the same: nothing", {utuh("delete", a, nullptr), utuh("insert", nullptr, a)}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(teks(netChanges(c.rows)), c.net) << c.nama;
}

// Opens the journal twice on one folder: the first run leaves entry 1 without an outcome, the
// second must settle it.
TEST(JournalTest, EntriesRowsAndTheNextStart) {
    const fs::path dir = folderSementara();
    std::vector<std::string> log;
    // Collects what the journal reports, so that the end of the test can require that nothing was.
    auto logger = [&](const std::string& level, const std::string& message) { log.push_back(level + " " + message); };
    // Today's time: an older one would be pruned at the next start.
    const Journal::Header h{sekarang(), "IsiAlamatOrtu", "Isi alamat ortu", "[]", "Admin", 0, "127.0.0.1:5432/dbrapor",
                            ""};
    const std::vector<RiwayatBaris> dua = {baris("1", "update", {{"k", "A"}}, {{"k", "B"}}),
                                           baris("2", "update", {{"k", "A"}}, {{"k", "B"}})};
    {
        Journal j(dir, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        // begin stores the rows with the entry while its outcome is still open. Ids start at 1,
        // since 0 stands for no entry.
        const std::int64_t id = j.begin(h, dua, "");
        ASSERT_EQ(id, 1);
        // A second transaction's rows whose commit then failed.
        EXPECT_EQ(j.append(id, dua, ""), 3);
        // append answered 3, the place of its first row after the two already there. Dropping from
        // 3 on removes rows 3 and 4 and leaves the first two.
        EXPECT_TRUE(j.dropRows(id, 3));
        EXPECT_EQ(j.entry(id)->baris.size(), 2u);
        EXPECT_EQ(j.entry(id)->status, "menunggu");
        EXPECT_FALSE(j.entry(id)->bisa_dibatalkan);
        // record writes an entry that is already finished and has no rows, and it takes the next
        // id.
        EXPECT_EQ(j.record(h, "gagal", "Database tidak terhubung."), 2);
        EXPECT_FALSE(j.entry(99));
    }
    // The next start: entry 1 never heard its outcome. (Closed before the
    // folder goes: Windows keeps an open file's folder.)
    {
        Journal j(dir, 180, logger);
        // The list is newest first, so index 0 is the refused entry 2 and index 1 the unfinished
        // entry 1.
        const RiwayatDaftar d = j.list({});
        ASSERT_EQ(d.total, 2);
        EXPECT_EQ(d.entri[0].status, "gagal");
        EXPECT_EQ(d.entri[0].pesan, "Database tidak terhubung.");
        // Opening the file turned the pending status into tidak_lengkap. Its two rows were kept,
        // so it can now be undone, which it could not be while it was pending.
        EXPECT_EQ(d.entri[1].status, "tidak_lengkap");
        EXPECT_EQ(d.entri[1].jumlah_baris, 2);
        EXPECT_TRUE(d.entri[1].bisa_dibatalkan);
        EXPECT_EQ(d.jumlah_tidak_lengkap, 1);
        EXPECT_GT(j.sizeOnDisk(), 0);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
    }
    fs::remove_all(dir);
}

// An entry's outcome is written after the call answers: seen by every later
// read, in the file soon without any, and never lost by a normal stop.
TEST(JournalTest, AnOutcomeReachesTheFile) {
    const fs::path dir = folderSementara();
    const Journal::Header h{sekarang(), "UpdateWaliKelas", "Wali kelas", "[]", "Admin", 0, "db", ""};
    const std::vector<RiwayatBaris> satu = {baris("1", "update", {{"k", "A"}}, {{"k", "B"}})};
    {
        Journal j(dir, 180, [](const std::string&, const std::string&) {});
        const std::int64_t id = j.begin(h, satu, "");
        j.finish(id, "berhasil", "Selesai.");
        // Read straight after finish, this must show the new status whether or not it has reached
        // the file.
        EXPECT_EQ(j.entry(id)->status, "berhasil");

        const std::int64_t kedua = j.begin(h, satu, "");
        j.finish(kedua, "berhasil", "");
        std::string status;
        // Polls the file for at most 200 times 50 ms, ten seconds. Asking j instead would be
        // another journal call, and this part shows that none is needed.
        for (int i = 0; i < 200 && status != "berhasil"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            status = dariBerkas(dir, "SELECT status FROM entri WHERE id = " + std::to_string(kedua));
        }
        EXPECT_EQ(status, "berhasil") << "no other journal call came";

        // Nothing follows this finish but the end of the scope, so closing the journal has to
        // write the outcome.
        j.finish(j.begin(h, satu, ""), "gagal", "Ditolak.");
    }
    // One query shows all three outcomes as status and message. The second message is empty, hence
    // the bare "berhasil:".
    EXPECT_EQ(dariBerkas(dir, "SELECT group_concat(status || ':' || pesan, ' ') FROM entri ORDER BY id"),
              "berhasil:Selesai. berhasil: gagal:Ditolak.");
    fs::remove_all(dir);
}

// A file of an earlier version: it keeps its entries, its undo links and
// its ids, and loses what cost pages with every entry (auto-vacuum, the
// index of every row by its key).
TEST(JournalTest, AFileOfTheThirdVersion) {
    const fs::path dir = folderSementara();
    // Builds the old file by hand: entry 1 with one row, entry 2 that undoes it, and entry 3,
    // deleted again so that the id counter stands at 3. The auto_vacuum line has to come before
    // the first table, or SQLite would not apply it. The entries carry the present time so that
    // opening does not prune them.
    ASSERT_EQ(uji::runOnJournal(dir / kJournalFile, R"(
        PRAGMA auto_vacuum = INCREMENTAL;
        PRAGMA journal_mode = WAL;
        CREATE TABLE entri (id INTEGER PRIMARY KEY AUTOINCREMENT, waktu TEXT NOT NULL, operasi TEXT NOT NULL,
            judul TEXT NOT NULL, argumen TEXT NOT NULL, pengguna TEXT NOT NULL, status TEXT NOT NULL,
            pesan TEXT NOT NULL DEFAULT '', catatan TEXT NOT NULL DEFAULT '', membatalkan INTEGER NOT NULL DEFAULT 0,
            basis TEXT NOT NULL DEFAULT '');
        CREATE INDEX entri_waktu ON entri (waktu);
        CREATE INDEX entri_membatalkan ON entri (membatalkan);
        CREATE TABLE baris (entri_id INTEGER NOT NULL, urutan INTEGER NOT NULL, tabel TEXT NOT NULL,
            kunci TEXT NOT NULL, jenis TEXT NOT NULL, sebelum TEXT NOT NULL, sesudah TEXT NOT NULL,
            identitas TEXT NOT NULL DEFAULT '', PRIMARY KEY (entri_id, urutan)) WITHOUT ROWID;
        CREATE INDEX baris_kunci ON baris (tabel, kunci, entri_id);
        PRAGMA user_version = 3;
        INSERT INTO entri (waktu, operasi, judul, argumen, pengguna, status)
            VALUES (datetime('now', 'localtime'), 'UpdateWaliKelas', 'Wali', '[]', 'Admin', 'berhasil');
        INSERT INTO baris VALUES (1, 1, 'tabel_kelas', 'k1', 'update', '{"ptk_id":"a"}', '{"ptk_id":"b"}', 'id');
        INSERT INTO entri (waktu, operasi, judul, argumen, pengguna, status, membatalkan)
            VALUES (datetime('now', 'localtime'), 'BatalkanRiwayat', 'Batal', '[1]', 'Admin', 'berhasil', 1);
        INSERT INTO entri (waktu, operasi, judul, argumen, pengguna, status)
            VALUES (datetime('now', 'localtime'), 'UpdateWaliKelas', 'Wali', '[]', 'Admin', 'berhasil');
        DELETE FROM entri WHERE id = 3;
    )"),
              "");
    {
        Journal j(dir, 180, [](const std::string&, const std::string&) {});
        ASSERT_TRUE(j.available()) << j.reason();
        const RiwayatDaftar d = j.list({});
        ASSERT_EQ(d.total, 2);
        // Index 1 is entry 1. Its link comes from entry 2, whose membatalkan is 1, and it bars a
        // second undo.
        EXPECT_EQ(d.entri[1].dibatalkan_oleh, 2);
        EXPECT_FALSE(d.entri[1].bisa_dibatalkan);
        EXPECT_EQ(j.entry(1)->baris.size(), 1u);
        // AUTOINCREMENT never gives an id twice, not even a deleted one's.
        EXPECT_EQ(j.record({sekarang(), "UpdateWaliKelas", "Wali", "[]", "Admin", 0, "db", ""}, "berhasil", ""), 4);
    }
    // SQLite leaves auto-vacuum on a file that has tables only when the file is rebuilt, so 0
    // shows that the upgrade did more than set a flag.
    EXPECT_EQ(dariBerkas(dir, "PRAGMA auto_vacuum"), "0");
    EXPECT_EQ(dariBerkas(dir, "PRAGMA user_version"), "6");
    // The index on membatalkan must have been made anew as a partial one, which its WHERE shows.
    EXPECT_NE(dariBerkas(dir, "SELECT sql FROM sqlite_master WHERE name = 'entri_membatalkan'").find("WHERE"),
              std::string::npos);
    EXPECT_EQ(dariBerkas(dir, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'baris_kunci'"), "0");
    fs::remove_all(dir);
}

// A program of the previous version opened the file and wrote its own
// version number into it: the file stays usable, its rows readable.
TEST(JournalTest, AFileAnEarlierProgramOpened) {
    const fs::path dir = folderSementara();
    const auto logger = [](const std::string&, const std::string&) {};
    {
        Journal j(dir, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        RiwayatBaris row = baris("1", "update", {{"k", "A"}}, {{"k", "B"}});
        // Gives the row values that the hand-built older tables above have no columns for, so
        // their survival can be checked after the next opening.
        row.mentah = {{"k", "41"}};
        row.ragu = true;
        ASSERT_EQ(j.begin({sekarang(), "IsiAlamatOrtu", "Isi", "[]", "Admin", 0, "db", ""}, {row}, ""), 1);
    }
    // Only the number goes back; the tables keep their present form. An upgrade that trusted the
    // number and added a column again would fail on the next opening.
    ASSERT_EQ(dariBerkas(dir, "PRAGMA user_version = 5"), "");
    {
        Journal j(dir, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        const auto entri = j.entry(1);
        // Ends the test here if the entry is missing, since the lines below dereference it.
        ASSERT_TRUE(entri);
        ASSERT_EQ(entri->baris.size(), 1u);
        EXPECT_EQ(entri->baris[0].mentah, nlohmann::json({{"k", "41"}}));
        EXPECT_TRUE(entri->baris[0].ragu);
    }
    EXPECT_EQ(dariBerkas(dir, "PRAGMA user_version"), "6");
    fs::remove_all(dir);
}

TEST(JournalTest, NoFolderNoJournalNoFile) {
    // Neither folder level exists, and the journal must report that instead of creating them.
    const fs::path dir = fs::temp_directory_path() / "sorvanta-jurnal-tidak-ada" / "lagi";
    Journal j(dir, 180, [](const std::string&, const std::string&) {});
    EXPECT_FALSE(j.available());
    EXPECT_NE(j.reason().find("Folder data program tidak ada"), std::string::npos);
    // 0 is the answer for no entry; callers get no exception.
    EXPECT_EQ(j.begin({}, {}, ""), 0);
    EXPECT_FALSE(j.list({}).tersedia);
    EXPECT_FALSE(fs::exists(dir));

    // A call without a journal does nothing at all.
    JournalCall call(&j, {}, {});
    EXPECT_FALSE(call.active());
    // An inactive call is still the current one, so code that asks for it finds an object and not
    // null.
    EXPECT_EQ(JournalCall::current(), &call);
    call.beforeCommit({baris("1", "update", {{"k", "A"}}, {{"k", "B"}})}, "");
    call.finish({"success", "ok"});
    EXPECT_EQ(call.id(), 0);
}

// Row images are compared member by member as the database wrote them.
TEST(JournalTest, MembersOfAnImage) {
    using Members = std::vector<std::pair<std::string, std::string>>;
    // Copies the members into owned strings that compare with the table. Text that is refused
    // stays nullopt, distinct from the empty list that "{}" gives.
    const auto members = [](std::string_view text) -> std::optional<Members> {
        auto m = jsonMembers(text);
        if (!m) return std::nullopt;
        Members out;
        for (const auto& [name, value] : *m) out.emplace_back(name, value);
        return out;
    };
    // Names keep their quotes and escapes, and values stay as written, so -1.5e3 is not turned
    // into another form of the number; only blanks around them go. Refused are an array, an object
    // or string left open, a name without quotes and empty text.
    const std::vector<std::pair<std::string, std::optional<Members>>> cases = {
        {R"({"a":1,"b":"x","c":null})", Members{{R"("a")", "1"}, {R"("b")", R"("x")"}, {R"("c")", "null"}}},
        {"{}", Members{}},
        {R"( { "a" : -1.5e3 , "b" : true } )", Members{{R"("a")", "-1.5e3"}, {R"("b")", "true"}}},
        // Quotes, braces and commas inside strings, and nested values.
        {R"({"s":"a \"}\" , b","j":{"x":[1,{"y":"]"}]},"n":[]})",
         Members{{R"("s")", R"("a \"}\" , b")"}, {R"("j")", R"({"x":[1,{"y":"]"}]})"}, {R"("n")", "[]"}}},
        {R"({"na\"me":2})", Members{{R"("na\"me")", "2"}}},
        {"[1,2]", std::nullopt},
        {R"({"a":1)", std::nullopt},
        {R"({"a":"1})", std::nullopt},
        {R"({"a":{"b":1})", std::nullopt},
        {R"({a:1})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(members(text), expected) << text;
}
