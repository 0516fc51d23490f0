/*
 * Tests the list of subject assignments (GetPembelajaranList) and the change of an assignment's
 * teacher (UpdateGuruMapel) against a PostgreSQL database. An assignment normally points to a
 * teacher's registration, not to the teacher, so choosing a teacher first finds or creates a
 * registration for the semester's school year and then updates the assignment. The registration is
 * committed before that update, and several tests pin down what remains when the update fails or
 * matches nothing. The list tests cover order, teacher names and skipped rows; others cover the
 * JSON route, failing steps and two simultaneous calls.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::idGuru;
using uji::idKelas;
// Assignment NN (01-12, in rank order) of a 20251 class.
std::string idPem(const std::string& kode, const std::string& nn) {
    // The last UUID group must come to 12 hex digits, so kode and nn are two characters each: "7a"
    // and "04" give 202517a00004, the id written out in the failure table further down.
    return "b4000000-0000-4000-8000-20251" + kode + "000" + nn;
}

using uji::kSekolah;
// One text for both setting and clearing a teacher.
const std::string kBerhasil = "Guru pengampu mata pelajaran berhasil diperbarui.";

// Helpers that read stored state straight from the tables, and two that work on the returned list,
// so that a test can compare what was written with what is shown.
class UjiPembelajaran : public uji::DbTest {
protected:
    // An assignment's stored teacher column and status, as "terdaftar|status".
    std::string pem(const std::string& id) {
        // Both columns need their own COALESCE: joining with a NULL through || would turn the
        // whole result into NULL.
        return nilai(
            "SELECT COALESCE(ptk_terdaftar_id::text, '<null>') || '|' || "
            "COALESCE(status_di_kurikulum::text, '<null>') FROM tabel_pembelajaran WHERE pembelajaran_id = '" +
            id + "'");
    }
    // A teacher's registrations of one school year, as "sekolah|soft_delete" each.
    std::vector<std::string> pendaftaran(const std::string& ptkId, const std::string& tahun) {
        // The query has no ORDER BY, so the order of several registrations is open. The callers
        // expect none or one, or look only at the size.
        std::vector<std::string> out;
        for (const auto& r : sql("SELECT COALESCE(sekolah_id::text, '<null>') || '|' || soft_delete FROM "
                                 "tabel_ptk_terdaftar WHERE ptk_id = '" +
                                 ptkId + "' AND tahun_ajaran_id = '" + tahun + "'"))
            out.push_back(r[0].c_str());
        return out;
    }
    // Meant for a teacher with exactly one registration in that year, so callers check
    // pendaftaran() first.
    std::string idPendaftaran(const std::string& ptkId, const std::string& tahun) {
        return nilai("SELECT ptk_terdaftar_id FROM tabel_ptk_terdaftar WHERE ptk_id = '" + ptkId +
                     "' AND tahun_ajaran_id = '" + tahun + "'");
    }
    // A fingerprint of both tables the write may touch.
    std::string sidik() {
        // Rows of both tables are cast to text and sorted together, so the hash changes with any
        // added, removed or altered row, but not with the physical row order.
        return nilai(
            "SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT p::text AS t FROM tabel_pembelajaran p "
            "UNION ALL SELECT r::text FROM tabel_ptk_terdaftar r) x");
    }
    // Returns a pointer into the caller's vector, so the list must be kept in a variable for as
    // long as the pointer is used. An id that is not in the list gives nullptr.
    const PembelajaranItem* cari(const std::vector<PembelajaranItem>& daftar, const std::string& id) {
        for (const auto& p : daftar)
            if (p.pembelajaran_id == id) return &p;
        return nullptr;
    }
    // One list row as "mapel|terdaftar|kelas|tingkat|ptk_id|guru|depan|belakang|lengkap".
    static std::string ringkas(const PembelajaranItem& p) {
        // Joining all displayed fields lets one comparison cover a whole row, and a failure prints
        // both versions in full. Empty fields show as adjacent bars.
        return p.nama_mata_pelajaran + "|" + p.ptk_terdaftar_id + "|" + p.nm_kelas + "|" + std::to_string(p.tingkat) +
               "|" + p.ptk_id + "|" + p.nama_guru + "|" + p.gelar_depan + "|" + p.gelar_belakang + "|" +
               p.nama_guru_lengkap;
    }
};

// ---- GetPembelajaranList ---------------------------------------------------

TEST_F(UjiPembelajaran, DaftarFixture) {
    auto daftar = app().GetPembelajaranList("20251");
    // Five classes of twelve subjects. This is an ASSERT because the loops below index up to 59.
    ASSERT_EQ(daftar.size(), 60u);
    // Class by class, each class's twelve subjects in rank order.
    const char* kelas[] = {"7a", "7b", "8a", "8b", "9a"};
    for (int i = 0; i < 60; ++i) {
        // Position i splits into class and subject number: i = 25 gives class 25 / 12 = 2, which
        // is "8a", and number 25 % 12 + 1 = 2, padded to "02".
        const int nomor = i % 12 + 1;
        const std::string nn = (nomor < 10 ? "0" : "") + std::to_string(nomor);
        EXPECT_EQ(daftar[i].pembelajaran_id, idPem(kelas[i / 12], nn)) << i;
        EXPECT_EQ(daftar[i].rombongan_belajar_id, idKelas(kelas[i / 12])) << i;
    }

    // The 8A row of each way a teacher is named.
    const std::vector<std::string> harapan = {
        // A registration of no school year.
        "Pendidikan Agama Islam dan Budi Pekerti|b3000000-0000-4000-8000-000000000010|8A|8|" + idGuru("10") +
            "|Nur Aini||S.Ag.|Nur Aini, S.Ag.",
        "Pendidikan Pancasila|b3000000-0000-4000-8000-202500000005|8A|8|" + idGuru("05") +
            "|Agus Firmansyah||S.Pd., Gr.|Agus Firmansyah, S.Pd., Gr.",
        "Bahasa Indonesia|b3000000-0000-4000-8000-202500000002|8A|8|" + idGuru("02") +
            "|Rina Marlina||S.Pd.|Rina Marlina, S.Pd.",
        "Matematika|b3000000-0000-4000-8000-202500000001|8A|8|" + idGuru("01") +
            "|Suryanto|Drs.|M.Pd.|Drs. Suryanto, M.Pd.",
        "Ilmu Pengetahuan Alam (IPA)|b3000000-0000-4000-8000-202500000003|8A|8|" + idGuru("03") +
            "|Bambang Hermawan||S.Si.|Bambang Hermawan, S.Si.",
        "Ilmu Pengetahuan Sosial (IPS)|b3000000-0000-4000-8000-202500000011|8A|8|" + idGuru("11") +
            "|Fitri Handayani||S.Pd.|Fitri Handayani, S.Pd.",
        "Bahasa Inggris|b3000000-0000-4000-8000-202500000004|8A|8|" + idGuru("04") +
            "|Dewi Sartika||S.Pd.|Dewi Sartika, S.Pd.",
        // The teacher's own id stored where a registration belongs.
        "Seni Budaya|" + idGuru("06") + "|8A|8|" + idGuru("06") + "|Lestari Handayani|Dra.||Dra. Lestari Handayani",
        // A registration of another school year; no complement row.
        "Pendidikan Jasmani, Olahraga, dan Kesehatan (PJOK)|b3000000-0000-4000-8000-202400000013|8A|8|" + idGuru("13") +
            "|Siti Nurjanah|||Siti Nurjanah",
        "Informatika||8A|8||Belum Diatur|||Belum Diatur",
        "Prakarya|b3000000-0000-4000-8000-202500000102|8A|8|" + idGuru("02") +
            "|Rina Marlina||S.Pd.|Rina Marlina, S.Pd.",
        "Bahasa dan Sastra Sunda||8A|8||Belum Diatur|||Belum Diatur",
    };
    std::vector<std::string> kelas8a;
    // Class 8A is the third block of twelve, positions 24 to 35.
    for (int i = 24; i < 36; ++i) kelas8a.push_back(ringkas(daftar[i]));
    EXPECT_EQ(kelas8a, harapan);
}

// The subject rank: a test class holds one subject of every other rank, so
// the subject under test lands exactly in its own rank's place.
struct KasusPeringkat {
    const char* nama;
    // Inserted into the SQL between plain quotes, so a name must not contain an apostrophe.
    const char* mapel;
    int peringkat;
};
void PrintTo(const KasusPeringkat& k, std::ostream* os) { *os << k.nama; }

// A name that fits several ranks takes the lowest: "Matematika Berbahasa Indonesia" is 3, not 4.
// Matching looks for parts of the name and respects case: "PARTISIPASI WARGA" contains "IPA" and
// gets 5, while "Partisipasi Warga" does not and falls to 12, the rank for everything unmatched.
// "Pendidikan agama Kristen" also ends at 12 because of its small a.
const KasusPeringkat kKasusPeringkat[] = {
    {"agama_dan_seni", "Seni Budaya dan Agama", 1},
    {"agama_huruf_kecil", "Pendidikan agama Kristen", 12},
    {"ppkn", "PPKn", 2},
    {"pancasila", "Pendidikan Pancasila dan Kewarganegaraan", 2},
    {"indonesia_sebelum_matematika", "Matematika Berbahasa Indonesia", 3},
    {"ipa_dan_ips", "IPS dan IPA Terpadu", 5},
    {"ipa_dalam_kata_kapital", "PARTISIPASI WARGA", 5},
    {"ipa_huruf_kecil", "Partisipasi Warga", 12},
    {"ips", "IPS", 6},
    {"seni_dan_prakarya", "Seni dan Prakarya", 8},
    {"jasmani", "Pendidikan Jasmani", 9},
    {"pjok", "PJOK", 9},
    {"informatika_bukan_matematika", "Informatika", 10},
    {"prakarya", "Prakarya Kerajinan", 11},
    {"muatan_lokal", "Bahasa dan Sastra Sunda", 12},
};

class PeringkatMapel : public UjiPembelajaran, public ::testing::WithParamInterface<KasusPeringkat> {};

TEST_P(PeringkatMapel, Urutan) {
    const auto& k = GetParam();
    // One plain name for each rank, with rank r at index r - 1. "Sunda" matches no keyword and so
    // stands for the last rank.
    const char* penanda[] = {"Agama",   "Pancasila", "Indonesia", "Matematika",  "IPA",      "IPS",
                             "Inggris", "Seni",      "Jasmani",   "Informatika", "Prakarya", "Sunda"};
    sql("INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id) "
        "VALUES ('ce000000-0000-4000-8000-000000000e01', '20251', 'Uji Peringkat', 1, 9)");
    std::vector<std::string> harapan;
    // The number ends the assignment id, padded to two digits. The subject under test gets 00, the
    // lowest id, so a list sorted by id would put it first instead of at its rank.
    auto tambah = [&](const std::string& mapel, int n) {
        sql("INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, nama_mata_pelajaran) "
            "VALUES ('b4000000-0000-4000-8000-0000000e01" +
            std::string(n < 10 ? "0" : "") + std::to_string(n) +
            "', '20251', 'ce000000-0000-4000-8000-000000000e01', '" + mapel + "')");
    };
    // Each rank is filled exactly once. For rank 5, "IPA" is left out and the tested name takes
    // its place, so there is no tie within a rank that could blur the expected order.
    for (int r = 1; r <= 12; ++r) {
        if (r == k.peringkat) {
            tambah(k.mapel, 0);
            harapan.push_back(k.mapel);
        } else {
            tambah(penanda[r - 1], r);
            harapan.push_back(penanda[r - 1]);
        }
    }
    std::vector<std::string> urutan;
    // The list also holds the fixture's 60 assignments, so only the test class is kept, in the
    // order returned.
    for (const auto& p : app().GetPembelajaranList("20251"))
        if (p.nm_kelas == "Uji Peringkat") urutan.push_back(p.nama_mata_pelajaran);
    EXPECT_EQ(urutan, harapan);
}

INSTANTIATE_TEST_SUITE_P(Pembelajaran, PeringkatMapel, ::testing::ValuesIn(kKasusPeringkat),
                         [](const auto& info) { return std::string(info.param.nama); });

// Classes follow their names alone, not their grades; every assignment of a
// class stays together.
TEST_F(UjiPembelajaran, UrutanNamaKelasBukanTingkat) {
    // The grades contradict the names on purpose: 8C has grade 7 and "10 Remedial" has grade 9.
    // Sorting by grade would move both. Sorting by name as text puts "10 Remedial" first, because
    // '1' comes before '7'.
    sql("INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id) "
        "VALUES ('ce000000-0000-4000-8000-000000000e01', '20251', '8C', 1, 7), "
        "('ce000000-0000-4000-8000-000000000e02', '20251', '10 Remedial', 16, 9)");
    // The two rows of 8C are inserted with the other class's row between them, so insertion order
    // alone would not keep the class together.
    sql("INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, nama_mata_pelajaran) "
        "VALUES ('b4000000-0000-4000-8000-000000000e01', '20251', 'ce000000-0000-4000-8000-000000000e01', 'IPA'), "
        "('b4000000-0000-4000-8000-000000000e02', '20251', 'ce000000-0000-4000-8000-000000000e02', 'Agama'), "
        "('b4000000-0000-4000-8000-000000000e03', '20251', 'ce000000-0000-4000-8000-000000000e01', 'Agama')");
    std::vector<std::string> kelas;
    // Only a change of class adds an entry. A class whose rows were split would appear twice and
    // break the comparison.
    for (const auto& p : app().GetPembelajaranList("20251"))
        if (kelas.empty() || kelas.back() != p.nm_kelas) kelas.push_back(p.nm_kelas);
    EXPECT_EQ(kelas, (std::vector<std::string>{"10 Remedial", "7A", "7B", "8A", "8B", "8C", "9A"}));
}

// Rows that cannot be read are left out, the others still come.
TEST_F(UjiPembelajaran, BarisTakTerbacaDilewati) {
    // This id belongs to no class, so the assignment has lost its class name and grade.
    sql("UPDATE tabel_pembelajaran SET rombongan_belajar_id = 'ce000000-0000-4000-8000-000000000eee' "
        "WHERE pembelajaran_id = '" +
        idPem("7a", "01") + "'");
    sql("UPDATE tabel_pembelajaran SET nama_mata_pelajaran = NULL WHERE pembelajaran_id = '" + idPem("7b", "02") + "'");
    sql("UPDATE tabel_kelas SET tingkat_pendidikan_id = NULL WHERE rombongan_belajar_id = '" + idKelas("9a") + "'");
    auto daftar = app().GetPembelajaranList("20251");
    // One row lost its class, one has no subject name, and the missing grade of 9A takes out all
    // twelve of its rows: 60 - 1 - 1 - 12 = 46.
    EXPECT_EQ(daftar.size(), 46u);
    EXPECT_FALSE(cari(daftar, idPem("7a", "01")));
    EXPECT_FALSE(cari(daftar, idPem("7b", "02")));
    EXPECT_FALSE(cari(daftar, idPem("9a", "05")));
}

TEST_F(UjiPembelajaran, SemesterLainDanSemesterKosong) {
    auto lama = app().GetPembelajaranList("20242");
    // An ASSERT, since the rows at positions 1 and 2 are read next.
    ASSERT_EQ(lama.size(), 15u);
    EXPECT_EQ(ringkas(lama[1]), "Matematika|b3000000-0000-4000-8000-202400000007|7A|7|" + idGuru("07") +
                                    "|Heru Santoso||S.Pd.|Heru Santoso, S.Pd.");
    // A pending local teacher's registration still names the teacher.
    EXPECT_EQ(lama[2].nama_guru_lengkap, "Rudi Hartono");

    // An empty semester id means the active one, so the count equals that of 20251. Once no
    // semester is active, the same call returns an empty list rather than failing.
    EXPECT_EQ(app().GetPembelajaranList("").size(), 60u);
    EXPECT_TRUE(app().GetPembelajaranList("20241").empty());
    sql("UPDATE semester SET periode_aktif = '0'");
    EXPECT_TRUE(app().GetPembelajaranList("").empty());
}

// Through the operation table, as the page calls them: refused outside an
// administrator session, then answered with the records' JSON names.
TEST_F(UjiPembelajaran, MelaluiTabelOperasi) {
    using nlohmann::json;
    // Arguments travel as a JSON array in the order of the method's parameters: assignment,
    // teacher, semester.
    const std::string ubah = json::array({idPem("7a", "10"), idGuru("01"), "20251"}).dump();
    ::testing::internal::CaptureStdout();
    CallResult daftar = callOperation(app(), "GetPembelajaranList", R"(["20251"])");
    CallResult simpan = callOperation(app(), "UpdateGuruMapel", ubah);
    // ok tells that the call was understood and answered, not that it was allowed. The refusal
    // sits in the payload: an empty list for the read, an error status for the write.
    ASSERT_TRUE(daftar.ok && simpan.ok);
    EXPECT_EQ(daftar.json, "[]");
    EXPECT_EQ(json::parse(simpan.json), (json{{"status", "error"}, {"message", kPesanSesiBerakhir}}));
    // The refused call must not have reached the table: the teacher is still unset.
    EXPECT_EQ(pem(idPem("7a", "10")), "<null>|1");
    // Three texts, no more and no fewer.
    EXPECT_FALSE(callOperation(app(), "UpdateGuruMapel", R"(["a", "b"])").ok);
    EXPECT_FALSE(callOperation(app(), "UpdateGuruMapel", R"(["a", 1, "20251"])").ok);

    // The login is made on the same app() object, so the two calls that were refused above now go
    // through with unchanged arguments.
    ASSERT_TRUE(callOperation(app(), "DoLogin", R"(["admin", "Rahasia#2025", "20251", "", ""])").ok);
    daftar = callOperation(app(), "GetPembelajaranList", R"(["20251"])");
    simpan = callOperation(app(), "UpdateGuruMapel", ubah);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(daftar.ok && simpan.ok);
    const json pertama = json::parse(daftar.json).at(0);
    std::vector<std::string> kunci;
    for (const auto& [k, v] : pertama.items()) kunci.push_back(k);
    // Sorted so that the check concerns the set of keys and not their order in the JSON. A key
    // that is missing, added or renamed fails it.
    std::sort(kunci.begin(), kunci.end());
    EXPECT_EQ(kunci, (std::vector<std::string>{"gelar_belakang", "gelar_depan", "nama_guru", "nama_guru_lengkap",
                                               "nama_mata_pelajaran", "nm_kelas", "pembelajaran_id", "ptk_id",
                                               "ptk_terdaftar_id", "rombongan_belajar_id", "tingkat"}));
    // The grade must arrive as a number; the same digits in a string would fail here.
    EXPECT_TRUE(pertama.at("tingkat").is_number_integer());
    EXPECT_EQ(json::parse(simpan.json), (json{{"status", "success"}, {"message", kBerhasil}}));
    // Teacher 01 already had a registration for 2025, and the assignment now points to it.
    EXPECT_EQ(pem(idPem("7a", "10")), "b3000000-0000-4000-8000-202500000001|1");
}

// ---- UpdateGuruMapel -------------------------------------------------------

// A teacher without a registration for the year gets exactly one, which the
// next assignment reuses.
TEST_F(UjiPembelajaran, PendaftaranDibuatSekaliLaluDipakaiUlang) {
    // Every status is set to 0 first, so a 1 seen later must come from the call under test.
    sql("UPDATE tabel_pembelajaran SET status_di_kurikulum = 0");
    // The test means something only if teacher 06 starts without a registration for 2025.
    ASSERT_TRUE(pendaftaran(idGuru("06"), "2025").empty());

    auto hasil = app().UpdateGuruMapel(idPem("7a", "10"), idGuru("06"), "20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, kBerhasil);
    // Exactly one registration, tied to the school and not marked as deleted.
    EXPECT_EQ(pendaftaran(idGuru("06"), "2025"), std::vector<std::string>{kSekolah + "|0"});
    const std::string baru = idPendaftaran(idGuru("06"), "2025");
    EXPECT_EQ(pem(idPem("7a", "10")), baru + "|1");

    // Another assignment in another class, same teacher and year: the registration just made must
    // be found again instead of a second one being added.
    hasil = app().UpdateGuruMapel(idPem("7b", "12"), idGuru("06"), "20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(pendaftaran(idGuru("06"), "2025").size(), 1u);
    EXPECT_EQ(pem(idPem("7b", "12")), baru + "|1");
    // Other assignments keep their status.
    EXPECT_EQ(pem(idPem("7b", "11")), "b3000000-0000-4000-8000-202500000102|0");

    // Reads the change back through the list, which has to resolve the new registration to the
    // teacher's id and full name.
    auto daftar = app().GetPembelajaranList("20251");
    const PembelajaranItem* p = cari(daftar, idPem("7a", "10"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ptk_terdaftar_id, baru);
    EXPECT_EQ(p->ptk_id, idGuru("06"));
    EXPECT_EQ(p->nama_guru_lengkap, "Dra. Lestari Handayani");
}

// Which registration a chosen teacher ends up with.
struct KasusPendaftaran {
    const char* nama;
    // SQL run before the call; "" means that nothing needs preparing.
    const char* siapkan;
    const char* guru;
    const char* semester;
    const char* terdaftar;  // the registration expected; "" for a new one of `tahunBaru`
    // The school year in which a new registration must appear, or nullptr when an existing one is
    // expected and the table may not grow.
    const char* tahunBaru;
};
void PrintTo(const KasusPendaftaran& k, std::ostream* os) { *os << k.nama; }

// The year follows from the semester: 20251 looks for a registration of 2025 and 20242 for one of
// 2024. That is why teacher 07 gets a new registration in the first case and keeps the stored one
// in the second.
const KasusPendaftaran kKasusPendaftaran[] = {
    // Registered for 2024 only: 2025 gets a new one, 2024 keeps using its own.
    {"tahun_lain_dibuat_baru", "", "07", "20251", "", "2025"},
    {"tahun_sendiri_dipakai", "", "07", "20242", "b3000000-0000-4000-8000-202400000007", nullptr},
    // The lookup ignores the registration's soft_delete and school.
    {"pendaftaran_terhapus_dipakai",
     "UPDATE tabel_ptk_terdaftar SET soft_delete = 1, sekolah_id = NULL "
     "WHERE ptk_terdaftar_id = 'b3000000-0000-4000-8000-202500000004'",
     "04", "20251", "b3000000-0000-4000-8000-202500000004", nullptr},
    // A NULL year is no registration of 2025.
    {"tahun_null_dibuat_baru", "", "10", "20251", "", "2025"},
    // An empty semester id stands for the active semester's year.
    {"semester_kosong", "", "06", "", "", "2025"},
};

class PendaftaranGuru : public UjiPembelajaran, public ::testing::WithParamInterface<KasusPendaftaran> {};

TEST_P(PendaftaranGuru, Terpilih) {
    const auto& k = GetParam();
    // Tests the first character, so the empty string is skipped and no empty statement is sent.
    if (*k.siapkan) sql(k.siapkan);
    // Counted over the whole table, so a registration added for another teacher or year would be
    // noticed too.
    const std::string jumlahSebelum = nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar");
    auto hasil = app().UpdateGuruMapel(idPem("8b", "10"), idGuru(k.guru), k.semester);
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    std::string harapan = k.terdaftar;
    if (k.tahunBaru) {
        EXPECT_EQ(pendaftaran(idGuru(k.guru), k.tahunBaru), std::vector<std::string>{kSekolah + "|0"});
        // The id of a new registration is not known in advance, so it is read back after the call
        // and then compared with what the assignment stores.
        harapan = idPendaftaran(idGuru(k.guru), k.tahunBaru);
        EXPECT_EQ(std::stoi(nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar")), std::stoi(jumlahSebelum) + 1);
    } else {
        EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar"), jumlahSebelum);
    }
    EXPECT_EQ(pem(idPem("8b", "10")), harapan + "|1");
}

INSTANTIATE_TEST_SUITE_P(Pembelajaran, PendaftaranGuru, ::testing::ValuesIn(kKasusPendaftaran),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST_F(UjiPembelajaran, GuruKosongMengosongkan) {
    // Clearing a teacher also sets the status to 1; starting from 0 makes that visible.
    sql("UPDATE tabel_pembelajaran SET status_di_kurikulum = 0");
    // An empty teacher id must skip the registration step altogether, so this count may not
    // change.
    const std::string jumlah = nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar");
    auto hasil = app().UpdateGuruMapel(idPem("9a", "04"), "", "20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, kBerhasil);
    EXPECT_EQ(pem(idPem("9a", "04")), "<null>|1");
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar"), jumlah);
    const PembelajaranItem* p = nullptr;
    auto daftar = app().GetPembelajaranList("20251");
    p = cari(daftar, idPem("9a", "04"));
    ASSERT_TRUE(p);
    // A cleared assignment stays in the list. Its id and title fields are empty, and both name
    // fields carry the text "Belum Diatur".
    EXPECT_EQ(ringkas(*p), "Matematika||9A|9||Belum Diatur|||Belum Diatur");
}

// A well-formed assignment id that names nothing changes no assignment and
// answers success; the registration made on the way stays.
TEST_F(UjiPembelajaran, PembelajaranTidakAdaTetapBerhasil) {
    // Only the assignment table is hashed here. sidik() would differ, because the call does add a
    // registration.
    const std::string sebelum =
        nilai("SELECT md5(string_agg(p::text, ',' ORDER BY p::text)) FROM tabel_pembelajaran p");
    auto hasil = app().UpdateGuruMapel("b4000000-0000-4000-8000-000000000eee", idGuru("06"), "20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, kBerhasil);
    EXPECT_EQ(nilai("SELECT md5(string_agg(p::text, ',' ORDER BY p::text)) FROM tabel_pembelajaran p"), sebelum);
    EXPECT_EQ(pendaftaran(idGuru("06"), "2025").size(), 1u);
}

// Failures: each answers "error" and leaves the assignment and the
// registrations as they were. When no registration can be found or made the
// assignment keeps its teacher; it is never cleared in silence.
struct KasusGagalPembelajaran {
    const char* nama;
    const char* siapkan;
    // An id written out in full because the table holds plain C strings; the one ending in
    // 17a00004 is what idPem("7a", "04") builds.
    const char* pembelajaran;
    const char* guru;
    const char* pesan;  // the whole message, or its start when it ends in "..."
};
void PrintTo(const KasusGagalPembelajaran& k, std::ostream* os) { *os << k.nama; }

// An empty assignment id is reported before the teacher is looked at, even if the teacher is empty
// too. The case where the assignment update fails uses teacher 01, who is already registered for
// 2025: a teacher without a registration would gain one that outlives the failure, and the
// fingerprint would change.
const KasusGagalPembelajaran kKasusGagalPembelajaran[] = {
    {"pembelajaran_kosong", "", "", "b1000000-0000-4000-8000-000000000006", "ID Pembelajaran tidak boleh kosong."},
    {"pembelajaran_kosong_guru_kosong", "", "", "", "ID Pembelajaran tidak boleh kosong."},
    {"guru_bukan_uuid", "", "b4000000-0000-4000-8000-202517a00004", "abc",
     "Gagal mendaftarkan guru: invalid input syntax for type uuid: \"abc\""},
    {"guru_tidak_ada", "", "b4000000-0000-4000-8000-202517a00004", "b1000000-0000-4000-8000-000000000077",
     "Gagal mendaftarkan guru: insert or update on table \"tabel_ptk_terdaftar\" violates foreign key constraint..."},
    {"tanpa_sekolah", "DELETE FROM tabel_sekolah", "b4000000-0000-4000-8000-202517a00004",
     "b1000000-0000-4000-8000-000000000006", "Gagal mendaftarkan guru: data sekolah tidak ditemukan."},
    {"cari_sekolah_gagal", "ALTER TABLE tabel_sekolah RENAME TO tabel_sekolah_hilang",
     "b4000000-0000-4000-8000-202517a00004", "b1000000-0000-4000-8000-000000000006",
     "Gagal mendaftarkan guru: relation \"tabel_sekolah\" does not exist..."},
    // A deferred check fires only at COMMIT: the registration is gone again.
    {"commit_pendaftaran",
     "CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
     "$$ BEGIN RAISE EXCEPTION 'uji: commit ditolak'; END $$; "
     "CREATE CONSTRAINT TRIGGER uji_tolak AFTER INSERT ON tabel_ptk_terdaftar DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "b4000000-0000-4000-8000-202517a00004", "b1000000-0000-4000-8000-000000000006",
     "Gagal mendaftarkan guru: uji: commit ditolak"},
    {"ubah_pembelajaran_gagal",
     "CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
     "$$ BEGIN RAISE EXCEPTION 'uji: ubah ditolak'; END $$; "
     "CREATE TRIGGER uji_tolak BEFORE UPDATE ON tabel_pembelajaran FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "b4000000-0000-4000-8000-202517a00004", "b1000000-0000-4000-8000-000000000001",
     "Gagal update guru pembelajaran: uji: ubah ditolak"},
    {"kosongkan_gagal",
     "CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
     "$$ BEGIN RAISE EXCEPTION 'uji: ubah ditolak'; END $$; "
     "CREATE TRIGGER uji_tolak BEFORE UPDATE ON tabel_pembelajaran FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "b4000000-0000-4000-8000-202517a00004", "", "Gagal update guru pembelajaran: uji: ubah ditolak"},
};

class UpdateGuruMapelGagal : public UjiPembelajaran, public ::testing::WithParamInterface<KasusGagalPembelajaran> {};

TEST_P(UpdateGuruMapelGagal, TidakAdaYangBerubah) {
    const auto& k = GetParam();
    if (*k.siapkan) sql(k.siapkan);
    // Taken after the preparation, so only what the call itself does can alter it.
    const std::string sebelum = sidik();
    auto hasil = app().UpdateGuruMapel(k.pembelajaran, k.guru, "20251");
    EXPECT_EQ(hasil.status, "error");
    const std::string pesan = k.pesan;
    // A message ending in "..." is compared by its start: the three dots are cut off and
    // rfind(..., 0) == 0 means "begins with". This is for server errors whose further text is not
    // pinned down.
    if (pesan.size() > 3 && pesan.compare(pesan.size() - 3, 3, "...") == 0)
        EXPECT_EQ(hasil.message.rfind(pesan.substr(0, pesan.size() - 3), 0), 0u) << hasil.message;
    else
        EXPECT_EQ(hasil.message, pesan);
    EXPECT_EQ(sidik(), sebelum);
    // Assignment 04 of 7A, the target in most cases, still has its teacher and status.
    EXPECT_EQ(pem(idPem("7a", "04")), "b3000000-0000-4000-8000-202500000001|1");
}

INSTANTIATE_TEST_SUITE_P(Pembelajaran, UpdateGuruMapelGagal, ::testing::ValuesIn(kKasusGagalPembelajaran),
                         [](const auto& info) { return std::string(info.param.nama); });

// The registration is committed on its own: a failing assignment update
// (an assignment id that is no UUID) leaves it in place.
TEST_F(UjiPembelajaran, PendaftaranTetapSaatUbahGagal) {
    // The teacher is dealt with first, so the malformed assignment id is noticed only by the
    // update, after the new registration has been committed.
    auto hasil = app().UpdateGuruMapel("7A-Informatika", idGuru("06"), "20251");
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal update guru pembelajaran: invalid input syntax for type uuid: \"7A-Informatika\"");
    EXPECT_EQ(pendaftaran(idGuru("06"), "2025").size(), 1u);
}

TEST_F(UjiPembelajaran, PendaftaranGagalDimulai) {
    // A second App with its own data directory, so that its broken connection settings leave the
    // fixture's app() alone.
    auto s = uji::settingsUji(dbname_, dataDir_ / "lain");
    std::filesystem::create_directories(s.dataDir);
    s.rapor.port = 1;  // nothing listens there
    App lain(s);
    ::testing::internal::CaptureStdout();
    // Opening the pool without a reachable server must not end the test; the failure has to come
    // back as an ordinary error answer from the call that follows.
    lain.openPool();
    auto hasil = lain.UpdateGuruMapel(idPem("7a", "10"), idGuru("06"), "20251");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message.rfind("Gagal mendaftarkan guru: ", 0), 0u) << hasil.message;
    // The reason after the prefix depends on the connection error, so the test only asks that
    // there is one.
    EXPECT_GT(hasil.message.size(), std::string("Gagal mendaftarkan guru: ").size());
}

// ---- two calls choosing one new teacher at the same moment -----------------

// The first call's INSERT sleeps inside its transaction; the second call is
// started while it sleeps. Without serialisation the second one would also
// find no registration and insert a second one.
TEST_F(UjiPembelajaran, DuaPanggilanBersamaanSatuPendaftaran) {
    // Delays inserts into the registration table, which holds the first call between its lookup
    // and its commit, long enough for the second to arrive.
    tidurSaatMenambah("tabel_ptk_terdaftar");
    // Each thread writes only its own answer, and both are read after the joins.
    ActionResponse hasil1, hasil2;
    std::thread t1([&] { hasil1 = app().UpdateGuruMapel(idPem("7a", "10"), idGuru("06"), "20251"); });
    ASSERT_TRUE(tungguSesi(1)) << "the first call never reached its INSERT";
    // A different assignment but the same teacher and year, so the registration is the only thing
    // the two calls compete for.
    std::thread t2([&] { hasil2 = app().UpdateGuruMapel(idPem("7b", "10"), idGuru("06"), "20251"); });
    // Both are in flight together: the first sleeping, the second waiting.
    const bool bertumpuk = tungguSesi(2);
    // Both threads are joined before the first check, so no answer or table is read while a call
    // is still running.
    t1.join();
    t2.join();

    // Had the calls run one after the other, a single registration would prove nothing, so the
    // overlap is checked as well.
    EXPECT_TRUE(bertumpuk) << "the two calls did not overlap";
    EXPECT_EQ(hasil1.status, "success") << hasil1.message;
    EXPECT_EQ(hasil2.status, "success") << hasil2.message;
    // Must be exactly one, since the id read next is compared with both assignments.
    ASSERT_EQ(pendaftaran(idGuru("06"), "2025").size(), 1u);
    const std::string id = idPendaftaran(idGuru("06"), "2025");
    EXPECT_EQ(pem(idPem("7a", "10")), id + "|1");
    EXPECT_EQ(pem(idPem("7b", "10")), id + "|1");
}

}  // namespace
