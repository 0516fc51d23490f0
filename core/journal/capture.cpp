#include "core/journal/capture.h"

#include <algorithm>
#include <set>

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
    if (!key) note("Tabel " + table + " tidak punya kunci tunggal; perubahannya tidak tercatat.");
    return key;
}

RowCapture::Rows& RowCapture::rowsOf(const std::string& table, const TableKeys::Key* key) {
    for (auto& t : tables_) {
        if (t.table == table) return t;
    }
    tables_.push_back({table, key, {}, {}});
    return tables_.back();
}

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

void RowCapture::scopeKeys(const std::string& table, const std::vector<std::string>& keys) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    const std::string sql = "SELECT t." + tx_.quote_name(key->column) + "::text, row_to_json(t)::text FROM " +
                            tx_.quote_name(table) + " t WHERE t." + tx_.quote_name(key->column) +
                            " = ANY($1::" + key->type + "[]) FOR NO KEY UPDATE OF t";
    try {
        keep(table, guarded([&] { return tx_.exec_params(sql, textArray(keys)); }));
    } catch (const std::exception& e) {
        missed(table, e);
        return;
    }
    // A key with no row now is read again afterwards all the same: the
    // statements may bring its row back.
    Rows& rows = rowsOf(table, key);
    for (const auto& k : keys) {
        if (!rows.before.count(k) && std::find(rows.order.begin(), rows.order.end(), k) == rows.order.end())
            rows.order.push_back(k);
    }
}

std::string RowCapture::returning(const char* table) const {
    if (!active_) return "";
    const TableKeys::Key* key = keys_->find(table);
    if (!key) return "";
    return " RETURNING " + tx_.quote_name(key->column) + "::text";
}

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

const json* RowCapture::before(const std::string& table, const std::string& key) const {
    for (const auto& t : tables_) {
        if (t.table != table) continue;
        auto it = t.before.find(key);
        return it == t.before.end() ? nullptr : &it->second;
    }
    return nullptr;
}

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
            continue;
        }
        std::set<std::string> seen;
        for (const std::string& key : t.order) {
            if (!seen.insert(key).second) continue;
            auto b = t.before.find(key);
            auto a = after.find(key);
            const bool was = b != t.before.end();
            const bool is = a != after.end();
            if (was && is) {
                json sebelum = json::object();
                json sesudah = json::object();
                for (const auto& [kolom, nilai] : a->second.items()) {
                    const json lama = b->second.contains(kolom) ? b->second[kolom] : json();
                    if (lama != nilai) {
                        sebelum[kolom] = lama;
                        sesudah[kolom] = nilai;
                    }
                }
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
