// The change journal: every write the program makes, with the rows it
// changed, kept in the SQLite database riwayat.sqlite of the data folder.
// WAL mode with synchronous=FULL and one SQLite transaction per step, so an
// abrupt stop loses at most the step being written (and an entry's closing,
// written within half a second after the call answers and not waited for)
// and never spoils older entries. A journal that cannot be opened or written
// never stops a write: the failure is logged ("WARN"), a write whose change
// went unrecorded is counted for the history tab, and the write goes on. A
// file deleted or replaced while the program runs is noticed at the next
// journal write and opened afresh.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/files.h"
#include "core/records.h"

struct sqlite3;

namespace sorvanta {

class JournalStatements;

inline constexpr const char* kJournalFile = "riwayat.sqlite";
inline constexpr std::int64_t kJournalPageSize = 100;

class Journal {
public:
    using Logger = std::function<void(const std::string& level, const std::string& message)>;

    // Opens riwayat.sqlite in `folder`, creating the file (owner-only) but
    // never the folder; prunes entries older than `days` days and marks
    // entries an earlier run left "menunggu" as "tidak_lengkap". A failure is
    // logged and leaves the journal unavailable.
    Journal(std::filesystem::path folder, std::int64_t days, Logger log);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool available() const { return db_ != nullptr; }
    // Whether the journal opened at start: writes are then expected to be
    // recorded, and one that is not is counted.
    bool openedAtStart() const { return openedAtStart_; }
    // Writes of this run whose change could not be recorded (in whole or in
    // part), kept in memory only: the count starts at 0 with every start.
    std::int64_t unrecorded() const { return unrecorded_; }
    void countUnrecorded() { ++unrecorded_; }
    // Why the journal is unavailable ("" when it is available).
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& file() const { return file_; }
    std::int64_t days() const { return days_; }
    // Bytes on disk: the database and its WAL and shared-memory files.
    std::int64_t sizeOnDisk() const;

    struct Header {
        std::string waktu;
        std::string operasi;
        std::string judul;
        std::string argumen;  // JSON text
        std::string pengguna;
        std::int64_t membatalkan = 0;
        std::string basis;    // the report-card database written (databaseLabel)
        std::string penanda;  // for a change without rows: what tells whether it took effect
    };

    // --- writes: one SQLite transaction each; failures are logged ------------

    // A new entry "menunggu" with its first rows; its id, or 0 on failure.
    std::int64_t begin(const Header& header, const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // More rows for an entry; the order number of the first one added, or 0
    // on failure.
    std::int64_t append(std::int64_t id, const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // Removes the rows from order number `from` on (their commit failed).
    bool dropRows(std::int64_t id, std::int64_t from);
    // Adds a note on why the entry's rows are incomplete.
    bool note(std::int64_t id, const std::string& catatan);
    // The outcome of an entry begun earlier. Written off the caller's path:
    // with the next entry when one comes within half a second, else by the
    // journal's own thread; and always before anything else the journal is
    // asked, so every later read and write sees it. A closing that cannot be
    // written is logged; its entry, rows and all, reads "menunggu" and, from
    // the next start, as one whose outcome is unknown ("tidak_lengkap").
    void finish(std::int64_t id, const std::string& status, const std::string& pesan);
    // A whole entry without rows (a write that changed nothing); its id or 0.
    std::int64_t record(const Header& header, const std::string& status, const std::string& pesan);

    // --- reads ---------------------------------------------------------------

    RiwayatDaftar list(const SaringanRiwayat& filter);
    // The entries of `operasi` after entry `after`, newest first: read from
    // there on, not through the whole file.
    std::vector<RiwayatEntri> newerOf(std::int64_t after, const std::string& operasi);
    // The entry with its rows as recorded (no readable names), or nothing.
    std::optional<RiwayatDetail> entry(std::int64_t id);

    struct Touch {
        std::int64_t id = 0;
        std::string operasi;
        std::string waktu;
    };
    // A row as the journal names it: its table and its key.
    using Row = std::pair<std::string, std::string>;
    // For each of `rows` that an entry after `after` changed, the newest
    // such entry. One pass over the newer entries' rows: no index by key,
    // which would cost every row written one more page.
    std::map<Row, Touch> newerTouches(std::int64_t after, const std::set<Row>& rows);

    // --- entries an earlier run left open ------------------------------------

    // Entries "tidak_lengkap" of database `basis` not yet compared with the
    // database in this run.
    std::vector<std::int64_t> unsettled(const std::string& basis);
    // False once unsettled(basis) found none and no entry of it has closed
    // "tidak_lengkap" since: a write then asks nothing more of the file.
    bool mayHaveUnsettled(const std::string& basis);
    // The comparison's outcome: an entry none of whose rows took effect
    // becomes "tidak_diterapkan"; either way it is not compared again. One
    // known to have taken effect whole (a restore, told by its marker)
    // becomes "berhasil" with `pesanSelesai`.
    void settle(std::int64_t id, bool applied, const std::string& pesanSelesai = "");

private:
    // Every public method's prologue, written once: under `mu_`, the waiting
    // closings written (`ownClosings`: the caller writes them in its own
    // transaction instead), a file replaced meanwhile opened again, then
    // `work` while a file is open; `closed` answers when none is.
    enum class Closings { Write, Own };
    template <class Closed, class Work>
    auto withFile(Closings closings, Closed&& closed, Work&& work) -> decltype(work());

    void fail(const std::string& what);
    // The closings waiting, as statements of the transaction under way;
    // under `mu_`.
    void applyClosings();
    // The same in a transaction of their own, then forgotten; under `mu_`.
    void writeClosings();
    // The journal's own thread: writes closings as they come.
    void closeInBackground();
    // Opens the file; false (and no database) on failure, which is logged.
    bool open();
    bool openFile();
    void close();
    // Opens the file again when the path no longer names the file open (it
    // was deleted or replaced while the program ran); under `mu_`.
    void reopenIfReplaced();
    // The id a new entry must take, or none for the file's next: after a
    // file opened afresh, ids go on from the old file's, so that no running
    // call's entry id can name an entry of the new file.
    std::optional<std::int64_t> forcedId();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::int64_t days_;
    Logger log_;
    std::string reason_;
    std::mutex mu_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<JournalStatements> kept_;
    bool openedAtStart_ = false;
    std::atomic<std::int64_t> unrecorded_{0};
    // The file as opened: a path naming another is a replaced or deleted file.
    FileIdentity identity_;
    std::set<std::int64_t> settled_;
    std::mutex cleanMu_;
    std::set<std::string> cleanBases_;  // under cleanMu_: databases without entries to settle
    std::int64_t idsAfter_ = 0;         // the old file's last id, until the new file's first entry
    struct Closing {
        std::int64_t id;
        std::string status;
        std::string pesan;
    };
    std::vector<Closing> closings_;  // under `mu_`
    std::condition_variable closingsWaiting_;
    bool stopping_ = false;
    std::thread closer_;
};

}  // namespace sorvanta
