/*
 * Records what a write does to the rows of the journaled tables, and finds readable names for the
 * recorded rows. A capture takes the rows' values before the statements run, collects the keys of
 * new rows, and reads those rows again in finish, which turns the two images into insert, update
 * or delete entries. commitRecorded hands these entries to the current journal call just before
 * the commit and reports a commit that failed. Key columns come from the database's own catalog
 * through TableKeys, kept per server and database. nameRows works on finished entries and fills in
 * each row's name from its owner.
 */
#include "core/ops/capture.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace sorvanta {

using nlohmann::json;

namespace {

// Every table a write of the program changes, with whom its rows belong to.
constexpr JournaledTable kTables[] = {
    {"tabel_siswa", "peserta_didik_id", "siswa", 0},
    {"tabel_siswa_pelengkap", "peserta_didik_id", "siswa", 1},
    {"tabel_ptk", "ptk_id", "guru", 0},
    {"tabel_ptk_pelengkap", "ptk_id", "guru", 1},
    {"tabel_ptk_terdaftar", "ptk_terdaftar_id", "pendaftaran", 1},
    {"tabel_kelas", "rombongan_belajar_id", "kelas", 0},
    {"tabel_anggotakelas", "anggota_rombel_id", "anggota", 0},
    {"tabel_pembelajaran", "pembelajaran_id", "pembelajaran", 0},
    {"tabel_cat_wali", "peserta_didik_id", "siswa", 1},
    {"tabel_nilai_formatif", "peserta_didik_id", "siswa", 1},
    {"tabel_sumatif_pas", "peserta_didik_id", "siswa", 1},
    {"tabel_deskripsi", "anggota_rombel_id", "anggota", 1},
    {"tabel_deskripsi_tengah", "anggota_rombel_id", "anggota", 1},
    {"tabel_ptspas", "anggota_rombel_id", "anggota", 1},
};

// The single-column primary key of each named table, where it has one.
constexpr const char* kSqlKunciTabel =
    R"(SELECT t.nama, a.attname, format_type(a.atttypid, NULL) FROM unnest($1::text[]) AS t(nama) JOIN pg_index i ON i.indrelid = to_regclass(t.nama) AND i.indisprimary AND i.indnkeyatts = 1 JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0])";

// Key types a text can be cast to in `= ANY($1::<type>[])`.
constexpr std::string_view kKeyTypes[] = {"uuid", "integer", "bigint", "smallint", "text", "character varying"};

}  // namespace

// A linear search of the fixed list. The pointer leads into static data, so it may be kept; null
// means the table is not journaled.
const JournaledTable* journaledTable(std::string_view name) {
    for (const auto& t : kTables) {
        if (name == t.name) return &t;
    }
    return nullptr;
}

// A table that does not exist, or whose primary key spans several columns, gives no row in the
// catalog query and so gets no entry. Callers take a missing entry as "cannot be recorded".
TableKeys TableKeys::read(pqxx::transaction_base& tx) {
    std::vector<std::string> names;
    for (const auto& t : kTables) names.emplace_back(t.name);
    TableKeys keys;
    for (const auto& row : tx.exec_params(kSqlKunciTabel, textArray(names))) {
        const std::string type = row[2].as<std::string>();
        bool known = false;
        // The type name is later pasted into the SQL as a cast, so a key of a type outside the
        // list is left out here rather than failing in each later query.
        for (auto k : kKeyTypes) known = known || type == k;
        if (known) keys.keys_[row[0].as<std::string>()] = {row[1].as<std::string>(), type};
    }
    return keys;
}

// Returns a copy of the keys, reading the catalog only when this server and database are not
// cached yet. A failed read throws and caches nothing, so the next call tries again. A primary key
// altered while the program runs is not noticed, because entries are not dropped.
TableKeys TableKeys::of(pqxx::transaction_base& tx) {
    static std::mutex mu;
    static std::map<std::string, TableKeys> known;  // by server and database
    pqxx::connection_base& cx = tx.conn();
    // libpq may answer null for these, and building a std::string from null is undefined.
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    const std::string where = text(cx.hostname()) + ':' + text(cx.port()) + '/' + text(cx.dbname());
    {
        std::lock_guard lock(mu);
        if (auto it = known.find(where); it != known.end()) return it->second;
    }
    // Read without holding the lock, so a slow server does not hold up callers for other
    // databases. Two threads may both read the same keys; emplace then keeps the first copy and
    // each returns its own. The savepoint keeps a failed query from aborting the caller's
    // transaction.
    TableKeys keys = underSavepoint(tx, [&] { return read(tx); });
    std::lock_guard lock(mu);
    known.emplace(where, keys);
    return keys;
}

// The pointer is good for as long as this TableKeys lives and is not reassigned; null when the
// table has no usable key.
const TableKeys::Key* TableKeys::find(const std::string& table) const {
    auto it = keys_.find(table);
    return it == keys_.end() ? nullptr : &it->second;
}

// ---- RowCapture -------------------------------------------------------------

RowCapture::RowCapture(pqxx::transaction_base& tx, Mode mode) : tx_(tx) {
    JournalCall* call = JournalCall::current();
    // Without Mode::Always, a capture outside a recording journal call stays inactive: its methods
    // return at once and cost no query.
    active_ = mode == Mode::Always || (call && call->active());
    if (!active_) return;
    try {
        ownKeys_ = TableKeys::of(tx_);
    } catch (const std::exception& e) {
        // Unreadable keys do not stop the write; the entry carries the reason instead.
        note(std::string("Kunci tabel tidak dapat dibaca: ") + errorText(e) + ".");
    }
}

// Takes keys the caller has already read and holds them by pointer, so they must outlive the
// capture. No catalog query is made here.
RowCapture::RowCapture(pqxx::transaction_base& tx, const TableKeys& keys) : tx_(tx), savepoints_(false), keys_(&keys) {
    JournalCall* call = JournalCall::current();
    active_ = call && call->active();
}

// Joins notes with a space and drops a text already contained, so a loop that meets the same
// trouble a hundred times leaves one sentence.
void RowCapture::note(const std::string& text) {
    if (catatan_.find(text) != std::string::npos) return;
    if (!catatan_.empty()) catatan_ += ' ';
    catatan_ += text;
}

// Null, with a note, unless the table is both in the journaled list and has a single-column key.
// The note is what tells a reader of the entry that changes to this table are absent from it.
const TableKeys::Key* RowCapture::keyOf(const std::string& table) {
    const TableKeys::Key* key = journaledTable(table) ? keys_->find(table) : nullptr;
    if (!key) note("Tabel " + table + " tidak punya kunci tunggal; perubahannya tidak tercatat.");
    return key;
}

// One entry per table, made at its first use; finish reports the tables in that order.
RowCapture::Rows& RowCapture::rowsOf(const std::string& table, const TableKeys::Key* key) {
    for (auto& t : tables_) {
        if (t.table == table) return t;
    }
    tables_.push_back({table, key, {}, {}});
    return tables_.back();
}

// Expects the key as text in column 0 and the whole row as JSON text in column 1.
void RowCapture::keep(const std::string& table, const pqxx::result& r) {
    Rows& rows = rowsOf(table, keys_->find(table));
    for (const auto& row : r) {
        const std::string key = row[0].as<std::string>();
        // The first read holds the values before this write; the same row
        // read again (a membership listed twice) keeps them.
        if (rows.before.count(key)) continue;
        rows.order.push_back(key);
        rows.before.emplace(key, json::parse(row[1].c_str()));
    }
}

void RowCapture::missed(const std::string& table, const std::exception& e) {
    note("Baris " + table + " tidak dapat dibaca: " + errorText(e) + ".");
}

// Must run before the statements that change these rows. The row lock stops other sessions from
// changing a row between this read and the write, which would put their change into this entry,
// while FOR NO KEY UPDATE still lets foreign key checks on the row pass.
void RowCapture::scopeKeys(const std::string& table, const std::vector<std::string>& keys) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    // Identifiers are quoted and the type comes from the accepted list, so only the keys
    // themselves travel as a parameter.
    const std::string sql = "SELECT t." + tx_.quote_name(key->column) + "::text, row_to_json(t)::text FROM " +
                            tx_.quote_name(table) + " t WHERE t." + tx_.quote_name(key->column) +
                            " = ANY($1::" + key->type + "[]) FOR NO KEY UPDATE OF t";
    try {
        keep(table, guarded([&] { return tx_.exec_params(sql, textArray(keys)); }));
    } catch (const std::exception& e) {
        missed(table, e);
        // With no values from before, a later read would make existing rows look like inserts, so
        // none of these keys is queued.
        return;
    }
    // A key with no row now is read again afterwards all the same: the
    // statements may bring its row back.
    Rows& rows = rowsOf(table, key);
    for (const auto& k : keys) {
        // The second test skips a key given twice: for A, B, B with only A present, the order
        // becomes A, B.
        if (!rows.before.count(k) && std::find(rows.order.begin(), rows.order.end(), k) == rows.order.end())
            rows.order.push_back(k);
    }
}

// The clause to append to an INSERT so that its result can go to inserted. It is empty when
// nothing is recorded, which leaves the statement as it was; the note about a missing key is left
// to inserted.
std::string RowCapture::returning(const char* table) const {
    if (!active_) return "";
    const TableKeys::Key* key = keys_->find(table);
    if (!key) return "";
    return " RETURNING " + tx_.quote_name(key->column) + "::text";
}

// Keeps just the keys, since finish reads the new rows' values. A key whose values were read
// before is already queued and will come out as an update.
void RowCapture::inserted(const char* table, const pqxx::result& returned) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    Rows& rows = rowsOf(table, key);
    for (const auto& row : returned) {
        const std::string k = row[0].as<std::string>();
        if (!rows.before.count(k)) rows.order.push_back(k);
    }
}

// For a caller that knows the new row's key without RETURNING. `column` must be the table's real
// primary key column, or finish would look the value up in the wrong column; a mismatch is noted
// and the row left out.
void RowCapture::inserted(const char* table, const char* column, const std::string& k) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    if (key->column != column) {
        note("Kunci baris baru " + std::string(table) + " tidak dikenal; perubahannya tidak tercatat.");
        return;
    }
    Rows& rows = rowsOf(table, key);
    if (!rows.before.count(k)) rows.order.push_back(k);
}

// Null when the table was not touched or the row was not there at the first read. The pointer
// leads into the capture, so use it while the capture lives.
const json* RowCapture::before(const std::string& table, const std::string& key) const {
    for (const auto& t : tables_) {
        if (t.table != table) continue;
        auto it = t.before.find(key);
        return it == t.before.end() ? nullptr : &it->second;
    }
    return nullptr;
}

// Call this after the last statement and before the commit, on the same transaction, so that it
// sees the write's own changes. A key found both times gives an update, only now an insert, only
// earlier a delete, and neither time nothing.
std::vector<RiwayatBaris> RowCapture::finish() {
    std::vector<RiwayatBaris> out;
    if (!active_) return out;
    for (const Rows& t : tables_) {
        if (t.order.empty() || !t.key) continue;
        std::map<std::string, json> after;
        const std::string sql = "SELECT t." + tx_.quote_name(t.key->column) + "::text, row_to_json(t)::text FROM " +
                                tx_.quote_name(t.table) + " t WHERE t." + tx_.quote_name(t.key->column) +
                                " = ANY($1::" + t.key->type + "[])";
        try {
            auto r = guarded([&] { return tx_.exec_params(sql, textArray(t.order)); });
            for (const auto& row : r) after.emplace(row[0].as<std::string>(), json::parse(row[1].c_str()));
        } catch (const std::exception& e) {
            missed(t.table, e);
            // Without the second read every row would look deleted, so the whole table is left out
            // and the others go on.
            continue;
        }
        std::set<std::string> seen;
        for (const std::string& key : t.order) {
            // The order may hold a key twice, as when inserted is told of it by two statements.
            if (!seen.insert(key).second) continue;
            auto b = t.before.find(key);
            auto a = after.find(key);
            const bool was = b != t.before.end();
            const bool is = a != after.end();
            if (was && is) {
                json sebelum = json::object();
                json sesudah = json::object();
                for (const auto& [kolom, nilai] : a->second.items()) {
                    // The old row is const here, and operator[] on a const json needs the key to
                    // exist, hence the test first.
                    const json lama = b->second.contains(kolom) ? b->second[kolom] : json();
                    // Only columns that differ are kept: {"a": 1, "b": 2} becoming {"a": 1, "b":
                    // 3} records {"b": 2} and {"b": 3}.
                    if (lama != nilai) {
                        sebelum[kolom] = lama;
                        sesudah[kolom] = nilai;
                    }
                }
                // A row written with the values it already had gives no entry.
                if (!sesudah.empty()) out.push_back({t.table, key, "update", sebelum, sesudah, ""});
            } else if (is) {
                out.push_back({t.table, key, "insert", nullptr, a->second, ""});
            } else if (was) {
                out.push_back({t.table, key, "delete", b->second, nullptr, ""});
            }
        }
    }
    return out;
}

// ---- committing --------------------------------------------------------------

void commitRecorded(pqxx::work& tx, RowCapture& capture, const char* phrase) {
    JournalCall* call = JournalCall::current();
    // The rows must be read while the transaction is still open, so the journal gets them before
    // the outcome is known.
    if (call && capture.active()) call->beforeCommit(capture.finish(), capture.catatan());
    bool inDoubt = false;
    try {
        step(phrase, [&] {
            try {
                tx.commit();
            } catch (const pqxx::in_doubt_error&) {
                // The connection was lost during the commit, so the server may have applied it.
                // The flag keeps the journal from being told of a failure that may not have
                // happened.
                inDoubt = true;
                throw;
            }
        });
    } catch (...) {
        if (call && capture.active() && !inDoubt) call->commitFailed();
        throw;
    }
}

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

// Guards the uuid[] casts: one malformed text in the list would fail the query for all its ids.
// Accepts 36 characters, hex digits with hyphens at 8, 13, 18 and 23.
bool looksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

const char* kindOfColumn(const std::string& column) {
    for (const auto& k : kKinds) {
        if (column == k.column) return k.kind;
    }
    return nullptr;
}

// The value of `column` in the row's values, before or after ("" if none).
std::string valueOf(const RiwayatBaris& row, const std::string& column) {
    // The new side comes first, so a row moved to another owner counts as the new owner's. Values
    // that are not strings are passed over.
    for (const json* side : {&row.sesudah, &row.sebelum}) {
        if (side->is_object() && side->contains(column) && (*side)[column].is_string())
            return (*side)[column].get<std::string>();
    }
    return "";
}

// A name the row carries itself, for rows whose owner is gone.
std::string ownName(const RiwayatBaris& row) {
    for (const char* column : {"nama", "nm_siswa", "nm_kelas", "nama_mata_pelajaran"}) {
        std::string v = valueOf(row, column);
        if (!v.empty()) return v;
    }
    return "";
}

}  // namespace

// Fills `nama` in each row and returns the names by id, which also cover ids found in the recorded
// values. Lookups that fail are swallowed: a name may stay empty, but the call goes on.
std::map<std::string, std::string> nameRows(pqxx::transaction_base& tx, std::vector<RiwayatBaris>& rows) {
    TableKeys keys;
    try {
        keys = TableKeys::of(tx);
    } catch (const std::exception&) {
    }

    // Each row's owner: its key, a value it recorded, or (for an update that
    // did not touch it) the row as it stands now.
    std::vector<std::string> owners(rows.size());
    std::map<std::string, std::vector<std::string>> unknown;  // table -> keys
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournaledTable* t = journaledTable(rows[i].tabel);
        const TableKeys::Key* key = keys.find(rows[i].tabel);
        if (!t || !key) continue;
        // When the table's key is itself the owner's id, as a student's row keyed by
        // peserta_didik_id, the entry's key is enough.
        if (key->column == t->owner) {
            owners[i] = rows[i].kunci;
        } else {
            owners[i] = valueOf(rows[i], t->owner);
            // An update records only the changed columns, so an untouched owner column is missing
            // and has to be asked from the database, in one query per table.
            if (owners[i].empty()) unknown[rows[i].tabel].push_back(rows[i].kunci);
        }
    }
    std::map<std::pair<std::string, std::string>, std::string> ownerByKey;
    for (const auto& [table, list] : unknown) {
        const TableKeys::Key* key = keys.find(table);
        const std::string sql = "SELECT t." + tx.quote_name(key->column) + "::text, t." +
                                tx.quote_name(journaledTable(table)->owner) + "::text FROM " + tx.quote_name(table) +
                                " t WHERE t." + tx.quote_name(key->column) + " = ANY($1::" + key->type + "[])";
        try {
            for (const auto& r : underSavepoint(tx, [&] { return tx.exec_params(sql, textArray(list)); })) {
                // Reading a null as a string would throw and lose the rest of this table's owners.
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

    // Every id of a known kind: the owners and the values of id columns.
    std::map<std::string, std::set<std::string>> ids;
    auto add = [&](const char* kind, const std::string& id) {
        if (kind && looksLikeUuid(id)) ids[kind].insert(id);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const JournaledTable* t = journaledTable(rows[i].tabel)) add(t->kind, owners[i]);
        // Both sides are searched, so an id column that changed gets names for its old and its new
        // value.
        for (const json* side : {&rows[i].sebelum, &rows[i].sesudah}) {
            if (!side->is_object()) continue;
            for (const auto& [kolom, nilai] : side->items()) {
                if (nilai.is_string()) add(kindOfColumn(kolom), nilai.get<std::string>());
            }
        }
    }

    std::map<std::string, std::string> names;
    for (const auto& k : kKinds) {
        std::set<std::string>& wanted = ids[k.kind];
        // What was no registration may be a teacher's own id.
        if (std::string_view(k.kind) == "guru") {
            // An id sought as a registration and still nameless is tried as a teacher's. This
            // relies on "pendaftaran" standing before "guru" in kKinds.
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

    // A row the write deleted is gone from the database: the name it carried
    // names it, and the rows that belonged to it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournaledTable* t = journaledTable(rows[i].tabel);
        const TableKeys::Key* key = keys.find(rows[i].tabel);
        if (t && key && key->column == t->owner && !owners[i].empty()) {
            // emplace leaves a name found in the database alone, so this only fills gaps. If a
            // deleted student's row carried the name "X", rows of other tables with that owner id
            // are called "X" too.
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
            // valueOf may answer "", which matches nothing because no empty id is put into
            // `names`.
            if (named != names.end()) rows[i].nama = named->second;
        }
    }
    return names;
}

}  // namespace sorvanta
