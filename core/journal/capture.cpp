#include "core/journal/capture.h"

#include <cctype>
#include <set>

#include "core/journal/outcome.h"
#include "core/journal/rules.h"
#include "core/text.h"

namespace sorvanta {

using nlohmann::json;

// ---- RowCapture -------------------------------------------------------------

RowCapture::RowCapture(pqxx::transaction_base& tx, Mode mode) : tx_(tx) {
    JournalCall* call = JournalCall::current();
    active_ = mode == Mode::Always || (call && call->active());
    if (!active_) return;
    // A recorded write reads without a savepoint until a read fails.
    if (mode == Mode::WhenRecording && call && !call->readsGuarded()) guard_ = Guard::RunAgain;
    try {
        ownKeys_ = TableKeys::of(tx_);
    } catch (const std::exception& e) {
        note(std::string("Kunci tabel tidak dapat dibaca: ") + errorText(e) + ".");
    }
}

RowCapture::RowCapture(pqxx::transaction_base& tx, const TableKeys& keys) : tx_(tx), guard_(Guard::None), keys_(&keys) {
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

void RowCapture::unreadable(const std::vector<std::size_t>& parts, const std::exception& e) {
    for (std::size_t i : parts) note("Baris " + tables_[i].table + " tidak dapat dibaca: " + errorText(e) + ".");
}

void RowCapture::addOrder(Rows& rows, const std::string& key) {
    if (rows.met.try_emplace(key).second) rows.order.push_back(key);
}

const std::string* RowCapture::before(const Rows& rows, const std::string& key) const {
    auto it = rows.met.find(key);
    return it != rows.met.end() && it->second.read ? &it->second.before : nullptr;
}

namespace {

// Whether a row version was written by this very transaction (a row an
// earlier statement of the write already changed, or another writer's new
// row: neither is a value before the write).
constexpr const char* kSqlOwnVersion = "t.xmin = (txid_current() % 4294967296)::text::xid";

// A row version that is no row: the version of a key read for the first
// time afterwards.
constexpr const char* kNoVersion = "(0,0)";

// Up to this many keys of a table, its rows are read back by a statement
// whose plan the server keeps; beyond, by one that joins each key to its
// version.
constexpr std::size_t kFewRows = 16;

// A row image as the database wrote it. A SQL_ASCII database may hold bytes
// that are not UTF-8: read as the page reads them (utf8FromAnyBytes).
json parsed(std::string_view text) {
    if (validUtf8(text)) return json::parse(text.begin(), text.end(), nullptr, false);
    return json::parse(utf8FromAnyBytes(text), nullptr, false);
}

// The bytes a JSON string token stands for, escapes read and every other
// byte kept as it is; nothing for a token that is no string.
std::optional<std::string> tokenBytes(std::string_view token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        if (token[i] != '\\' || i + 2 >= token.size()) {
            out += token[i];
            continue;
        }
        const char e = token[++i];
        static constexpr std::string_view kEscaped = "bfnrt", kMeant = "\b\f\n\r\t";
        if (const auto k = kEscaped.find(e); k != std::string_view::npos) {
            out += kMeant[k];
        } else if (e == 'u') {
            if (i + 4 >= token.size()) return std::nullopt;
            // The database escapes only control characters this way.
            out += utf8Of(static_cast<char32_t>(std::stoul(std::string(token.substr(i + 1, 4)), nullptr, 16)));
            i += 4;
        } else {
            out += e;  // a quote, a backslash or a slash
        }
    }
    return out;
}

// A value's bytes where they are no UTF-8 (a SQL_ASCII database), in hex;
// nothing for a value the JSON text holds exactly.
std::optional<std::string> rawValue(std::string_view token) {
    if (validUtf8(token)) return std::nullopt;
    const auto bytes = tokenBytes(token);
    if (!bytes) return std::nullopt;
    return hexOf(*bytes);
}

// The hex bytes of every member of an image that rawValue keeps; null for none.
json rawValues(std::string_view image) {
    if (validUtf8(image)) return nullptr;
    json out = json::object();
    if (const auto members = jsonMembers(image)) {
        for (const auto& [nama, nilai] : *members) {
            if (auto raw = rawValue(nilai)) out[parsed(nama).get<std::string>()] = std::move(*raw);
        }
    }
    return out.empty() ? json() : out;
}

// `where` with its parameters $1, $2, ... renumbered from $offset+1 on, so
// that fragments written on their own share one statement. Quoted text and
// names are left as they are.
std::string renumbered(const std::string& where, std::size_t offset) {
    if (offset == 0) return where;
    std::string out;
    out.reserve(where.size() + 8);
    char quote = 0;
    for (std::size_t i = 0; i < where.size(); ++i) {
        const char c = where[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        if (c != '$' || i + 1 >= where.size() || !std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            out += c;
            continue;
        }
        std::size_t end = i + 1;
        while (end < where.size() && std::isdigit(static_cast<unsigned char>(where[end]))) ++end;
        out += '$' + std::to_string(std::stoul(where.substr(i + 1, end - i - 1)) + offset);
        i = end - 1;
    }
    return out;
}

// A part of the read after: its columns and the rest of its SELECT, with
// its parameters.
struct Part {
    std::string body;
    std::vector<RowCapture::Param> params;
};

// The read after of a keyed table's rows by their keys: every row with its
// key, its version and, unless it is still at the version read before
// (`versions`, "(0,0)" for none), its image.
Part keyedAfter(pqxx::transaction_base& tx, const std::string& table, const TableKeys::Key& key,
                const std::vector<std::string>& keys, const std::vector<std::string>& versions) {
    const std::string columns = key.kunciSql(tx, "t") + ", t.ctid::text, CASE WHEN t.ctid = ";
    const std::string rest = " THEN NULL ELSE row_to_json(t)::text END, false FROM ";
    Part part{"", {textArray(versions)}};
    // A few rows (a save, made again and again): listed one by one, so that
    // the server keeps one plan for them.
    if (keys.size() <= kFewRows) {
        part.body = columns + "ANY ($1::tid[])" + rest + tx.quote_name(table) + " t WHERE " +
                    key.listSql(tx, "t", 2, keys.size());
        for (auto& value : key.keyValues(keys)) part.params.emplace_back(std::move(value));
        return part;
    }
    // Many (a bulk write): each row compared with its own version.
    std::string arrays, names, join;
    for (std::size_t i = 0; i < key.columns.size(); ++i) {
        const std::string k = "k" + std::to_string(i);
        arrays += "$" + std::to_string(i + 2) + "::" + key.types.at(i) + "[], ";
        names += k + ", ";
        join += (i ? " AND t." : "t.") + tx.quote_name(key.columns[i]) + " = k." + k;
    }
    part.body = columns + "k.versi" + rest + "unnest(" + arrays + "$1::tid[]) AS k(" + names + "versi) JOIN " +
                tx.quote_name(table) + " t ON " + join;
    for (auto& array : key.columnArrays(keys)) part.params.emplace_back(std::move(array));
    return part;
}

// Reads of several tables as one statement: every part answers the same
// columns (part, key, row version, image, own version), its rows tagged
// with its number.
class UnionRead {
public:
    // `body`: the part's columns and the rest of its SELECT.
    void add(std::size_t part, const std::string& body, const std::vector<RowCapture::Param>& params) {
        if (!sql_.empty()) sql_ += " UNION ALL ";
        sql_ += "SELECT * FROM (SELECT " + std::to_string(part) + ", " + renumbered(body, params_.size()) + ") b" +
                std::to_string(part);
        params_.insert(params_.end(), params.begin(), params.end());
    }
    bool empty() const { return sql_.empty(); }
    // Prepared under a name the text gives: a write reads the same shape
    // of statement every time, planned once per connection.
    pqxx::result run(pqxx::transaction_base& tx) const {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : sql_) {
            h ^= c;
            h *= 1099511628211ull;
        }
        const std::string name = "riwayat_" + std::to_string(h);
        return execPrepared(tx, name.c_str(), sql_.c_str(), pqxx::prepare::make_dynamic_params(params_));
    }

private:
    std::string sql_;
    std::vector<RowCapture::Param> params_;
};

// The rows of a result that belong to part `index`.
template <class F>
void eachOf(const pqxx::result& r, std::size_t index, F&& f) {
    for (const auto& row : r) {
        if (row[0].as<std::size_t>() == index) f(row);
    }
}

}  // namespace

void RowCapture::lock(const std::vector<Scope>& scopes) {
    if (!active_) return;
    UnionRead read;
    std::vector<std::size_t> parts;  // each part's table in tables_
    for (const Scope& s : scopes) {
        const TableKeys::Key* key = keyOf(s.table);
        if (!key) continue;
        // Only the index is kept: the next table met moves the rows.
        Rows& rows = rowsOf(s.table, key);
        parts.push_back(static_cast<std::size_t>(&rows - tables_.data()));
        if (key->wholeRow()) rows.scopes.push_back(s);
        // A row without a key written earlier by this transaction is no
        // value before it; a keyed row keeps the values it was first read with.
        const std::string own = key->wholeRow() ? kSqlOwnVersion : "false";
        read.add(parts.size() - 1,
                 (key->wholeRow() ? std::string("NULL::text") : key->kunciSql(tx_, "t")) +
                     ", t.ctid::text, row_to_json(t)::text, " + own + " FROM " + tx_.quote_name(s.table) + " t WHERE " +
                     s.where + " FOR NO KEY UPDATE OF t",
                 s.params);
    }
    if (read.empty()) return;
    pqxx::result r;
    try {
        r = guard_ == Guard::Savepoint ? underSavepoint(tx_, [&] { return read.run(tx_); }) : read.run(tx_);
    } catch (const std::exception& e) {
        // The read spoilt the transaction: the write starts again and reads
        // under a savepoint, so that its own statement fails as it always
        // did. A lost connection fails that statement all the same.
        if (guard_ == Guard::RunAgain && !connectionBroken(tx_.conn(), std::current_exception())) {
            JournalCall::current()->guardReads();
            throw RunAgain(errorText(e));
        }
        unreadable(parts, e);
        return;
    }
    for (const auto& row : r) {
        Rows& rows = tables_[parts.at(row[0].as<std::size_t>())];
        std::string version = row[2].as<std::string>();
        if (rows.key->wholeRow()) {
            if (row[4].as<bool>()) continue;
            if (rows.wholeBefore.emplace(version, row[3].as<std::string>()).second)
                rows.ctids.push_back(std::move(version));
            continue;
        }
        // The first read holds the values before this write; the same row
        // read again (a membership listed twice) keeps them.
        auto [it, fresh] = rows.met.try_emplace(row[1].as<std::string>());
        if (fresh) rows.order.push_back(it->first);
        if (it->second.read) continue;
        it->second = {true, row[3].as<std::string>(), std::move(version)};
    }
}

void RowCapture::scopeKeys(const std::string& table, const std::vector<std::string>& keys) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    if (key->wholeRow()) {
        note("Tabel " + table + " tidak punya kunci; barisnya tidak dapat dicari menurut kunci.");
        return;
    }
    std::vector<Param> params;
    for (auto& array : key->columnArrays(keys)) params.emplace_back(std::move(array));
    lock({Scope(table, key->matchSql(tx_, "t", 1), std::move(params))});
    // A key with no row now is read again afterwards all the same: the
    // statements may bring its row back.
    Rows& rows = rowsOf(table, key);
    for (const auto& k : keys) addOrder(rows, k);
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
    for (const auto& row : returned) addOrder(rows, row[0].as<std::string>());
}

void RowCapture::inserted(const char* table, const char* column, const std::string& k) {
    if (!active_) return;
    const TableKeys::Key* key = keyOf(table);
    if (!key) return;
    if (key->columns.size() != 1 || key->columns[0] != column) {
        note("Kunci baris baru " + std::string(table) + " tidak dikenal; perubahannya tidak tercatat.");
        return;
    }
    addOrder(rowsOf(table, key), k);
}

std::optional<json> RowCapture::before(const std::string& table, const std::string& key) const {
    for (const auto& t : tables_) {
        if (t.table != table) continue;
        const std::string* image = before(t, key);
        if (!image) return std::nullopt;
        return parsed(*image);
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

void RowCapture::finishKeyed(const Rows& t, const pqxx::result& r, std::size_t index, std::vector<RiwayatBaris>& out) {
    // A row still at the version read before is unchanged: its image is not
    // sent again. The texts stay in the result.
    std::unordered_map<std::string_view, std::optional<std::string_view>> after;
    eachOf(r, index, [&](const pqxx::row& row) {
        const auto text = [](const pqxx::field& f) { return std::string_view(f.c_str(), f.size()); };
        after.emplace(text(row[1]), row[3].is_null() ? std::nullopt : std::optional(text(row[3])));
    });
    for (const std::string& key : t.order) {
        const std::string* was = before(t, key);
        auto a = after.find(key);
        const bool is = a != after.end();
        if (is && !a->second) continue;
        if (auto row = rowChange(t.table, *t.key, key, was ? *was : "", is ? *a->second : ""))
            out.push_back(std::move(*row));
    }
}

void RowCapture::finishWhole(const Rows& t, const pqxx::result& r, std::size_t index, std::vector<RiwayatBaris>& out) {
    // Every scope read again: a version read before and still there is
    // unchanged; one gone was changed or deleted; a version this
    // transaction wrote that was not read before is a new image.
    std::map<std::string, std::string> after;
    std::set<std::string> stayed;
    eachOf(r, index, [&](const pqxx::row& row) {
        const std::string ctid = row[2].as<std::string>();
        if (t.wholeBefore.count(ctid)) {
            stayed.insert(ctid);
        } else if (row[4].as<bool>()) {
            after.emplace(ctid, row[3].as<std::string>());
        }
    });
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
    // One statement reads every table again.
    UnionRead read;
    std::vector<std::size_t> parts;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        const Rows& t = tables_[i];
        if (!t.key) continue;
        const std::string name = tx_.quote_name(t.table);
        if (t.key->wholeRow()) {
            for (const Scope& s : t.scopes) {
                read.add(i,
                         "NULL::text, t.ctid::text, CASE WHEN " + std::string(kSqlOwnVersion) +
                             " THEN row_to_json(t)::text END, " + kSqlOwnVersion + " FROM " + name + " t WHERE " +
                             s.where,
                         s.params);
            }
            if (!t.scopes.empty()) parts.push_back(i);
            continue;
        }
        if (t.order.empty()) continue;
        std::vector<std::string> versions;
        for (const auto& key : t.order) {
            const Rows::Met& m = t.met.at(key);
            versions.push_back(m.read ? m.version : kNoVersion);
        }
        const Part part = keyedAfter(tx_, t.table, *t.key, t.order, versions);
        read.add(i, part.body, part.params);
        parts.push_back(i);
    }
    if (read.empty()) return out;
    pqxx::result r;
    try {
        // The rows this write read itself cannot fail to be found: no
        // savepoint (two round trips) around the read.
        r = read.run(tx_);
    } catch (const std::exception& e) {
        unreadable(parts, e);
        return out;
    }
    for (std::size_t i : parts) {
        if (tables_[i].key->wholeRow())
            finishWhole(tables_[i], r, i, out);
        else
            finishKeyed(tables_[i], r, i, out);
    }
    return out;
}

std::optional<RiwayatBaris> rowChange(const std::string& table, const TableKeys::Key& key, const std::string& kunci,
                                      std::string_view before, std::string_view after) {
    // Most rows a bulk write reads are left as they were.
    if (before == after) return std::nullopt;
    const std::string identitas = key.identitas();
    if (before.empty()) return RiwayatBaris{table, kunci, "insert", nullptr, parsed(after), "", identitas};
    if (after.empty()) {
        RiwayatBaris row{table, kunci, "delete", parsed(before), nullptr, "", identitas};
        row.mentah = rawValues(before);
        return row;
    }
    // Both images come from the database's own writer: a column is
    // unchanged exactly when its text is, and only the changed values are
    // parsed.
    const auto lama = jsonMembers(before);
    const auto baru = jsonMembers(after);
    if (!lama || !baru) {
        RiwayatBaris row{table, kunci, "update", parsed(before), parsed(after), "", identitas};
        row.mentah = rawValues(before);
        return row;
    }
    json sebelum = json::object();
    json sesudah = json::object();
    json mentah;
    for (const auto& [nama, nilai] : *baru) {
        std::string_view dulu = "null";
        for (const auto& [n, v] : *lama) {
            if (n == nama) {
                dulu = v;
                break;
            }
        }
        if (dulu == nilai) continue;
        const std::string kolom = parsed(nama).get<std::string>();
        sebelum[kolom] = parsed(dulu);
        sesudah[kolom] = parsed(nilai);
        if (auto raw = rawValue(dulu)) mentah[kolom] = std::move(*raw);
    }
    if (sesudah.empty()) return std::nullopt;
    RiwayatBaris row{table, kunci, "update", std::move(sebelum), std::move(sesudah), "", identitas};
    row.mentah = std::move(mentah);
    return row;
}

RecordedText recordedText(const std::optional<std::string>& bytes) {
    if (!bytes) return {nullptr, std::nullopt};
    if (validUtf8(*bytes)) return {*bytes, std::nullopt};
    return {utf8FromAnyBytes(*bytes), hexOf(*bytes)};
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

namespace {

// The rows of a commit whose answer was lost, read again on a fresh
// connection of the same pool (twice: the first may be an idle one that
// broke with the same outage).
Outcome outcomeAfterLostAnswer(const std::vector<RiwayatBaris>& rows) {
    Pool* pool = Pool::current();
    if (!pool) return Outcome::Unknown;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return pool->run([&](pqxx::connection& cx) {
                pqxx::work check(cx);
                return readOutcome(check, rows);
            });
        } catch (const std::exception&) {
        }
    }
    return Outcome::Unknown;
}

}  // namespace

void commitRecorded(pqxx::work& tx, RowCapture& capture, const char* phrase) {
    JournalCall* call = JournalCall::current();
    const bool recording = call && capture.active();
    std::vector<RiwayatBaris> rows;
    if (recording) {
        rows = capture.finish();
        call->beforeCommit(rows, capture.catatan());
    }
    try {
        tx.commit();
    } catch (const pqxx::in_doubt_error& e) {
        // The connection went while committing: the change may stand or
        // not. A plain failure would have the administrator make it again.
        const bool complete = recording && capture.catatan().empty();
        const Outcome outcome = !complete      ? Outcome::Unknown
                                : rows.empty() ? Outcome::Applied
                                               : outcomeAfterLostAnswer(rows);
        if (outcome == Outcome::Applied) {
            call->commitAnswerLost(true);
            return;
        }
        if (outcome == Outcome::NotApplied) {
            call->commitFailed();
            throw StepFailed(phrase + errorText(e) + ". Sudah diperiksa lagi: perubahan ini tidak tersimpan.");
        }
        if (recording) call->commitAnswerLost(false);
        throw CommitUncertain(
            "Tidak pasti apakah perubahan tersimpan: koneksi ke database terputus saat menyimpannya (" + errorText(e) +
            "). Muat ulang datanya dan periksa sebelum mengulanginya; riwayat memeriksanya lagi "
            "begitu database terhubung.");
    } catch (const std::exception& e) {
        if (recording) call->commitFailed();
        throw StepFailed(phrase + errorText(e));
    }
}

}  // namespace sorvanta
