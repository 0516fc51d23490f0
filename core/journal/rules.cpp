/*
 * Works on recorded rows and JSON text in memory, without touching the database. netChanges folds
 * a sequence of changes into one net change per row: keyed rows are merged by table and kunci,
 * while images of keyless tables are collected and handed to wholeRowChanges. That one cancels
 * equal images, pairs the rest into updates and uses digestOf for their kunci. jsonMembers stands
 * apart and cuts the text of an object into its members without converting the values, with the
 * skip helpers moving one shared index forward.
 */
#include "core/journal/rules.h"

#include <cstdint>
#include <cstdio>
#include <map>

namespace sorvanta {

using nlohmann::json;

std::string digestOf(const json& image) {
    // FNV-1a over the canonical text (object keys sorted): the same image
    // always gives the same digest, in this program and the next.
    std::uint64_t h = 1469598103934665603ull;
    // The byte has to be unsigned: a negative char would be sign-extended and change the upper
    // bits of h too. The multiplication wraps modulo 2^64.
    for (unsigned char c : image.dump(-1, ' ', false, json::error_handler_t::replace)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero; the padding keeps every digest the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

namespace {

void skipSpace(std::string_view t, std::size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
}

// Moves past the string that starts at i (its opening quote); false if it
// does not end.
bool skipString(std::string_view t, std::size_t& i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') {
            // Steps over the escaped character, so \" does not end the string. After a backslash
            // at the very end, i lies beyond the text, so callers must not go on with i once this
            // returns false.
            ++i;
        } else if (t[i] == '"') {
            ++i;
            return true;
        }
    }
    return false;
}

// Moves past the value that starts at i; false if it does not end.
bool skipValue(std::string_view t, std::size_t& i) {
    if (i >= t.size()) return false;
    if (t[i] == '"') return skipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        // Both bracket types share one counter, which finds the end but does not check that they
        // match: {"a":[1]} goes 1, 2, 1, 0. Brackets inside strings are never counted, because
        // skipString passes over them.
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                if (!skipString(t, i)) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            ++i;
            if (depth == 0) return true;
        }
        return false;
    }
    const std::size_t start = i;
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\n' && t[i] != '\t' &&
           t[i] != '\r')
        ++i;
    // An empty run means there was no value, as in {"a":}.
    return i > start;
}

}  // namespace

// The views point into t, so its text must outlive them. Names keep their quotes and escapes, and
// values stay as written: {"a": 1.50} gives "a" with its quotes, and 1.50. An empty object gives
// an empty list, malformed structure gives nullopt, and so does a trailing comma, since a name
// must follow it. Repeated names are all kept, and text after the closing brace is not looked at.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> jsonMembers(std::string_view t) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    std::size_t i = 0;
    skipSpace(t, i);
    if (i >= t.size() || t[i] != '{') return std::nullopt;
    ++i;
    skipSpace(t, i);
    if (i < t.size() && t[i] == '}') return out;
    while (i < t.size()) {
        skipSpace(t, i);
        const std::size_t nameStart = i;
        if (i >= t.size() || t[i] != '"' || !skipString(t, i)) return std::nullopt;
        const std::string_view name = t.substr(nameStart, i - nameStart);
        skipSpace(t, i);
        if (i >= t.size() || t[i] != ':') return std::nullopt;
        ++i;
        skipSpace(t, i);
        const std::size_t valueStart = i;
        if (!skipValue(t, i)) return std::nullopt;
        out.emplace_back(name, t.substr(valueStart, i - valueStart));
        skipSpace(t, i);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        if (i < t.size() && t[i] == '}') return out;
        return std::nullopt;
    }
    return std::nullopt;
}

bool bisaDibatalkan(const std::string& status, std::int64_t jumlahBaris, const std::string& catatan,
                    std::int64_t dibatalkanOleh) {
    const bool selesai = status == "berhasil" || status == "gagal" || status == "tidak_lengkap";
    return selesai && jumlahBaris > 0 && catatan.empty() && dibatalkanOleh == 0;
}

std::vector<RiwayatBaris> wholeRowChanges(const std::string& table, std::vector<json> removed,
                                          std::vector<json> added) {
    // Equal images cancel out.
    std::vector<bool> gone(added.size(), false);
    std::vector<json> left;
    for (auto& r : removed) {
        bool matched = false;
        for (std::size_t i = 0; i < added.size() && !matched; ++i) {
            // An added image cancels one removed image at most: two removed copies of A against
            // one added A leave one A removed.
            if (!gone[i] && added[i] == r) matched = gone[i] = true;
        }
        if (!matched) left.push_back(std::move(r));
    }
    std::vector<json> fresh;
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (!gone[i]) fresh.push_back(std::move(added[i]));
    }
    // Counts the columns of a that b lacks or holds differently, plus the columns b has in excess:
    // {x:1, y:2} against {x:1, y:3, z:4} gives 1 + 1 = 2.
    const auto differing = [](const json& a, const json& b) {
        std::size_t n = 0;
        for (const auto& [kolom, nilai] : a.items()) n += !b.contains(kolom) || b[kolom] != nilai;
        return n + (b.size() > a.size() ? b.size() - a.size() : 0);
    };
    std::vector<RiwayatBaris> out;
    std::vector<bool> paired(fresh.size(), false);
    for (auto& r : left) {
        std::size_t best = fresh.size();
        std::size_t bestDiff = 0;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (paired[i]) continue;
            const std::size_t d = differing(r, fresh[i]);
            // The strict comparison keeps the earliest image on a tie. Pairing is greedy and has
            // no limit on the difference, so a removed image becomes a delete only when no added
            // one is left.
            if (best == fresh.size() || d < bestDiff) {
                best = i;
                bestDiff = d;
            }
        }
        // Must be taken before r is moved from below. An update is thus identified by its old
        // image.
        const std::string kunci = digestOf(r);
        if (best == fresh.size()) {
            out.push_back({table, kunci, "delete", std::move(r), nullptr, "", kIdentitasBarisUtuh});
            continue;
        }
        paired[best] = true;
        out.push_back({table, kunci, "update", std::move(r), fresh[best], "", kIdentitasBarisUtuh});
    }
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (!paired[i])
            out.push_back({table, digestOf(fresh[i]), "insert", nullptr, fresh[i], "", kIdentitasBarisUtuh});
    }
    return out;
}

// Long because the cases of one row (inserted, updated, deleted, in any
// sequence) are read best side by side.
std::vector<RiwayatBaris> netChanges(const std::vector<RiwayatBaris>& rows) {
    // The state of one keyed row across all its changes. existedBefore is settled by the first
    // change, existsAfter by the last; first points into the rows argument and supplies nama and
    // identitas.
    struct Net {
        bool existedBefore = false;
        bool existsAfter = false;
        json before = json::object();
        json after = json::object();
        json mentah = json::object();  // the raw bytes of `before`'s values
        bool ragu = false;
        const RiwayatBaris* first = nullptr;
    };
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, Net> nets;
    // Tables without a key, in the order met: the images removed and added.
    std::vector<std::string> wholeTables;
    std::map<std::string, std::pair<std::vector<json>, std::vector<json>>> whole;
    for (const auto& row : rows) {
        if (row.identitas == kIdentitasBarisUtuh) {
            if (!whole.count(row.tabel)) wholeTables.push_back(row.tabel);
            auto& [removed, added] = whole[row.tabel];
            // An update adds to both lists, so chains shorten themselves: A to B, then B to C,
            // removes A and B and adds B and C; B cancels and A to C remains.
            if (row.jenis != "insert" && row.sebelum.is_object()) removed.push_back(row.sebelum);
            if (row.jenis != "delete" && row.sesudah.is_object()) added.push_back(row.sesudah);
            continue;
        }
        const auto key = std::pair{row.tabel, row.kunci};
        auto [it, fresh] = nets.try_emplace(key);
        Net& net = it->second;
        const json sebelum = row.sebelum.is_object() ? row.sebelum : json::object();
        const json sesudah = row.sesudah.is_object() ? row.sesudah : json::object();
        const json mentah = row.mentah.is_object() ? row.mentah : json::object();
        // One doubtful change marks the net row for good.
        net.ragu = net.ragu || row.ragu;
        if (fresh) {
            order.push_back(key);
            net.first = &row;
            net.existedBefore = row.jenis != "insert";
            net.before = sebelum;
            net.mentah = mentah;
        } else if (net.existedBefore) {
            // A column no earlier row changed still held its first value.
            for (const auto& [kolom, nilai] : sebelum.items()) {
                // The earliest value wins: nama from A to B and then B to C keeps A here, while
                // after ends with C.
                if (net.before.contains(kolom)) continue;
                net.before[kolom] = nilai;
                if (mentah.contains(kolom)) net.mentah[kolom] = mentah[kolom];
            }
        }
        if (row.jenis == "delete") {
            net.existsAfter = false;
            // Values from before the delete must not show through if the row is inserted again.
            // Such a row existed at both ends and comes out as an update.
            net.after = json::object();
        } else if (row.jenis == "insert") {
            net.existsAfter = true;
            net.after = sesudah;
        } else {
            net.existsAfter = true;
            for (const auto& [kolom, nilai] : sesudah.items()) net.after[kolom] = nilai;
        }
    }

    std::vector<RiwayatBaris> out;
    for (const auto& key : order) {
        const Net& net = nets.at(key);
        RiwayatBaris r{key.first, key.second, "", nullptr, nullptr, net.first->nama, net.first->identitas};
        r.ragu = net.ragu;
        if (net.existedBefore && net.existsAfter) {
            json before = json::object();
            json after = json::object();
            json mentah;
            for (const auto& [kolom, nilai] : net.after.items()) {
                const json awal = net.before.contains(kolom) ? net.before[kolom] : json();
                // A column with raw bytes is kept even if its two JSON values compare equal.
                if (awal != nilai || net.mentah.contains(kolom)) {
                    before[kolom] = awal;
                    after[kolom] = nilai;
                    if (net.mentah.contains(kolom)) mentah[kolom] = net.mentah[kolom];
                }
            }
            r.mentah = std::move(mentah);
            // Every column is back at its first value, as after A to B to A, so there is no change
            // to report.
            if (after.empty()) continue;
            r.jenis = "update";
            r.sebelum = std::move(before);
            r.sesudah = std::move(after);
        } else if (net.existsAfter) {
            r.jenis = "insert";
            r.sesudah = net.after;
        } else if (net.existedBefore) {
            r.jenis = "delete";
            r.sebelum = net.before;
            if (!net.mentah.empty()) r.mentah = net.mentah;
        } else {
            continue;  // made and removed again by the same call
        }
        out.push_back(std::move(r));
    }
    // Keyless tables follow all keyed rows, wherever they stood in the input.
    for (const auto& table : wholeTables) {
        auto& [removed, added] = whole[table];
        for (auto& r : wholeRowChanges(table, std::move(removed), std::move(added))) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace sorvanta
