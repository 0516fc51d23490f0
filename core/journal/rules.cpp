#include "core/journal/rules.h"

#include <map>

namespace sorvanta {

using nlohmann::json;

bool bisaDibatalkan(const std::string& status, std::int64_t jumlahBaris, const std::string& catatan,
                    std::int64_t dibatalkanOleh) {
    const bool selesai = status == "berhasil" || status == "gagal" || status == "tidak_lengkap";
    return selesai && jumlahBaris > 0 && catatan.empty() && dibatalkanOleh == 0;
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
    for (const auto& row : rows) {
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
        RiwayatBaris r{key.first, key.second, "", nullptr, nullptr, net.first->nama};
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
    return out;
}

}  // namespace sorvanta
