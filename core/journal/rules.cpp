#include "core/journal/rules.h"

#include <map>

#include "core/journal/tables.h"

namespace sorvanta {

using nlohmann::json;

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
            if (!gone[i] && added[i] == r) matched = gone[i] = true;
        }
        if (!matched) left.push_back(std::move(r));
    }
    std::vector<json> fresh;
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (!gone[i]) fresh.push_back(std::move(added[i]));
    }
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
            if (best == fresh.size() || d < bestDiff) {
                best = i;
                bestDiff = d;
            }
        }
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

std::vector<RiwayatBaris> netChanges(const std::vector<RiwayatBaris>& rows) {
    struct Net {
        bool existedBefore = false;
        bool existsAfter = false;
        json before = json::object();
        json after = json::object();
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
            if (row.jenis != "insert" && row.sebelum.is_object()) removed.push_back(row.sebelum);
            if (row.jenis != "delete" && row.sesudah.is_object()) added.push_back(row.sesudah);
            continue;
        }
        const auto key = std::pair{row.tabel, row.kunci};
        auto [it, fresh] = nets.try_emplace(key);
        Net& net = it->second;
        const json sebelum = row.sebelum.is_object() ? row.sebelum : json::object();
        const json sesudah = row.sesudah.is_object() ? row.sesudah : json::object();
        if (fresh) {
            order.push_back(key);
            net.first = &row;
            net.existedBefore = row.jenis != "insert";
            net.before = sebelum;
        } else if (net.existedBefore) {
            // A column no earlier row changed still held its first value.
            for (const auto& [kolom, nilai] : sebelum.items()) {
                if (!net.before.contains(kolom)) net.before[kolom] = nilai;
            }
        }
        if (row.jenis == "delete") {
            net.existsAfter = false;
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
        if (net.existedBefore && net.existsAfter) {
            json before = json::object();
            json after = json::object();
            for (const auto& [kolom, nilai] : net.after.items()) {
                const json awal = net.before.contains(kolom) ? net.before[kolom] : json();
                if (awal != nilai) {
                    before[kolom] = awal;
                    after[kolom] = nilai;
                }
            }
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
        } else {
            continue;  // made and removed again by the same call
        }
        out.push_back(std::move(r));
    }
    for (const auto& table : wholeTables) {
        auto& [removed, added] = whole[table];
        for (auto& r : wholeRowChanges(table, std::move(removed), std::move(added))) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace sorvanta
