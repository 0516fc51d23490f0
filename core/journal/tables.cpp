/*
 * Holds the fixed list of tables the journal covers and turns each table's catalog key into SQL
 * text and parameters. One catalog query fills a TableKeys, which callers get either freshly read
 * or from a map shared by all threads under a mutex. A row's key travels as plain text: kunciSql
 * defines its form, and columnArrays, keyValues and keyObjects read that form back, so a change to
 * one has to be made in all of them. The SQL builders and the value builders work in pairs whose
 * parameter order must agree.
 */
#include "core/journal/tables.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <tuple>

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

// Each named table that exists, with its key columns in order (and their
// types): the primary key, else the unique index over the fewest non-null
// columns (no expressions, no predicate), else none.
constexpr const char* kSqlKunciTabel = R"(
SELECT t.nama, COALESCE(kunci.kolom, '{}'), COALESCE(kunci.jenis, '{}')
FROM unnest($1::text[]) AS t(nama) JOIN pg_class c ON c.oid = to_regclass(t.nama)
CROSS JOIN LATERAL (
  SELECT array_agg(a.attname::text ORDER BY k.ord) AS kolom,
         array_agg(format_type(a.atttypid, a.atttypmod) ORDER BY k.ord) AS jenis
  FROM (SELECT i.indkey, i.indnkeyatts FROM pg_index i
        WHERE i.indrelid = c.oid AND i.indisunique AND i.indisvalid AND i.indpred IS NULL AND i.indexprs IS NULL
          AND NOT EXISTS (SELECT 1 FROM unnest(i.indkey::int2[]) AS n(attnum)
                          JOIN pg_attribute x ON x.attrelid = c.oid AND x.attnum = n.attnum WHERE NOT x.attnotnull)
        ORDER BY i.indisprimary DESC, i.indnkeyatts, i.indexrelid LIMIT 1) best
  CROSS JOIN LATERAL unnest(best.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum
  WHERE k.ord <= best.indnkeyatts) kunci)";

}  // namespace

const std::vector<JournaledTable>& journaledTables() { return kTables; }

std::vector<std::string> journaledTableNames() {
    std::vector<std::string> out;
    for (const auto& t : kTables) out.emplace_back(t.name);
    return out;
}

// Compares contents, not pointers, in a linear scan. The result points into kTables, so it stays
// valid as long as the program runs.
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
    // A table that does not exist gives no row and so gets no entry. One that exists without a
    // usable index still gives a row, because the aggregate returns its single row even over
    // nothing; its two '{}' arrays become a Key with empty lists, meaning the whole row.
    for (const auto& row : tx.exec_params(kSqlKunciTabel, textArray(names))) {
        Key key;
        // Both arrays are aggregated in the same order, so types[i] belongs to columns[i]; the SQL
        // builders index the two together.
        for (auto [field, list] : {std::pair{1, &key.columns}, std::pair{2, &key.types}}) {
            auto values = row[field].as_array();
            for (auto [kind, text] = values.get_next(); kind != pqxx::array_parser::juncture::done;
                 std::tie(kind, text) = values.get_next()) {
                // The parser also reports where the array starts and ends, and those junctures
                // carry no element.
                if (kind == pqxx::array_parser::juncture::string_value) list->push_back(text);
            }
        }
        keys.keys_[row[0].as<std::string>()] = key;
    }
    return keys;
}

namespace {

std::mutex knownMutex;
std::map<std::string, TableKeys> known;  // by server and database

std::string databaseOf(pqxx::transaction_base& tx) {
    pqxx::connection_base& cx = tx.conn();
    // libpq may return a null pointer for these, and building a std::string from one is undefined.
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    return text(cx.hostname()) + ':' + text(cx.port()) + '/' + text(cx.dbname());
}

}  // namespace

// The mutex is not held during the query, so a slow database does not block callers working with
// another one. Two threads may therefore both read the catalog the first time, each returning its
// own reading. If the read throws, nothing is stored and the next call tries again.
TableKeys TableKeys::of(pqxx::transaction_base& tx) {
    const std::string where = databaseOf(tx);
    {
        std::lock_guard lock(knownMutex);
        if (auto it = known.find(where); it != known.end()) return it->second;
    }
    TableKeys keys = underSavepoint(tx, [&] { return read(tx); });
    std::lock_guard lock(knownMutex);
    // emplace leaves an existing entry alone, so a slow first read cannot replace what refresh
    // stored in the meantime.
    known.emplace(where, keys);
    return keys;
}

TableKeys TableKeys::refresh(pqxx::transaction_base& tx) {
    TableKeys keys = underSavepoint(tx, [&] { return read(tx); });
    std::lock_guard lock(knownMutex);
    // Assignment, unlike the emplace in of, replaces the older reading, so later calls of of see
    // this one.
    known[databaseOf(tx)] = keys;
    return keys;
}

// The pointer leads into this object's map and must not outlive it; of, read and refresh return by
// value, so keep their result in a variable first. nullptr means the catalog query found no such
// table, which differs from a Key without columns.
const TableKeys::Key* TableKeys::find(const std::string& table) const {
    auto it = keys_.find(table);
    return it == keys_.end() ? nullptr : &it->second;
}

std::string TableKeys::Key::identitas() const {
    if (columns.empty()) return kIdentitasBarisUtuh;
    std::string out;
    for (const auto& c : columns) out += (out.empty() ? "" : ", ") + c;
    return out;
}

// With columns a and b and alias t this gives jsonb_build_object('a', t."a", 'b', t."b")::text, so
// a row (1, x) has the key {"a": 1, "b": "x"}. A single column's text is used bare, without JSON
// quoting.
std::string TableKeys::Key::kunciSql(pqxx::transaction_base& tx, const std::string& alias) const {
    const std::string prefix = alias.empty() ? "" : alias + ".";
    if (columns.empty()) return "";
    if (columns.size() == 1) return prefix + tx.quote_name(columns[0]) + "::text";
    std::string out = "jsonb_build_object(";
    for (std::size_t i = 0; i < columns.size(); ++i)
        out += (i ? ", " : "") + tx.quote(columns[i]) + ", " + prefix + tx.quote_name(columns[i]);
    return out + ")::text";
}

namespace {

// The key's columns over `alias`: "t.a, t.b".
std::string columnList(pqxx::transaction_base& tx, const TableKeys::Key& key, const std::string& alias) {
    std::string out;
    for (std::size_t i = 0; i < key.columns.size(); ++i)
        out += (i ? ", " : "") + alias + "." + tx.quote_name(key.columns[i]);
    return out;
}

// Each key's column values as the database reads them: the single column's
// text, or each column of the key's jsonb text.
std::vector<std::vector<std::string>> valuesOf(const TableKeys::Key& key, const std::vector<std::string>& keys) {
    std::vector<std::vector<std::string>> out;
    for (const auto& k : keys) {
        if (key.columns.size() == 1) {
            out.push_back({k});
            continue;
        }
        // Parsing without exceptions: malformed text becomes a value that is no object, and every
        // column then yields the text null. Each key thus still gives one value per column, which
        // keeps the lists aligned.
        const json o = json::parse(k, nullptr, false);
        std::vector<std::string> values;
        for (const auto& c : key.columns) {
            const json v = o.is_object() && o.contains(c) ? o[c] : json();
            // Strings are taken without their JSON quotes, which dump would keep: {"a": 1, "b":
            // "x"} gives 1 and x.
            values.push_back(v.is_string() ? v.get<std::string>() : v.dump());
        }
        out.push_back(std::move(values));
    }
    return out;
}

}  // namespace

// For columns a and b and param 3, the arrays are $3 and $4, and $3 appears twice. The ANY test on
// a alone would let through a row mixing values of two keys, so the row comparison against unnest,
// which pairs the arrays by position, decides. A whole-row key has no first column, and at(0)
// throws.
std::string TableKeys::Key::matchSql(pqxx::transaction_base& tx, const std::string& alias, int param) const {
    const std::string names = columnList(tx, *this, alias);
    std::string arrays;
    for (std::size_t i = 0; i < columns.size(); ++i)
        arrays += (i ? ", $" : "$") + std::to_string(param + static_cast<int>(i)) + "::" + types.at(i) + "[]";
    const std::string first =
        alias + "." + tx.quote_name(columns.at(0)) + " = ANY ($" + std::to_string(param) + "::" + types.at(0) + "[])";
    if (columns.size() == 1) return first;
    return first + " AND (" + names + ") IN (SELECT * FROM unnest(" + arrays + "))";
}

// Turns keys into columns: (1, x) and (2, y) become the lists 1, 2 and x, y. There is one array
// per column even for no keys, so the number of parameters matches matchSql.
std::vector<std::string> TableKeys::Key::columnArrays(const std::vector<std::string>& keys) const {
    std::vector<std::vector<std::string>> columnLists(columns.size());
    for (const auto& values : valuesOf(*this, keys)) {
        for (std::size_t i = 0; i < values.size(); ++i) columnLists[i].push_back(values[i]);
    }
    std::vector<std::string> out;
    for (const auto& list : columnLists) out.push_back(textArray(list));
    return out;
}

// Two columns, param 1 and count 2 give (t."a", t."b") IN (($1, $2), ($3, $4)), each placeholder
// with its cast. The count must be at least 1, since PostgreSQL rejects an empty IN list, and the
// statement text changes with it.
std::string TableKeys::Key::listSql(pqxx::transaction_base& tx, const std::string& alias, int param,
                                    std::size_t count) const {
    const bool single = columns.size() == 1;
    const std::string names = columnList(tx, *this, alias);
    std::string list;
    for (std::size_t k = 0; k < count; ++k) {
        list += k ? ", " : "";
        list += single ? "" : "(";
        for (std::size_t i = 0; i < columns.size(); ++i)
            list += (i ? ", $" : "$") + std::to_string(param++) + "::" + types.at(i);
        list += single ? "" : ")";
    }
    return single ? names + " IN (" + list + ")" : "(" + names + ") IN (" + list + ")";
}

// Keys (1, x) and (2, y) give 1, x, 2, y, the order in which listSql numbers its placeholders.
std::vector<std::string> TableKeys::Key::keyValues(const std::vector<std::string>& keys) const {
    std::vector<std::string> out;
    for (auto& values : valuesOf(*this, keys)) out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::string TableKeys::Key::keyObjects(const std::vector<std::string>& keys) const {
    json out = json::array();
    for (const auto& k : keys) {
        if (columns.size() == 1) {
            // The value stays a JSON string even for a numeric column; restore passes the object
            // through json_populate_record, which converts it to the column's type.
            out.push_back({{columns[0], k}});
        } else {
            json o = json::parse(k, nullptr, false);
            // Text that is no object is dropped, so the array can be shorter than keys and
            // positions need not correspond.
            if (o.is_object()) out.push_back(std::move(o));
        }
    }
    // By default dump throws on invalid UTF-8; with replace such bytes become U+FFFD.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sorvanta
