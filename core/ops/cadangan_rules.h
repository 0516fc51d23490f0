// The rules of the backups, free of the database and the disk: file names,
// pg_dump's and pg_restore's words read as progress and plain messages.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace sorvanta {

// The suffix of a backup being written; renamed away when it is complete.
inline constexpr const char* kSufiksSebagian = ".sebagian";
// The description beside each backup (time, semester, version, automatic).
inline constexpr const char* kSufiksKeterangan = ".json";
inline constexpr const char* kFolderCadangan = "cadangan";
// The progress event of a backup or restore.
inline constexpr const char* kKejadianCadangan = "progresCadangan";
// A check's outcome for a backup whose every byte read back as written.
inline constexpr const char* kHasilUtuh = "utuh";

// "<database>-YYYYMMDD-HHMMSS.dump" for a backup made at local time `t`;
// characters a file system may refuse in the database's name become "_".
std::string namaBerkasCadangan(const std::string& basis, const std::tm& t);

// Whether `nama` is a backup file's name as namaBerkasCadangan makes them:
// a plain name in the backups folder, never a path.
bool namaCadanganSah(const std::string& nama);

// "<database>_pulih_YYYYMMDD" (then "_2", "_3" … when `n` > 1): the
// database a backup is restored into beside the school's.
std::string namaBasisPulih(const std::string& basis, const std::tm& t, int n);

// The major version in "pg_dump (PostgreSQL) 15.13 (Debian …)"; 0 when the
// text names none.
int versiUtama(const std::string& versionText);

// The table a line of `pg_dump --verbose` starts dumping ("dumping contents
// of table "public.x""), or of `pg_restore --verbose` restoring
// ("processing data for table "public.x""); nothing for any other line.
std::optional<std::string> tabelDalamBaris(const std::string& line);

// pg_dump's or pg_restore's standard error in plain words: the causes a
// school meets (unreachable server, refused password, full disk, version
// mismatch, damaged file) named, anything else as its last line.
std::string uraianGalat(const std::string& stderrText);

// The moment a backup's name tells ("YYYY-MM-DD HH:MM:SS"), or nothing.
std::optional<std::string> waktuDariNama(const std::string& nama);

// "YYYY-MM-DD HH:MM:SS" of `t`.
std::string waktuTeks(const std::tm& t);

}  // namespace sorvanta
