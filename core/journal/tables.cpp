#include "core/journal/tables.h"

#include <mutex>

#include "core/db/access.h"

namespace sorvanta {

using nlohmann::json;

namespace {

// Every table a write of the program changes, with whom its rows belong to.
const std::vector<JournaledTable> kTables = {
    {"tabel_siswa", "Murid", "peserta_didik_id", "siswa", 0},
    {"tabel_siswa_pelengkap", "Pelengkap murid", "peserta_didik_id", "siswa", 1},
    {"tabel_ptk", "Guru", "ptk_id", "guru", 0},
    {"tabel_ptk_pelengkap", "Gelar guru", "ptk_id", "guru", 1},
    {"tabel_ptk_terdaftar", "Pendaftaran guru", "ptk_terdaftar_id", "pendaftaran", 1},
    {"tabel_kelas", "Kelas", "rombongan_belajar_id", "kelas", 0},
    {"tabel_anggotakelas", "Anggota kelas", "anggota_rombel_id", "anggota", 0},
    {"tabel_pembelajaran", "Pembelajaran", "pembelajaran_id", "pembelajaran", 0},
    {"tabel_cat_wali", "Catatan wali kelas", "peserta_didik_id", "siswa", 1},
    {"tabel_nilai_formatif", "Nilai formatif", "peserta_didik_id", "siswa", 1},
    {"tabel_sumatif_pas", "Nilai sumatif", "peserta_didik_id", "siswa", 1},
    {"tabel_deskripsi", "Deskripsi rapor", "anggota_rombel_id", "anggota", 1},
    {"tabel_deskripsi_tengah", "Deskripsi tengah semester", "anggota_rombel_id", "anggota", 1},
    {"tabel_ptspas", "Nilai PTS/PAS", "anggota_rombel_id", "anggota", 1},
};

// The single-column primary key of each named table, where it has one.
constexpr const char* kSqlKunciTabel =
    R"(SELECT t.nama, a.attname, format_type(a.atttypid, NULL) FROM unnest($1::text[]) AS t(nama) JOIN pg_index i ON i.indrelid = to_regclass(t.nama) AND i.indisprimary AND i.indnkeyatts = 1 JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0])";

// Key types a text can be cast to in `= ANY($1::<type>[])`.
constexpr std::string_view kKeyTypes[] = {"uuid", "integer", "bigint", "smallint", "text", "character varying"};

}  // namespace

const std::vector<JournaledTable>& journaledTables() { return kTables; }

std::vector<std::string> journaledTableNames() {
    std::vector<std::string> out;
    for (const auto& t : kTables) out.emplace_back(t.name);
    return out;
}

const JournaledTable* journaledTable(std::string_view name) {
    for (const auto& t : kTables) {
        if (name == t.name) return &t;
    }
    return nullptr;
}

TableKeys TableKeys::read(pqxx::transaction_base& tx) {
    std::vector<std::string> names;
    for (const auto& t : kTables) names.emplace_back(t.name);
    TableKeys keys;
    for (const auto& row : tx.exec_params(kSqlKunciTabel, textArray(names))) {
        const std::string type = row[2].as<std::string>();
        bool known = false;
        for (auto k : kKeyTypes) known = known || type == k;
        if (known) keys.keys_[row[0].as<std::string>()] = {row[1].as<std::string>(), type};
    }
    return keys;
}

TableKeys TableKeys::of(pqxx::transaction_base& tx) {
    static std::mutex mu;
    static std::map<std::string, TableKeys> known;  // by server and database
    pqxx::connection_base& cx = tx.conn();
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    const std::string where = text(cx.hostname()) + ':' + text(cx.port()) + '/' + text(cx.dbname());
    {
        std::lock_guard lock(mu);
        if (auto it = known.find(where); it != known.end()) return it->second;
    }
    TableKeys keys = underSavepoint(tx, [&] { return read(tx); });
    std::lock_guard lock(mu);
    known.emplace(where, keys);
    return keys;
}

const TableKeys::Key* TableKeys::find(const std::string& table) const {
    auto it = keys_.find(table);
    return it == keys_.end() ? nullptr : &it->second;
}

}  // namespace sorvanta
