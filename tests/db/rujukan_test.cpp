// Ids that name nothing are refused before any write: a class move to what
// is not a regular class of the semester, a homeroom teacher who is no
// teacher, a semester that does not exist, a status that is neither active
// nor pending, a local teacher whose name is only invisible characters.
// Each answers a plain message and leaves every table as it was.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

// Well-formed as a UUID, and used both as a class and as a teacher, so the refusal has to come
// from a lookup of the id and not from its form.
const std::string kNil = "00000000-0000-0000-0000-000000000000";
const std::string kMurid01 = "a1000000-0000-4000-8000-000000000001";
const std::string kAnggota01 = "a2000000-0000-4000-8000-202510010001";  // 7A, 20251
const std::string kKelas7A = "ce000000-0000-4000-8000-20251000007a";
const std::string kPramuka = "ce000000-0000-4000-8000-202510000051";
// Same ending as kKelas7A but with 20242 in place of 20251. Its case sends it together with
// semester "20251", so the class and the semester disagree.
const std::string kKelas7ALalu = "ce000000-0000-4000-8000-20242000007a";
const std::string kGuru01 = "b1000000-0000-4000-8000-000000000001";
const std::string kGuruLokal11 = "b1000000-0000-4000-8000-000000000011";
const std::string kMapel7A01 = "b4000000-0000-4000-8000-202517a00001";

const std::string kKelasTidakAda = "Kelas tujuan tidak ditemukan di semester ini.";
const std::string kGuruTidakAda = "Guru tidak ditemukan.";
const std::string kSemesterTidakAda = "Semester tidak ditemukan.";
const std::string kStatusSalah = "Status guru harus 0 (Aktif) atau 1 (Pending).";

// One refused call. `nama` becomes the suffix of the test's name, so it must be unique in the
// table and hold only letters, digits and underscores; `pesan` is compared with the whole message,
// not a part of it.
struct Kasus {
    std::string nama;
    std::string operasi;
    json argumen;
    std::string pesan;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Kasus.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Kasus& k, std::ostream* os) { *os << k.nama; }

// Arguments are positional. Only the name and the semester vary; the birth date stays filled in,
// so the message that asks for name and date can only be about the name here.
json guruLokal(const std::string& nama, const std::string& semester) {
    return json::array({nama, "", "P", "Karangsari", "1990-01-01", semester});
}

// Copies the strings defined above while the program starts. Within one source file such objects
// are built from top to bottom, so the table must stay below them.
const std::vector<Kasus> kKasus = {
    {"pindah_ke_uuid_nol", "PindahAnggotaKelas", json::array({"20251", kNil, json::array({kAnggota01})}),
     kKelasTidakAda},
    {"pindah_ke_id_murid", "PindahAnggotaKelas", json::array({"20251", kMurid01, json::array({kAnggota01})}),
     kKelasTidakAda},
    {"pindah_ke_pramuka", "PindahAnggotaKelas", json::array({"20251", kPramuka, json::array({kAnggota01})}),
     kKelasTidakAda},
    {"pindah_ke_kelas_semester_lain", "PindahAnggotaKelas",
     json::array({"20251", kKelas7ALalu, json::array({kAnggota01})}), kKelasTidakAda},
    {"pindah_ke_teks_bukan_id", "PindahAnggotaKelas", json::array({"20251", "' OR", json::array({kAnggota01})}),
     kKelasTidakAda},
    {"wali_kelas_id_murid", "UpdateWaliKelas", json::array({kKelas7A, kMurid01}), kGuruTidakAda},
    {"wali_kelas_uuid_nol", "UpdateWaliKelas", json::array({kKelas7A, kNil}), kGuruTidakAda},
    {"wali_kelas_teks_bukan_id", "UpdateWaliKelas", json::array({kKelas7A, "bukan-id"}), kGuruTidakAda},
    {"guru_mapel_semester_not", "UpdateGuruMapel", json::array({kMapel7A01, kGuru01, "not-"}), kSemesterTidakAda},
    {"guru_mapel_semester_kutip", "UpdateGuruMapel", json::array({kMapel7A01, kGuru01, "' OR"}), kSemesterTidakAda},
    {"guru_lokal_semester_tidak_ada", "SimpanGuruLokal", guruLokal("Ani Rahmawati", "20999"), kSemesterTidakAda},
    {"guru_lokal_nama_tak_terlihat", "SimpanGuruLokal", guruLokal("\u202E\uFEFF\u200B \u2060", "20251"),
     "Nama dan Tanggal Lahir wajib diisi!"},
    {"guru_lokal_nama_pengisi_hangul", "SimpanGuruLokal", guruLokal("\u3164\u115F \u3164", "20251"),
     "Nama dan Tanggal Lahir wajib diisi!"},
    {"status_guru_123", "ToggleStatusGuru", json::array({kGuruLokal11, 123}), kStatusSalah},
    {"status_guru_minus_1", "ToggleStatusGuru", json::array({kGuruLokal11, -1}), kStatusSalah},
};

class UjiRujukan : public uji::DbTest {
protected:
    // Every table one of these writes could change.
    std::string sidik() {
        // concat() skips NULL, and string_agg over a table without rows is NULL. Joining the parts
        // with || would turn the whole fingerprint NULL as soon as one table is empty.
        std::string q = "SELECT md5(concat(";
        const char* tabel[] = {"tabel_anggotakelas",
                               "tabel_kelas",
                               "tabel_ptk",
                               "tabel_ptk_terdaftar",
                               "tabel_ptk_pelengkap",
                               "tabel_pembelajaran",
                               "tabel_cat_wali",
                               "tabel_nilai_formatif",
                               "tabel_sumatif_pas",
                               "tabel_deskripsi",
                               "tabel_deskripsi_tengah",
                               "tabel_ptspas"};
        bool first = true;
        for (const char* t : tabel) {
            if (!first) q += ", ";
            first = false;
            // The row alias cast to text covers all its columns, so a new column is compared
            // without a change here. Sorting by that same text keeps the result independent of the
            // order in which the server returns rows, which an update may change.
            q += std::string("(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM ") + t + " x)";
        }
        // Closes concat and md5, leaving a single value to compare.
        return nilai(q + "))");
    }
};

// The parameter is added here and not in UjiRujukan, so that the plain TEST_F below can share
// sidik() without needing one.
class RujukanKosong : public UjiRujukan, public ::testing::WithParamInterface<Kasus> {};

TEST_P(RujukanKosong, DitolakTanpaMengubahApaPun) {
    ::testing::internal::CaptureStdout();
    // Logging in comes before the fingerprint, so whatever it writes is not counted against the
    // refused call. It must succeed, or a refusal could be due to the missing login.
    ASSERT_TRUE(callOperation(app(), "DoLogin", R"(["admin","Rahasia#2025","20251","",""])").ok);
    // The rows the call names do exist, so a write would change them.
    ASSERT_EQ(nilai("SELECT count(*) FROM tabel_anggotakelas WHERE anggota_rombel_id = '" + kAnggota01 + "'"), "1");
    ASSERT_EQ(nilai("SELECT count(*) FROM tabel_pembelajaran WHERE pembelajaran_id = '" + kMapel7A01 + "'"), "1");
    // Taken right before the call, so the only thing between the two fingerprints is the operation
    // under test.
    const std::string sebelum = sidik();

    auto hasil = callOperation(app(), GetParam().operasi, GetParam().argumen.dump());
    ::testing::internal::GetCapturedStdout();

    // A refusal is still an answered call: `ok` stays true and the error is found in the JSON. A
    // false here means the call itself failed, so the checks below would say nothing.
    ASSERT_TRUE(hasil.ok) << hasil.json;
    // Compares parsed objects, so key order and spacing do not matter, but an extra key or a
    // different message fails.
    EXPECT_EQ(json::parse(hasil.json), (json{{"status", "error"}, {"message", GetParam().pesan}}));
    EXPECT_EQ(sidik(), sebelum);
}

// Names each test after its case, as in
// Rujukan/RujukanKosong.DitolakTanpaMengubahApaPun/pindah_ke_pramuka, so one case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Rujukan, RujukanKosong, ::testing::ValuesIn(kKasus),
                         [](const auto& info) { return info.param.nama; });

// The same calls with ids that do name their rows still write.
TEST_F(UjiRujukan, RujukanYangAdaTetapDitulis) {
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(callOperation(app(), "DoLogin", R"(["admin","Rahasia#2025","20251","",""])").ok);
    // Returns only the status. An answer without that key gives "", which fails the comparison
    // with "success" instead of throwing; text that is not JSON does throw.
    auto jawab = [&](const std::string& operasi, const json& argumen) {
        return json::parse(callOperation(app(), operasi, argumen.dump()).json).value("status", "");
    };
    EXPECT_EQ(jawab("UpdateWaliKelas", json::array({kKelas7A, kGuru01})), "success");
    // 1 is the upper of the two values the refusal message allows, and it is read back from
    // soft_delete below.
    EXPECT_EQ(jawab("ToggleStatusGuru", json::array({kGuruLokal11, 1})), "success");
    EXPECT_EQ(jawab("UpdateGuruMapel", json::array({kMapel7A01, kGuru01, "20251"})), "success");
    // The invisible characters now surround a visible name, so the call must pass, and the stored
    // name is checked below without them.
    EXPECT_EQ(jawab("SimpanGuruLokal", guruLokal("\uFEFFAni Rahmawati\u202E", "20251")), "success");
    EXPECT_EQ(jawab("PindahAnggotaKelas",
                    json::array({"20251", "ce000000-0000-4000-8000-20251000007b", json::array({kAnggota01})})),
              "success");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nilai("SELECT soft_delete FROM tabel_ptk WHERE ptk_id = '" + kGuruLokal11 + "'"), "1");
    // The comparison is exact: had U+FEFF or U+202E been stored with the name, this count would be
    // 0.
    EXPECT_EQ(nilai("SELECT count(*) FROM tabel_ptk WHERE nama = 'Ani Rahmawati'"), "1");
    // Reads the class back from the member's row, since a "success" answer alone does not show
    // that the move was written.
    EXPECT_EQ(
        nilai("SELECT rombongan_belajar_id FROM tabel_anggotakelas WHERE anggota_rombel_id = '" + kAnggota01 + "'"),
        "ce000000-0000-4000-8000-20251000007b");
}

}  // namespace
