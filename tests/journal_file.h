// The journal file read and written from a test by a connection of its own,
// as another program would.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace uji {

// Runs `sql` on the file; "" when it went through, else SQLite's error.
inline std::string runOnJournal(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) out = "cannot open";
    char* error = nullptr;
    if (out.empty() && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        out = error ? error : "failed";
    sqlite3_free(error);
    sqlite3_close(db);
    return out;
}

// The first value of `sql`'s first row ("" when there is none).
inline std::string firstValueOf(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(file.string().c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace uji
