// The change journal against the fixture: every write through the operation
// table records exactly the rows it changed (compared with whole pictures of
// the written tables before and after), every entry can be undone back to
// the first picture, a changed row refuses the undo, and the journal keeps
// its word through concurrent writers, a failing journal file and an abrupt
// stop.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/journal/call.h"
#include "core/journal/journal.h"
#include "core/journal/rules.h"
#include "core/journal/tables.h"
#include "core/operations.h"
#include "core/config/settings.h"
#include "tests/db/db_fixture.h"
#ifndef _WIN32
#include "tests/db/tcp_proxy.h"
#endif
#include "tests/journal_file.h"

using namespace sorvanta;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using uji::idAnggota;
using uji::idGuru;
using uji::idKelas;
using uji::idSiswa;
std::string idPelengkap(const std::string& nn) { return "a3000000-0000-4000-8000-0000000000" + nn; }
std::string idPembelajaran(const std::string& kelas, const std::string& nn) {
    return "b4000000-0000-4000-8000-20251" + kelas + "000" + nn;
}

// Every table the program writes, with the key the fixture gives it.
const std::vector<std::pair<std::string, std::string>> kTabel = {
    {"tabel_siswa", "peserta_didik_id"},
    {"tabel_siswa_pelengkap", "pelengkap_siswa_id"},
    {"tabel_ptk", "ptk_id"},
    {"tabel_ptk_pelengkap", "ptk_pelengkap_id"},
    {"tabel_ptk_terdaftar", "ptk_terdaftar_id"},
    {"tabel_kelas", "rombongan_belajar_id"},
    {"tabel_anggotakelas", "anggota_rombel_id"},
    {"tabel_pembelajaran", "pembelajaran_id"},
    {"tabel_cat_wali", "id_cat_wali"},
    {"tabel_nilai_formatif", "id_nilai_formatif"},
    {"tabel_sumatif_pas", "id_sumatif_pas"},
    {"tabel_deskripsi", "id_deskripsi"},
    {"tabel_deskripsi_tengah", "id_deskripsi_tengah"},
    {"tabel_ptspas", "id_ptspas"},
};

// A picture of the written tables: table -> key -> the row as JSON.
using Potret = std::map<std::string, std::map<std::string, json>>;

// A row change as comparable text: "table key jenis sebelum sesudah".
using Perubahan = std::multiset<std::string>;

std::string baris(const std::string& tabel, const std::string& kunci, const std::string& jenis, const json& sebelum,
                  const json& sesudah) {
    return tabel + " " + kunci + " " + jenis + " " + sebelum.dump() + " " + sesudah.dump();
}

// What changed between two pictures, worked out here on its own: deleted and
// inserted rows with every column, updated rows with their changed columns.
Perubahan selisih(const Potret& a, const Potret& b) {
    Perubahan out;
    for (const auto& [tabel, _] : kTabel) {
        const auto& lama = a.at(tabel);
        const auto& baru = b.at(tabel);
        for (const auto& [kunci, row] : lama) {
            auto it = baru.find(kunci);
            if (it == baru.end()) {
                out.insert(baris(tabel, kunci, "delete", row, nullptr));
                continue;
            }
            json sebelum = json::object(), sesudah = json::object();
            for (const auto& [kolom, nilai] : it->second.items()) {
                if (row[kolom] != nilai) {
                    sebelum[kolom] = row[kolom];
                    sesudah[kolom] = nilai;
                }
            }
            if (!sesudah.empty()) out.insert(baris(tabel, kunci, "update", sebelum, sesudah));
        }
        for (const auto& [kunci, row] : baru) {
            if (!lama.count(kunci)) out.insert(baris(tabel, kunci, "insert", nullptr, row));
        }
    }
    return out;
}

// The recorded rows in the same terms, whatever identity the journal used:
// a key of several columns and a whole row image are taken back to the
// fixture's own key column, and a whole-row update to its changed columns.
Perubahan perubahan(const std::vector<RiwayatBaris>& rows) {
    Perubahan out;
    for (const auto& r : rows) {
        std::string kolomKunci;
        for (const auto& [tabel, kunci] : kTabel) {
            if (tabel == r.tabel) kolomKunci = kunci;
        }
        if (r.identitas == kIdentitasBarisUtuh) {
            const json& gambar = r.jenis == "insert" ? r.sesudah : r.sebelum;
            json sebelum = r.sebelum, sesudah = r.sesudah;
            if (r.jenis == "update") {
                sebelum = json::object();
                sesudah = json::object();
                for (const auto& [kolom, nilai] : r.sesudah.items()) {
                    if (r.sebelum[kolom] != nilai) {
                        sebelum[kolom] = r.sebelum[kolom];
                        sesudah[kolom] = nilai;
                    }
                }
            }
            out.insert(baris(r.tabel, gambar.value(kolomKunci, ""), r.jenis, sebelum, sesudah));
        } else if (r.identitas.find(',') != std::string::npos) {
            out.insert(baris(r.tabel, json::parse(r.kunci).value(kolomKunci, ""), r.jenis, r.sebelum, r.sesudah));
        } else {
            out.insert(baris(r.tabel, r.kunci, r.jenis, r.sebelum, r.sesudah));
        }
    }
    return out;
}

// The report tables a class move carries along: a school's database may give
// them no key, a key of one column or one of several.
const char* const kTabelRapor[] = {"tabel_cat_wali",  "tabel_nilai_formatif",   "tabel_sumatif_pas",
                                   "tabel_deskripsi", "tabel_deskripsi_tengah", "tabel_ptspas"};

enum class Kunci { Tunggal, Gabungan, Tanpa };

std::string kolomId(const std::string& tabel) {
    for (const auto& [t, kunci] : kTabel) {
        if (t == tabel) return kunci;
    }
    return "";
}

// Whom a report row belongs to: the student, or the membership.
std::string pemilik(const std::string& tabel) {
    return tabel == "tabel_deskripsi" || tabel == "tabel_deskripsi_tengah" || tabel == "tabel_ptspas"
               ? "anggota_rombel_id"
               : "peserta_didik_id";
}

// Gives the report tables the key of that kind in place of the one they have.
std::string kunciRapor(Kunci kunci) {
    std::string out;
    for (const std::string tabel : kTabelRapor) {
        out += "ALTER TABLE " + tabel + " DROP CONSTRAINT IF EXISTS " + tabel + "_pkey;";
        if (kunci == Kunci::Tunggal) out += "ALTER TABLE " + tabel + " ADD PRIMARY KEY (" + kolomId(tabel) + ");";
        if (kunci == Kunci::Gabungan)
            out += "ALTER TABLE " + tabel + " ADD PRIMARY KEY (" + pemilik(tabel) + ", " + kolomId(tabel) + ");";
    }
    return out;
}

class UjiRiwayat : public uji::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        app().setAdminSession(true);
        app().setAdminName("Administrator Sekolah");
    }

    // One call through the operation table, as the page makes it.
    json panggil(App& a, const std::string& operasi, const json& args) {
        auto r = callOperation(a, operasi, args.dump());
        EXPECT_TRUE(r.ok) << operasi << ": " << r.json;
        return r.ok && !r.json.empty() ? json::parse(r.json) : json();
    }
    ActionResponse tulis(const std::string& operasi, const json& args) {
        return panggil(app(), operasi, args).get<ActionResponse>();
    }
    RiwayatDaftar daftar(const json& filter = json::object()) {
        return panggil(app(), "GetRiwayat", json::array({filter})).get<RiwayatDaftar>();
    }
    RiwayatDetail detail(std::int64_t id) {
        return panggil(app(), "GetRiwayatDetail", json::array({id})).get<RiwayatDetail>();
    }
    std::int64_t terakhir() {
        auto d = daftar();
        return d.entri.empty() ? 0 : d.entri.front().id;
    }
    ActionResponse batalkan(std::int64_t id) { return tulis("BatalkanRiwayat", json::array({id})); }

    // Every table through one session: a session each costs more than its read.
    Potret potret() {
        Potret p;
        auto cx = uji::koneksiAdmin(dbname_);
        pqxx::nontransaction tx(*cx);
        for (const auto& [tabel, kunci] : kTabel) {
            auto& rows = p[tabel];
            for (const auto& r : tx.exec("SELECT " + kunci + "::text, row_to_json(t)::text FROM " + tabel + " t"))
                rows[r[0].c_str()] = json::parse(r[1].c_str());
        }
        return p;
    }

    // The next start of the program on `s` (the test's database by
    // default), with the pool opened; `tanpaJurnal`: from no journal file.
    void mulaiLagi(std::optional<Settings> s = std::nullopt, bool tanpaJurnal = false) {
        app_.reset();
        if (tanpaJurnal) {
            for (const char* akhiran : {"", "-wal", "-shm"}) fs::remove((dataDir_ / kJournalFile).string() + akhiran);
        }
        app_ = std::make_unique<App>(s.value_or(uji::settingsUji(dbname_, dataDir_)));
        ::testing::internal::CaptureStdout();
        app_->openPool();
        ::testing::internal::GetCapturedStdout();
        app().setAdminSession(true);
    }
#ifndef _WIN32  // kills, sockets, file modes and deleting an open file are POSIX here
    // Settings through `proxy` to the test's database.
    Settings lewat(const uji::TcpProxy& proxy) {
        Settings s = uji::settingsUji(dbname_, dataDir_);
        s.rapor.port = proxy.port();
        return s;
    }
#endif

    // Runs SQL on the journal file directly (as a test-only fault, say).
    void sqlite(const std::string& statement) { ASSERT_EQ(uji::runOnJournal(dataDir_ / kJournalFile, statement), ""); }
};

// ---- every write: exactly its rows, and back -----------------------------------

// The same writes on the report tables as the fixture keys them (one
// column), with keys of two columns, and with no key at all.
class UjiRiwayatSkema : public UjiRiwayat, public ::testing::WithParamInterface<Kunci> {
protected:
    void SetUp() override {
        UjiRiwayat::SetUp();
        if (GetParam() != Kunci::Tunggal) sql(kunciRapor(GetParam()));
    }
};

INSTANTIATE_TEST_SUITE_P(KunciRapor, UjiRiwayatSkema, ::testing::Values(Kunci::Tunggal, Kunci::Gabungan, Kunci::Tanpa),
                         [](const auto& info) {
                             return info.param == Kunci::Tunggal    ? std::string("Tunggal")
                                    : info.param == Kunci::Gabungan ? std::string("Gabungan")
                                                                    : std::string("Tanpa");
                         });

TEST_P(UjiRiwayatSkema, SetiapTulisanTercatatPersisDanDapatDibatalkan) {
    const json murid01 = {{"peserta_didik_id", idSiswa("01")},
                          {"alamat_siswa", "Jl. Flamboyan 3"},
                          {"status_dalam_kel", "Anak Tiri"},
                          {"anak_ke", "2"},
                          {"sekolah_asal", "SD Negeri 1"},
                          {"diterima_kelas", "VII"},
                          {"alamat_ortu", "Jl. Flamboyan 3"},
                          {"telepon_ortu", "0812"},
                          {"alamat_wali", ""},
                          {"telepon_wali", ""}};
    json murid05 = murid01;
    murid05["peserta_didik_id"] = idSiswa("05");  // no complement row yet: inserted

    struct Kasus {
        const char* nama;
        const char* operasi;
        json args;
        std::size_t palingSedikit;  // rows the fixture makes it change, at least
    };
    const Kasus kasus[] = {
        {"student save over a complement row", "UpdateDataMurid", json::array({murid01}), 2},
        {"student save creating its complement row", "UpdateDataMurid", json::array({murid05}), 2},
        {"completion of complements", "PerbaikiPelengkap", json::array({"20251"}), 10},
        {"parents' addresses, overwriting", "IsiAlamatOrtu", json::array({"20251", true}), 10},
        {"parents' addresses, empty ones", "IsiAlamatOrtu", json::array({"20251", false}), 10},
        {"adding a local teacher", "SimpanGuruLokal",
         json::array({"Budi Santoso", "", "L", "Garut", "1990-02-03", "20251"}), 3},
        {"activating one local teacher", "ToggleStatusGuru", json::array({idGuru("12"), 0}), 1},
        {"switching all local teachers", "KelolaSemuaLokal", json::array(), 1},
        {"deleting a pending teacher", "HapusGuruLokal", json::array({idGuru("12")}), 3},
        {"homeroom teacher", "UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")}), 1},
        {"subject teacher with a new registration", "UpdateGuruMapel",
         json::array({idPembelajaran("7a", "10"), idGuru("07"), "20251"}), 2},
        {"clearing a subject teacher", "UpdateGuruMapel", json::array({idPembelajaran("7a", "04"), "", "20251"}), 1},
        {"class move with report rows", "PindahAnggotaKelas",
         json::array({"20251", idKelas("7b"), json::array({idAnggota("01"), idAnggota("02")})}), 12},
        {"re-alignment of report rows", "SelaraskanRapor", json::array({"20251", json::array({idSiswa("01")})}), 1},
        {"address pull", "JalankanTarikAlamat", json::array(), 27},
    };

    const Potret awal = potret();
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        auto hasil = tulis(k.operasi, k.args);
        ASSERT_EQ(hasil.status, "success") << hasil.message;
        const Potret setelah = potret();
        const Perubahan diharapkan = selisih(awal, setelah);
        ASSERT_GE(diharapkan.size(), k.palingSedikit);

        const std::int64_t id = terakhir();
        const RiwayatDetail entri = detail(id);
        EXPECT_EQ(entri.operasi, k.operasi);
        EXPECT_EQ(entri.status, "berhasil");
        EXPECT_EQ(entri.pesan, hasil.message);
        EXPECT_EQ(entri.pengguna, "Administrator Sekolah");
        EXPECT_EQ(entri.argumen, k.args);
        EXPECT_EQ(entri.catatan, "");
        EXPECT_TRUE(entri.bisa_dibatalkan);
        EXPECT_EQ(perubahan(netChanges(entri.baris)), diharapkan);

        auto batal = batalkan(id);
        ASSERT_EQ(batal.status, "success") << batal.message;
        EXPECT_EQ(batal.message, "Entri #" + std::to_string(id) + " dibatalkan: " + std::to_string(diharapkan.size()) +
                                     " baris dipulihkan.");
        EXPECT_EQ(selisih(awal, potret()), Perubahan{}) << "the undo restores every row exactly";

        // The undo is an entry of its own that records the way back.
        const RiwayatDetail undo = detail(terakhir());
        EXPECT_EQ(undo.operasi, "BatalkanRiwayat");
        EXPECT_EQ(undo.membatalkan, id);
        EXPECT_EQ(perubahan(undo.baris), selisih(setelah, awal));
        EXPECT_EQ(detail(id).dibatalkan_oleh, undo.id);
        EXPECT_FALSE(detail(id).bisa_dibatalkan);
    }
}

// ---- what the entries say ------------------------------------------------------

TEST_F(UjiRiwayat, EntriMenyebutNamaYangTerbaca) {
    ASSERT_EQ(tulis("PindahAnggotaKelas", json::array({"20251", idKelas("8a"), json::array({idAnggota("01")})})).status,
              "success");
    const RiwayatDetail d = detail(terakhir());
    EXPECT_EQ(d.judul, "Pindah 1 murid ke kelas lain");
    ASSERT_FALSE(d.baris.empty());
    for (const auto& b : d.baris) EXPECT_EQ(b.nama, "Zahra Aulia Putri") << b.tabel;
    EXPECT_EQ(d.nama.at(idKelas("7a")), "7A");
    EXPECT_EQ(d.nama.at(idKelas("8a")), "8A");
    EXPECT_EQ(d.nama.at(idKelas("7b")), "7B");  // the stray report row's class

    // A deleted teacher is named by the row the entry kept.
    ASSERT_EQ(tulis("HapusGuruLokal", json::array({idGuru("12")})).status, "success");
    for (const auto& b : detail(terakhir()).baris) EXPECT_EQ(b.nama, "Rudi Hartono") << b.tabel;

    // An address copy names each complement row by its student.
    ASSERT_EQ(tulis("IsiAlamatOrtu", json::array({"20251", false})).status, "success");
    const RiwayatDetail salin = detail(terakhir());
    std::set<std::string> nama;
    for (const auto& b : salin.baris) nama.insert(b.nama);
    EXPECT_TRUE(nama.count("Bagas Prasetyo"));
    EXPECT_FALSE(nama.count(""));
}

TEST_F(UjiRiwayat, TulisanGagalTercatatTanpaBaris) {
    const Potret awal = potret();
    auto hasil = tulis("UpdateDataMurid", json::array({{{"peserta_didik_id", "bukan-uuid"}}}));
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
    const RiwayatDetail d = detail(terakhir());
    EXPECT_EQ(d.status, "gagal");
    EXPECT_EQ(d.pesan, hasil.message);
    EXPECT_TRUE(d.baris.empty());
    EXPECT_FALSE(d.bisa_dibatalkan);
    EXPECT_EQ(batalkan(d.id).message, "Entri #" + std::to_string(d.id) + " tidak mengubah baris apa pun.");

    // A commit that fails takes its rows out of the entry again.
    sql("CREATE FUNCTION gagal() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'uji: commit ditolak'; "
        "END $$");
    sql("CREATE CONSTRAINT TRIGGER gagal AFTER UPDATE ON tabel_siswa_pelengkap DEFERRABLE INITIALLY DEFERRED FOR EACH "
        "ROW EXECUTE FUNCTION gagal()");
    hasil = tulis("IsiAlamatOrtu", json::array({"20251", true}));
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal menyimpan perubahan: uji: commit ditolak");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
    const RiwayatDetail gagal = detail(terakhir());
    EXPECT_EQ(gagal.status, "gagal");
    EXPECT_TRUE(gagal.baris.empty());
}

// The rows before a write are read without a savepoint; an id the read
// cannot take spoils its transaction, and the write runs once more with the
// read under a savepoint: the answer is the one the write gives unrecorded.
TEST_F(UjiRiwayat, IdYangTidakTerbacaDijawabSepertiTanpaRiwayat) {
    App tanpa(uji::settingsUji(dbname_, dataDir_ / "tidak-ada"));
    tanpa.openPool();
    tanpa.setAdminSession(true);
    const Potret awal = potret();
    for (const auto& [operasi, args] : std::vector<std::pair<std::string, json>>{
             {"UpdateDataMurid", json::array({{{"peserta_didik_id", "bukan-uuid"}, {"anak_ke", "1"}}})},
             {"ToggleStatusGuru", json::array({"bukan-uuid", 0})},
             {"UpdateGuruMapel", json::array({"bukan-uuid", "", "20251"})},
             {"UpdateWaliKelas", json::array({"bukan-uuid", idGuru("03")})},
         }) {
        SCOPED_TRACE(operasi);
        const auto hasil = tulis(operasi, args);
        EXPECT_EQ(hasil.status, "error");
        EXPECT_EQ(hasil.message, panggil(tanpa, operasi, args)["message"].get<std::string>());
        const RiwayatDetail d = detail(terakhir());
        EXPECT_EQ(d.operasi, operasi);
        EXPECT_EQ(d.status, "gagal");
        EXPECT_TRUE(d.baris.empty());
    }
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
}

// An operation that throws after its entry was opened: the entry is closed
// as failed rather than left "menunggu" for the rest of the session.
TEST_F(UjiRiwayat, OperasiYangMelemparMenutupEntrinyaSebagaiGagal) {
    Journal::Header header;
    header.waktu = "2025-01-10 09:00:00";
    header.operasi = "UpdateWaliKelas";
    header.judul = "Ubah wali kelas";
    header.argumen = "[]";
    header.basis = databaseLabel(app().settings().rapor);
    try {
        JournalCall call(&app().journal(), header, {"tabel_kelas"});
        call.beforeCommit(
            {{"tabel_kelas", idKelas("8b"), "update", {{"ptk_id", nullptr}}, {{"ptk_id", idGuru("03")}}, "", ""}}, "");
        ASSERT_NE(call.id(), 0);
        EXPECT_EQ(detail(call.id()).status, "menunggu");
        throw std::runtime_error("uji: operasi gagal");
    } catch (const std::runtime_error&) {
    }
    const RiwayatDetail d = detail(terakhir());
    EXPECT_EQ(d.status, "gagal");
    EXPECT_EQ(d.pesan, "Operasi berhenti sebelum selesai.");
    EXPECT_EQ(d.baris.size(), 1u) << "its rows may have been committed: they stay, and it can be undone";
    EXPECT_TRUE(d.bisa_dibatalkan);
}

TEST_F(UjiRiwayat, DaftarTerbaruDuluDenganSaringanDanHalaman) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    ASSERT_EQ(tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")})).status, "success");
    sqlite("UPDATE entri SET waktu = '2025-01-10 09:00:00' WHERE id = 1");

    auto semua = daftar();
    EXPECT_TRUE(semua.tersedia);
    EXPECT_EQ(semua.total, 4);
    ASSERT_EQ(semua.entri.size(), 4u);
    EXPECT_EQ(semua.entri[0].operasi, "UpdateWaliKelas");
    EXPECT_EQ(semua.entri[0].judul, "Ubah wali kelas");
    EXPECT_EQ(semua.entri[0].jumlah_baris, 1);
    EXPECT_EQ(semua.entri[3].id, 1);
    EXPECT_GT(semua.ukuran_berkas, 0);
    EXPECT_EQ(semua.hari_simpan, 180);
    EXPECT_EQ(semua.per_halaman, kJournalPageSize);

    EXPECT_EQ(daftar({{"operasi", "KelolaSemuaLokal"}}).total, 3);
    EXPECT_EQ(daftar({{"dari", "2025-01-10"}, {"sampai", "2025-01-10"}}).total, 1);
    EXPECT_EQ(daftar({{"sampai", "2025-01-09"}}).total, 0);
    EXPECT_EQ(daftar({{"dari", "2025-01-11"}}).total, 3);
    EXPECT_EQ(daftar({{"dari", "bukan tanggal"}}).total, 4) << "a malformed date is no bound";
    auto kosong = daftar({{"halaman", 2}});
    EXPECT_EQ(kosong.total, 4);
    EXPECT_TRUE(kosong.entri.empty());

    // A filter of the wrong type is refused before anything runs.
    EXPECT_FALSE(callOperation(app(), "GetRiwayat", R"([{"halaman": "dua"}])").ok);
    // Behind the login, like every data operation.
    app().setAdminSession(false);
    EXPECT_EQ(panggil(app(), "GetRiwayat", json::array({json::object()}))["total"], 0);
    EXPECT_EQ(panggil(app(), "BatalkanRiwayat", json::array({1}))["message"], kPesanSesiBerakhir);
}

// ---- undo refused -----------------------------------------------------------------

TEST_F(UjiRiwayat, PembatalanDitolakBilaBarisBerubah) {
    ASSERT_EQ(tulis("IsiAlamatOrtu", json::array({"20251", false})).status, "success");
    const std::int64_t salin = terakhir();
    // Someone else changes one of the copied addresses afterwards.
    sql("UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Jl. Lain 9' WHERE peserta_didik_id = '" + idSiswa("03") + "'");
    const Potret sebelum = potret();

    auto hasil = batalkan(salin);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(selisih(sebelum, potret()), Perubahan{}) << "nothing is restored";
    EXPECT_NE(hasil.message.find("Entri #" + std::to_string(salin) +
                                 " tidak dibatalkan dan tidak ada yang dipulihkan: 1 baris sudah berubah"),
              std::string::npos)
        << hasil.message;
    EXPECT_NE(hasil.message.find("- tabel_siswa_pelengkap Bagas Prasetyo (" + idPelengkap("03") +
                                 "): alamat_ortu sekarang \"Jl. Lain 9\", seharusnya \"Jl. Kenanga No. 7\""),
              std::string::npos)
        << hasil.message;
    EXPECT_EQ(hasil.message.find("diubah oleh entri"), std::string::npos) << "no entry of the journal changed it";
    EXPECT_TRUE(detail(salin).bisa_dibatalkan) << "still undoable once the row is put back";

    // Changed by a newer entry of the journal: the answer names that entry.
    sql("UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Jl. Kenanga No. 7' WHERE peserta_didik_id = '" +
        idSiswa("03") + "'");
    json simpan = {
        {"peserta_didik_id", idSiswa("03")}, {"alamat_siswa", "  Jl. Kenanga No. 7  "}, {"alamat_ortu", "Jl. Baru 1"}};
    ASSERT_EQ(tulis("UpdateDataMurid", json::array({simpan})).status, "success");
    const RiwayatEntri baru = daftar().entri.front();
    hasil = batalkan(salin);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_NE(hasil.message.find("alamat_ortu sekarang \"Jl. Baru 1\", seharusnya \"Jl. Kenanga No. 7\"; diubah oleh "
                                 "entri #" +
                                 std::to_string(baru.id) + " (UpdateDataMurid, " + baru.waktu + ")"),
              std::string::npos)
        << hasil.message;

    // Undo the newer one first, and the older one goes back too.
    ASSERT_EQ(batalkan(baru.id).status, "success");
    ASSERT_EQ(batalkan(salin).status, "success");
}

TEST_F(UjiRiwayat, BarisTerhapusAtauMunculLagiMenolakPembatalan) {
    ASSERT_EQ(tulis("SimpanGuruLokal", json::array({"Budi Santoso", "", "L", "Garut", "1990-02-03", "20251"})).status,
              "success");
    const std::int64_t tambah = terakhir();
    sql("DELETE FROM tabel_ptk_pelengkap WHERE ptk_id IN (SELECT ptk_id FROM tabel_ptk WHERE nama = 'Budi Santoso')");
    auto hasil = batalkan(tambah);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_NE(hasil.message.find("tabel_ptk_pelengkap Budi Santoso"), std::string::npos) << hasil.message;
    EXPECT_NE(hasil.message.find("baris sudah dihapus"), std::string::npos) << hasil.message;
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Santoso'"), "1") << "nothing is restored";

    ASSERT_EQ(tulis("HapusGuruLokal", json::array({idGuru("12")})).status, "success");
    const std::int64_t hapus = terakhir();
    sql("INSERT INTO tabel_ptk (ptk_id, nama, status_keaktifan_id, soft_delete, jenis_ptk_id) VALUES ('" +
        idGuru("12") + "', 'Rudi Hartono', 3, 1, 92)");
    hasil = batalkan(hapus);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_NE(hasil.message.find("baris yang dihapus sudah ada lagi"), std::string::npos) << hasil.message;
}

// Rows on a table without a key are found by their whole image: a row whose
// image changed since refuses the undo, named by what the entry left.
TEST_F(UjiRiwayat, BarisTanpaKunciYangBerubahMenolakPembatalan) {
    sql(kunciRapor(Kunci::Tanpa));
    ASSERT_EQ(tulis("PindahAnggotaKelas", json::array({"20251", idKelas("8a"), json::array({idAnggota("01")})})).status,
              "success");
    const std::int64_t pindah = terakhir();
    sql("UPDATE tabel_cat_wali SET catatan = 'diubah orang lain' WHERE peserta_didik_id = '" + idSiswa("01") + "'");
    const Potret sebelum = potret();
    auto hasil = batalkan(pindah);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(selisih(sebelum, potret()), Perubahan{}) << "nothing is restored";
    EXPECT_NE(hasil.message.find("- tabel_cat_wali Zahra Aulia Putri"), std::string::npos) << hasil.message;
    EXPECT_NE(hasil.message.find("tidak ada lagi baris yang isinya persis"), std::string::npos) << hasil.message;
}

// Keys changed between the write and the undo (the report-card application's
// schema was upgraded): the entry is refused, never restored by another key.
TEST_F(UjiRiwayat, KunciTabelBerubahMenolakPembatalan) {
    struct Kasus {
        const char* nama;
        Kunci sebelum;
        Kunci sesudah;
        std::string kelas;
        std::string bagian;  // part of the refusal naming the two identities
    };
    const Kasus kasus[] = {
        {"single key dropped", Kunci::Tunggal, Kunci::Tanpa, idKelas("8a"), "; sekarang: baris utuh)"},
        {"no key, then a key of two columns", Kunci::Tanpa, Kunci::Gabungan, idKelas("7b"), "(tercatat: baris utuh; "},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        sql(kunciRapor(k.sebelum));
        ASSERT_EQ(tulis("PindahAnggotaKelas", json::array({"20251", k.kelas, json::array({idAnggota("01")})})).status,
                  "success");
        const std::int64_t pindah = terakhir();
        sql(kunciRapor(k.sesudah));
        const Potret sebelum = potret();
        auto hasil = batalkan(pindah);
        EXPECT_EQ(hasil.status, "error");
        EXPECT_EQ(hasil.message.rfind("Entri #" + std::to_string(pindah) + " tidak dapat dibatalkan: kunci tabel ", 0),
                  0u)
            << hasil.message;
        EXPECT_NE(hasil.message.find(" sudah berubah sejak entri itu "), std::string::npos) << hasil.message;
        EXPECT_NE(hasil.message.find(k.bagian), std::string::npos) << hasil.message;
        EXPECT_NE(hasil.message.find("Tidak ada yang dipulihkan."), std::string::npos) << hasil.message;
        EXPECT_EQ(selisih(sebelum, potret()), Perubahan{}) << "nothing is restored";
    }
}

// ---- undo of an undo, and all or nothing -------------------------------------------

// A copy of the database made after an entry (last year's database kept
// beside this year's, say) holds the same rows with the same values: an
// undo there would write into the wrong database. It is refused there, and
// the entry stays undoable where it was made.
TEST_F(UjiRiwayat, PembatalanHanyaDiDatabaseYangDiubah) {
    ASSERT_EQ(tulis("IsiAlamatOrtu", json::array({"20251", true})).status, "success");
    const std::int64_t id = terakhir();
    const std::string basis = databaseLabel(app().settings().rapor);
    EXPECT_EQ(detail(id).basis, basis);
    EXPECT_FALSE(detail(id).basis_lain);

    const std::string salinan = dbname_ + "_salinan";
    const std::string alamat01 =
        "SELECT alamat_ortu FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + idSiswa("01") + "'";
    app_.reset();
    {
        auto cx = uji::koneksiAdmin();
        pqxx::nontransaction tx(*cx);
        tx.exec("CREATE DATABASE " + tx.quote_name(salinan) + " TEMPLATE " + tx.quote_name(dbname_));
    }
    {
        App lain(uji::settingsUji(salinan, dataDir_));
        lain.openPool();
        lain.setAdminSession(true);
        const auto daftarLain = panggil(lain, "GetRiwayat", json::array({json::object()})).get<RiwayatDaftar>();
        ASSERT_EQ(daftarLain.entri.size(), 1u);
        EXPECT_FALSE(daftarLain.entri[0].bisa_dibatalkan);
        const auto detailLain = panggil(lain, "GetRiwayatDetail", json::array({id})).get<RiwayatDetail>();
        EXPECT_TRUE(detailLain.basis_lain);
        EXPECT_FALSE(detailLain.bisa_dibatalkan);

        auto cx = uji::koneksiAdmin(salinan);
        const std::string sebelum = pqxx::nontransaction(*cx).exec1(alamat01)[0].c_str();
        const auto hasil = panggil(lain, "BatalkanRiwayat", json::array({id})).get<ActionResponse>();
        EXPECT_EQ(hasil.status, "error");
        EXPECT_EQ(hasil.message, "Entri #" + std::to_string(id) + " mengubah database lain (" + basis +
                                     "). Hubungkan program ke database itu untuk membatalkannya.");
        EXPECT_EQ(pqxx::nontransaction(*cx).exec1(alamat01)[0].c_str(), sebelum) << "the copy is left as it is";
    }
    {
        auto cx = uji::koneksiAdmin();
        pqxx::nontransaction(*cx).exec("DROP DATABASE " + cx->quote_name(salinan) + " WITH (FORCE)");
    }

    app_ = std::make_unique<App>(uji::settingsUji(dbname_, dataDir_));
    app_->openPool();
    app().setAdminSession(true);
    EXPECT_TRUE(detail(id).bisa_dibatalkan);
    EXPECT_EQ(batalkan(id).status, "success");
}

TEST_F(UjiRiwayat, PembatalanDapatDibatalkanLagi) {
    const Potret awal = potret();
    ASSERT_EQ(tulis("PerbaikiPelengkap", json::array({"20251"})).status, "success");
    const std::int64_t perbaiki = terakhir();
    const Potret setelah = potret();

    ASSERT_EQ(batalkan(perbaiki).status, "success");
    const std::int64_t undo = terakhir();
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
    EXPECT_EQ(batalkan(perbaiki).message,
              "Entri #" + std::to_string(perbaiki) + " sudah dibatalkan oleh entri #" + std::to_string(undo) + ".");

    ASSERT_EQ(batalkan(undo).status, "success");
    const std::int64_t redo = terakhir();
    EXPECT_EQ(selisih(potret(), setelah), Perubahan{}) << "the completion is back, with the same row keys";
    EXPECT_EQ(detail(undo).dibatalkan_oleh, redo);
    EXPECT_EQ(detail(perbaiki).dibatalkan_oleh, undo) << "the first entry stays undone by its undo";

    ASSERT_EQ(batalkan(redo).status, "success");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
}

TEST_F(UjiRiwayat, PembatalanSemuaAtauTidakSamaSekali) {
    const Potret awal = potret();
    ASSERT_EQ(tulis("HapusGuruLokal", json::array({idGuru("12")})).status, "success");
    const std::int64_t hapus = terakhir();
    const Potret setelah = potret();

    // The last row to come back is refused by a test-only trigger: the
    // teacher and the registration put back before it must go again.
    sql("CREATE FUNCTION tolak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END "
        "$$");
    sql("CREATE TRIGGER tolak BEFORE INSERT ON tabel_ptk_pelengkap FOR EACH ROW EXECUTE FUNCTION tolak()");
    auto hasil = batalkan(hapus);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal membatalkan entri: uji: ditolak");
    EXPECT_EQ(selisih(setelah, potret()), Perubahan{});
    EXPECT_EQ(daftar().entri.front().status, "gagal");
    EXPECT_TRUE(detail(hapus).bisa_dibatalkan);

    sql("DROP TRIGGER tolak ON tabel_ptk_pelengkap");
    ASSERT_EQ(batalkan(hapus).status, "success");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
}

// ---- concurrency ---------------------------------------------------------------

// A writer outside the program holds a row the copy will change. The copy
// waits for it and records the value that writer committed, not the one it
// saw before: undoing the copy gives back exactly that writer's value.
TEST_F(UjiRiwayat, PenulisLainMenungguDanTercatatPersis) {
    auto luar = uji::koneksiAdmin(dbname_);
    pqxx::work tx(*luar);
    tx.exec("UPDATE tabel_siswa_pelengkap SET alamat_ortu = NULL, telepon_ortu = '0899' WHERE peserta_didik_id = '" +
            idSiswa("01") + "'");

    auto salin = std::async(std::launch::async, [&] { return tulis("IsiAlamatOrtu", json::array({"20251", true})); });
    ASSERT_TRUE(tungguSesi(1)) << "the copy waits for the row";
    tx.commit();
    ASSERT_EQ(salin.get().status, "success");

    const RiwayatDetail d = detail(terakhir());
    bool ketemu = false;
    for (const auto& b : d.baris) {
        if (b.kunci != idPelengkap("01")) continue;
        ketemu = true;
        EXPECT_EQ(b.sebelum, json({{"alamat_ortu", nullptr}}));
    }
    EXPECT_TRUE(ketemu);
    const Potret setelahLuar = [&] {
        EXPECT_EQ(batalkan(d.id).status, "success");
        return potret();
    }();
    EXPECT_EQ(setelahLuar.at("tabel_siswa_pelengkap").at(idPelengkap("01"))["alamat_ortu"], nullptr);
    EXPECT_EQ(setelahLuar.at("tabel_siswa_pelengkap").at(idPelengkap("01"))["telepon_ortu"], "0899");
}

// Two journaled writes on the same rows at once: the second waits for the
// first, records the first one's result as its "before", and each entry
// undoes exactly its own part, newest first.
TEST_F(UjiRiwayat, DuaTulisanBersamaan) {
    const Potret awal = potret();
    // The first write holds its rows a moment longer (test-only trigger).
    sql("CREATE FUNCTION lambat() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.3); RETURN NEW; END "
        "$$");
    sql("CREATE TRIGGER lambat BEFORE UPDATE ON tabel_siswa_pelengkap FOR EACH ROW WHEN (NEW.status_dalam_kel = "
        "'Anak Kandung' AND OLD.status_dalam_kel IS DISTINCT FROM 'Anak Kandung') EXECUTE FUNCTION lambat()");
    auto perbaiki = std::async(std::launch::async, [&] { return tulis("PerbaikiPelengkap", json::array({"20251"})); });
    ASSERT_TRUE(tungguSesi(1));
    json simpan = {{"peserta_didik_id", idSiswa("03")}, {"status_dalam_kel", "Anak Angkat"}};
    auto murid = std::async(std::launch::async, [&] { return tulis("UpdateDataMurid", json::array({simpan})); });
    ASSERT_EQ(perbaiki.get().status, "success");
    ASSERT_EQ(murid.get().status, "success");
    sql("DROP TRIGGER lambat ON tabel_siswa_pelengkap");

    const auto entri = daftar().entri;
    ASSERT_EQ(entri.size(), 2u);
    ASSERT_EQ(entri[0].operasi, "UpdateDataMurid");
    const RiwayatDetail d = detail(entri[0].id);
    bool ketemu = false;
    for (const auto& b : d.baris) {
        if (b.kunci != idPelengkap("03")) continue;
        ketemu = true;
        EXPECT_EQ(b.sebelum["status_dalam_kel"], "Anak Kandung") << "the completion's value, not the blanks before it";
        EXPECT_EQ(b.sesudah["status_dalam_kel"], "Anak Angkat");
    }
    EXPECT_TRUE(ketemu);

    EXPECT_EQ(batalkan(entri[1].id).status, "error") << "the older one names the newer";
    ASSERT_EQ(batalkan(entri[0].id).status, "success");
    ASSERT_EQ(batalkan(entri[1].id).status, "success");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
}

// ---- the journal file ------------------------------------------------------------

TEST_F(UjiRiwayat, TanpaFolderDataTulisanTetapBerjalan) {
    Settings s = uji::settingsUji(dbname_, dataDir_ / "tidak-ada");
    App tanpa(s);
    tanpa.openPool();
    tanpa.setAdminSession(true);
    auto hasil = panggil(tanpa, "KelolaSemuaLokal", json::array()).get<ActionResponse>();
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk WHERE status_keaktifan_id = 3 AND soft_delete = 0"), "3");
    EXPECT_FALSE(std::filesystem::exists(dataDir_ / "tidak-ada")) << "the program never makes the folder";

    auto d = panggil(tanpa, "GetRiwayat", json::array({json::object()})).get<RiwayatDaftar>();
    EXPECT_FALSE(d.tersedia);
    EXPECT_NE(d.pesan.find("Folder data program tidak ada"), std::string::npos);
    EXPECT_EQ(panggil(tanpa, "BatalkanRiwayat", json::array({1}))["message"], "Riwayat perubahan tidak tersedia.");
}

// A journal that cannot be written is logged and never changes the answer.
TEST_F(UjiRiwayat, JurnalGagalTidakMenghalangiTulisan) {
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");  // makes the file
    sqlite("CREATE TRIGGER uji_tolak BEFORE INSERT ON entri BEGIN SELECT RAISE(ABORT, 'uji: jurnal penuh'); END");
    auto hasil = tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")}));
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(nilai("SELECT ptk_id FROM tabel_kelas WHERE rombongan_belajar_id = '" + idKelas("8b") + "'"),
              idGuru("03"));
    EXPECT_NE(isiLog().find("[WARN] Riwayat perubahan gagal ditulis: uji: jurnal penuh"), std::string::npos);
    EXPECT_EQ(daftar().total, 1);
}

#ifndef _WIN32
// The program dies between the database's commit and the journal's last
// word (the journal's final write fails, then the process is killed): the
// data stays, the journal opens again intact and the entry reads as
// incomplete, still undoable against the rows as they stand.
TEST_F(UjiRiwayat, BerhentiMendadakSetelahCommit) {
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    ASSERT_EQ(daftar().entri.at(0).status, "berhasil");  // its outcome is in the file
    sqlite(
        "CREATE TRIGGER uji_mati BEFORE UPDATE OF status ON entri WHEN NEW.status <> 'menunggu' BEGIN SELECT "
        "RAISE(ABORT, 'uji: berhenti'); END");

    const pid_t anak = fork();
    ASSERT_NE(anak, -1);
    if (anak == 0) {
        // A fresh program on the same database and data folder.
        App lain(uji::settingsUji(dbname_, dataDir_));
        lain.openPool();
        lain.setAdminSession(true);
        auto r = callOperation(lain, "IsiAlamatOrtu", R"(["20251", true])");
        const bool berhasil = r.ok && json::parse(r.json)["status"] == "success";
        std::raise(berhasil ? SIGKILL : SIGTERM);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(anak, &status, 0), anak);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the child's write succeeded before it died";

    sqlite("DROP TRIGGER uji_mati");
    EXPECT_EQ(nilai("SELECT alamat_ortu FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + idSiswa("01") + "'"),
              nilai("SELECT TRIM(alamat_siswa) FROM tabel_siswa WHERE peserta_didik_id = '" + idSiswa("01") + "'"))
        << "the data stays";

    mulaiLagi();  // the next start
    const auto d = daftar();
    ASSERT_EQ(d.total, 2) << "the older entry is intact";
    EXPECT_EQ(d.jumlah_tidak_lengkap, 1);
    EXPECT_EQ(d.entri[0].status, "tidak_lengkap");
    EXPECT_EQ(d.entri[0].operasi, "IsiAlamatOrtu");
    EXPECT_GT(d.entri[0].jumlah_baris, 10);
    EXPECT_TRUE(d.entri[0].bisa_dibatalkan);
    EXPECT_EQ(d.entri[1].status, "berhasil");

    EXPECT_EQ(uji::firstValueOf(dataDir_ / kJournalFile, "PRAGMA integrity_check"), "ok");

    ASSERT_EQ(batalkan(d.entri[0].id).status, "success");
}
#endif

TEST_F(UjiRiwayat, EntriLamaDipangkasSaatMulai) {
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    sqlite("UPDATE entri SET waktu = datetime('now', 'localtime', '-200 days') WHERE id = 1");
    sqlite("UPDATE entri SET waktu = datetime('now', 'localtime', '-100 days') WHERE id = 2");

    app_.reset();
    Settings s = uji::settingsUji(dbname_, dataDir_);
    s.riwayatHari = 180;
    app_ = std::make_unique<App>(s);
    app().setAdminSession(true);
    auto d = daftar();
    ASSERT_EQ(d.total, 2);
    EXPECT_EQ(d.entri[1].id, 2);
    EXPECT_NE(isiLog().find("[INFO] Riwayat perubahan: 1 entri lebih dari 180 hari dihapus"), std::string::npos);

    app_.reset();
    s.riwayatHari = 30;
    app_ = std::make_unique<App>(s);
    app().setAdminSession(true);
    EXPECT_EQ(daftar().total, 1);
}

// ---- the address pull, row by row ----------------------------------------------------

// The large school: 2,000 rows, each locked, written and read again in a
// small transaction of its own, within the pull's own time budget (its
// pauses plus about 5 ms a row, as the pull without a journal).
TEST_F(UjiRiwayat, TarikAlamatMencatatBarisDemiBaris) {
    uji::DapodikCopy dapodik;
    Settings s = uji::settingsUji(dbname_, dataDir_);
    s.dapodik.dbname = dapodik.name();
    mulaiLagi(s);
    loadLargeSchool();
    dapodik.sql(uji::sqlFile("generate_large_dapodik.sql"));
    dapodik.sql(
        "UPDATE peserta_didik SET alamat_jalan = 'Jl. Tambahan No. 1' WHERE peserta_didik_id IN "
        "(SELECT md5('siswa-' || i)::uuid FROM generate_series(40, 880, 40) AS i)");
    const Potret awal = potret();

    // Its time against its pauses is a figure of bench/run, not a test.
    ::testing::internal::CaptureStdout();
    auto hasil = tulis("JalankanTarikAlamat", json::array());
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(hasil.status, "success") << hasil.message;

    const Perubahan diharapkan = selisih(awal, potret());
    EXPECT_GT(diharapkan.size(), 1900u);
    const std::int64_t tarik = terakhir();
    EXPECT_EQ(perubahan(detail(tarik).baris), diharapkan);

    // The same addresses again: nothing changes, nothing is recorded.
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(tulis("JalankanTarikAlamat", json::array()).status, "success");
    ::testing::internal::GetCapturedStdout();
    const auto lagi = daftar().entri.front();
    EXPECT_EQ(lagi.jumlah_baris, 0);
    EXPECT_FALSE(lagi.bisa_dibatalkan);

    ASSERT_EQ(batalkan(tarik).status, "success");
    EXPECT_EQ(selisih(awal, potret()), Perubahan{});
}

// ---- the journal tells the truth about itself -----------------------------------------

class UjiRiwayatJujur : public UjiRiwayat {};

#ifndef _WIN32
// The program dies after the journal's entry and before the database's
// commit (a deferred trigger holds the commit, then the program is killed
// and its session ended). At the next start the entry, whose rows never
// changed, reads "tidak diterapkan" and cannot be undone, even when the
// first thing the administrator does is the same write again, on report
// tables without a key too: that newer write stays the one to undo.
TEST_F(UjiRiwayatJujur, BerhentiSebelumCommitTidakDiterapkan) {
    struct Kasus {
        const char* nama;
        const char* skema;  // the school's schema for this case
        const char* tabelTertahan;
        const char* operasi;
        json args;
    } kasus[] = {
        // First: a program reads a database's keys once, and the forked
        // program inherits what this one read.
        {"class move on report tables without a key", "tanpa", "tabel_anggotakelas", "PindahAnggotaKelas",
         json::array({"20251", idKelas("8a"), json::array({idAnggota("01"), idAnggota("02")})})},
        {"homeroom teacher", "", "tabel_kelas", "UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")})},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        if (std::string(k.skema) == "tanpa") sql(kunciRapor(Kunci::Tanpa));
        const Potret awal = potret();
        sql(std::string("CREATE FUNCTION uji_tahan_commit() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN PERFORM pg_sleep(60); RETURN NULL; END $$; "
                        "CREATE CONSTRAINT TRIGGER uji_tahan_commit AFTER UPDATE ON ") +
            k.tabelTertahan + " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION uji_tahan_commit()");

        const pid_t anak = fork();
        ASSERT_NE(anak, -1);
        if (anak == 0) {
            App lain(uji::settingsUji(dbname_, dataDir_));
            lain.openPool();
            lain.setAdminSession(true);
            callOperation(lain, k.operasi, k.args.dump());
            _exit(0);
        }
        // The entry is written and the commit waits in the trigger.
        ASSERT_TRUE(tungguSesi(1));
        kill(anak, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(anak, &status, 0), anak);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The dead program's session goes with it (the server would only
        // notice at its next word to the client).
        sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
            "wait_event = 'PgSleep'");
        sql(std::string("DROP TRIGGER uji_tahan_commit ON ") + k.tabelTertahan + "; DROP FUNCTION uji_tahan_commit()");
        ASSERT_EQ(selisih(awal, potret()), Perubahan{}) << "the commit never happened";

        // The next start, and the same write again before the history is seen.
        mulaiLagi();
        ASSERT_EQ(tulis(k.operasi, k.args).status, "success");
        const Potret sesudah = potret();

        const auto d = daftar();
        ASSERT_EQ(d.total, 2);
        const RiwayatEntri& lagi = d.entri[0];
        const RiwayatEntri& mati = d.entri[1];
        EXPECT_EQ(mati.operasi, k.operasi);
        EXPECT_EQ(mati.status, "tidak_diterapkan");
        EXPECT_FALSE(mati.bisa_dibatalkan);
        EXPECT_EQ(d.jumlah_tidak_lengkap, 0);
        const auto jawab = batalkan(mati.id);
        EXPECT_EQ(jawab.status, "error");
        EXPECT_EQ(jawab.message, "Entri #" + std::to_string(mati.id) +
                                     " tidak diterapkan: perubahannya tidak pernah tersimpan ke database (program "
                                     "berhenti atau koneksi terputus sebelumnya), jadi tidak ada yang dibatalkan.");
        EXPECT_EQ(selisih(sesudah, potret()), Perubahan{}) << "the newer write stands";

        EXPECT_EQ(lagi.status, "berhasil");
        ASSERT_EQ(batalkan(lagi.id).status, "success");
        EXPECT_EQ(selisih(awal, potret()), Perubahan{});

        mulaiLagi(std::nullopt, true);  // the next case starts from no journal
    }
}

// The answer to a commit is lost with the connection (a proxy forwards the
// COMMIT and drops what the server answers, or cuts before it leaves; the
// server may stay away meanwhile). The rows are read again on a fresh
// connection and the answer says what happened: never a plain failure for a
// change that stands. The history says the same, and an outcome nobody
// could read is settled once the server is back.
TEST_F(UjiRiwayatJujur, JawabanCommitHilangDiperiksaLagi) {
    struct Kasus {
        const char* nama;
        bool teruskan;  // the COMMIT reaches the server
        bool pergi;     // the server stays away afterwards
        const char* status;
        const char* pesan;
        const char* statusRiwayat;  // once the server is back
    } kasus[] = {
        {"committed", true, false, "success",
         "Wali kelas berhasil diperbarui.\nKoneksi ke database terputus tepat saat menyimpan; sudah diperiksa lagi: "
         "perubahan ini tersimpan.",
         "berhasil"},
        {"never sent", false, false, "error", "Sudah diperiksa lagi: perubahan ini tidak tersimpan.", "gagal"},
        {"committed, server away", true, true, "warning", "Tidak pasti apakah perubahan tersimpan", "tidak_lengkap"},
        {"never sent, server away", false, true, "warning", "Tidak pasti apakah perubahan tersimpan",
         "tidak_diterapkan"},
    };
    const std::string wali =
        "SELECT COALESCE(ptk_id::text, '') FROM tabel_kelas WHERE rombongan_belajar_id = '" + idKelas("8b") + "'";
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        sql("UPDATE tabel_kelas SET ptk_id = NULL WHERE rombongan_belajar_id = '" + idKelas("8b") + "'");
        uji::TcpProxy proxy(std::stoi(uji::envCluster().at("SORVANTA_RAPOR_PORT")));
        mulaiLagi(lewat(proxy), true);

        proxy.cutAt(uji::TcpProxy::query("COMMIT"), k.teruskan, k.pergi);
        const ActionResponse hasil = tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")}));
        ASSERT_TRUE(proxy.cut());
        EXPECT_EQ(hasil.status, k.status);
        EXPECT_NE(hasil.message.find(k.pesan), std::string::npos) << hasil.message;
        EXPECT_EQ(nilai(wali), k.teruskan ? idGuru("03") : "");

        proxy.refuse(false);
        const auto d = daftar();
        ASSERT_EQ(d.total, 1);
        EXPECT_EQ(d.entri[0].status, k.statusRiwayat);
        EXPECT_NE(d.entri[0].pesan.find(k.pesan), std::string::npos) << d.entri[0].pesan;
        EXPECT_EQ(d.entri[0].bisa_dibatalkan, k.teruskan);
        app_.reset();
    }
}

// The address pull loses the answer to one row's write (the statement
// committed, or never reached the server). Retried on a fresh connection,
// the row is found written or not and its change is recorded from the
// address it had at the start, so the entry holds every row the pull
// changed. When the server then stays away, that row counts as one whose
// write may have landed, not as failed; the entry records it as in doubt,
// and its undo restores the others and that row only where it was
// written, naming it.
TEST_F(UjiRiwayatJujur, TarikAlamatJawabanHilang) {
    uji::DapodikCopy dapodik;
    struct Kasus {
        const char* nama;
        bool teruskan;  // the row's write reaches the server
        bool pergi;     // the server stays away afterwards
    } kasus[] = {{"the server answers again", true, false},
                 {"the server stays away", true, true},
                 {"the write never arrived, the server stays away", false, true}};
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        const Potret awal = potret();
        uji::TcpProxy proxy(std::stoi(uji::envCluster().at("SORVANTA_RAPOR_PORT")));
        Settings s = lewat(proxy);
        s.dapodik.dbname = dapodik.name();
        mulaiLagi(s, true);

        proxy.cutAt(uji::TcpProxy::bind("tarik_alamat_catat", 5), k.teruskan, k.pergi);
        ::testing::internal::CaptureStdout();
        const ActionResponse hasil = tulis("JalankanTarikAlamat", json::array());
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(proxy.cut());
        proxy.refuse(false);
        const Perubahan berubah = selisih(awal, potret());
        const RiwayatDetail d = detail(terakhir());
        if (!k.pergi) {
            EXPECT_EQ(hasil.status, "success") << hasil.message;
            EXPECT_EQ(berubah.size(), 27u);
            EXPECT_EQ(perubahan(d.baris), berubah) << "every row the pull changed";
            ASSERT_EQ(batalkan(d.id).status, "success");
            EXPECT_EQ(selisih(awal, potret()), Perubahan{});
        } else {
            EXPECT_EQ(hasil.status, "warning");
            EXPECT_EQ(berubah.size(), k.teruskan ? 5u : 4u) << "four rows and the one whose answer was lost";
            EXPECT_NE(hasil.message.find(" 1 alamat tidak pasti tertulis: koneksi terputus saat menulisnya; periksa "
                                         "alamat murid a1000000-"),
                      std::string::npos)
                << hasil.message;
            EXPECT_NE(hasil.message.find(" 23 alamat gagal ditulis: koneksi ke database terputus."), std::string::npos)
                << hasil.message;
            ASSERT_EQ(d.baris.size(), 5u);
            const auto ragu = std::count_if(d.baris.begin(), d.baris.end(), [](const auto& b) { return b.ragu; });
            EXPECT_EQ(ragu, 1);
            EXPECT_EQ(d.catatan, "");
            EXPECT_TRUE(d.bisa_dibatalkan) << "the doubt is the row's, not the entry's";

            const ActionResponse batal = batalkan(d.id);
            ASSERT_EQ(batal.status, "success") << batal.message;
            EXPECT_NE(batal.message.find(k.teruskan ? "5 baris dipulihkan." : "4 baris dipulihkan."), std::string::npos)
                << batal.message;
            EXPECT_NE(batal.message.find(" (a1000000-"), std::string::npos) << "the row named: " << batal.message;
            EXPECT_NE(batal.message.find(k.teruskan ? "ternyata tertulis, dipulihkan."
                                                    : "ternyata tidak tertulis, dibiarkan."),
                      std::string::npos)
                << batal.message;
            EXPECT_EQ(selisih(awal, potret()), Perubahan{});
        }
        app_.reset();
    }
}
#endif

// An entry whose outcome is unknown and whose rows newer entries changed:
// its rows may hold what they hold because of those (the same change made
// again), so its undo is refused rather than undoing them.
TEST_F(UjiRiwayatJujur, EntriTidakLengkapTidakMembatalkanYangLebihBaru) {
    ASSERT_EQ(tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")})).status, "success");
    const std::int64_t pertama = terakhir();
    sqlite("UPDATE entri SET status = 'tidak_lengkap' WHERE id = " + std::to_string(pertama));
    ASSERT_EQ(tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("05")})).status, "success");
    ASSERT_EQ(tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")})).status, "success");
    const std::int64_t ketiga = terakhir();

    const auto jawab = batalkan(pertama);
    EXPECT_EQ(jawab.status, "error");
    EXPECT_NE(jawab.message.find("tidak pasti apakah perubahannya pernah tersimpan"), std::string::npos)
        << jawab.message;
    EXPECT_NE(jawab.message.find("entri #" + std::to_string(ketiga)), std::string::npos) << jawab.message;
    EXPECT_EQ(nilai("SELECT ptk_id FROM tabel_kelas WHERE rombongan_belajar_id = '" + idKelas("8b") + "'"),
              idGuru("03"));
}

#ifndef _WIN32
// The journal file is deleted, or replaced by another, while the program
// runs: the next write notices, opens a fresh file and is recorded there,
// so the next start still finds it.
TEST_F(UjiRiwayatJujur, BerkasDihapusAtauDigantiDibukaLagi) {
    const fs::path berkas = dataDir_ / kJournalFile;
    struct Kasus {
        const char* nama;
        std::function<void()> ganggu;
    } kasus[] = {
        {"dihapus", [&] { fs::remove(berkas); }},
        {"diganti",
         [&] {
             const fs::path lain = dataDir_ / "lain.sqlite";
             { std::ofstream(lain) << ""; }
             fs::rename(lain, berkas);
         }},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
        k.ganggu();
        const auto hasil = tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")}));
        EXPECT_EQ(hasil.message, "Wali kelas berhasil diperbarui.");
        EXPECT_NE(isiLog().find("dihapus atau diganti saat program berjalan; dibuka lagi"), std::string::npos);

        app_.reset();
        app_ = std::make_unique<App>(uji::settingsUji(dbname_, dataDir_));
        app().setAdminSession(true);
        const auto d = daftar();
        ASSERT_EQ(d.total, 1);
        EXPECT_EQ(d.entri[0].operasi, "UpdateWaliKelas");
        EXPECT_EQ(d.entri[0].status, "berhasil");
        EXPECT_EQ(d.jumlah_tidak_tercatat, 0);
        mulaiLagi(std::nullopt, true);  // the next case starts from no file, with the pool open
    }
}

// The journal's files are made immutable while the program runs: the write
// goes on, its answer gains a line saying it was not recorded, and the
// history says so until the next start.
TEST_F(UjiRiwayatJujur, BerkasTidakDapatDiubahDikatakan) {
    const fs::path berkas = dataDir_ / kJournalFile;
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    auto chattr = [&](const char* tanda) {
        bool semua = true;
        for (const char* akhiran : {"", "-wal"}) {
            const std::string perintah =
                std::string("chattr ") + tanda + " '" + berkas.string() + akhiran + "' 2>/dev/null";
            semua = std::system(perintah.c_str()) == 0 && semua;
        }
        return semua;
    };
    if (!chattr("+i")) {
        chattr("-i");
        GTEST_SKIP() << "chattr +i is not supported here (needs root and a file system with the immutable flag)";
    }
    const auto hasil = tulis("UpdateWaliKelas", json::array({idKelas("8b"), idGuru("03")}));
    const auto d = daftar();
    chattr("-i");

    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, std::string("Wali kelas berhasil diperbarui.\n") + kTidakTercatat);
    EXPECT_EQ(nilai("SELECT ptk_id FROM tabel_kelas WHERE rombongan_belajar_id = '" + idKelas("8b") + "'"),
              idGuru("03"));
    EXPECT_EQ(d.jumlah_tidak_tercatat, 1);
    EXPECT_EQ(d.total, 1);

    // Only this run's count: the next start begins at 0.
    app_.reset();
    app_ = std::make_unique<App>(uji::settingsUji(dbname_, dataDir_));
    app().setAdminSession(true);
    EXPECT_EQ(daftar().jumlah_tidak_tercatat, 0);
}
#endif

// A huge argument is kept cut to 4 KB, by whole characters and marked, in
// the journal and in app.log.
TEST_F(UjiRiwayatJujur, ArgumenBesarDipotong) {
    // 10 MB of a two-byte character: a cut by bytes would split one.
    std::string besar;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) besar += "\xC3\xA9";
    const auto hasil = tulis("UpdateGuruMapel", json::array({besar, "", "20251"}));
    EXPECT_EQ(hasil.status, "error");
    const auto d = detail(terakhir());
    ASSERT_TRUE(d.argumen.is_array());
    const std::string disimpan = d.argumen[0].get<std::string>();
    std::string harapan;
    for (int i = 0; i < 2048; ++i) harapan += "\xC3\xA9";
    EXPECT_EQ(disimpan, harapan + " \xE2\x80\xA6 [dipotong dari 10485760 byte]");

    EXPECT_LT(d.pesan.size(), 4096u + 200u) << "the refusal quoting it is cut too";

    const auto sebelum = isiLog().size();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(callOperation(app(), "LogFrontend", json::array({"INFO", besar}).dump()).ok);
    ::testing::internal::GetCapturedStdout();
    const std::string baru = isiLog().substr(sebelum);
    EXPECT_LT(baru.size(), 4096u + 200u);
    EXPECT_NE(baru.find(harapan + " \xE2\x80\xA6 [dipotong dari 10485760 byte]\n"), std::string::npos);
}

#ifndef _WIN32
// app.log and the journal's files hold personal data: owner-only on Linux,
// whatever the umask.
TEST_F(UjiRiwayatJujur, BerkasHanyaUntukPemilik) {
    const mode_t lama = ::umask(022);
    app_.reset();
    for (const char* nama : {"app.log", "riwayat.sqlite", "riwayat.sqlite-wal", "riwayat.sqlite-shm"})
        fs::remove(dataDir_ / nama);
    app_ = std::make_unique<App>(uji::settingsUji(dbname_, dataDir_));
    ::testing::internal::CaptureStdout();
    app_->openPool();
    ::testing::internal::GetCapturedStdout();
    app().setAdminSession(true);
    ASSERT_EQ(tulis("KelolaSemuaLokal", json::array()).status, "success");
    ::umask(lama);
    for (const char* nama : {"app.log", "riwayat.sqlite", "riwayat.sqlite-wal", "riwayat.sqlite-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dataDir_ / nama).c_str(), &st), 0) << nama;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << nama;
    }
}
#endif

}  // namespace
