#include "core/journal/undo.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/db/access.h"
#include "core/journal/call.h"
#include "core/journal/capture.h"
#include "core/journal/names.h"
#include "core/journal/outcome.h"
#include "core/journal/rules.h"
#include "core/journal/tables.h"
#include "core/text.h"

namespace sorvanta {

using nlohmann::json;

namespace {

constexpr const char* kGagalBatal = "Gagal membatalkan entri: ";
// A restore whose program stopped before its answer, found done afterwards.
constexpr const char* kSelesaiTanpaJawaban =
    "Program berhenti sebelum menjawab; sesudah dimulai lagi, database ternyata sudah dipulihkan.";

std::string nomor(std::int64_t id) { return "#" + std::to_string(id); }

// A row as the journal names it among other entries' rows. A row without a
// key is known by its image: a newer entry that changed it recorded the
// image this one left as its own before.
Journal::Row journalRow(const RiwayatBaris& row) {
    const bool whole = row.identitas == kIdentitasBarisUtuh && row.sesudah.is_object();
    return Journal::Row{row.tabel, whole ? digestOf(row.sesudah) : row.kunci};
}

// The answer of a refused undo: every differing row with its readable name
// and, where a newer entry changed it, that entry.
std::string refusal(Journal& journal, std::int64_t id, const std::vector<RiwayatBaris>& rows,
                    const std::vector<Selisih>& selisih) {
    std::string text = "Entri " + nomor(id) +
                       " tidak dibatalkan dan tidak ada yang dipulihkan: " + std::to_string(selisih.size()) +
                       " baris sudah berubah sejak entri itu.";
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

// A text's bytes as a JSON string, every byte but the quote, the backslash
// and the control characters as it is.
std::string jsonStringOfBytes(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00" + hexOf(std::string_view(&c, 1));
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The values an undo writes, as JSON text: a value whose bytes the entry
// kept (no UTF-8, in a SQL_ASCII database, which takes them as they come)
// as those bytes, every other as the entry shows it.
std::string imageText(const json& values, const json& mentah) {
    if (!mentah.is_object() || mentah.empty()) return values.dump();
    std::string out = "{";
    for (const auto& [kolom, nilai] : values.items()) {
        if (out.size() > 1) out += ',';
        out += json(kolom).dump() + ':';
        const auto bytes = mentah.contains(kolom) && mentah[kolom].is_string()
                               ? bytesOfHex(mentah[kolom].get<std::string>())
                               : std::nullopt;
        out += bytes ? jsonStringOfBytes(*bytes) : nilai.dump();
    }
    return out + '}';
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
                imageText(row.sebelum, row.mentah));
        } else if (row.jenis == "update") {
            std::string set;
            for (const auto& [kolom, nilai] : row.sebelum.items()) {
                if (!set.empty()) set += ", ";
                set += tx.quote_name(kolom) + " = r." + tx.quote_name(kolom);
            }
            r = tx.exec_params("UPDATE " + tabel + " AS t SET " + set + " FROM json_populate_record(NULL::" + tabel +
                                   ", $1::json) AS r WHERE " + which(2),
                               imageText(row.sebelum, row.mentah), locator);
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
    if (!pool || !j.available() || !j.mayHaveUnsettled(basis)) return;
    for (const std::int64_t id : j.unsettled(basis)) {
        const auto entri = j.entry(id);
        if (!entri) continue;
        if (!entri->penanda.empty()) {
            // A change without rows: its marker of the database before it.
            try {
                const std::string now = pool->run([&](pqxx::connection& cx) {
                    pqxx::read_transaction tx(cx);
                    return databaseMarker(tx);
                });
                const bool applied = now != entri->penanda;
                j.settle(id, applied, applied ? kSelesaiTanpaJawaban : "");
            } catch (const std::exception&) {
                // Compared again the next time.
            }
            continue;
        }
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
                return readOutcome(tx, rows) != Outcome::NotApplied;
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
                             " tidak diterapkan: perubahannya tidak pernah tersimpan ke database (program berhenti "
                             "atau koneksi terputus sebelumnya), jadi tidak ada yang dibatalkan."};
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
    if (entri->status == "tidak_lengkap") {
        // Whether this entry ever took effect is unknown: rows that a newer
        // entry changed may hold what they hold because of that one (the
        // same change made again), and restoring them would undo it.
        std::set<Journal::Row> own;
        for (const auto& row : rows) own.insert(journalRow(row));
        if (const auto newer = j.newerTouches(id, own); !newer.empty()) {
            const Journal::Touch& t = newer.begin()->second;
            return {"error", "Entri " + nomor(id) +
                                 " tidak dibatalkan: tidak pasti apakah perubahannya pernah tersimpan, dan barisnya "
                                 "sudah diubah lagi oleh entri " +
                                 nomor(t.id) + " (" + t.operasi + ", " + t.waktu + "). Tidak ada yang dipulihkan."};
        }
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

            auto selisih = compareRows(rows, keys, capture);
            // A row in doubt that holds what it held before was never
            // written: nothing of it to put back.
            std::set<std::size_t> tidakTertulis;
            std::erase_if(selisih, [&](const Selisih& s) {
                const bool tidak = rows[s.row].ragu && rowHoldsBefore(rows[s.row], capture);
                if (tidak) tidakTertulis.insert(s.row);
                return tidak;
            });
            const bool adaRagu = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.ragu; });
            if (!selisih.empty() || adaRagu) nameRows(tx, rows);
            if (!selisih.empty()) return {"error", refusal(j, id, rows, selisih)};

            std::vector<RiwayatBaris> pulihkan;
            std::string ragu;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const RiwayatBaris& row = rows[i];
                if (row.ragu)
                    ragu += "\n- " + (row.nama.empty() ? row.kunci : row.nama + " (" + row.kunci + ")") +
                            ": tidak pasti tertulis saat entri itu; " +
                            (tidakTertulis.count(i) ? "ternyata tidak tertulis, dibiarkan."
                                                    : "ternyata tertulis, dipulihkan.");
                if (!tidakTertulis.count(i)) pulihkan.push_back(row);
            }
            step(kGagalBatal, [&] { restore(tx, keys, pulihkan); });
            commitRecorded(tx, capture, kGagalBatal);
            const std::string jumlah = std::to_string(pulihkan.size());
            logInfo("Entri riwayat " + nomor(id) + " dibatalkan: " + jumlah + " baris dipulihkan");
            return {"success", "Entri " + nomor(id) + " dibatalkan: " + jumlah + " baris dipulihkan." + ragu};
        },
        kGagalBatal);
}

}  // namespace sorvanta
