/*
 * Builds the SQL that reads and writes a student's editable fields, and runs the writes inside the
 * caller's transaction. The one field list drives everything: column lists, placeholders and
 * parameter values come from walking it in the same order with the same table filter, so a
 * statement and its parameters line up only while both walks agree. An update also compares the
 * new values with those read earlier and passes one keep flag per field. The statement texts are
 * built once, on first use, and then reused.
 */
#include "core/ops/data_murid.h"

#include <optional>
#include <vector>

#include "core/db/access.h"
#include "core/ops/murid_rules.h"

namespace sorvanta {

namespace {

// The statement's parameters for the fields of one table, in the list's
// order, then the student's id; for an update, then whether each field
// keeps its value (its value is the one in `tersimpan`).
std::vector<std::optional<std::string>> parameter(const DataMurid& data, bool tabelSiswa, const std::string& id,
                                                  const DataMurid* tersimpan = nullptr) {
    std::vector<std::optional<std::string>> out;
    std::string tetap;
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i) {
        const KolomMurid& kolom = kKolomMurid[i];
        // The same filter as in sqlUbah and in the insert below; skipping a different set of
        // fields here would shift the values against their placeholders.
        if (diTabelSiswa(kolom) != tabelSiswa) continue;
        const std::string& nilai = data.*kDataMurid[i];
        // The flag compares the texts as given, before the conversion to a number or NULL below.
        // Without `tersimpan` each flag is "f" and the list is not sent.
        tetap +=
            (tetap.empty() ? "" : ",") + std::string(tersimpan && nilai == (*tersimpan).*kDataMurid[i] ? "t" : "f");
        if (kolom.jenis == KolomMurid::Jenis::AnakKe) {
            // A text from which no number is read is sent as NULL, as an empty one is.
            const auto angka = bacaAnakKe(nilai).nilai;
            out.push_back(angka ? std::optional(std::to_string(*angka)) : std::nullopt);
        } else {
            out.push_back(nilai.empty() ? std::nullopt : std::optional(nilai));
        }
    }
    out.push_back(id);
    // A PostgreSQL array literal: for three fields of which only the second changed it is
    // "{t,f,t}".
    if (tersimpan) out.push_back("{" + tetap + "}");
    return out;
}

// "UPDATE <table> SET a = CASE WHEN ($4::boolean[])[1] THEN a ELSE $1 END,
// ... WHERE peserta_didik_id = $3::uuid" over the fields of tabel_siswa or
// of the complement row.
std::string sqlUbah(bool tabelSiswa) {
    std::size_t jumlah = 0;
    for (const KolomMurid& kolom : kKolomMurid) jumlah += diTabelSiswa(kolom) == tabelSiswa;
    // The fields take $1 to $jumlah and the id the next number, so the flags come at jumlah + 2.
    const std::string tetap = "($" + std::to_string(jumlah + 2) + "::boolean[])[";
    std::string set;
    std::size_t n = 0;
    for (const KolomMurid& kolom : kKolomMurid) {
        if (diTabelSiswa(kolom) != tabelSiswa) continue;
        const std::string k = std::to_string(++n);
        // A kept field is set to its own column, so the statement text is the same whichever
        // fields changed and can stay prepared under one name. PostgreSQL arrays count from 1, so
        // k serves as both placeholder and flag index.
        set += (set.empty() ? "" : ", ") + std::string(kolom.kunci) + " = CASE WHEN " + tetap + k + "] THEN " +
               kolom.kunci + " ELSE $" + k + " END";
    }
    return std::string("UPDATE ") + (tabelSiswa ? "tabel_siswa" : "tabel_siswa_pelengkap") + " SET " + set +
           " WHERE peserta_didik_id = $" + std::to_string(jumlah + 1) + "::uuid";
}

}  // namespace

const std::string& kolomMuridSql() {
    static const std::string sql = [] {
        std::string out;
        for (const KolomMurid& kolom : kKolomMurid) {
            // The child order needs the cast because COALESCE wants one type for both arguments,
            // and '' is not a number.
            const std::string cast = kolom.jenis == KolomMurid::Jenis::AnakKe ? "::text" : "";
            out += (out.empty() ? "" : ", ") + std::string("COALESCE(") + (diTabelSiswa(kolom) ? "s." : "p.") +
                   kolom.kunci + cast + ", '')";
        }
        return out;
    }();
    return sql;
}

const std::string& sqlDaftarMurid(bool satuMurid) {
    // The ORDER BY only decides which regular class a student in several of
    // them is listed with (lowest grade, then class name).
    auto build = [](const char* satu) {
        // DISTINCT ON keeps the first row of each student, and PostgreSQL requires the ORDER BY to
        // start with the same expression. The eight columns before the editable fields fix where
        // those begin, so adding one moves the start index readers must pass.
        return "SELECT DISTINCT ON (s.peserta_didik_id) s.peserta_didik_id::text, COALESCE(s.nm_siswa, '-'), "
               "COALESCE(s.nis, '-'), COALESCE(s.nisn, '-'), COALESCE(s.jenis_kelamin, ''), "
               "COALESCE(k.rombongan_belajar_id::text, ''), COALESCE(k.nm_kelas, '-'), "
               "COALESCE(k.tingkat_pendidikan_id, 0), " +
               kolomMuridSql() +
               " FROM tabel_anggotakelas a JOIN tabel_siswa s ON a.peserta_didik_id = s.peserta_didik_id "
               "JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id "
               "LEFT JOIN tabel_siswa_pelengkap p ON s.peserta_didik_id = p.peserta_didik_id "
               "WHERE a.semester_id = $1 AND k.jenis_rombel = 1" +
               satu + " ORDER BY s.peserta_didik_id, k.tingkat_pendidikan_id ASC, k.nm_kelas ASC, s.nm_siswa ASC";
    };
    static const std::string semua = build("");
    // Only this variant has a $2, so the two take different numbers of parameters.
    static const std::string satu = build(" AND s.peserta_didik_id = $2::uuid");
    return satuMurid ? satu : semua;
}

const std::string& sqlTulisSiswa() {
    static const std::string sql = sqlUbah(true);
    return sql;
}

const std::string& sqlUbahPelengkap() {
    static const std::string sql = sqlUbah(false);
    return sql;
}

DataMurid bacaDataMurid(const pqxx::row& row, std::size_t awal) {
    DataMurid data;
    // Expects the columns in the order kolomMuridSql lists them; its COALESCE keeps NULLs away
    // from the string conversion, which would throw.
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i)
        data.*kDataMurid[i] = row[static_cast<pqxx::row::size_type>(awal + i)].as<std::string>();
    return data;
}

std::size_t tulisSiswa(pqxx::work& tx, const std::string& id, const DataMurid& data, const DataMurid& tersimpan) {
    const auto nilai = parameter(data, true, id, &tersimpan);
    // PostgreSQL counts a matched row even when each field keeps its value, so saving unchanged
    // data does not look like a missing student.
    return execPrepared(tx, "murid_tulis_siswa", sqlTulisSiswa().c_str(), pqxx::prepare::make_dynamic_params(nilai))
        .affected_rows();
}

void tulisPelengkap(pqxx::work& tx, RowCapture& capture, const std::string& id, const DataMurid& data,
                    const DataMurid& tersimpan, bool ada) {
    if (ada) {
        const auto nilai = parameter(data, false, id, &tersimpan);
        execPrepared(tx, "murid_ubah_pelengkap", sqlUbahPelengkap().c_str(), pqxx::prepare::make_dynamic_params(nilai));
        return;
    }
    // Without `tersimpan` no flag array is appended, as the insert has no placeholder for it.
    const auto nilai = parameter(data, false, id);
    static const std::string sql = [] {
        std::string kolom, tempat;
        std::size_t jumlah = 0;
        for (const KolomMurid& k : kKolomMurid) {
            if (diTabelSiswa(k)) continue;
            kolom += std::string(", ") + k.kunci;
            tempat += ", $" + std::to_string(++jumlah);
        }
        // The id is the second column but the last parameter, because parameter() appends it after
        // the fields: with two fields the values read (uuid_generate_v4(), $3::uuid, $1, $2).
        return "INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id" + kolom +
               ") VALUES (uuid_generate_v4(), $" + std::to_string(jumlah + 1) + "::uuid" + tempat + ")";
    }();
    // A new complement row is rare (once per student): its key is read back
    // for the journal while recording.
    const std::string returning = capture.returning("tabel_siswa_pelengkap");
    // Only the plain text is prepared under this name; with a RETURNING clause the text differs,
    // so it runs unprepared and its result goes to the capture.
    if (returning.empty()) {
        execPrepared(tx, "murid_tambah_pelengkap", sql.c_str(), pqxx::prepare::make_dynamic_params(nilai));
        return;
    }
    capture.inserted("tabel_siswa_pelengkap",
                     tx.exec_params(sql + returning, pqxx::prepare::make_dynamic_params(nilai)));
}

}  // namespace sorvanta
