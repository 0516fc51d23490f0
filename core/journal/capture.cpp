#include "core/journal/capture.h"

#include <algorithm>
#include <set>

#include "core/journal/rules.h"

namespace sorvanta {

using nlohmann::json;

// ---- RowCapture -------------------------------------------------------------

RowCapture::RowCapture(pqxx::transaction_base& tx, Mode mode) : tx_(tx) {
    JournalCall* call = JournalCall::current();
    active_ = mode == Mode::Always || (call && call->active());
    if (!active_) return;
    try {
        ownKeys_ = TableKeys::of(tx_);
    } catch (const std::exception& e) {
        note(std::string("Kunci tabel tidak dapat dibaca: ") + errorText(e) + ".");
    }
}

RowCapture::RowCapture(pqxx::transaction_base& tx, const TableKeys& keys) : tx_(tx), savepoints_(false), keys_(&keys) {
    JournalCall* call = JournalCall::current();
    active_ = call && call->active();
}

void RowCapture::note(const std::string& text) {
    if (catatan_.find(text) != std::string::npos) return;
    if (!catatan_.empty()) catatan_ += ' ';
    catatan_ += text;
}

const TableKeys::Key* RowCapture::keyOf(const std::string& table) {
    // A write names the tables it changes in its row of the operation table;
    // rows of any other table are not the call's to record.
    const JournalCall* call = JournalCall::current();
    if (call && !call->writes(table)) {
        note("Tabel " + table + " tidak disebut operasi ini; perubahannya tidak tercatat.");
        return nullptr;
    }
    const TableKeys::Key* key = journaledTable(table) ? keys_->find(table) : nullptr;
    if (!key) note("Tabel " + table + " tidak ditemukan; perubahannya tidak tercatat.");
    return key;
}

RowCapture::Rows& RowCapture::rowsOf(const std::string& table, const TableKeys::Key* key) {
    for (auto& t : tables_) {
        if (t.table == table) return t;
    }
    tables_.push_back({table, key, {}, {}, {}, {}, {}});
    return tables_.back();
}

namespace {

// Whether a row version was written by this very transaction (a row an
// earlier statement of the write already changed, or another writer's new
// row: neither is a value before the write).
constexpr const char* kSqlOwnVersion = "t.xmin = (txid_current() % 4294967296)::text::xid";

json parsed(const std::string& text) { return json::parse(text, nullptr, false); }

}  // namespace

void RowCapture::lockAndRead(const std::string& table, const TableKeys::Key& key, const std::string& where,
                             Reader read) {
    const std::string from = " FROM " + tx_.quote_name(table) + " t WHERE " + where;
    Rows& rows = rowsOf(table, &key);
    try {
        if (key.wholeRow()) {
            const std::string sql = "SELECT t.ctid::text, row_to_json(t)::text, " + std::string(kSqlOwnVersion) + from +
                                    " FOR NO KEY UPDATE OF t";
            const pqxx::result r = guarded([&] { return read(sql); });
            for (const auto& row : r) {
                if (row[2].as<bool>()) continue;
                const std::string ctid = row[0].as<std::string>();
                if (rows.wholeBefore.emplace(ctid, row[1].as<std::string>()).second) rows.ctids.push_back(ctid);
            }
            rows.scopes.push_back({where, std::move(read)});
        } else {
            const std::string sql =
                "SELECT " + key.kunciSql(tx_, "t") + ", row_to_json(t)::text" + from + " FOR NO KEY UPDATE OF t";
            keep(rows, guarded([&] { return read(sql); }));
        }
    } catch (const std::exception& e) {
        missed(table, e);
    }
}

void RowCapture::keep(Rows& rows, const pqxx::result& r) {
    for (const auto& row : r) {
        std::string key = row[0].as<std::string>();
        // The first read holds the values before this write; the same row
        // read again (a membership listed twice) keeps them.
        if (rows.before.count(key)) continue;
        rows.order.push_back(key);
        rows.before.emplace(std::move(key), row[1].as<std::string>());
    }
}

void RowCapture::missed(const std::string& table, const std::exception& e) {
    note("Baris " + table + " tidak dapat dibaca: " + errorText(e) + ".");
}

void RowCapture::scopeKeys(const std::string& table, const std::vector<std::string>& keys) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    if (key->wholeRow()) {
        note("Tabel " + table + " tidak punya kunci; barisnya tidak dapat dicari menurut kunci.");
        return;
    }
    const std::string objects = key->keyObjects(keys);
    scope(table.c_str(), key->matchSql(tx_, table, "t", 1), objects);
    // A key with no row now is read again afterwards all the same: the
    // statements may bring its row back.
    Rows& rows = rowsOf(table, key);
    for (const auto& k : keys) {
        if (!rows.before.count(k) && std::find(rows.order.begin(), rows.order.end(), k) == rows.order.end())
            rows.order.push_back(k);
    }
}

void RowCapture::scopeImages(const std::string& table, const std::vector<json>& images) {
    if (!active_ || images.empty()) return;
    const JournaledTable* t = journaledTable(table);
    const TableKeys::Key* key = keyOf(table);
    if (!t || !key) return;
    const json list(images);
    const std::string text = list.dump(-1, ' ', false, json::error_handler_t::replace);
    // The owner column narrows the search to the rows of the images' owners.
    bool owned = true;
    for (const auto& image : images) owned = owned && image.contains(t->owner) && !image[t->owner].is_null();
    std::string where = "row_to_json(t)::jsonb IN (SELECT jsonb_array_elements($1::jsonb))";
    if (owned)
        where = "t." + tx_.quote_name(t->owner) + " IN (SELECT k." + tx_.quote_name(t->owner) +
                " FROM json_populate_recordset(NULL::" + tx_.quote_name(table) + ", $1::json) AS k) AND " + where;
    scope(t->name, where, text);
}

std::string RowCapture::returning(const char* table) const {
    if (!active_) return "";
    const TableKeys::Key* key = keys_->find(table);
    if (!key || key->wholeRow()) return "";
    return " RETURNING " + key->kunciSql(tx_, "");
}

void RowCapture::inserted(const char* table, const pqxx::result& returned) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key || key->wholeRow()) return;
    Rows& rows = rowsOf(table, key);
    for (const auto& row : returned) {
        const std::string k = row[0].as<std::string>();
        if (!rows.before.count(k)) rows.order.push_back(k);
    }
}

void RowCapture::inserted(const char* table, const char* column, const std::string& k) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    if (key->columns.size() != 1 || key->columns[0] != column) {
        note("Kunci baris baru " + std::string(table) + " tidak dikenal; perubahannya tidak tercatat.");
        return;
    }
    Rows& rows = rowsOf(table, key);
    if (!rows.before.count(k)) rows.order.push_back(k);
}

std::optional<json> RowCapture::before(const std::string& table, const std::string& key) const {
    for (const auto& t : tables_) {
        if (t.table != table) continue;
        auto it = t.before.find(key);
        if (it == t.before.end()) return std::nullopt;
        return parsed(it->second);
    }
    return std::nullopt;
}

std::vector<json> RowCapture::wholeRows(const std::string& table) const {
    std::vector<json> out;
    for (const auto& t : tables_) {
        if (t.table != table) continue;
        for (const auto& ctid : t.ctids) out.push_back(parsed(t.wholeBefore.at(ctid)));
    }
    return out;
}

void RowCapture::finishKeyed(const Rows& t, std::vector<RiwayatBaris>& out) {
    std::map<std::string, std::string> after;
    const std::string sql = "SELECT " + t.key->kunciSql(tx_, "t") + ", row_to_json(t)::text FROM " +
                            tx_.quote_name(t.table) + " t WHERE " + t.key->matchSql(tx_, t.table, "t", 1);
    try {
        // Keys this write read itself cannot fail to be found: no savepoint
        // (two round trips) around the read.
        auto r = tx_.exec_params(sql, t.key->keyObjects(t.order));
        for (const auto& row : r) after.emplace(row[0].as<std::string>(), row[1].as<std::string>());
    } catch (const std::exception& e) {
        missed(t.table, e);
        return;
    }
    std::set<std::string> seen;
    for (const std::string& key : t.order) {
        if (!seen.insert(key).second) continue;
        auto b = t.before.find(key);
        auto a = after.find(key);
        const bool was = b != t.before.end();
        const bool is = a != after.end();
        if (auto row = rowChange(t.table, *t.key, key, was ? b->second : "", is ? a->second : ""))
            out.push_back(std::move(*row));
    }
}

void RowCapture::finishWhole(const Rows& t, std::vector<RiwayatBaris>& out) {
    // Every scope read again: a version read before and still there is
    // unchanged; one gone was changed or deleted; a version this
    // transaction wrote that was not read before is a new image.
    std::map<std::string, std::string> after;
    std::set<std::string> stayed;
    for (const Scope& s : t.scopes) {
        const std::string sql = "SELECT t.ctid::text, row_to_json(t)::text, " + std::string(kSqlOwnVersion) + " FROM " +
                                tx_.quote_name(t.table) + " t WHERE " + s.where;
        try {
            // The scope read the same way before: no savepoint around it.
            for (const auto& row : s.read(sql)) {
                const std::string ctid = row[0].as<std::string>();
                if (t.wholeBefore.count(ctid)) {
                    stayed.insert(ctid);
                } else if (row[2].as<bool>()) {
                    after.emplace(ctid, row[1].as<std::string>());
                }
            }
        } catch (const std::exception& e) {
            missed(t.table, e);
            return;
        }
    }
    std::vector<json> removed, added;
    for (const auto& ctid : t.ctids) {
        if (!stayed.count(ctid)) removed.push_back(parsed(t.wholeBefore.at(ctid)));
    }
    for (const auto& [ctid, image] : after) added.push_back(parsed(image));
    for (auto& row : wholeRowChanges(t.table, std::move(removed), std::move(added))) out.push_back(std::move(row));
}

std::vector<RiwayatBaris> RowCapture::finish() {
    std::vector<RiwayatBaris> out;
    if (!active_) return out;
    for (const Rows& t : tables_) {
        if (!t.key) continue;
        if (t.key->wholeRow()) {
            if (!t.scopes.empty()) finishWhole(t, out);
        } else if (!t.order.empty()) {
            finishKeyed(t, out);
        }
    }
    return out;
}

std::optional<RiwayatBaris> rowChange(const std::string& table, const TableKeys::Key& key, const std::string& kunci,
                                      const std::string& before, const std::string& after) {
    // Most rows a bulk write reads are left as they were.
    if (before == after) return std::nullopt;
    const std::string identitas = key.identitas();
    if (before.empty()) return RiwayatBaris{table, kunci, "insert", nullptr, parsed(after), "", identitas};
    if (after.empty()) return RiwayatBaris{table, kunci, "delete", parsed(before), nullptr, "", identitas};
    const json lama = parsed(before);
    const json baru = parsed(after);
    json sebelum = json::object();
    json sesudah = json::object();
    for (const auto& [kolom, nilai] : baru.items()) {
        const json dulu = lama.contains(kolom) ? lama[kolom] : json();
        if (dulu != nilai) {
            sebelum[kolom] = dulu;
            sesudah[kolom] = nilai;
        }
    }
    if (sesudah.empty()) return std::nullopt;
    return RiwayatBaris{table, kunci, "update", std::move(sebelum), std::move(sesudah), "", identitas};
}

std::string recordedUpdateSql(pqxx::transaction_base& tx, const TableKeys::Key& key, const char* table,
                              const std::string& set, const std::string& where) {
    if (key.wholeRow()) return "";
    std::string columns, join;
    for (std::size_t i = 0; i < key.columns.size(); ++i) {
        const std::string c = tx.quote_name(key.columns[i]);
        const std::string k = "k" + std::to_string(i);
        columns += "t." + c + " AS " + k + ", ";
        join += (i ? " AND t." : "t.") + c + " = lama." + k;
    }
    const std::string name = tx.quote_name(table);
    return "WITH lama AS (SELECT " + columns + "row_to_json(t)::text AS gambar FROM " + name + " t WHERE " + where +
           " FOR NO KEY UPDATE OF t) UPDATE " + name + " t SET " + set + " FROM lama WHERE " + join + " RETURNING " +
           key.kunciSql(tx, "t") + ", lama.gambar, row_to_json(t)::text";
}

// ---- committing --------------------------------------------------------------

void commitRecorded(pqxx::work& tx, RowCapture& capture, const char* phrase) {
    JournalCall* call = JournalCall::current();
    if (call && capture.active()) call->beforeCommit(capture.finish(), capture.catatan());
    bool inDoubt = false;
    try {
        step(phrase, [&] {
            try {
                tx.commit();
            } catch (const pqxx::in_doubt_error&) {
                inDoubt = true;
                throw;
            }
        });
    } catch (...) {
        if (call && capture.active() && !inDoubt) call->commitFailed();
        throw;
    }
}

}  // namespace sorvanta
