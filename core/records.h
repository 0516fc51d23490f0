// The records that cross the bridge, each with its JSON field names declared
// once, right beside the struct.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_stream.h"
#include "core/kolom_murid.h"

namespace sorvanta {

struct AppInfo {
    std::string version;
};
SORVANTA_JSON(AppInfo, version)

// The answer of every operation that changes data.
struct ActionResponse {
    std::string status;  // "success", "error" or "warning"
    std::string message;
};
SORVANTA_JSON(ActionResponse, status, message)

// One entry of a pick list.
struct SelectOption {
    std::string id;
    std::string nama;
};
SORVANTA_JSON(SelectOption, id, nama)

struct LoginResponse {
    std::string title;
    std::string type;
    std::string message;
    std::string user;
    std::string level;
    std::string semester_id;
};
SORVANTA_JSON(LoginResponse, title, type, message, user, level, semester_id)

}  // namespace sorvanta

namespace sorvanta {

// Figures of the dashboard for one semester; a failed figure stays zero.
struct DashboardStats {
    std::int64_t total_guru = 0;
    std::int64_t total_siswa = 0;
    std::int64_t total_rombel = 0;
    std::int64_t total_pem = 0;
    std::string nama_sekolah;
    std::string npsn;
    std::string nama_ks;
    std::string nip_ks;
    std::string alamat;
    std::string semester_id;
};
SORVANTA_JSON(DashboardStats, total_guru, total_siswa, total_rombel, total_pem, nama_sekolah, npsn, nama_ks, nip_ks,
              alamat, semester_id)

// The student's editable fields (core/kolom_murid.h) as texts, "" for NULL.
struct DataMurid {
    SORVANTA_KOLOM_MURID(SORVANTA_KOLOM_MURID_ANGGOTA)
};
// Each field's member, in the list's order.
#define SORVANTA_KOLOM_MURID_PENUNJUK(kunci, ...) &DataMurid::kunci,
inline constexpr std::string DataMurid::*kDataMurid[] = {SORVANTA_KOLOM_MURID(SORVANTA_KOLOM_MURID_PENUNJUK)};
#undef SORVANTA_KOLOM_MURID_PENUNJUK

// One student of a regular class with the complement row's data.
struct MuridItem : DataMurid {
    std::string peserta_didik_id;
    std::string nm_siswa;
    std::string nis;
    std::string nisn;
    std::string jenis_kelamin;
    std::string rombongan_belajar_id;
    std::string nm_kelas;
    std::int64_t tingkat = 0;
};
// A list of 2,000 of these is about 1 MB of JSON: it is written in one pass.
SORVANTA_JSON_RECORD(MuridItem, peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin, rombongan_belajar_id, nm_kelas,
                     tingkat SORVANTA_KOLOM_MURID(SORVANTA_KOLOM_MURID_NAMA))

// One editable field as the page receives it (GetKolomMurid) for the
// dialog, the sheets and the export: jenis "teks", "anak_ke", "telepon" or
// "pilihan" (then one of `pilihan`).
struct KolomMuridItem {
    std::string kunci;
    std::string label;
    std::string tabel;
    std::string jenis;
    std::vector<std::string> pilihan;
    bool wajib = false;
    std::int64_t panjang = 0;
};
SORVANTA_JSON(KolomMuridItem, kunci, label, tabel, jenis, pilihan, wajib, panjang)

// One student's edits; a key missing from the page's object reads as "".
// `semester_id` is the semester of the list the page shows (the active one
// when empty): the answer's row is read in it.
struct MuridUpdateRequest : DataMurid {
    std::string peserta_didik_id;
    std::string semester_id;
};
SORVANTA_JSON_WITH_DEFAULT(MuridUpdateRequest, peserta_didik_id,
                           semester_id SORVANTA_KOLOM_MURID(SORVANTA_KOLOM_MURID_NAMA))

// The answer of a student's save: after a success, `murid` holds the
// student's row exactly as GetMuridList lists it in the request's semester,
// so that the page puts it in place without fetching the list again; it is
// empty when the student is not listed there or could not be read.
struct JawabanSimpanMurid : ActionResponse {
    std::vector<MuridItem> murid;
};
SORVANTA_JSON(JawabanSimpanMurid, status, message, murid)

}  // namespace sorvanta

namespace sorvanta {

// One teacher of the teacher list; the last three fields are derived.
struct GuruItem {
    std::string ptk_id;
    std::string nama;
    std::string nip;
    std::string nuptk;
    std::string jenis_kelamin;
    std::int64_t jenis_ptk_id = 0;
    std::int64_t status_keaktifan_id = 0;
    std::int64_t soft_delete = 0;
    std::string gelar_depan;
    std::string gelar_belakang;
    std::string nama_lengkap;
    bool is_lokal = false;
    std::string status_teks;
};
SORVANTA_JSON(GuruItem, ptk_id, nama, nip, nuptk, jenis_kelamin, jenis_ptk_id, status_keaktifan_id, soft_delete,
              gelar_depan, gelar_belakang, nama_lengkap, is_lokal, status_teks)

// One class of a semester with its homeroom teacher and member count.
struct KelasItem {
    std::string rombongan_belajar_id;
    std::string nama_rombel;
    std::int64_t jenis_rombel = 0;
    std::int64_t tingkat = 0;
    std::string nama_kurikulum;
    std::string nama_guru;
    std::string ptk_id;
    std::string gelar_depan;
    std::string gelar_belakang;
    std::string nama_walas_lengkap;
    std::int64_t jml_siswa = 0;
};
SORVANTA_JSON(KelasItem, rombongan_belajar_id, nama_rombel, jenis_rombel, tingkat, nama_kurikulum, nama_guru, ptk_id,
              gelar_depan, gelar_belakang, nama_walas_lengkap, jml_siswa)

// One subject taught in one class, with its teacher.
struct PembelajaranItem {
    std::string pembelajaran_id;
    std::string rombongan_belajar_id;
    std::string nama_mata_pelajaran;
    std::string ptk_terdaftar_id;
    std::string nm_kelas;
    std::int64_t tingkat = 0;
    std::string ptk_id;
    std::string nama_guru;
    std::string gelar_depan;
    std::string gelar_belakang;
    std::string nama_guru_lengkap;
};
SORVANTA_JSON(PembelajaranItem, pembelajaran_id, rombongan_belajar_id, nama_mata_pelajaran, ptk_terdaftar_id, nm_kelas,
              tingkat, ptk_id, nama_guru, gelar_depan, gelar_belakang, nama_guru_lengkap)

// One member of a regular class; every field is text.
struct AnggotaKelasItem {
    std::string anggota_rombel_id;
    std::string peserta_didik_id;
    std::string rombongan_belajar_id;
    std::string semester_id;
    std::string nm_siswa;
    std::string nis;
    std::string nisn;
    std::string jenis_kelamin;
    std::string nm_kelas;
    std::string tingkat;
};
SORVANTA_JSON(AnggotaKelasItem, anggota_rombel_id, peserta_didik_id, rombongan_belajar_id, semester_id, nm_siswa, nis,
              nisn, jenis_kelamin, nm_kelas, tingkat)

// The answer of the Dapodik connection check.
struct DapodikStatus {
    bool terhubung = false;
    std::string pesan;
    std::int64_t total_alamat = 0;
};
SORVANTA_JSON(DapodikStatus, terhubung, pesan, total_alamat)

// The payload of each "tarik-alamat-progress" event.
struct TarikAlamatProgress {
    std::int64_t persen = 0;
    std::int64_t berhasil = 0;
    std::int64_t total = 0;
    std::string pesan;
};
SORVANTA_JSON(TarikAlamatProgress, persen, berhasil, total, pesan)

}  // namespace sorvanta

namespace sorvanta {

// One example of a readiness finding: a student, a class or an assignment.
struct ContohKesiapan {
    std::string id;
    std::string nama;
    std::string kelas;
    std::string rincian;
};
SORVANTA_JSON(ContohKesiapan, id, nama, kelas, rincian)

// One check of the report-card readiness: how many rows it found, up to 50
// examples, and the tab that repairs them ("" when none can).
struct KesiapanItem {
    std::string kode;
    std::string judul;
    std::string keterangan;
    std::string tingkat;  // "error" or "warning"
    std::int64_t jumlah = 0;
    std::vector<ContohKesiapan> contoh;
    std::string tab;
    std::string error;  // "" unless the check's statement failed
};
SORVANTA_JSON(KesiapanItem, kode, judul, keterangan, tingkat, jumlah, contoh, tab, error)

// Connection values of one database as the page sends them to test or
// save; a key missing from the page's object reads as empty.
struct PermintaanKoneksi {
    std::string basis;  // "rapor" or "dapodik"
    std::string host;
    std::int64_t port = 0;
    std::string user;
    std::string password;  // empty: the stored one
    std::string dbname;
};
SORVANTA_JSON_WITH_DEFAULT(PermintaanKoneksi, basis, host, port, user, password, dbname)

// Connection values of one database as the page may see them: never the
// password, only whether one is stored.
struct PengaturanBasis {
    std::string host;
    std::int64_t port = 0;
    std::string user;
    std::string dbname;
    bool password_tersimpan = false;
    std::vector<std::string> dari_env;  // fields set by the environment: "host", "port", ...
};
SORVANTA_JSON(PengaturanBasis, host, port, user, dbname, password_tersimpan, dari_env)

// PostgreSQL's client programs as found: their paths and version, or why
// none can be used.
struct AlatPostgres {
    std::string pg_dump;
    std::string pg_restore;
    std::string versi;
    std::string pesan;  // empty when both were found and are new enough
};
SORVANTA_JSON(AlatPostgres, pg_dump, pg_restore, versi, pesan)

// The connection settings of both databases and whether the report-card
// database can be reached now; `alasan` says why not in plain words and
// `pesan_server` gives the database client's own text; the backup programs
// found.
struct PengaturanKoneksi {
    PengaturanBasis rapor;
    PengaturanBasis dapodik;
    std::string penyimpanan;  // "keychain" or "file": where passwords go
    bool terhubung = false;
    std::string alasan;
    std::string pesan_server;
    AlatPostgres alat_cadangan;
};
SORVANTA_JSON(PengaturanKoneksi, rapor, dapodik, penyimpanan, terhubung, alasan, pesan_server, alat_cadangan)

// One backup of the report-card database in the data folder's cadangan/.
struct CadanganItem {
    std::string nama;           // the file's name in that folder
    std::string waktu;          // when it was made, "YYYY-MM-DD HH:MM:SS" local time
    std::int64_t ukuran = 0;    // bytes
    std::string basis;          // the database backed up
    std::string semester;       // the semester active then
    std::string versi;          // the program's version that made it
    bool otomatis = false;      // taken before a wide write or a restore, not by hand
    std::string sha256;         // the file's digest when it was made ("" for backups of earlier versions)
    std::string diperiksa;      // when it was last checked, "YYYY-MM-DD HH:MM:SS"; "" never
    std::string hasil_periksa;  // that check's outcome: "utuh", or what is damaged
};
SORVANTA_JSON_WITH_DEFAULT(CadanganItem, nama, waktu, ukuran, basis, semester, versi, otomatis, sha256, diperiksa,
                           hasil_periksa)

// The backups tab: the backups newest first, the tools, the folder, the
// retention and age settings, whether a backup is due before a wide write,
// and whether one is running.
struct DaftarCadangan {
    std::vector<CadanganItem> cadangan;
    AlatPostgres alat;
    std::string folder;
    std::int64_t simpan_otomatis = 0;
    std::int64_t batas_jam = 0;
    bool perlu_cadangan = false;
    bool berjalan = false;
};
SORVANTA_JSON(DaftarCadangan, cadangan, alat, folder, simpan_otomatis, batas_jam, perlu_cadangan, berjalan)

// The paper exported workbooks print on ("F4" or "A4"), and whether the
// environment sets it (then a saved choice does not apply).
struct PengaturanCetak {
    std::string kertas;
    bool dari_env = false;
};
SORVANTA_JSON(PengaturanCetak, kertas, dari_env)

}  // namespace sorvanta

namespace sorvanta {

// What the history tab asks for: one operation ("" for all), a date range
// ("YYYY-MM-DD", either end may be "") and a page from 1.
struct SaringanRiwayat {
    std::string operasi;
    std::string dari;
    std::string sampai;
    std::int64_t halaman = 1;
};
SORVANTA_JSON_WITH_DEFAULT(SaringanRiwayat, operasi, dari, sampai, halaman)

// One entry of the change journal as the list shows it. `status` is
// "menunggu" (still running), "berhasil", "gagal" or "tidak_lengkap" (the
// program stopped before the outcome was recorded).
struct RiwayatEntri {
    std::int64_t id = 0;
    std::string waktu;
    std::string operasi;
    std::string judul;
    std::int64_t jumlah_baris = 0;
    std::string status;
    bool bisa_dibatalkan = false;
    std::string pengguna;
    std::string pesan;
    std::int64_t membatalkan = 0;      // the entry this one undid, 0 for none
    std::int64_t dibatalkan_oleh = 0;  // the entry that undid this one, 0 for none
    std::string basis;                 // the database it changed, "host:port/dbname"
    std::string penanda;               // a restore's marker of the database before it (journal only)
};
SORVANTA_JSON(RiwayatEntri, id, waktu, operasi, judul, jumlah_baris, status, bisa_dibatalkan, pengguna, pesan,
              membatalkan, dibatalkan_oleh, basis)

// One page of the journal, newest first, with what the tab says about the
// journal itself.
struct RiwayatDaftar {
    std::int64_t total = 0;
    std::vector<RiwayatEntri> entri;
    std::int64_t halaman = 1;
    std::int64_t per_halaman = 0;
    bool tersedia = false;  // false: no journal (the reason is in `pesan`)
    std::string pesan;
    std::int64_t ukuran_berkas = 0;  // bytes on disk, with SQLite's side files
    std::int64_t hari_simpan = 0;    // entries older than this are pruned at start
    std::int64_t jumlah_tidak_lengkap = 0;
    // Writes of this run whose change the journal could not record.
    std::int64_t jumlah_tidak_tercatat = 0;
};
SORVANTA_JSON(RiwayatDaftar, total, entri, halaman, per_halaman, tersedia, pesan, ukuran_berkas, hari_simpan,
              jumlah_tidak_lengkap, jumlah_tidak_tercatat)

// What the history tab offers and names: the journaled writes (id: the
// operation, nama: its label) and the written tables (id: the table, nama:
// what people call its rows).
struct KatalogRiwayat {
    std::vector<SelectOption> operasi;
    std::vector<SelectOption> tabel;
};
SORVANTA_JSON(KatalogRiwayat, operasi, tabel)

// One row a write changed: its table and key, whether it was inserted,
// updated or deleted, and column values as JSON objects (every column of an
// inserted or deleted row, the changed columns of an update; null on the
// side where the row did not exist). `nama` names the row for people.
struct RiwayatBaris {
    std::string tabel;
    std::string kunci;
    std::string jenis;  // "insert", "update" or "delete"
    nlohmann::json sebelum;
    nlohmann::json sesudah;
    std::string nama;
    // How the row was identified: its table's key columns ("a, b") or
    // "baris utuh" (a table without a key: images in full); "" in entries
    // of an older journal file, which recorded single keys only.
    std::string identitas;
    // The bytes, in hex, of the values before (`sebelum`) that a SQL_ASCII
    // database holds in bytes that are no UTF-8: `sebelum` shows them as
    // the page reads them, an undo writes these ({column: hex}; null when
    // there are none). The program's own: not sent to the page.
    nlohmann::json mentah = nullptr;
    // A row of the address pull whose write may or may not have landed (its
    // connection broke as it was sent): `sesudah` is what was written, and
    // an undo restores the row only where it holds that.
    bool ragu = false;
};
SORVANTA_JSON(RiwayatBaris, tabel, kunci, jenis, sebelum, sesudah, nama, identitas, ragu)

// One entry with its arguments and rows. `nama` gives the readable name of
// every student, teacher, class, registration, membership and assignment id
// found in the rows. A missing entry is the zero record (id 0).
struct RiwayatDetail : RiwayatEntri {
    bool basis_lain = false;  // it changed another database than the one connected now
    nlohmann::json argumen;
    std::string catatan;  // why the rows are incomplete, "" when they are not
    std::vector<RiwayatBaris> baris;
    std::map<std::string, std::string> nama;
    std::int64_t baris_dipulihkan = 0;  // rows an undo would restore (a row changed twice counts once)
};
SORVANTA_JSON(RiwayatDetail, id, waktu, operasi, judul, jumlah_baris, status, bisa_dibatalkan, pengguna, pesan,
              membatalkan, dibatalkan_oleh, basis, basis_lain, argumen, catatan, baris, nama, baris_dipulihkan)

}  // namespace sorvanta

namespace sorvanta {

// ---- Fill-in sheets ---------------------------------------------------------

// One cell as the page read it from a completed fill-in sheet: its text, and
// whether the spreadsheet held it as a number (digits a teacher typed into a
// cell that was not text: a phone number may have lost its leading zero).
struct IsianSel {
    std::string teks;
    bool angka = false;
};
SORVANTA_JSON(IsianSel, teks, angka)

// One student row of a sheet: the id from its hidden column, the class of
// the export, where it stands (sheet and row, for messages), the cells of
// the editable fields by JSON name, and the same fields as exported (from
// the hidden sheet; missing when the row was not exported).
struct IsianBaris {
    std::string peserta_didik_id;
    std::string rombongan_belajar_id;
    std::string lembar;
    std::int64_t baris = 0;
    std::map<std::string, IsianSel> nilai;
    std::map<std::string, std::string> ekspor;
};

// Rows of one workbook the import takes at most (a school's whole roll).
inline constexpr std::size_t kBarisIsianMaks = 5000;

// A completed workbook: the school and semester it was made for, the moment
// of the export and its rows.
struct LembarIsian {
    std::string sekolah_id;
    std::string semester_id;
    std::string waktu_ekspor;
    std::vector<IsianBaris> baris;
};

// One field that would change: database value → sheet value. `konflik`:
// the database changed since the export and differs from the sheet too;
// then the database's value is kept unless the user picks the sheet's.
struct IsianPerubahan {
    std::string kolom;
    std::string lama;
    std::string baru;
    std::string ekspor;
    bool konflik = false;
};
SORVANTA_JSON(IsianPerubahan, kolom, lama, baru, ekspor, konflik)

// One field of a preview row the user applies: the student, the field (JSON
// name), the database's value the preview showed, and, for a conflict,
// whether the user chose the sheet's value over the database's.
struct IsianPilihan {
    std::string peserta_didik_id;
    std::string kolom;
    std::string lama;
    bool pakai_lembar = false;
};
SORVANTA_JSON(IsianPilihan, peserta_didik_id, kolom, lama, pakai_lembar)

// One row of the preview. `status`: "ubah" (fields change), "tetap"
// (nothing to change) or "tolak" (refused, `alasan` says why).
struct IsianPratinjauBaris {
    std::string peserta_didik_id;
    std::string nm_siswa;
    std::string nm_kelas;
    std::string lembar;
    std::int64_t baris = 0;
    std::string status;
    std::string alasan;
    std::vector<std::string> peringatan;
    std::vector<IsianPerubahan> perubahan;
};
SORVANTA_JSON(IsianPratinjauBaris, peserta_didik_id, nm_siswa, nm_kelas, lembar, baris, status, alasan, peringatan,
              perubahan)

// The preview: "success" with its rows, or "error" with a plain message
// (another school or semester, nothing recognisable) and no rows.
struct IsianPratinjau {
    std::string status;
    std::string message;
    std::vector<IsianPratinjauBaris> baris;
    std::int64_t jumlah_ubah = 0;
    std::int64_t jumlah_tolak = 0;
    std::int64_t jumlah_konflik = 0;
    std::int64_t jumlah_peringatan = 0;
};
SORVANTA_JSON(IsianPratinjau, status, message, baris, jumlah_ubah, jumlah_tolak, jumlah_konflik, jumlah_peringatan)

}  // namespace sorvanta
