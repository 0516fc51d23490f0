// The change journal as the history tab sees it: the entries page by page,
// one entry with its rows and readable names, and undoing an entry.
#include "core/app.h"
#include "core/journal/journal.h"
#include "core/config/settings.h"
#include "core/db/access.h"
#include "core/journal/names.h"
#include "core/journal/rules.h"
#include "core/journal/tables.h"
#include "core/journal/undo.h"
#include "core/operations.h"

namespace sorvanta {

// On failure: the empty page with `tersedia` false and the reason when there
// is no journal; an unreadable journal gives no entries and says why.
RiwayatDaftar App::GetRiwayat(const RiwayatFilter& filter) {
    RiwayatDaftar daftar = journal().list(filter);
    const std::string basis = databaseLabel(settings().rapor);
    for (auto& e : daftar.entri) {
        if (!sameDatabase(e.basis, basis)) e.bisa_dibatalkan = false;
    }
    return daftar;
}

// On failure: the zero record (id 0) for an entry that does not exist or
// cannot be read; without the database the rows come without names.
RiwayatDetail App::GetRiwayatDetail(std::int64_t id) {
    auto detail = journal().entry(id);
    if (!detail) return {};
    detail->baris_dipulihkan = static_cast<std::int64_t>(netChanges(detail->baris).size());
    detail->basis_lain = !sameDatabase(detail->basis, databaseLabel(settings().rapor));
    if (detail->basis_lain) detail->bisa_dibatalkan = false;
    if (Pool* pool = db()) {
        try {
            pool->run([&](pqxx::connection& cx) {
                pqxx::read_transaction tx(cx);
                detail->nama = nameRows(tx, detail->baris);
            });
        } catch (const std::exception&) {
            // The rows are shown all the same, by their keys.
        }
    }
    return *detail;
}
// Never fails: both lists come from the program itself.
KatalogRiwayat App::GetKatalogRiwayat() {
    KatalogRiwayat katalog;
    for (const auto& operation : journaledOperations()) katalog.operasi.push_back({operation.name, operation.label});
    for (const auto& table : journaledTables()) katalog.tabel.push_back({table.name, table.label});
    return katalog;
}

// On failure: "error" saying why the entry cannot be undone or which rows
// changed since it; "Gagal membatalkan entri: " + the database's text when a
// statement fails. Nothing is restored then.
ActionResponse App::BatalkanRiwayat(std::int64_t id) {
    return undoEntry(journal(), db(), id, databaseLabel(settings().rapor),
                     [this](const std::string& line) { Log("INFO", line); });
}

}  // namespace sorvanta
