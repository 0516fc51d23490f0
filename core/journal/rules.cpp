#include "core/journal/rules.h"

#include <map>

namespace sorvanta {

using nlohmann::json;

namespace {

std::string textArg(const json& args, std::size_t i) {
    if (!args.is_array() || i >= args.size() || !args[i].is_string()) return "";
    return args[i].get<std::string>();
}

}  // namespace

std::string judulRiwayat(const std::string& operasi, const json& argumen) {
    const bool hasArgs = argumen.is_array();
    if (operasi == "UpdateDataMurid") return "Simpan data murid";
    if (operasi == "PerbaikiPelengkap") return "Perbaiki pelengkap murid";
    if (operasi == "TerapkanLembarIsian") {
        const std::size_t n = hasArgs && argumen.size() > 3 && argumen[3].is_array() ? argumen[3].size() : 0;
        return "Impor lembar isian (" + std::to_string(n) + " murid)";
    }
    if (operasi == "IsiAlamatOrtu") {
        const bool timpa = hasArgs && argumen.size() > 1 && argumen[1].is_boolean() && argumen[1].get<bool>();
        return timpa ? "Isi alamat ortu (timpa semua)" : "Isi alamat ortu (yang kosong)";
    }
    if (operasi == "SelaraskanRapor") return "Selaraskan data rapor";
    if (operasi == "SimpanGuruLokal") {
        const std::string nama = textArg(argumen, 0);
        return nama.empty() ? "Tambah guru lokal" : "Tambah guru lokal " + nama;
    }
    if (operasi == "ToggleStatusGuru") {
        const bool aktifkan = hasArgs && argumen.size() > 1 && argumen[1].is_number_integer() && argumen[1] == 0;
        return aktifkan ? "Aktifkan guru lokal" : "Jadikan guru lokal Pending";
    }
    if (operasi == "KelolaSemuaLokal") return "Beralih semua guru lokal";
    if (operasi == "HapusGuruLokal") return "Hapus guru lokal";
    if (operasi == "UpdateWaliKelas") return "Ubah wali kelas";
    if (operasi == "UpdateGuruMapel")
        return textArg(argumen, 1).empty() ? "Kosongkan guru mata pelajaran" : "Ubah guru mata pelajaran";
    if (operasi == "PindahAnggotaKelas") {
        const std::size_t n = hasArgs && argumen.size() > 2 && argumen[2].is_array() ? argumen[2].size() : 0;
        return "Pindah " + std::to_string(n) + " murid ke kelas lain";
    }
    if (operasi == "JalankanTarikAlamat") return "Tarik alamat dari Dapodik";
    if (operasi == "BatalkanRiwayat") {
        if (hasArgs && !argumen.empty() && argumen[0].is_number_integer())
            return "Batalkan entri #" + std::to_string(argumen[0].get<std::int64_t>());
        return "Batalkan entri";
    }
    return operasi;
}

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
