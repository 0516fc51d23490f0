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
#include "core/ops/cadangan_rules.h"

namespace sorvanta {

// On failure: the empty page with `tersedia` false and the reason when there
// is no journal; an unreadable journal gives no entries and says why.
RiwayatDaftar App::GetRiwayat(const SaringanRiwayat& filter) {
    const std::string basis = databaseLabel(settings().rapor);
    settleOpenEntries(journal(), db(), basis);
    RiwayatDaftar daftar = journal().list(filter);
    for (auto& e : daftar.entri) {
        if (!sameDatabase(e.basis, basis)) e.bisa_dibatalkan = false;
    }
    return daftar;
}

// On failure: the zero record (id 0) for an entry that does not exist or
// cannot be read; without the database the rows come without names.
RiwayatDetail App::GetRiwayatDetail(std::int64_t id) {
    settleOpenEntries(journal(), db(), databaseLabel(settings().rapor));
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
    katalog.operasi = journaledWrites();
    for (const auto& table : journaledTables()) katalog.tabel.push_back({table.name, table.label});
    return katalog;
}

// On failure: "error" saying why the entry cannot be undone or which rows
// changed since it; "Gagal membatalkan entri: " + the database's text when a
// statement fails. Nothing is restored then.
namespace {

// The latest restore over the database after entry `id`, when its backup
// was made before the entry: the change went with it, and undoing it now
// would write over the restored rows. A later restore of a backup made after
// the entry brought the change back; the rows are then compared as always.
// Answers the reason, or nothing.
std::optional<std::string> hilangKarenaPemulihan(Journal& j, std::int64_t id, const std::string& basis) {
    if (!j.available()) return std::nullopt;
    const auto entri = j.entry(id);
    if (!entri) return std::nullopt;
    // Newest first: the first restore over this database found is the latest.
    for (const auto& e : j.newerOf(id, "PulihkanCadangan")) {
        if (e.status != "berhasil" || !sameDatabase(e.basis, basis)) continue;
        const auto pulih = j.entry(e.id);
        if (!pulih) continue;
        const auto teks = [&](std::size_t i) {
            const auto& a = pulih->argumen;
            return a.is_array() && i < a.size() && a[i].is_string() ? a[i].get<std::string>() : std::string();
        };
        if (teks(1) != "timpa") continue;
        const std::string nama = teks(0);
        const auto dibuat = waktuDariNama(nama);
        // Within the same second the order is unknown: refused, as the
        // restore may have taken the change away.
        if (dibuat && *dibuat <= entri->waktu)
            return "Entri #" + std::to_string(id) + " tidak berlaku lagi: database dipulihkan dari cadangan " + nama +
                   " (dibuat " + *dibuat + ") pada " + e.waktu + " oleh entri #" + std::to_string(e.id) +
                   ", sehingga perubahan ini sudah tidak ada.";
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

ActionResponse App::BatalkanRiwayat(std::int64_t id) {
    const std::string basis = databaseLabel(settings().rapor);
    if (auto alasan = hilangKarenaPemulihan(journal(), id, basis)) return {"error", *alasan};
    return undoEntry(journal(), db(), id, databaseLabel(settings().rapor),
                     [this](const std::string& line) { Log("INFO", line); });
}

}  // namespace sorvanta
