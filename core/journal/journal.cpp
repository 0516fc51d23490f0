#include "core/journal/journal.h"

#include "core/journal/rules.h"
#include "core/path_text.h"
#include "core/platform/files.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>
#include <utility>

namespace sorvanta {

using nlohmann::json;

// ---- SQLite plumbing --------------------------------------------------------

namespace {

constexpr const char* kSchema = R"(
-- Ids without AUTOINCREMENT: its counter is one more page written with
-- every entry. Files of earlier versions keep theirs.
CREATE TABLE IF NOT EXISTS entri (
    id          INTEGER PRIMARY KEY,
    waktu       TEXT    NOT NULL,
    operasi     TEXT    NOT NULL,
    judul       TEXT    NOT NULL,
    argumen     TEXT    NOT NULL,
    pengguna    TEXT    NOT NULL,
    status      TEXT    NOT NULL,
    pesan       TEXT    NOT NULL DEFAULT '',
    catatan     TEXT    NOT NULL DEFAULT '',
    membatalkan INTEGER NOT NULL DEFAULT 0,
    basis       TEXT    NOT NULL DEFAULT '',
    -- What tells, for a change without rows (a restore), whether it took
    -- effect when its outcome is unknown; '' for others.
    penanda     TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS entri_waktu ON entri (waktu);
-- Undo entries only: an entry that undoes nothing writes no index page.
CREATE INDEX IF NOT EXISTS entri_membatalkan ON entri (membatalkan) WHERE membatalkan > 0;
CREATE TABLE IF NOT EXISTS baris (
    entri_id INTEGER NOT NULL,
    urutan   INTEGER NOT NULL,
    tabel    TEXT    NOT NULL,
    kunci    TEXT    NOT NULL,
    jenis    TEXT    NOT NULL,
    sebelum  TEXT    NOT NULL,
    sesudah  TEXT    NOT NULL,
    identitas TEXT   NOT NULL DEFAULT '',
    -- The bytes of values before that are no UTF-8, as JSON ({column:
    -- hex}); '' for none.
    mentah   TEXT    NOT NULL DEFAULT '',
    -- 1 for a row whose write may not have landed.
    ragu     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (entri_id, urutan)
) WITHOUT ROWID;
-- The number of entries, kept by the file itself: the history's first page
-- says it without reading every entry.
CREATE TABLE IF NOT EXISTS jumlah_entri (n INTEGER NOT NULL);
INSERT INTO jumlah_entri SELECT (SELECT COUNT(*) FROM entri) WHERE NOT EXISTS (SELECT 1 FROM jumlah_entri);
CREATE TRIGGER IF NOT EXISTS entri_bertambah AFTER INSERT ON entri BEGIN UPDATE jumlah_entri SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS entri_berkurang AFTER DELETE ON entri BEGIN UPDATE jumlah_entri SET n = n - 1; END;
-- Entries of unknown outcome, found without reading the others.
CREATE INDEX IF NOT EXISTS entri_tidak_lengkap ON entri (basis, id) WHERE status = 'tidak_lengkap';
PRAGMA user_version = 6;
)";

// A prepared statement, finalised when it goes; or one the journal keeps,
// made ready for its next use instead.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    explicit Statement(sqlite3_stmt* kept) : st_(kept), owned_(false) {}
    ~Statement() {
        if (owned_) {
            sqlite3_finalize(st_);
        } else {
            reset();
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const std::string& v) {
        check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Statement& bind(int i, std::optional<std::int64_t> v) {
        check(v ? sqlite3_bind_int64(st_, i, *v) : sqlite3_bind_null(st_, i));
        return *this;
    }
    // Steps once: true while a row is there, false when done.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st_)));
    }
    void run() {
        while (step()) {
        }
    }
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st_)));
    }
    sqlite3_stmt* st_ = nullptr;
    bool owned_ = true;
};

}  // namespace

// The statements every write of the journal runs, prepared once for the
// file's life rather than for every write.
class JournalStatements {
public:
    explicit JournalStatements(sqlite3* db) : db_(db) {}
    ~JournalStatements() {
        for (const auto& [sql, st] : kept_) sqlite3_finalize(st);
    }
    JournalStatements(const JournalStatements&) = delete;
    JournalStatements& operator=(const JournalStatements&) = delete;

    // `sql` is a literal of this file: kept by its address.
    sqlite3_stmt* operator()(const char* sql) {
        auto it = kept_.find(sql);
        if (it != kept_.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        kept_.emplace(sql, st);
        return st;
    }

private:
    sqlite3* db_;
    std::map<const char*, sqlite3_stmt*> kept_;
};

namespace {

// How long a closing waits for the next journal write to take it along.
constexpr auto kClosingsWait = std::chrono::milliseconds(500);

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// synchronous=NORMAL while it lives: in WAL mode a commit is then not
// waited for on the disk, but still never spoils the file.
class WithoutSync {
public:
    explicit WithoutSync(JournalStatements& st) : full_(st("PRAGMA synchronous = FULL")) {
        Statement(st("PRAGMA synchronous = NORMAL")).run();
    }
    ~WithoutSync() {
        sqlite3_step(full_);
        sqlite3_reset(full_);
    }
    WithoutSync(const WithoutSync&) = delete;
    WithoutSync& operator=(const WithoutSync&) = delete;

private:
    sqlite3_stmt* full_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when left without the commit.
class WriteTransaction {
public:
    explicit WriteTransaction(JournalStatements& st) : st_(st), rollback_(st("ROLLBACK")) {
        Statement(st_("BEGIN IMMEDIATE")).run();
    }
    ~WriteTransaction() {
        if (done_) return;
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
    void commit() {
        Statement(st_("COMMIT")).run();
        done_ = true;
    }

private:
    JournalStatements& st_;
    sqlite3_stmt* rollback_;
    bool done_ = false;
};

std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json parsedOrNull(const std::string& text) {
    json value = json::parse(text, nullptr, false);
    return value.is_discarded() ? json() : value;
}

// Adds the rows from order number `first` on (0: after those the entry
// has); answers the first number given.
std::int64_t appendRows(JournalStatements& st, std::int64_t id, const std::vector<RiwayatBaris>& rows,
                        std::int64_t first = 0) {
    if (first == 0) {
        Statement max(st("SELECT COALESCE(MAX(urutan), 0) + 1 FROM baris WHERE entri_id = ?1"));
        max.bind(1, id);
        first = max.step() ? max.integer(0) : 1;
    }
    std::int64_t next = first;
    Statement insert(
        st("INSERT INTO baris (entri_id, urutan, tabel, kunci, jenis, sebelum, sesudah, identitas, mentah, ragu) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    for (const auto& row : rows) {
        insert.bind(1, id)
            .bind(2, next++)
            .bind(3, row.tabel)
            .bind(4, row.kunci)
            .bind(5, row.jenis)
            .bind(6, jsonText(row.sebelum))
            .bind(7, jsonText(row.sesudah))
            .bind(8, row.identitas)
            .bind(9, row.mentah.is_object() ? jsonText(row.mentah) : std::string())
            .bind(10, std::int64_t{row.ragu});
        insert.run();
        insert.reset();
    }
    return first;
}

void addNote(JournalStatements& st, std::int64_t id, const std::string& catatan) {
    if (catatan.empty()) return;
    Statement note(
        st("UPDATE entri SET catatan = CASE WHEN catatan = '' THEN ?2 ELSE catatan || ' ' || ?2 END "
           "WHERE id = ?1"));
    note.bind(1, id).bind(2, catatan).run();
}

// "YYYY-MM-DD" and nothing else; anything else is no bound at all.
std::string dateOrEmpty(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return "";
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return "";
    }
    return text;
}

// The columns of a listed entry, in the order readEntry takes them.
constexpr const char* kEntryColumns =
    "e.id, e.waktu, e.operasi, e.judul, e.status, e.pengguna, e.pesan, e.catatan, e.membatalkan, "
    "(SELECT COUNT(*) FROM baris b WHERE b.entri_id = e.id), "
    "COALESCE((SELECT MAX(u.id) FROM entri u WHERE u.membatalkan = e.id AND u.membatalkan > 0 AND u.status = "
    "'berhasil'), 0), e.basis, e.penanda";

template <class Entry>
void readEntry(const Statement& st, Entry& e, std::string& catatan) {
    e.id = st.integer(0);
    e.waktu = st.text(1);
    e.operasi = st.text(2);
    e.judul = st.text(3);
    e.status = st.text(4);
    e.pengguna = st.text(5);
    e.pesan = st.text(6);
    catatan = st.text(7);
    e.membatalkan = st.integer(8);
    e.jumlah_baris = st.integer(9);
    e.dibatalkan_oleh = st.integer(10);
    e.basis = st.text(11);
    e.penanda = st.text(12);
    e.bisa_dibatalkan = bisaDibatalkan(e.status, e.jumlah_baris, catatan, e.dibatalkan_oleh);
}

// The journal's files hold students' and parents' names and addresses: the
// database and its WAL and shared-memory files are made owner-only before
// SQLite opens them (SQLite takes files that are there as they are; on
// Windows it would make new ones with the folder's access list), and files
// an older version left readable are closed to others.
void ownerOnly(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto companion = file;
        companion += suffix;  // ASCII: no code page in between
        makeOwnerOnly(companion, true);
    }
}

// The first column of a statement's first row, 0 when it fails.
std::int64_t integerOf(sqlite3* db, const char* sql) {
    try {
        Statement st(db, sql);
        return st.step() ? st.integer(0) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Adds a column unless the table has it. `table`, `name` and `definition`
// are this file's literals.
void addMissingColumn(sqlite3* db, const char* table, const char* name, const char* definition) {
    Statement has(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
    has.bind(1, std::string(table)).bind(2, std::string(name));
    if (has.step() && has.integer(0) > 0) return;
    exec(db, (std::string("ALTER TABLE ") + table + " ADD COLUMN " + name + " " + definition).c_str());
}

// The highest entry id the file holds or, with AUTOINCREMENT, ever gave.
std::int64_t lastEntryId(sqlite3* db) {
    return std::max(integerOf(db, "SELECT MAX(id) FROM entri"),
                    integerOf(db, "SELECT seq FROM sqlite_sequence WHERE name = 'entri'"));
}

// Rewrites the file without auto-vacuum (with it, every new page wrote one
// more), giving free pages back. VACUUM needs the file to itself: when
// another program holds it, the next start tries again.
void compact(sqlite3* db) {
    char* error = nullptr;
    sqlite3_exec(db, "PRAGMA auto_vacuum = NONE; VACUUM", nullptr, nullptr, &error);
    sqlite3_free(error);
}

}  // namespace

// ---- Journal ----------------------------------------------------------------

Journal::Journal(std::filesystem::path folder, std::int64_t days, Logger log)
    : folder_(std::move(folder)), file_(folder_ / kJournalFile), days_(days), log_(std::move(log)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) {
        // The installation makes the folder; without it nothing is recorded.
        reason_ = "Folder data program tidak ada (" + pathText(folder_) + "), sehingga perubahan tidak dicatat.";
        return;
    }
    openedAtStart_ = open();
    if (openedAtStart_) closer_ = std::thread([this] { closeInBackground(); });
}

Journal::~Journal() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    closingsWaiting_.notify_one();
    if (closer_.joinable()) closer_.join();
    {
        std::lock_guard lock(mu_);
        writeClosings();
    }
    close();
}

void Journal::close() {
    kept_.reset();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Journal::open() {
    {
        std::lock_guard clean(cleanMu_);
        cleanBases_.clear();
    }
    if (!openFile()) {
        close();
        return false;
    }
    return true;
}

bool Journal::openFile() {
    try {
        ownerOnly(file_);
        // SQLite takes the name as UTF-8 on every system.
        if (sqlite3_open_v2(pathText(file_).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(db_ ? sqlite3_errmsg(db_) : "tidak dapat membuka berkas");
        sqlite3_busy_timeout(db_, 5000);
        kept_ = std::make_unique<JournalStatements>(db_);
        {
            Statement mode(db_, "PRAGMA journal_mode = WAL");
            if (!mode.step() || mode.text(0) != "wal") throw std::runtime_error("mode WAL tidak dapat dipakai");
        }
        exec(db_, "PRAGMA synchronous = FULL");
        const auto identity = fileIdentity(file_);
        if (!identity) throw std::runtime_error("berkas hilang saat dibuka");
        identity_ = *identity;
        std::int64_t version = 0;
        {
            Statement v(db_, "PRAGMA user_version");
            if (v.step()) version = v.integer(0);
        }
        // A file of the first version lacks the entries' database.
        if (version == 1) exec(db_, "ALTER TABLE entri ADD COLUMN basis TEXT NOT NULL DEFAULT ''");
        // Files before the third recorded single keys only, without saying so.
        if (version == 1 || version == 2) exec(db_, "ALTER TABLE baris ADD COLUMN identitas TEXT NOT NULL DEFAULT ''");
        // Files before the fourth indexed every entry's `membatalkan`, and
        // every row by its key (a page more per row written).
        if (version < 4) exec(db_, "DROP INDEX IF EXISTS entri_membatalkan; DROP INDEX IF EXISTS baris_kunci");
        // Files before the fifth lack the marker of changes without rows.
        // (A program of an earlier version writes its own version number
        // into a newer file it opened: the columns may be there already.)
        if (version >= 1 && version < 5) addMissingColumn(db_, "entri", "penanda", "TEXT NOT NULL DEFAULT ''");
        // Files before the sixth lack the rows' raw bytes and doubt.
        if (version >= 1 && version < 6) {
            addMissingColumn(db_, "baris", "mentah", "TEXT NOT NULL DEFAULT ''");
            addMissingColumn(db_, "baris", "ragu", "INTEGER NOT NULL DEFAULT 0");
        }
        exec(db_, kSchema);

        int pruned = 0;
        {
            WriteTransaction tx(*kept_);
            // Entries an earlier run left open: it stopped between the
            // database's commit and the journal's last word, so their
            // outcome is unknown.
            Statement(db_, "UPDATE entri SET status = 'tidak_lengkap' WHERE status = 'menunggu'").run();
            Statement cutoff(db_, "SELECT datetime('now', 'localtime', printf('-%d days', ?1))");
            cutoff.bind(1, days_);
            cutoff.step();
            const std::string batas = cutoff.text(0);
            Statement(db_, "DELETE FROM baris WHERE entri_id IN (SELECT id FROM entri WHERE waktu < ?1)")
                .bind(1, batas)
                .run();
            Statement(db_, "DELETE FROM entri WHERE waktu < ?1").bind(1, batas).run();
            pruned = sqlite3_changes(db_);
            tx.commit();
        }
        // Pruned pages are taken again by new entries; a file mostly free,
        // or one of an earlier version with auto-vacuum, is made small.
        if (integerOf(db_, "PRAGMA auto_vacuum") != 0 ||
            (pruned > 0 && 2 * integerOf(db_, "PRAGMA freelist_count") > integerOf(db_, "PRAGMA page_count")))
            compact(db_);
        if (pruned > 0) {
            log_("INFO", "Riwayat perubahan: " + std::to_string(pruned) + " entri lebih dari " + std::to_string(days_) +
                             " hari dihapus");
        }
        return true;
    } catch (const std::exception& e) {
        reason_ = "Berkas riwayat " + pathText(file_) + " tidak dapat dibuka: " + e.what();
        log_("WARN", reason_);
        return false;
    }
}

void Journal::fail(const std::string& what) { log_("WARN", "Riwayat perubahan gagal ditulis: " + what); }

void Journal::reopenIfReplaced() {
    if (!db_) return;
    if (fileIdentity(file_) == std::optional(identity_)) return;
    log_("WARN", "Berkas riwayat " + pathText(file_) + " dihapus atau diganti saat program berjalan; dibuka lagi");
    // Closings of the old file's entries go to it, never to the new one's.
    writeClosings();
    const std::int64_t last = lastEntryId(db_);
    close();
    // The WAL and shared-memory files left belong to the old file: read with
    // the new one they would bring the old pages back.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec;
        auto companion = file_;
        companion += suffix;
        std::filesystem::remove(companion, ec);
    }
    if (open()) idsAfter_ = last;
}

std::optional<std::int64_t> Journal::forcedId() {
    if (idsAfter_ == 0) return std::nullopt;
    return std::max(idsAfter_, lastEntryId(db_)) + 1;
}

std::int64_t Journal::sizeOnDisk() const {
    std::int64_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        auto file = file_;
        file += suffix;
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec) total += static_cast<std::int64_t>(size);
    }
    return total;
}

template <class Closed, class Work>
auto Journal::withFile(Closings closings, Closed&& closed, Work&& work) -> decltype(work()) {
    std::lock_guard lock(mu_);
    if (closings == Closings::Write) writeClosings();
    reopenIfReplaced();
    if (!db_) return closed();
    return work();
}

// Journal writes happen between the database's statements and its commit,
// never inside a savepoint the write may still roll back to: an entry
// records what the commit makes final. The types keep to it: rows reach the
// journal through commitRecorded (core/journal/capture.h), which takes the
// outer transaction (pqxx::work), never a subtransaction.
std::int64_t Journal::begin(const Header& h, const std::vector<RiwayatBaris>& rows, const std::string& catatan) {
    return withFile(
        Closings::Own, [&] { return std::int64_t{0}; },
        [&]() -> std::int64_t {
            try {
                WriteTransaction tx(*kept_);
                // Written and made durable with the new entry; left waiting if its
                // transaction fails.
                applyClosings();
                Statement insert((*kept_)(
                    "INSERT INTO entri (id, waktu, operasi, judul, argumen, pengguna, status, catatan, "
                    "membatalkan, basis, penanda) VALUES (?9, ?1, ?2, ?3, ?4, ?5, 'menunggu', ?6, ?7, ?8, ?10)"));
                insert.bind(1, h.waktu)
                    .bind(2, h.operasi)
                    .bind(3, h.judul)
                    .bind(4, h.argumen)
                    .bind(5, h.pengguna)
                    .bind(6, catatan)
                    .bind(7, h.membatalkan)
                    .bind(8, h.basis)
                    .bind(9, forcedId())
                    .bind(10, h.penanda)
                    .run();
                const std::int64_t id = sqlite3_last_insert_rowid(db_);
                appendRows(*kept_, id, rows, 1);
                tx.commit();
                closings_.clear();
                idsAfter_ = 0;
                return id;
            } catch (const std::exception& e) {
                fail(e.what());
                return 0;
            }
        });
}

std::int64_t Journal::append(std::int64_t id, const std::vector<RiwayatBaris>& rows, const std::string& catatan) {
    return withFile(
        Closings::Write, [&] { return std::int64_t{0}; },
        [&]() -> std::int64_t {
            try {
                WriteTransaction tx(*kept_);
                {
                    // Gone with a replaced file: its rows must not land nowhere.
                    Statement exists((*kept_)("SELECT 1 FROM entri WHERE id = ?1"));
                    if (!exists.bind(1, id).step())
                        throw std::runtime_error("entri #" + std::to_string(id) + " tidak ada");
                }
                const std::int64_t first = appendRows(*kept_, id, rows);
                addNote(*kept_, id, catatan);
                tx.commit();
                return first;
            } catch (const std::exception& e) {
                fail(e.what());
                return 0;
            }
        });
}

bool Journal::dropRows(std::int64_t id, std::int64_t from) {
    return withFile(
        Closings::Write, [&] { return false; },
        [&] {
            try {
                Statement(db_, "DELETE FROM baris WHERE entri_id = ?1 AND urutan >= ?2")
                    .bind(1, id)
                    .bind(2, from)
                    .run();
                return true;
            } catch (const std::exception& e) {
                fail(e.what());
                return false;
            }
        });
}

bool Journal::note(std::int64_t id, const std::string& catatan) {
    return withFile(
        Closings::Write, [&] { return false; },
        [&] {
            try {
                addNote(*kept_, id, catatan);
                return true;
            } catch (const std::exception& e) {
                fail(e.what());
                return false;
            }
        });
}

void Journal::finish(std::int64_t id, const std::string& status, const std::string& pesan) {
    if (status == "tidak_lengkap") {
        // An entry of unknown outcome: compared with its database before the next write.
        std::lock_guard clean(cleanMu_);
        cleanBases_.clear();
    }
    {
        std::lock_guard lock(mu_);
        closings_.push_back({id, status, pesan});
    }
    closingsWaiting_.notify_one();
}

void Journal::closeInBackground() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
        closingsWaiting_.wait(lock, [this] { return stopping_ || !closings_.empty(); });
        // A journal write coming soon takes the closings into its own
        // transaction: one write of the entries' page instead of two.
        closingsWaiting_.wait_for(lock, kClosingsWait, [this] { return stopping_; });
        writeClosings();
    }
}

void Journal::applyClosings() {
    for (const Closing& c : closings_) {
        Statement((*kept_)("UPDATE entri SET status = ?2, pesan = ?3 WHERE id = ?1"))
            .bind(1, c.id)
            .bind(2, c.status)
            .bind(3, c.pesan)
            .run();
        if (sqlite3_changes(db_) != 1) fail("entri #" + std::to_string(c.id) + " tidak ada");
    }
}

void Journal::writeClosings() {
    if (closings_.empty()) return;
    try {
        if (!db_) throw std::runtime_error(reason_.empty() ? "berkas riwayat tidak terbuka" : reason_);
        // The entries' rows were made durable before their writes committed;
        // their outcome is not waited for on the disk. A stop that loses it
        // leaves an entry as a stop just before it would ("menunggu", then
        // "tidak_lengkap" and compared with the database), and the next
        // journal write makes it durable with its own.
        WithoutSync unsynced(*kept_);
        WriteTransaction tx(*kept_);
        applyClosings();
        tx.commit();
    } catch (const std::exception& e) {
        fail(e.what());
    }
    closings_.clear();
}

std::int64_t Journal::record(const Header& h, const std::string& status, const std::string& pesan) {
    return withFile(
        Closings::Write, [&] { return std::int64_t{0}; },
        [&]() -> std::int64_t {
            try {
                Statement(
                    db_,
                    "INSERT INTO entri (id, waktu, operasi, judul, argumen, pengguna, status, pesan, membatalkan, "
                    "basis) VALUES (?10, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
                    .bind(1, h.waktu)
                    .bind(2, h.operasi)
                    .bind(3, h.judul)
                    .bind(4, h.argumen)
                    .bind(5, h.pengguna)
                    .bind(6, status)
                    .bind(7, pesan)
                    .bind(8, h.membatalkan)
                    .bind(9, h.basis)
                    .bind(10, forcedId())
                    .run();
                idsAfter_ = 0;
                return sqlite3_last_insert_rowid(db_);
            } catch (const std::exception& e) {
                fail(e.what());
                return 0;
            }
        });
}

RiwayatDaftar Journal::list(const SaringanRiwayat& filter) {
    RiwayatDaftar out;
    out.per_halaman = kJournalPageSize;
    out.halaman = std::max<std::int64_t>(1, filter.halaman);
    out.hari_simpan = days_;
    out.jumlah_tidak_tercatat = unrecorded_;
    // Under the lock: why the file is not open, or "" when it is.
    return withFile(
        Closings::Write,
        [&] {
            out.pesan = reason_;
            return out;
        },
        [&] {
            out.pesan = reason_;
            out.tersedia = true;
            out.ukuran_berkas = sizeOnDisk();

            static const std::string where =
                R"( WHERE (?1 = '' OR e.operasi = ?1) AND (?2 = '' OR e.waktu >= ?2) AND (?3 = '' OR e.waktu < date(?3, '+1 day')))";
            const std::string dari = dateOrEmpty(filter.dari);
            const std::string sampai = dateOrEmpty(filter.sampai);
            try {
                const bool semua = filter.operasi.empty() && dari.empty() && sampai.empty();
                Statement count(
                    db_, semua ? "SELECT n FROM jumlah_entri" : ("SELECT COUNT(*) FROM entri e" + where).c_str());
                if (!semua) count.bind(1, filter.operasi).bind(2, dari).bind(3, sampai);
                if (count.step()) out.total = count.integer(0);

                Statement page(db_, (std::string("SELECT ") + kEntryColumns + " FROM entri e" + where +
                                     " ORDER BY e.id DESC LIMIT ?4 OFFSET ?5")
                                        .c_str());
                page.bind(1, filter.operasi)
                    .bind(2, dari)
                    .bind(3, sampai)
                    .bind(4, kJournalPageSize)
                    .bind(5, (out.halaman - 1) * kJournalPageSize);
                while (page.step()) {
                    RiwayatEntri e;
                    std::string catatan;
                    readEntry(page, e, catatan);
                    out.entri.push_back(std::move(e));
                }

                Statement open(db_, "SELECT COUNT(*) FROM entri WHERE status = 'tidak_lengkap'");
                if (open.step()) out.jumlah_tidak_lengkap = open.integer(0);
            } catch (const std::exception& e) {
                log_("WARN", std::string("Riwayat perubahan tidak dapat dibaca: ") + e.what());
                out.entri.clear();
                out.pesan = std::string("Riwayat perubahan tidak dapat dibaca: ") + e.what();
            }
            return out;
        });
}

std::vector<RiwayatEntri> Journal::newerOf(std::int64_t after, const std::string& operasi) {
    std::vector<RiwayatEntri> out;
    return withFile(
        Closings::Write, [&] { return out; },
        [&] {
            try {
                Statement st(db_, (std::string("SELECT ") + kEntryColumns +
                                   " FROM entri e WHERE e.id > ?1 AND e.operasi = ?2 ORDER BY e.id DESC")
                                      .c_str());
                st.bind(1, after).bind(2, operasi);
                while (st.step()) {
                    RiwayatEntri& e = out.emplace_back();
                    std::string catatan;
                    readEntry(st, e, catatan);
                }
            } catch (const std::exception& e) {
                log_("WARN", std::string("Riwayat perubahan tidak dapat dibaca: ") + e.what());
                out.clear();
            }
            return out;
        });
}

std::optional<RiwayatDetail> Journal::entry(std::int64_t id) {
    return withFile(
        Closings::Write, [&] { return std::optional<RiwayatDetail>{}; },
        [&]() -> std::optional<RiwayatDetail> {
            try {
                Statement one(
                    db_, (std::string("SELECT ") + kEntryColumns + ", e.argumen FROM entri e WHERE e.id = ?1").c_str());
                one.bind(1, id);
                if (!one.step()) return std::nullopt;
                RiwayatDetail d;
                readEntry(one, d, d.catatan);
                d.argumen = parsedOrNull(one.text(13));

                Statement rows(db_,
                               "SELECT tabel, kunci, jenis, sebelum, sesudah, identitas, mentah, ragu FROM baris "
                               "WHERE entri_id = ?1 ORDER BY urutan");
                rows.bind(1, id);
                while (rows.step()) {
                    RiwayatBaris& row = d.baris.emplace_back();
                    row = {rows.text(0),
                           rows.text(1),
                           rows.text(2),
                           parsedOrNull(rows.text(3)),
                           parsedOrNull(rows.text(4)),
                           "",
                           rows.text(5)};
                    if (const std::string mentah = rows.text(6); !mentah.empty()) row.mentah = parsedOrNull(mentah);
                    row.ragu = rows.integer(7) != 0;
                }
                return d;
            } catch (const std::exception& e) {
                log_("WARN", std::string("Riwayat perubahan tidak dapat dibaca: ") + e.what());
                return std::nullopt;
            }
        });
}

std::map<Journal::Row, Journal::Touch> Journal::newerTouches(std::int64_t after, const std::set<Row>& rows) {
    std::map<Row, Touch> out;
    if (rows.empty()) return out;
    return withFile(
        Closings::Write, [&] { return out; },
        [&] {
            try {
                // The newer entries' rows in order, one pass: the last touch of a row
                // is its newest.
                Statement st(
                    db_,
                    "SELECT b.tabel, b.kunci, e.id, e.operasi, e.waktu FROM baris b JOIN entri e ON e.id = b.entri_id "
                    "WHERE b.entri_id > ?1 ORDER BY b.entri_id");
                st.bind(1, after);
                while (st.step()) {
                    Row row{st.text(0), st.text(1)};
                    if (rows.count(row)) out[std::move(row)] = Touch{st.integer(2), st.text(3), st.text(4)};
                }
            } catch (const std::exception&) {
                out.clear();
            }
            return out;
        });
}

std::vector<std::int64_t> Journal::unsettled(const std::string& basis) {
    std::vector<std::int64_t> out;
    return withFile(
        Closings::Write, [&] { return out; },
        [&] {
            try {
                Statement st(db_, "SELECT id FROM entri WHERE status = 'tidak_lengkap' AND basis = ?1 ORDER BY id");
                st.bind(1, basis);
                while (st.step()) {
                    if (!settled_.count(st.integer(0))) out.push_back(st.integer(0));
                }
                if (out.empty()) {
                    std::lock_guard clean(cleanMu_);
                    cleanBases_.insert(basis);
                }
            } catch (const std::exception& e) {
                log_("WARN", std::string("Riwayat perubahan tidak dapat dibaca: ") + e.what());
            }
            return out;
        });
}

bool Journal::mayHaveUnsettled(const std::string& basis) {
    std::lock_guard clean(cleanMu_);
    return !cleanBases_.count(basis);
}

void Journal::settle(std::int64_t id, bool applied, const std::string& pesanSelesai) {
    withFile(
        Closings::Write, [&] { return 0; },
        [&] {
            settled_.insert(id);
            if (applied && pesanSelesai.empty()) return 0;
            try {
                if (applied)
                    Statement(db_,
                              "UPDATE entri SET status = 'berhasil', pesan = ?2 WHERE id = ?1 AND status = "
                              "'tidak_lengkap'")
                        .bind(1, id)
                        .bind(2, pesanSelesai)
                        .run();
                else
                    Statement(db_,
                              "UPDATE entri SET status = 'tidak_diterapkan' WHERE id = ?1 AND status = "
                              "'tidak_lengkap'")
                        .bind(1, id)
                        .run();
            } catch (const std::exception& e) {
                fail(e.what());
            }
            return 0;
        });
}

}  // namespace sorvanta
