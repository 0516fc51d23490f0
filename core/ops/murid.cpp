// Student records: the list of a semester and saving one student.
#include "core/app.h"
#include "core/ops/murid_rules.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/text.h"

namespace sorvanta {

namespace {

// One row per student; the ORDER BY only decides which regular class a
// student in several of them is listed with (lowest grade, then class name).
// The statement is written in two parts so that one student's row can be
// read by the same text with one more condition.
constexpr const char* kSqlMuridSemester =
    R"(SELECT DISTINCT ON (s.peserta_didik_id) s.peserta_didik_id::text, COALESCE(s.nm_siswa, '-'), COALESCE(s.nis, '-'), COALESCE(s.nisn, '-'), COALESCE(s.jenis_kelamin, ''), COALESCE(k.rombongan_belajar_id::text, ''), COALESCE(k.nm_kelas, '-'), COALESCE(k.tingkat_pendidikan_id, 0), COALESCE(s.alamat_siswa, ''), COALESCE(p.status_dalam_kel, ''), COALESCE(p.anak_ke::text, ''), COALESCE(p.sekolah_asal, ''), COALESCE(p.diterima_kelas, ''), COALESCE(p.alamat_ortu, ''), COALESCE(p.telepon_ortu, ''), COALESCE(p.alamat_wali, ''), COALESCE(p.telepon_wali, '') FROM tabel_anggotakelas a JOIN tabel_siswa s ON a.peserta_didik_id = s.peserta_didik_id JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id LEFT JOIN tabel_siswa_pelengkap p ON s.peserta_didik_id = p.peserta_didik_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1)";
constexpr const char* kSqlSatuMurid = R"(AND s.peserta_didik_id = $2::uuid)";
constexpr const char* kSqlUrutMurid =
    R"(ORDER BY s.peserta_didik_id, k.tingkat_pendidikan_id ASC, k.nm_kelas ASC, s.nm_siswa ASC)";

constexpr const char* kSqlAlamatSiswa =
    R"(UPDATE tabel_siswa SET alamat_siswa = NULLIF(TRIM($1), '') WHERE peserta_didik_id = $2::uuid)";

constexpr const char* kSqlHitungPelengkap =
    R"(SELECT COUNT(*) FROM tabel_siswa_pelengkap WHERE peserta_didik_id = $1::uuid)";

constexpr const char* kSqlTambahPelengkap =
    R"(INSERT INTO tabel_siswa_pelengkap ( pelengkap_siswa_id, peserta_didik_id, status_dalam_kel, anak_ke, sekolah_asal, diterima_kelas, alamat_ortu, telepon_ortu, alamat_wali, telepon_wali ) VALUES ( uuid_generate_v4(), $1::uuid, NULLIF(TRIM($2), ''), $3, NULLIF(TRIM($4), ''), NULLIF(TRIM($5), ''), NULLIF(TRIM($6), ''), NULLIF(TRIM($7), ''), NULLIF(TRIM($8), ''), NULLIF(TRIM($9), '') ))";

// The choice fields' values the student has now (each of its complement
// rows), read only when the save sends a value outside the lists.
constexpr const char* kSqlPilihanTersimpan =
    R"(SELECT COALESCE(status_dalam_kel, ''), COALESCE(diterima_kelas, '') FROM tabel_siswa_pelengkap WHERE peserta_didik_id = $1::uuid)";

// The rows the save can change, locked and read first for the journal.
constexpr const char* kSqlCakupanSiswa = R"(t.peserta_didik_id = $1::uuid)";

constexpr const char* kSqlUbahPelengkap =
    R"(UPDATE tabel_siswa_pelengkap SET status_dalam_kel = NULLIF(TRIM($1), ''), anak_ke = $2, sekolah_asal = NULLIF(TRIM($3), ''), diterima_kelas = NULLIF(TRIM($4), ''), alamat_ortu = NULLIF(TRIM($5), ''), telepon_ortu = NULLIF(TRIM($6), ''), alamat_wali = NULLIF(TRIM($7), ''), telepon_wali = NULLIF(TRIM($8), '') WHERE peserta_didik_id = $9::uuid)";

// One list row; the statement has already turned every NULL into text.
MuridItem muridDariBaris(const pqxx::row& b) {
    MuridItem m;
    m.peserta_didik_id = b[0].as<std::string>();
    m.nm_siswa = b[1].as<std::string>();
    m.nis = b[2].as<std::string>();
    m.nisn = b[3].as<std::string>();
    m.jenis_kelamin = b[4].as<std::string>();
    m.rombongan_belajar_id = b[5].as<std::string>();
    m.nm_kelas = b[6].as<std::string>();
    m.tingkat = b[7].as<std::int64_t>();
    m.alamat_siswa = b[8].as<std::string>();
    m.status_dalam_kel = b[9].as<std::string>();
    m.anak_ke = b[10].as<std::string>();
    m.sekolah_asal = b[11].as<std::string>();
    m.diterima_kelas = b[12].as<std::string>();
    m.alamat_ortu = b[13].as<std::string>();
    m.telepon_ortu = b[14].as<std::string>();
    m.alamat_wali = b[15].as<std::string>();
    m.telepon_wali = b[16].as<std::string>();
    return m;
}

}  // namespace

// On failure: [] and one "GetMuridList error: ..." line.
std::vector<MuridItem> App::GetMuridList(const std::string& semesterId) {
    if (!db()) return {};
    static const std::string sql = joinSql({kSqlMuridSemester, kSqlUrutMurid});
    auto daftar = readList<MuridItem>(*this, ListFailure::toLog("GetMuridList error: "), sql, muridDariBaris,
                                      semesterAtauAktif(semesterId));
    urutkanMurid(daftar);
    return daftar;
}

// One student's row exactly as GetMuridList lists it, so that the page can
// show a save without fetching the whole list again: [] when the student is
// not listed in the semester.
// On failure: [] and one "GetMurid error: ..." line.
std::vector<MuridItem> App::GetMurid(const std::string& semesterId, const std::string& pesertaDidikId) {
    if (!db()) return {};
    static const std::string sql = joinSql({kSqlMuridSemester, kSqlSatuMurid, kSqlUrutMurid});
    return readList<MuridItem>(*this, ListFailure::toLog("GetMurid error: "), sql, muridDariBaris,
                               semesterAtauAktif(semesterId), pesertaDidikId);
}

// On failure: "error" with the message of the check or step that failed
// ("Data murid tidak ditemukan." for an id of no student; the field named
// for a text too long or a choice outside its list); nothing is logged and
// the transaction leaves no trace.
ActionResponse App::UpdateDataMurid(const MuridUpdateRequest& req) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string id = potongSpasi(req.peserta_didik_id);
    if (id.empty()) return {"error", "ID murid tidak valid."};
    const AnakKe anakKe = bacaAnakKe(req.anak_ke);
    if (!anakKe.sah) return {"error", "Kolom 'Anak ke' harus berupa angka 0-999."};

    // The limits and lists every write of these fields keeps. A choice
    // outside its list is taken only when it is the student's value now,
    // which is read only then; a choice in it is sent in the list's spelling.
    nlohmann::json fields = req;
    std::vector<const KolomMurid*> diluarDaftar;
    const std::string encoding = db()->serverEncoding();
    for (const KolomMurid& kolom : kKolomMurid) {
        if (kolom.jenis == KolomMurid::Jenis::AnakKe) continue;
        const NilaiMurid dibaca =
            bacaNilaiMurid(kolom, fields.at(kolom.kunci).get<std::string>(), "", {kPanjangTeksMaks, encoding});
        if (dibaca.tolak.empty()) {
            if (kolom.jenis == KolomMurid::Jenis::Pilihan) fields[kolom.kunci] = dibaca.nilai;
        } else if (kolom.jenis == KolomMurid::Jenis::Pilihan) {
            diluarDaftar.push_back(&kolom);
        } else {
            return {"error", dibaca.tolak};
        }
    }
    const MuridUpdateRequest kirim = fields.get<MuridUpdateRequest>();

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        // The student's row first: it is the lock a second save waits on.
        RowCapture capture(tx);
        capture.lock({{"tabel_siswa", kSqlCakupanSiswa, id}, {"tabel_siswa_pelengkap", kSqlCakupanSiswa, id}});

        if (!diluarDaftar.empty()) {
            const pqxx::result tersimpan =
                step("Gagal memeriksa data pelengkap: ", [&] { return tx.exec_params(kSqlPilihanTersimpan, id); });
            for (const KolomMurid* kolom : diluarDaftar) {
                const std::string dikirim = fields.at(kolom->kunci).get<std::string>();
                const int kolomTersimpan = kolom->kunci == std::string_view("status_dalam_kel") ? 0 : 1;
                std::string tolak = bacaNilaiMurid(*kolom, dikirim, "").tolak;
                for (const auto& row : tersimpan) {
                    // As the page read it (a SQL_ASCII database keeps any bytes).
                    if (bacaNilaiMurid(*kolom, dikirim, utf8FromAnyBytes(row[kolomTersimpan].c_str())).tolak.empty())
                        tolak.clear();
                }
                if (!tolak.empty()) return ActionResponse{"error", tolak};
            }
        }

        // The save's statements are prepared: a save is a handful of round
        // trips, and the page sends one after another.
        auto alamat = step("Gagal memperbarui alamat siswa: ",
                           [&] { return execPrepared(tx, "murid_alamat", kSqlAlamatSiswa, req.alamat_siswa, id); });

        // A student that does not exist (or was deleted meanwhile) gets no
        // orphan complement row: nothing is committed.
        if (alamat.affected_rows() == 0) return ActionResponse{"error", "Data murid tidak ditemukan."};

        // Two saves of one student must not both find no complement row and
        // both insert one. The UPDATE above holds the student's row lock
        // until commit: a second save waits there and, at the default READ
        // COMMITTED, counts afresh after this one has committed, so it sees
        // our row and updates it.
        long long jumlah = step("Gagal memeriksa data pelengkap: ", [&] {
            return execPrepared(tx, "murid_hitung_pelengkap", kSqlHitungPelengkap, id).at(0).at(0).as<long long>();
        });

        step("Gagal menyimpan data pelengkap murid: ", [&] {
            if (jumlah == 0) {
                // A new complement row is rare (once per student): its key is
                // read back for the journal while recording.
                const std::string returning = capture.returning("tabel_siswa_pelengkap");
                if (returning.empty()) {
                    execPrepared(tx, "murid_tambah_pelengkap", kSqlTambahPelengkap, id, kirim.status_dalam_kel,
                                 anakKe.nilai, req.sekolah_asal, kirim.diterima_kelas, req.alamat_ortu,
                                 req.telepon_ortu, req.alamat_wali, req.telepon_wali);
                } else {
                    capture.inserted(
                        "tabel_siswa_pelengkap",
                        tx.exec_params(kSqlTambahPelengkap + returning, id, kirim.status_dalam_kel, anakKe.nilai,
                                       req.sekolah_asal, kirim.diterima_kelas, req.alamat_ortu, req.telepon_ortu,
                                       req.alamat_wali, req.telepon_wali));
                }
            } else {
                execPrepared(tx, "murid_ubah_pelengkap", kSqlUbahPelengkap, kirim.status_dalam_kel, anakKe.nilai,
                             req.sekolah_asal, kirim.diterima_kelas, req.alamat_ortu, req.telepon_ortu, req.alamat_wali,
                             req.telepon_wali, id);
            }
        });

        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");
        Log("INFO", "Data murid " + id + " berhasil diperbarui");
        return {"success", "Data murid berhasil diperbarui."};
    });
}

}  // namespace sorvanta
