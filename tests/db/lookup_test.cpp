// The three lookups of the login view against the fixture database.

#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;
using uji::Daftar;
using uji::kSemesterFixture;
using uji::pasangan;

namespace {

// Also used as an element of a longer list below, so it must keep exactly one school.
const Daftar kSekolahFixture = {{"5e000000-0000-4000-8000-000000000001", "SMP Negeri 2 Karangsari"}};

class PilihanLogin : public uji::DbTest {};

}  // namespace

TEST_F(PilihanLogin, DaftarFixture) {
    EXPECT_EQ(pasangan(app().GetSekolah()), kSekolahFixture);
    EXPECT_EQ(pasangan(app().GetSemester()), kSemesterFixture);
    EXPECT_EQ(app().GetSemesterAktif(), "20251");
}

// The fixture's school is expected between npsn 10000001 and the row without one. The rows lacking
// an id or a name are dropped, while a missing npsn only moves a school to the end.
TEST_F(PilihanLogin, SekolahUrutNpsnDanBarisNullDilewati) {
    // Other programs write this table: ids and names may be missing.
    sql("ALTER TABLE tabel_sekolah DROP CONSTRAINT tabel_sekolah_pkey, ALTER COLUMN sekolah_id DROP NOT NULL");
    sql("INSERT INTO tabel_sekolah (sekolah_id, nama, npsn) VALUES "
        "('5e000000-0000-4000-8000-000000000002', 'SMP Negeri 1 Karangsari', '10000001'), "
        "('5e000000-0000-4000-8000-000000000003', NULL, '10000002'), "
        "(NULL, 'Sekolah Tanpa Id', '10000003'), "
        "('5e000000-0000-4000-8000-000000000004', 'SMP Tanpa NPSN', NULL)");
    // NULL npsn sorts last in ascending order.
    EXPECT_EQ(pasangan(app().GetSekolah()), (Daftar{{"5e000000-0000-4000-8000-000000000002", "SMP Negeri 1 Karangsari"},
                                                    kSekolahFixture[0],
                                                    {"5e000000-0000-4000-8000-000000000004", "SMP Tanpa NPSN"}}));
}

TEST_F(PilihanLogin, SemesterBarisNullDilewati) {
    // A primary key forbids NULL, so it has to go together with the NOT NULL before a row without
    // an id can be inserted.
    sql("ALTER TABLE semester DROP CONSTRAINT semester_pkey, ALTER COLUMN semester_id DROP NOT NULL");
    // Two of these rows lack a name or an id and must vanish. '123' is complete and must stay,
    // which shows that the list does not check the length of an id.
    sql("INSERT INTO semester (semester_id, nama_semester, periode_aktif) VALUES "
        "('20252', NULL, '0'), (NULL, 'Semester Tanpa Id', '0'), ('123', 'Id Pendek', '0')");
    // Descending by id, so "123" comes last, after "20241".
    Daftar harapan = {{"20251", "2025/2026 Ganjil"},
                      {"20242", "2024/2025 Genap"},
                      {"20241", "2024/2025 Ganjil"},
                      {"123", "Id Pendek"}};
    EXPECT_EQ(pasangan(app().GetSemester()), harapan);
}

TEST_F(PilihanLogin, TabelSemesterKosong) {
    sql("DELETE FROM semester");
    EXPECT_TRUE(app().GetSemester().empty());
    EXPECT_EQ(app().GetSemesterAktif(), "");
    // With no active semester to fall back on, an empty id stays empty; callers must be ready for
    // that.
    EXPECT_EQ(app().semesterAtauAktif(""), "");
}

TEST_F(PilihanLogin, SemesterKosongBerartiSemesterAktif) {
    EXPECT_EQ(app().semesterAtauAktif(""), "20251");
    // 20241 is not the active semester, so this shows that a given id is passed through and not
    // replaced.
    EXPECT_EQ(app().semesterAtauAktif("20241"), "20241");
}

namespace {

struct KasusAktif {
    const char* nama;
    // Always executed, so a case that needs no change uses a harmless "SELECT 1".
    const char* persiapan;  // SQL run on the copy first
    const char* harapan;
};

// The active semester is the one with the largest id, compared as text, among rows whose
// periode_aktif is exactly '1'. In dua_aktif_lama the update turns 20251 off and the others on, so
// 20242 wins over 20241. With '9' and '20251' both active, '9' wins because its first character is
// greater; as numbers 20251 would. ' 1' and NULL do not equal '1', so nothing is active and the
// answer is empty.
const KasusAktif kKasusAktif[] = {
    {"satu_semester_aktif", "SELECT 1", "20251"},
    {"dua_aktif_id_terbesar_menang", "UPDATE semester SET periode_aktif = '1' WHERE semester_id = '20242'", "20251"},
    {"dua_aktif_lama", "UPDATE semester SET periode_aktif = CASE WHEN semester_id = '20251' THEN '0' ELSE '1' END",
     "20242"},
    {"urutan_teks_bukan_angka",
     "INSERT INTO semester (semester_id, nama_semester, periode_aktif) VALUES ('9', 'Sembilan', '1')", "9"},
    {"tidak_ada_yang_aktif", "UPDATE semester SET periode_aktif = '0'", ""},
    {"periode_aktif_dibandingkan_sebagai_teks", "UPDATE semester SET periode_aktif = ' 1' WHERE semester_id = '20251'",
     ""},
    {"periode_aktif_null", "UPDATE semester SET periode_aktif = NULL", ""},
    // NULLs come first in descending order, so an active row without an id
    // hides the others: the row cannot be read and the answer is empty.
    {"id_null_di_depan",
     "ALTER TABLE semester DROP CONSTRAINT semester_pkey, ALTER COLUMN semester_id DROP NOT NULL; "
     "INSERT INTO semester (semester_id, nama_semester, periode_aktif) VALUES (NULL, 'Tanpa Id', '1')",
     ""},
};

void PrintTo(const KasusAktif& k, std::ostream* os) { *os << k.nama; }

class SemesterAktif : public uji::DbTest, public ::testing::WithParamInterface<KasusAktif> {};

}  // namespace

TEST_P(SemesterAktif, Jawaban) {
    // The change must be made before the call, since the answer is read from the table as it then
    // stands.
    sql(GetParam().persiapan);
    EXPECT_EQ(app().GetSemesterAktif(), GetParam().harapan);
}

INSTANTIATE_TEST_SUITE_P(Pilihan, SemesterAktif, ::testing::ValuesIn(kKasusAktif),
                         [](const auto& info) { return std::string(info.param.nama); });

// A failed statement gives "" and is reported nowhere (the lists' failures
// are one table in operasi_test).
TEST_F(PilihanLogin, KueriGagalSemesterAktifKosong) {
    sql("ALTER TABLE semester RENAME TO semester_lama");
    // Taken after the rename and before the call, so the comparison below covers just what
    // GetSemesterAktif adds.
    const std::string logAwal = isiLog();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app().GetSemesterAktif(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(isiLog(), logAwal);
}

TEST_F(PilihanLogin, DatabaseTidakTerjangkau) {
    Settings s = uji::settingsUji(dbname_, dataDir_);
    // Only the port differs from the fixture's settings, so the connection is refused while the
    // log still goes where isiLog reads it.
    s.rapor.port = uji::portTertutup();
    App mati(s);
    ::testing::internal::CaptureStdout();
    // Opening the pool against a dead port logs a warning and lets the App go on, so the lookups
    // can still be called.
    mati.openPool();
    // Read after openPool, so the ping warning is already in it and any later addition would show
    // as a difference.
    const std::string logAwal = isiLog();
    auto sekolah = mati.GetSekolah();
    auto semester = mati.GetSemester();
    auto aktif = mati.GetSemesterAktif();
    std::string keluaran = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(logAwal.find("[WARN] DB Ping Warning: "), std::string::npos) << logAwal;
    EXPECT_TRUE(sekolah.empty());
    EXPECT_TRUE(semester.empty());
    EXPECT_EQ(aktif, "");
    EXPECT_EQ(isiLog(), logAwal) << "nothing more reaches app.log";
    const std::string port = std::to_string(s.rapor.port);
    // The two lists report their failure on standard output only. The port is built into the text
    // because it is chosen at run time.
    EXPECT_NE(keluaran.find("Error Kueri Sekolah: connection to server at \"127.0.0.1\", port " + port + " failed"),
              std::string::npos)
        << keluaran;
    EXPECT_NE(keluaran.find("Error Kueri Semester: connection to server at \"127.0.0.1\", port " + port + " failed"),
              std::string::npos)
        << keluaran;
}

TEST_F(PilihanLogin, TanpaPoolSemesterAktifKosong) {
    auto tanpa = appTanpaPool();
    ::testing::internal::CaptureStdout();
    // Unlike a login without a pool, which logs an error, this lookup just answers empty and
    // prints nothing.
    EXPECT_EQ(tanpa->GetSemesterAktif(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
