#include "core/journal/undo.h"

#include <algorithm>
#include <map>
#include <set>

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
// insert or update wrote, and the absence of a deleted row; on a table
// without a key, as many rows holding exactly each image the entry left as
// the entry left it.
std::vector<Selisih> compareRows(const std::vector<RiwayatBaris>& rows, const TableKeys& keys,
                                 const RowCapture& capture) {
    std::vector<Selisih> out;
    std::map<std::string, std::vector<json>> wholeNow;  // table -> images read, not yet matched
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RiwayatBaris& row = rows[i];
        if (keys.find(row.tabel)->wholeRow()) {
            if (row.jenis == "delete") continue;  // the same image may be there again: rows have no identity
            auto [it, fresh] = wholeNow.try_emplace(row.tabel);
            if (fresh) it->second = capture.wholeRows(row.tabel);
            auto match = std::find(it->second.begin(), it->second.end(), row.sesudah);
            if (match == it->second.end()) {
                out.push_back({i, "tidak ada lagi baris yang isinya persis " + shown(row.sesudah)});
                continue;
            }
            it->second.erase(match);
            continue;
        }
        const auto now = capture.before(row.tabel, row.kunci);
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
// Rows of a table without a key cannot show it.
bool holdBefore(const std::vector<RiwayatBaris>& rows, const TableKeys& keys, const RowCapture& capture) {
    for (const RiwayatBaris& row : rows) {
        if (keys.find(row.tabel)->wholeRow()) return false;
        const auto now = capture.before(row.tabel, row.kunci);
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
void captureRows(RowCapture& capture, const std::vector<RiwayatBaris>& rows, const TableKeys& keys) {
    std::vector<std::string> tables;
    for (const auto& row : rows) {
        if (std::find(tables.begin(), tables.end(), row.tabel) == tables.end()) tables.push_back(row.tabel);
    }
    std::stable_sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        return journaledTable(a)->rank < journaledTable(b)->rank;
    });
    for (const auto& tabel : tables) {
        if (keys.find(tabel)->wholeRow()) {
            // The rows holding the images left, and those holding the
            // images restored: read again afterwards, they show the change.
            std::vector<json> images;
            for (const auto& row : rows) {
                if (row.tabel != tabel) continue;
                if (row.sebelum.is_object()) images.push_back(row.sebelum);
                if (row.sesudah.is_object()) images.push_back(row.sesudah);
            }
            capture.scopeImages(tabel, images);
            continue;
        }
        std::vector<std::string> kunci;
        for (const auto& row : rows) {
            if (row.tabel == tabel) kunci.push_back(row.kunci);
        }
        capture.scopeKeys(tabel, kunci);
    }
}

// A table whose key is not the one the entry identified its rows by (a
// schema upgrade since): "" when every row's identity still holds.
std::string changedIdentity(const std::vector<RiwayatBaris>& rows, const TableKeys& keys) {
    for (const auto& row : rows) {
        const TableKeys::Key* key = keys.find(row.tabel);
        if (!key) return "tabel " + row.tabel + " tidak ada lagi";
        // An older journal file recorded rows by a single-column key only.
        const bool same = row.identitas.empty() ? key->columns.size() == 1 : row.identitas == key->identitas();
        if (!same)
            return "kunci tabel " + row.tabel + " sudah berubah sejak entri itu (tercatat: " +
                   (row.identitas.empty() ? "kunci satu kolom" : row.identitas) + "; sekarang: " + key->identitas() +
                   ")";
    }
    return "";
}

// The answer of a refused undo: every differing row with its readable name
// and, where a newer entry changed it, that entry.
std::string refusal(Journal& journal, std::int64_t id, const std::vector<RiwayatBaris>& rows,
                    const std::vector<Selisih>& selisih) {
    std::string text = "Entri " + nomor(id) +
                       " tidak dibatalkan dan tidak ada yang dipulihkan: " + std::to_string(selisih.size()) +
                       " baris sudah berubah sejak entri itu.";
    // A row without a key is known by its image: a newer entry that changed
    // it recorded the image this one left as its own before.
    auto journalRow = [](const RiwayatBaris& row) {
        const bool whole = row.identitas == kIdentitasBarisUtuh && row.sesudah.is_object();
        return Journal::Row{row.tabel, whole ? digestOf(row.sesudah) : row.kunci};
    };
    std::set<Journal::Row> differing;
    for (const auto& s : selisih) differing.insert(journalRow(rows[s.row]));
    const auto newer = journal.newerTouches(id, differing);
    for (const auto& s : selisih) {
        const RiwayatBaris& row = rows[s.row];
        text += "\n- " + row.tabel + " " + (row.nama.empty() ? row.kunci : row.nama + " (" + row.kunci + ")") + ": " +
                s.uraian;
        if (auto it = newer.find(journalRow(row)); it != newer.end())
            text += "; diubah oleh entri " + nomor(it->second.id) + " (" + it->second.operasi + ", " +
                    it->second.waktu + ")";
    }
    return text;
}

// Puts the rows back as they were before the entry, each statement touching
// exactly one locked row: deleted rows come back first (rows others refer to
// before theirs), then updated columns, then inserted rows go (referring
// rows first). A row of a table without a key is one that holds exactly the
// image the entry left (any one of equal rows: they cannot be told apart).
void restore(pqxx::work& tx, const TableKeys& keys, std::vector<RiwayatBaris> rows) {
    auto rank = [](const RiwayatBaris& r) { return journaledTable(r.tabel)->rank; };
    std::stable_sort(rows.begin(), rows.end(), [&](const RiwayatBaris& a, const RiwayatBaris& b) {
        static const std::map<std::string, int> phase{{"delete", 0}, {"update", 1}, {"insert", 2}};
        if (phase.at(a.jenis) != phase.at(b.jenis)) return phase.at(a.jenis) < phase.at(b.jenis);
        return a.jenis == "insert" ? rank(a) > rank(b) : rank(a) < rank(b);
    });
    for (const RiwayatBaris& row : rows) {
        const TableKeys::Key& key = *keys.find(row.tabel);
        const std::string tabel = tx.quote_name(row.tabel);
        // The row the statement changes, found by $n: its key's columns, or
        // its whole image.
        const auto which = [&](int n) {
            const std::string p = "$" + std::to_string(n);
            const std::string image = "json_populate_record(NULL::" + tabel + ", " + p + "::json)";
            std::string sql;
            if (key.wholeRow()) {
                const char* owner = journaledTable(row.tabel)->owner;
                const bool owned = row.sesudah.contains(owner) && !row.sesudah[owner].is_null();
                return "t.ctid = (SELECT w.ctid FROM " + tabel + " w WHERE " +
                       (owned ? "w." + tx.quote_name(owner) + " = (" + image + ")." + tx.quote_name(owner) + " AND "
                              : "") +
                       "row_to_json(w)::jsonb = " + p + "::jsonb LIMIT 1)";
            }
            for (const auto& column : key.columns)
                sql += (sql.empty() ? "" : " AND ") + std::string("t.") + tx.quote_name(column) + " = (" + image +
                       ")." + tx.quote_name(column);
            return sql;
        };
        const std::string locator =
            key.wholeRow() ? row.sesudah.dump() : json::parse(key.keyObjects({row.kunci})).at(0).dump();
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
                                   ", $1::json) AS r WHERE " + which(2),
                               row.sebelum.dump(), locator);
        } else {
            r = tx.exec_params("DELETE FROM " + tabel + " AS t WHERE " + which(1), locator);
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
        for (const auto& row : rows)
            readable = readable && journaledTable(row.tabel) && (row.jenis == "insert" || row.sebelum.is_object());
        if (!readable) {
            j.settle(id, true);
            continue;
        }
        try {
            const bool applied = pool->run([&](pqxx::connection& cx) {
                pqxx::work tx(cx);
                const TableKeys keys = TableKeys::refresh(tx);
                if (!changedIdentity(rows, keys).empty()) return true;
                RowCapture capture(tx, RowCapture::Mode::Always);
                captureRows(capture, rows, keys);
                return !capture.catatan().empty() || !holdBefore(rows, keys, capture);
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
            // The catalog as it is now: rows are found by the identity the
            // entry recorded them with, or not at all.
            const TableKeys keys = step(kGagalBatal, [&] { return TableKeys::refresh(tx); });
            if (const std::string berubah = changedIdentity(rows, keys); !berubah.empty())
                return {"error",
                        "Entri " + nomor(id) + " tidak dapat dibatalkan: " + berubah + ". Tidak ada yang dipulihkan."};

            // Lock and read every row the entry changed, tables in the order
            // they are restored in, so the check and the restore see the same.
            RowCapture capture(tx, RowCapture::Mode::Always);
            captureRows(capture, rows, keys);
            if (!capture.catatan().empty()) return {"error", kGagalBatal + capture.catatan()};

            const auto selisih = compareRows(rows, keys, capture);
            if (!selisih.empty()) {
                nameRows(tx, rows);
                return {"error", refusal(j, id, rows, selisih)};
            }

            step(kGagalBatal, [&] { restore(tx, keys, rows); });
            commitRecorded(tx, capture, kGagalBatal);
            logInfo("Entri riwayat " + nomor(id) + " dibatalkan: " + std::to_string(rows.size()) + " baris dipulihkan");
            return {"success",
                    "Entri " + nomor(id) + " dibatalkan: " + std::to_string(rows.size()) + " baris dipulihkan."};
        },
        kGagalBatal);
}

}  // namespace sorvanta
