#include "core/journal/names.h"

#include <set>

#include "core/db/access.h"
#include "core/journal/tables.h"
#include "core/text.h"

namespace sorvanta {

using nlohmann::json;

// ---- readable names -----------------------------------------------------------

namespace {

struct Kind {
    const char* kind;
    const char* column;  // columns of this name hold ids of this kind
    const char* sql;     // $1: the ids, as a uuid array
};

// Registrations come before teachers: an assignment of old data keeps a
// teacher's own id where a registration belongs, so what is no registration
// is looked up as a teacher next.
constexpr Kind kKinds[] = {
    {"siswa", "peserta_didik_id",
     R"(SELECT peserta_didik_id::text, COALESCE(nm_siswa, '-') FROM tabel_siswa WHERE peserta_didik_id = ANY($1::uuid[]))"},
    {"pendaftaran", "ptk_terdaftar_id",
     R"(SELECT r.ptk_terdaftar_id::text, COALESCE(p.nama, '-') || ' (' || COALESCE(r.tahun_ajaran_id, '-') || ')' FROM tabel_ptk_terdaftar r LEFT JOIN tabel_ptk p ON p.ptk_id = r.ptk_id WHERE r.ptk_terdaftar_id = ANY($1::uuid[]))"},
    {"guru", "ptk_id", R"(SELECT ptk_id::text, COALESCE(nama, '-') FROM tabel_ptk WHERE ptk_id = ANY($1::uuid[]))"},
    {"kelas", "rombongan_belajar_id",
     R"(SELECT rombongan_belajar_id::text, COALESCE(nm_kelas, '-') FROM tabel_kelas WHERE rombongan_belajar_id = ANY($1::uuid[]))"},
    {"anggota", "anggota_rombel_id",
     R"(SELECT a.anggota_rombel_id::text, COALESCE(s.nm_siswa, '-') FROM tabel_anggotakelas a LEFT JOIN tabel_siswa s ON s.peserta_didik_id = a.peserta_didik_id WHERE a.anggota_rombel_id = ANY($1::uuid[]))"},
    {"pembelajaran", "pembelajaran_id",
     R"(SELECT p.pembelajaran_id::text, COALESCE(p.nama_mata_pelajaran, '-') || ' (' || COALESCE(k.nm_kelas, '-') || ')' FROM tabel_pembelajaran p LEFT JOIN tabel_kelas k ON k.rombongan_belajar_id = p.rombongan_belajar_id WHERE p.pembelajaran_id = ANY($1::uuid[]))"},
};

const char* kindOfColumn(const std::string& column) {
    for (const auto& k : kKinds) {
        if (column == k.column) return k.kind;
    }
    return nullptr;
}

// The value of `column` in the row's values, before or after ("" if none).
std::string valueOf(const RiwayatBaris& row, const std::string& column) {
    for (const json* side : {&row.sesudah, &row.sebelum}) {
        if (side->is_object() && side->contains(column) && (*side)[column].is_string())
            return (*side)[column].get<std::string>();
    }
    return "";
}

// Whether a table's key is the column naming whom its rows belong to.
bool ownerIsKey(const TableKeys::Key& key, const JournaledTable& t) {
    return key.columns.size() == 1 && key.columns[0] == t.owner;
}

// A name the row carries itself, for rows whose owner is gone.
std::string ownName(const RiwayatBaris& row) {
    for (const char* column : {"nama", "nm_siswa", "nm_kelas", "nama_mata_pelajaran"}) {
        std::string v = valueOf(row, column);
        if (!v.empty()) return v;
    }
    return "";
}

// Each row's owner: its key, a value it recorded, or (for an update that
// did not touch it) the row as it stands now, read in one statement per table.
std::vector<std::string> ownersOf(pqxx::transaction_base& tx, const TableKeys& keys,
                                  const std::vector<RiwayatBaris>& rows) {
    std::vector<std::string> owners(rows.size());
    std::map<std::string, std::vector<std::string>> unknown;  // table -> keys
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournaledTable* t = journaledTable(rows[i].tabel);
        const TableKeys::Key* key = keys.find(rows[i].tabel);
        if (!t || !key) continue;
        if (ownerIsKey(*key, *t)) {
            owners[i] = rows[i].kunci;
            continue;
        }
        owners[i] = valueOf(rows[i], t->owner);
        if (owners[i].empty() && key->columns.size() > 1) {
            // A key of several columns may hold it.
            const json k = json::parse(rows[i].kunci, nullptr, false);
            if (k.is_object() && k.contains(t->owner) && k[t->owner].is_string())
                owners[i] = k[t->owner].get<std::string>();
        }
        if (owners[i].empty() && !key->wholeRow()) unknown[rows[i].tabel].push_back(rows[i].kunci);
    }
    std::map<std::pair<std::string, std::string>, std::string> ownerByKey;
    for (const auto& [table, list] : unknown) {
        const TableKeys::Key* key = keys.find(table);
        const std::string sql = "SELECT " + key->kunciSql(tx, "t") + ", t." +
                                tx.quote_name(journaledTable(table)->owner) + "::text FROM " + tx.quote_name(table) +
                                " t WHERE " + key->matchSql(tx, "t", 1);
        const std::vector<std::string> arrays = key->columnArrays(list);
        try {
            for (const auto& r :
                 underSavepoint(tx, [&] { return tx.exec_params(sql, pqxx::prepare::make_dynamic_params(arrays)); })) {
                if (!r[1].is_null()) ownerByKey[{table, r[0].as<std::string>()}] = r[1].as<std::string>();
            }
        } catch (const std::exception&) {
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!owners[i].empty()) continue;
        auto it = ownerByKey.find({rows[i].tabel, rows[i].kunci});
        if (it != ownerByKey.end()) owners[i] = it->second;
    }
    return owners;
}

// Every id of a known kind, by kind: the owners and the values of id columns.
std::map<std::string, std::set<std::string>> idsByKind(const std::vector<RiwayatBaris>& rows,
                                                       const std::vector<std::string>& owners) {
    std::map<std::string, std::set<std::string>> ids;
    auto add = [&](const char* kind, const std::string& id) {
        if (kind && looksLikeUuid(id)) ids[kind].insert(id);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const JournaledTable* t = journaledTable(rows[i].tabel)) add(t->kind, owners[i]);
        for (const json* side : {&rows[i].sebelum, &rows[i].sesudah}) {
            if (!side->is_object()) continue;
            for (const auto& [kolom, nilai] : side->items()) {
                if (nilai.is_string()) add(kindOfColumn(kolom), nilai.get<std::string>());
            }
        }
    }
    return ids;
}

// The names of those ids as the database holds them now, one statement per kind.
std::map<std::string, std::string> namesNow(pqxx::transaction_base& tx,
                                            std::map<std::string, std::set<std::string>>& ids) {
    std::map<std::string, std::string> names;
    for (const auto& k : kKinds) {
        std::set<std::string>& wanted = ids[k.kind];
        // What was no registration may be a teacher's own id.
        if (std::string_view(k.kind) == "guru") {
            for (const auto& id : ids["pendaftaran"]) {
                if (!names.count(id)) wanted.insert(id);
            }
        }
        if (wanted.empty()) continue;
        try {
            const std::vector<std::string> list(wanted.begin(), wanted.end());
            for (const auto& r : underSavepoint(tx, [&] { return tx.exec_params(k.sql, textArray(list)); })) {
                names.emplace(r[0].as<std::string>(), r[1].as<std::string>());
            }
        } catch (const std::exception&) {
        }
    }
    return names;
}

}  // namespace

std::map<std::string, std::string> nameRows(pqxx::transaction_base& tx, std::vector<RiwayatBaris>& rows) {
    TableKeys keys;
    try {
        keys = TableKeys::of(tx);
    } catch (const std::exception&) {
    }
    const std::vector<std::string> owners = ownersOf(tx, keys, rows);
    auto ids = idsByKind(rows, owners);
    std::map<std::string, std::string> names = namesNow(tx, ids);

    // A row the write deleted is gone from the database: the name it carried
    // names it, and the rows that belonged to it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournaledTable* t = journaledTable(rows[i].tabel);
        const TableKeys::Key* key = keys.find(rows[i].tabel);
        if (t && key && ownerIsKey(*key, *t) && !owners[i].empty()) {
            if (std::string own = ownName(rows[i]); !own.empty()) names.emplace(owners[i], own);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto it = owners[i].empty() ? names.end() : names.find(owners[i]);
        if (it != names.end()) {
            rows[i].nama = it->second;
            continue;
        }
        // Its owner is gone too (a deleted teacher's registration): named
        // by the student or teacher it names.
        rows[i].nama = ownName(rows[i]);
        for (const char* column : {"peserta_didik_id", "ptk_id", "anggota_rombel_id"}) {
            if (!rows[i].nama.empty()) break;
            auto named = names.find(valueOf(rows[i], column));
            if (named != names.end()) rows[i].nama = named->second;
        }
    }
    return names;
}

}  // namespace sorvanta
