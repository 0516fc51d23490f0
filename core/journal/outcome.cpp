/*
 * Reads the recorded rows again and tells whether they hold what the write left in them.
 * captureRows has to run first: it scopes a RowCapture to the rows, and compareRows and
 * rowHoldsBefore look up their current values there. captureRows and compareRows dereference what
 * keys.find gives, so changedIdentity goes before them and a non-empty answer stops the work.
 * readOutcome keeps this order and compares with the values before the write only when those after
 * it do not match.
 */
#include "core/journal/outcome.h"

#include <algorithm>
#include <map>

namespace sorvanta {

using nlohmann::json;

namespace {

// A value as the refusal names it: texts quoted, null as "kosong".
std::string shown(const json& value) {
    if (value.is_null()) return "kosong";
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw and lose the
    // whole message.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Whether every row of a table with a key holds what it held before the
// write. False when there is no such row.
bool keyedRowsHoldBefore(const std::vector<RiwayatBaris>& rows, const TableKeys& keys, const RowCapture& capture) {
    // Stays false when every row was skipped as keyless, so an empty check does not pass for proof
    // that the write had no effect.
    bool any = false;
    for (const RiwayatBaris& row : rows) {
        if (keys.find(row.tabel)->wholeRow()) continue;
        any = true;
        if (!rowHoldsBefore(row, capture)) return false;
    }
    return any;
}

}  // namespace

bool rowHoldsBefore(const RiwayatBaris& row, const RowCapture& capture) {
    const auto now = capture.before(row.tabel, row.kunci);
    if (row.jenis == "insert") return !now;
    if (!now) return false;
    if (row.jenis == "delete") return true;
    for (const auto& [kolom, nilai] : row.sebelum.items()) {
        // A column missing from the row as read counts as null, so a recorded null still matches
        // it.
        if ((now->contains(kolom) ? (*now)[kolom] : json()) != nilai) return false;
    }
    return true;
}

void captureRows(RowCapture& capture, const std::vector<RiwayatBaris>& rows, const TableKeys& keys) {
    std::vector<std::string> tables;
    for (const auto& row : rows) {
        if (std::find(tables.begin(), tables.end(), row.tabel) == tables.end()) tables.push_back(row.tabel);
    }
    // Stable, so tables of equal rank keep the order in which the rows first named them. Every
    // table must be known to journaledTable, whose result is dereferenced.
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
            // Each image found is used up, so equal rows are counted: if the write left two
            // identical rows and one is there now, the first matches and the second is reported.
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
        // Only recorded columns are compared; a later change to another column is no difference.
        // With "B" recorded for nama and "C" read now, the text is: nama sekarang "C", seharusnya
        // "B".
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

Outcome readOutcome(pqxx::transaction_base& tx, const std::vector<RiwayatBaris>& rows) {
    // Without rows compareRows would find no difference, and the answer would be Applied with
    // nothing to show for it.
    if (rows.empty()) return Outcome::Unknown;
    const TableKeys keys = TableKeys::refresh(tx);
    if (!changedIdentity(rows, keys).empty()) return Outcome::Unknown;
    RowCapture capture(tx, RowCapture::Mode::Always);
    captureRows(capture, rows, keys);
    if (!capture.catatan().empty()) return Outcome::Unknown;
    if (compareRows(rows, keys, capture).empty()) return Outcome::Applied;
    // A difference alone does not prove NotApplied: a keyed row that holds a third value matches
    // neither side and gives Unknown.
    return keyedRowsHoldBefore(rows, keys, capture) ? Outcome::NotApplied : Outcome::Unknown;
}

std::string databaseMarker(pqxx::transaction_base& tx) {
    // The aggregate gives exactly one row, as exec1 requires, and COALESCE covers its null when no
    // table qualifies. Ordering by oid makes the same tables give the same text, such as
    // "16385,16390". Temporary schemas are left out, or a session's temporary table would change
    // the marker.
    return tx
        .exec1(
            "SELECT COALESCE(string_agg(c.oid::text, ',' ORDER BY c.oid), '') FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') "
            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' "
            "AND n.nspname NOT LIKE 'pg\\_temp%'")[0]
        .as<std::string>();
}

}  // namespace sorvanta
