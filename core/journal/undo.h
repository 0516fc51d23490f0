// Undoing a journal entry: every row it changed is locked and checked
// against what the entry left in it, and only when all still hold that are
// they restored, in one transaction, as a journaled write of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/records.h"

namespace sorvanta {

class Journal;
class Pool;

// Whether an entry's rows are in the database connected now. The same rows
// (a copy of last year's database, say) may hold the same values elsewhere:
// an undo there would write into the wrong database.
bool sameDatabase(const std::string& entri, const std::string& sekarang);

// Entries an earlier run left "tidak_lengkap" for database `basis` (the one
// `pool` reaches): one whose rows all still hold what they held before it
// (the program stopped before its commit) becomes "tidak_diterapkan" and can
// no longer be undone. Each entry is compared once per run.
void settleOpenEntries(Journal& journal, Pool* pool, const std::string& basis);

// On failure: "error" saying why the entry cannot be undone, or naming every
// row that changed since it (with the newer entry that changed it); nothing
// is restored. `basis` names the database `pool` reaches; `logInfo` gets the
// line that records a done undo.
ActionResponse undoEntry(Journal& journal, Pool* pool, std::int64_t id, const std::string& basis,
                         const std::function<void(const std::string&)>& logInfo);

}  // namespace sorvanta
