#include "core/journal/undo.h"

#include <algorithm>
#include <map>

#include "core/db/access.h"
#include "core/journal/call.h"
#include "core/journal/capture.h"
#include "core/journal/names.h"
#include "core/journal/rules.h"
#include "core/journal/tables.h"

namespace sorvanta {

using nlohmann::json;

namespace {

constexpr const char* kGagalBatal = "Gagal membatalkan entri: ";

std::string nomor(std::int64_t id) { return "#" + std::to_string(id); }

// A value as the refusal names it: texts quoted, null as "kosong".
std::string shown(const json& value) {
    if (value.is_null()) return "kosong";
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// One way a row no longer holds what the entry left in it.
struct Selisih {
    std::size_t row;     // index into the net changes
    std::string uraian;  // what differs, in words
};

// What the rows hold now against what the entry left: every column an
// insert or update wrote, and the absence of a deleted row.
std::vector<Selisih> compareRows(const std::vector<RiwayatBaris>& rows, const RowCapture& capture) {
    std::vector<Selisih> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RiwayatBaris& row = rows[i];
        const json* now = capture.before(row.tabel, row.kunci);
        if (row.jenis == "delete") {
            if (now) out.push_back({i, "baris yang dihapus sudah ada lagi"});
            continue;
        }
        if (!now) {
            out.push_back({i, "baris sudah dihapus"});
            continue;
        }
        std::string uraian;
        for (const auto& [kolom, nilai] : row.sesudah.items()) {
            const json sekarang = now->contains(kolom) ? (*now)[kolom] : json();
            if (sekarang == nilai) continue;
            if (!uraian.empty()) uraian += "; ";
            uraian += kolom + " sekarang " + shown(sekarang) + ", seharusnya " + shown(nilai);
        }
        if (!uraian.empty()) out.push_back({i, uraian});
    }
    return out;
}

// Whether every row still holds what it held before the entry: an inserted
// row is absent, a deleted one present, an updated one has its old values.
bool holdBefore(const std::vector<RiwayatBaris>& rows, const RowCapture& capture) {
    for (const RiwayatBaris& row : rows) {
        const json* now = capture.before(row.tabel, row.kunci);
        if (row.jenis == "insert") {
            if (now) return false;
            continue;
        }
        if (!now) return false;
        if (row.jenis == "delete") continue;
        for (const auto& [kolom, nilai] : row.sebelum.items()) {
            if ((now->contains(kolom) ? (*now)[kolom] : json()) != nilai) return false;
        }
    }
    return true;
}

// Locks and reads every row of `rows`, tables in the order they are
// restored in.
void captureRows(RowCapture& capture, const std::vector<RiwayatBaris>& rows) {
    std::vector<std::string> tables;
    for (const auto& row : rows) {
        if (std::find(tables.begin(), tables.end(), row.tabel) == tables.end()) tables.push_back(row.tabel);
    }
    std::stable_sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        return journaledTable(a)->rank < journaledTable(b)->rank;
    });
    for (const auto& tabel : tables) {
        std::vector<std::string> keys;
        for (const auto& row : rows) {
            if (row.tabel == tabel) keys.push_back(row.kunci);
        }
        capture.scopeKeys(tabel, keys);
    }
}

// The answer of a refused undo: every differing row with its readable name
// and, where a newer entry changed it, that entry.
std::string refusal(Journal& journal, std::int64_t id, const std::vector<RiwayatBaris>& rows,
                    const std::vector<Selisih>& selisih) {
    std::string text = "Entri " + nomor(id) +
                       " tidak dibatalkan dan tidak ada yang dipulihkan: " + std::to_string(selisih.size()) +
                       " baris sudah berubah sejak entri itu.";
    for (const auto& s : selisih) {
        const RiwayatBaris& row = rows[s.row];
        text += "\n- " + row.tabel + " " + (row.nama.empty() ? row.kunci : row.nama + " (" + row.kunci + ")") + ": " +
                s.uraian;
        if (auto newer = journal.newerTouch(id, row.tabel, row.kunci))
            text += "; diubah oleh entri " + nomor(newer->id) + " (" + newer->operasi + ", " + newer->waktu + ")";
    }
    return text;
}

// Puts the rows back as they were before the entry, each statement touching
// exactly its one locked row: deleted rows come back first (rows others
// refer to before theirs), then updated columns, then inserted rows go
// (referring rows first).
void restore(pqxx::work& tx, const TableKeys& keys, std::vector<RiwayatBaris> rows) {
    auto rank = [](const RiwayatBaris& r) { return journaledTable(r.tabel)->rank; };
    std::stable_sort(rows.begin(), rows.end(), [&](const RiwayatBaris& a, const RiwayatBaris& b) {
        static const std::map<std::string, int> phase{{"delete", 0}, {"update", 1}, {"insert", 2}};
        if (phase.at(a.jenis) != phase.at(b.jenis)) return phase.at(a.jenis) < phase.at(b.jenis);
        return a.jenis == "insert" ? rank(a) > rank(b) : rank(a) < rank(b);
    });
    for (const RiwayatBaris& row : rows) {
        const TableKeys::Key* key = keys.find(row.tabel);
        if (!key) throw std::runtime_error("tabel " + row.tabel + " tidak punya kunci tunggal");
        const std::string tabel = tx.quote_name(row.tabel);
        const std::string kolomKunci = tx.quote_name(key->column);
        pqxx::result r;
        if (row.jenis == "delete") {
            r = tx.exec_params(
                "INSERT INTO " + tabel + " SELECT * FROM json_populate_record(NULL::" + tabel + ", $1::json)",
                row.sebelum.dump());
        } else if (row.jenis == "update") {
            std::string set;
            for (const auto& [kolom, nilai] : row.sebelum.items()) {
                if (!set.empty()) set += ", ";
                set += tx.quote_name(kolom) + " = r." + tx.quote_name(kolom);
            }
            r = tx.exec_params("UPDATE " + tabel + " AS t SET " + set + " FROM json_populate_record(NULL::" + tabel +
                                   ", $1::json) AS r WHERE t." + kolomKunci + " = $2::" + key->type,
                               row.sebelum.dump(), row.kunci);
        } else {
            r = tx.exec_params("DELETE FROM " + tabel + " WHERE " + kolomKunci + " = $1::" + key->type, row.kunci);
        }
        if (r.affected_rows() != 1)
            throw std::runtime_error("baris " + row.tabel + " " + row.kunci + " tidak dapat dipulihkan");
    }
}

}  // namespace

bool sameDatabase(const std::string& entri, const std::string& sekarang) { return entri == sekarang; }

void settleOpenEntries(Journal& j, Pool* pool, const std::string& basis) {
    if (!pool || !j.available()) return;
    for (const std::int64_t id : j.unsettled(basis)) {
        const auto entri = j.entry(id);
        if (!entri) continue;
        const std::vector<RiwayatBaris> rows = netChanges(entri->baris);
        // Only a whole record of known tables can show that nothing took
        // effect; anything else stays "tidak_lengkap".
        bool readable = !rows.empty() && entri->catatan.empty();
        for (const auto& row : rows) readable = readable && journaledTable(row.tabel) && row.sebelum.is_object();
        if (!readable) {
            j.settle(id, true);
            continue;
        }
        try {
            const bool applied = pool->run([&](pqxx::connection& cx) {
                pqxx::work tx(cx);
                RowCapture capture(tx, RowCapture::Mode::Always);
                captureRows(capture, rows);
                return !capture.catatan().empty() || !holdBefore(rows, capture);
            });
            j.settle(id, applied);
        } catch (const std::exception&) {
            // Compared again the next time.
        }
    }
}

// On failure: "error" saying why the entry cannot be undone, or naming every
// row that changed since it (with the newer entry that changed it); nothing
// is restored. "Gagal membatalkan entri: " + the database's text when a
// statement fails; the transaction then leaves no trace.
ActionResponse undoEntry(Journal& j, Pool* pool, std::int64_t id, const std::string& basis,
                         const std::function<void(const std::string&)>& logInfo) {
    if (!j.available()) return {"error", "Riwayat perubahan tidak tersedia."};
    settleOpenEntries(j, pool, basis);
    const auto entri = j.entry(id);
    if (!entri) return {"error", "Entri riwayat " + nomor(id) + " tidak ditemukan."};
    if (!sameDatabase(entri->basis, basis))
        return {"error", "Entri " + nomor(id) + " mengubah database lain (" + entri->basis +
                             "). Hubungkan program ke database itu untuk membatalkannya."};
    if (entri->dibatalkan_oleh != 0)
        return {"error", "Entri " + nomor(id) + " sudah dibatalkan oleh entri " + nomor(entri->dibatalkan_oleh) + "."};
    if (entri->status == "menunggu") return {"error", "Entri " + nomor(id) + " masih berjalan."};
    if (entri->status == "tidak_diterapkan")
        return {"error", "Entri " + nomor(id) +
                             " tidak diterapkan: program berhenti sebelum perubahannya tersimpan ke database, jadi "
                             "tidak ada yang dibatalkan."};
    if (!entri->catatan.empty())
        return {"error", "Entri " + nomor(id) +
                             " tidak dapat dibatalkan karena perubahannya tidak tercatat lengkap: " + entri->catatan};
    std::vector<RiwayatBaris> rows = netChanges(entri->baris);
    if (rows.empty()) return {"error", "Entri " + nomor(id) + " tidak mengubah baris apa pun."};
    for (const auto& row : rows) {
        // The journal file is outside the program: only its own tables.
        if (!journaledTable(row.tabel))
            return {"error", "Entri " + nomor(id) + " menyebut tabel yang tidak diubah program: " + row.tabel + "."};
        const bool valuesOk = row.jenis == "insert"   ? row.sesudah.is_object()
                              : row.jenis == "delete" ? row.sebelum.is_object()
                                                      : row.sebelum.is_object() && row.sesudah.is_object();
        if (!valuesOk) return {"error", "Entri " + nomor(id) + " tidak dapat dibaca utuh."};
    }
    if (!pool) return {"error", kDbTidakTerhubung};
    if (JournalCall* call = JournalCall::current()) call->undoes(id);

    return inTransaction(
        pool,
        [&](pqxx::work& tx) -> ActionResponse {
            // Lock and read every row the entry changed, tables in the order
            // they are restored in, so the check and the restore see the same.
            RowCapture capture(tx, RowCapture::Mode::Always);
            captureRows(capture, rows);
            if (!capture.catatan().empty()) return {"error", kGagalBatal + capture.catatan()};

            const auto selisih = compareRows(rows, capture);
            if (!selisih.empty()) {
                nameRows(tx, rows);
                return {"error", refusal(j, id, rows, selisih)};
            }

            const TableKeys keys = step(kGagalBatal, [&] { return TableKeys::of(tx); });
            step(kGagalBatal, [&] { restore(tx, keys, rows); });
            commitRecorded(tx, capture, kGagalBatal);
            logInfo("Entri riwayat " + nomor(id) + " dibatalkan: " + std::to_string(rows.size()) + " baris dipulihkan");
            return {"success",
                    "Entri " + nomor(id) + " dibatalkan: " + std::to_string(rows.size()) + " baris dipulihkan."};
        },
        kGagalBatal);
}

}  // namespace sorvanta
