#include "core/ops/data_murid.h"

#include <optional>
#include <vector>

#include "core/db/access.h"
#include "core/ops/murid_rules.h"

namespace sorvanta {

namespace {

constexpr std::string_view kTabelSiswa = "tabel_siswa";

bool diTabelSiswa(const KolomMurid& kolom) { return kolom.tabel == kTabelSiswa; }

// The statement's parameters for the fields of one table, in the list's
// order, then the student's id.
std::vector<std::optional<std::string>> parameter(const DataMurid& data, bool tabelSiswa, const std::string& id) {
    std::vector<std::optional<std::string>> out;
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i) {
        const KolomMurid& kolom = kKolomMurid[i];
        if (diTabelSiswa(kolom) != tabelSiswa) continue;
        const std::string& nilai = data.*kDataMurid[i];
        if (kolom.jenis == KolomMurid::Jenis::AnakKe) {
            const auto angka = bacaAnakKe(nilai).nilai;
            out.push_back(angka ? std::optional(std::to_string(*angka)) : std::nullopt);
        } else {
            out.push_back(nilai.empty() ? std::nullopt : std::optional(nilai));
        }
    }
    out.push_back(id);
    return out;
}

// "a = $1, b = $2" over one table's fields; `jumlah` gets how many.
std::string sqlSet(bool tabelSiswa, std::size_t& jumlah) {
    std::string out;
    jumlah = 0;
    for (const KolomMurid& kolom : kKolomMurid) {
        if (diTabelSiswa(kolom) != tabelSiswa) continue;
        out += (out.empty() ? "" : ", ") + std::string(kolom.kunci) + " = $" + std::to_string(++jumlah);
    }
    return out;
}

}  // namespace

const std::string& kolomMuridSql() {
    static const std::string sql = [] {
        std::string out;
        for (const KolomMurid& kolom : kKolomMurid) {
            const std::string cast = kolom.jenis == KolomMurid::Jenis::AnakKe ? "::text" : "";
            out += (out.empty() ? "" : ", ") + std::string("COALESCE(") + (diTabelSiswa(kolom) ? "s." : "p.") +
                   kolom.kunci + cast + ", '')";
        }
        return out;
    }();
    return sql;
}

DataMurid bacaDataMurid(const pqxx::row& row, std::size_t awal) {
    DataMurid data;
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i)
        data.*kDataMurid[i] = row[static_cast<pqxx::row::size_type>(awal + i)].as<std::string>();
    return data;
}

std::size_t tulisSiswa(pqxx::work& tx, const std::string& id, const DataMurid& data) {
    static const std::string sql = [] {
        std::size_t jumlah = 0;
        const std::string set = sqlSet(true, jumlah);
        return "UPDATE tabel_siswa SET " + set + " WHERE peserta_didik_id = $" + std::to_string(jumlah + 1) + "::uuid";
    }();
    const auto nilai = parameter(data, true, id);
    return execPrepared(tx, "murid_tulis_siswa", sql.c_str(), pqxx::prepare::make_dynamic_params(nilai))
        .affected_rows();
}

void tulisPelengkap(pqxx::work& tx, RowCapture& capture, const std::string& id, const DataMurid& data, bool ada) {
    const auto nilai = parameter(data, false, id);
    if (ada) {
        static const std::string sql = [] {
            std::size_t jumlah = 0;
            const std::string set = sqlSet(false, jumlah);
            return "UPDATE tabel_siswa_pelengkap SET " + set + " WHERE peserta_didik_id = $" +
                   std::to_string(jumlah + 1) + "::uuid";
        }();
        execPrepared(tx, "murid_ubah_pelengkap", sql.c_str(), pqxx::prepare::make_dynamic_params(nilai));
        return;
    }
    static const std::string sql = [] {
        std::string kolom, tempat;
        std::size_t jumlah = 0;
        for (const KolomMurid& k : kKolomMurid) {
            if (diTabelSiswa(k)) continue;
            kolom += std::string(", ") + k.kunci;
            tempat += ", $" + std::to_string(++jumlah);
        }
        return "INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id" + kolom +
               ") VALUES (uuid_generate_v4(), $" + std::to_string(jumlah + 1) + "::uuid" + tempat + ")";
    }();
    // A new complement row is rare (once per student): its key is read back
    // for the journal while recording.
    const std::string returning = capture.returning("tabel_siswa_pelengkap");
    if (returning.empty()) {
        execPrepared(tx, "murid_tambah_pelengkap", sql.c_str(), pqxx::prepare::make_dynamic_params(nilai));
        return;
    }
    capture.inserted("tabel_siswa_pelengkap", tx.exec_params(sql + returning, pqxx::prepare::make_dynamic_params(nilai)));
}

}  // namespace sorvanta
