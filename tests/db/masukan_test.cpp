// Input the database cannot hold is refused, never cut: a NUL character in
// any text argument or request field stops the call before anything runs,
// and a semester id is cut into its school year by characters, not bytes.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

class UjiMasukan : public uji::DbTest {
protected:
    // Every table a refused call could have touched.
    std::string sidik() {
        return nilai(
            "SELECT md5(concat((SELECT string_agg(s::text, ',' ORDER BY s::text) FROM tabel_siswa s), "
            "(SELECT string_agg(p::text, ',' ORDER BY p::text) FROM tabel_siswa_pelengkap p), "
            "(SELECT string_agg(k::text, ',' ORDER BY k::text) FROM tabel_kelas k)))");
    }
};

using uji::kZahra;
const std::string kNul = std::string("A\0B", 3);

json permintaanDenganNul(const std::string& kolom) {
    json r = {{"peserta_didik_id", kZahra}, {"alamat_siswa", "Jl. Melati"}, {"anak_ke", "1"}};
    r[kolom] = "Jl. " + kNul;
    return r;
}

struct KasusNul {
    std::string nama;
    std::string operasi;
    json argumen;
};
void PrintTo(const KasusNul& k, std::ostream* os) { *os << k.nama; }

std::vector<KasusNul> kasusNul() {
    std::vector<KasusNul> out;
    for (const char* kolom : {"peserta_didik_id", "alamat_siswa", "status_dalam_kel", "anak_ke", "sekolah_asal",
                              "diterima_kelas", "alamat_ortu", "telepon_ortu", "alamat_wali", "telepon_wali"}) {
        out.push_back(
            {std::string("simpan_murid_") + kolom, "UpdateDataMurid", json::array({permintaanDenganNul(kolom)})});
    }
    out.push_back({"id_murid_dengan_ekor", "UpdateDataMurid",
                   json::array({{{"peserta_didik_id", kZahra + std::string("\0junk", 5)}}})});
    out.push_back({"daftar_murid_semester", "GetMuridList", json::array({"20251" + kNul})});
    out.push_back({"perbaiki_pelengkap_semester", "PerbaikiPelengkap", json::array({"2025" + kNul})});
    out.push_back({"isi_alamat_ortu_semester", "IsiAlamatOrtu", json::array({"20251" + kNul, true})});
    out.push_back({"wali_kelas_guru", "UpdateWaliKelas",
                   json::array({"ce000000-0000-4000-8000-20251000008b", "b1000000" + kNul})});
    out.push_back({"login_user", "DoLogin", json::array({"admin" + kNul, "Rahasia#2025", "20251", "", ""})});
    out.push_back({"log_halaman", "LogFrontend", json::array({"INFO", "baris" + kNul})});
    return out;
}

class NulDitolak : public UjiMasukan, public ::testing::WithParamInterface<KasusNul> {};

TEST_P(NulDitolak, PanggilanDitolakTanpaMengubahData) {
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(callOperation(app(), "DoLogin", R"(["admin","Rahasia#2025","20251","",""])").ok);
    const std::string logSebelum = isiLog();
    const std::string sebelum = sidik();

    auto hasil = callOperation(app(), GetParam().operasi, GetParam().argumen.dump());
    ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(hasil.ok) << hasil.json;
    EXPECT_NE(hasil.json.find("NUL"), std::string::npos) << hasil.json;
    EXPECT_EQ(sidik(), sebelum);
    EXPECT_EQ(isiLog(), logSebelum) << "the call must not have run";
}

INSTANTIATE_TEST_SUITE_P(Masukan, NulDitolak, ::testing::ValuesIn(kasusNul()),
                         [](const auto& info) { return info.param.nama; });

// "20€51" is five characters but seven bytes: a cut after four bytes would
// end inside the euro sign and the server would refuse the text.
TEST_F(UjiMasukan, TahunAjaranDipotongPerKarakter) {
    ::testing::internal::CaptureStdout();
    auto st = app().GetDashboardStats("20€51");
    auto guru = app().GetGuruList("20€51", false);
    const std::string keluaran = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(isiLog().find("[ERROR]"), std::string::npos) << isiLog();
    EXPECT_EQ(keluaran.find("Error GetGuruList"), std::string::npos) << keluaran;
    EXPECT_EQ(st.semester_id, "20€51");
    // The statement ran: active local teachers are listed whatever the school
    // year, and Suryanto, registered for 2025 only, is not.
    std::vector<std::string> nama;
    for (const auto& g : guru) nama.push_back(g.nama);
    EXPECT_NE(std::find(nama.begin(), nama.end(), "Fitri Handayani"), nama.end());
    EXPECT_EQ(std::find(nama.begin(), nama.end(), "Suryanto"), nama.end());
}

}  // namespace
