// Importing completed fill-in sheets against the fixture, through the
// operation table as the page calls it: the preview's changes, refusals,
// warnings and conflicts; another school or semester refused; applying as
// one journal entry that the history undoes back to the snapshot.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

using uji::kSekolah;
// `nn` must be two hex digits: with the ten zeros before it they make the twelve digits of the
// id's last group. "01" gives ...-000000000001.
std::string siswa(const std::string& nn) { return "a1000000-0000-4000-8000-0000000000" + nn; }
// Takes four hex digits, such as "007a", which complete the last group to 20251000007a.
std::string kelas(const std::string& nama) { return "ce000000-0000-4000-8000-20251000" + nama; }

// A cell as the page sends it. `angka` marks one that the spreadsheet held as a number, where
// leading zeros are already lost.
json sel(const std::string& teks, bool angka = false) { return {{"teks", teks}, {"angka", angka}}; }

// One sheet row: the cells given, the values as exported (default: none).
json baris(const std::string& id, const std::string& kelasId, int nomor, json nilai, json ekspor = json::object()) {
    // The sheet name is 7A even for rows of other classes; it serves to name a row in messages and
    // is separate from the class id. A column left out of `ekspor` has no exported value to
    // compare with, and in the sample sheet such changes are not reported as conflicts.
    return {{"peserta_didik_id", id}, {"rombongan_belajar_id", kelasId}, {"lembar", "7A"},
            {"baris", nomor},         {"nilai", std::move(nilai)},       {"ekspor", std::move(ekspor)}};
}

json lembar(json rows, const std::string& semester = "20251", const std::string& sekolah = kSekolah) {
    // `semester` and `sekolah` are what the sheet claims about itself. The operation gets the
    // page's own choice as separate arguments, which is how a mismatch can be tested.
    return {{"sekolah_id", sekolah},
            {"semester_id", semester},
            {"waktu_ekspor", "2025-12-17T08:00:00"},
            {"baris", std::move(rows)}};
}

// Rows of every kind the preview tells apart.
json contohLembar() {
    // The order matters: the preview test compares by position, and sheet row numbers are the list
    // index plus 3, so Zahra's second entry is refused with a pointer to row 3. The phone number
    // of row 8 has 24 characters, 20 digits and 4 spaces. The text with the NUL is given its
    // length of 7, because a plain C string would end before the NUL and the row would look valid.
    return lembar(json::array({
        // 1 Zahra: another previous school.
        baris(siswa("01"), kelas("007a"), 3, {{"sekolah_asal", sel("SD Negeri 9 Karangsari")}},
              {{"sekolah_asal", "SD Negeri 1 Karangsari"}}),
        // 2 Rafi, no complement row yet: child order written as 2.0.
        baris(siswa("28"), kelas("007a"), 4, {{"status_dalam_kel", sel("Anak Kandung")}, {"anak_ke", sel("2.0")}}),
        // 3 ahmad: a phone number that became a number.
        baris(siswa("02"), kelas("007a"), 5, {{"telepon_ortu", sel("81234500002", true)}}),
        // 4 an id of nobody, 5 no id at all
        baris(siswa("99"), kelas("007a"), 6, {{"sekolah_asal", sel("x")}}),
        baris("bukan-id", kelas("007a"), 7, {{"sekolah_asal", sel("x")}}),
        // 6 Agus Salim left after 20242
        baris(siswa("29"), kelas("009a"), 8, {{"sekolah_asal", sel("x")}}),
        // 7 Joko: child order in words, 8 Kartika: phone too long, 9 Maya: NUL
        baris(siswa("11"), kelas("008a"), 9, {{"anak_ke", sel("dua")}}),
        baris(siswa("12"), kelas("008a"), 10, {{"telepon_ortu", sel("0812 3456 7890 1234 5678")}}),
        baris(siswa("14"), kelas("008a"), 11, {{"alamat_ortu", sel(std::string("Jl. A\0B", 7))}}),
        // 10 Zahra a second time
        baris(siswa("01"), kelas("007a"), 12, {{"sekolah_asal", sel("SD Lain")}}),
        // 11 Citra: the parents' address changed in the database since the
        // export and differs from the sheet (conflict); the previous school
        // is as exported while the database moved on (nothing to do).
        baris(siswa("04"), kelas("007a"), 13,
              {{"alamat_ortu", sel("Jl. Guru No. 1")}, {"sekolah_asal", sel("SD Lama")}},
              {{"alamat_ortu", "Jl. Lama"}, {"sekolah_asal", "SD Lama"}}),
        // 12 Dimas: the same values as stored (cells trimmed)
        baris(siswa("05"), kelas("007a"), 14, {{"alamat_siswa", sel("  Kp. Babakan RT 001/002, Karangsari ")}}),
    }));
}

// Fixture that drives the import as the page does: preview a sheet, turn the preview into a list
// of choices, send sheet and choices to be applied. sidikData() and pelengkap() read the tables
// directly, so results are checked without going through the operations under test.
class UjiLembarIsian : public uji::DbTest {
protected:
    void SetUp() override {
        // The base class must run first, because the lines below already use app().
        DbTest::SetUp();
        app().setAdminSession(true);
        app().setAdminName("Administrator Sekolah");
    }

    json panggil(const std::string& operasi, const json& args) {
        // The arguments travel as JSON text and the answer is parsed back, so the conversions of
        // the operation table are tested too.
        auto r = callOperation(app(), operasi, args.dump());
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. A failed call is reported and yields a null json; calls that are meant to be
        // rejected go to callOperation directly.
        EXPECT_TRUE(r.ok) << operasi << ": " << r.json;
        return r.ok ? json::parse(r.json) : json();
    }
    IsianPratinjau pratinjau(const json& l, const std::string& semester = "20251") {
        // `semester` is the one open on the page, not the one written in the sheet; the two agree
        // unless a test makes them differ.
        return panggil("PratinjauLembarIsian", json::array({semester, kSekolah, l})).get<IsianPratinjau>();
    }
    ActionResponse terapkan(const json& l, const std::vector<IsianPilihan>& pilihan) {
        return panggil("TerapkanLembarIsian", json::array({"20251", kSekolah, l, pilihan})).get<ActionResponse>();
    }
    // Previews the sheet and applies the students `ids` as the page does:
    // every field its preview shows, the conflicts named in `pakaiLembar`
    // ("id kolom") with the sheet's value.
    ActionResponse terapkanPratinjau(const json& l, const std::set<std::string>& ids,
                                     const std::set<std::string>& pakaiLembar = {}) {
        // Nothing can change between the two steps here. Tests that need a gap call pratinjau(),
        // pilihanDari() and terapkan() themselves.
        return terapkan(l, pilihanDari(pratinjau(l), ids, pakaiLembar));
    }
    // Turns a preview into choices, one per changed field, not per student. Each carries the old
    // value the preview showed (`lama`), which lets the apply step notice that the database has
    // moved on since.
    static std::vector<IsianPilihan> pilihanDari(const IsianPratinjau& p, const std::set<std::string>& ids,
                                                 const std::set<std::string>& pakaiLembar = {}) {
        std::vector<IsianPilihan> out;
        for (const auto& b : p.baris) {
            // Refused and unchanged rows are left out, so a test that wants to send a choice for
            // such a row must add it by hand.
            if (b.status != "ubah" || !ids.count(b.peserta_didik_id)) continue;
            for (const auto& c : b.perubahan)
                out.push_back(
                    {b.peserta_didik_id, c.kolom, c.lama, pakaiLembar.count(b.peserta_didik_id + " " + c.kolom) > 0});
        }
        return out;
    }
    // A fingerprint of both student tables, compared before and after to show that nothing
    // changed, or that an undo restored everything.
    std::string sidikData() {
        // Each row is hashed as text with all its columns. The sort is needed because PostgreSQL
        // gives no fixed row order, and an UPDATE followed by its undo may well change it.
        return nilai(
            "SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT p::text AS t FROM "
            "tabel_siswa_pelengkap p UNION ALL SELECT s::text FROM tabel_siswa s) x");
    }
    // Tells three states apart: the value itself, "<null>" for a row whose column is empty, and
    // "<tidak ada>" when the student has no complement row. Should there be several rows, their
    // values are joined with "|".
    std::string pelengkap(const std::string& id, const std::string& kolom) {
        // Column and id are put into the SQL as they stand, so pass only names and ids written in
        // the tests.
        return nilai("SELECT COALESCE(string_agg(COALESCE(" + kolom +
                     "::text, '<null>'), '|'), '<tidak ada>') FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" +
                     id + "'");
    }
};

// Puts a preview row on one line so that a whole row can be compared at once. A change from "A" to
// "B" in class 7A reads "ubah:7A kolom[A→B]"; a conflict adds the exported value, as in "[A→B
// konflik C]". Any extra or missing field makes the comparison fail.
std::string ringkas(const IsianPratinjauBaris& r) {
    std::string s = r.status + ":" + r.nm_kelas;
    for (const auto& p : r.perubahan)
        s += " " + p.kolom + "[" + p.lama + "→" + p.baru + (p.konflik ? " konflik " + p.ekspor : "") + "]";
    return s;
}

}  // namespace

TEST_F(UjiLembarIsian, PratinjauMenyebutPerubahanPenolakanPeringatanDanKonflik) {
    const std::string sebelum = sidikData();
    const IsianPratinjau p = pratinjau(contohLembar());
    ASSERT_EQ(p.status, "success") << p.message;
    // An ASSERT, because the loop below indexes the rows by position.
    ASSERT_EQ(p.baris.size(), 12u);
    struct Harapan {
        std::string ringkas;
        std::string alasan;  // a part of the refusal
        std::string peringatan;
    };
    // One entry per row of contohLembar(), in the same order. Row 3 is proposed without its
    // leading zero and merely warned about. Row 11 lists just the address: its school cell equals
    // the exported "SD Lama", so the teacher did not touch it, although the database now holds
    // another value. Row 12 is unchanged because the spaces around the cell are trimmed before
    // comparing.
    const std::vector<Harapan> harapan = {
        {"ubah:7A sekolah_asal[SD Negeri 1 Karangsari→SD Negeri 9 Karangsari]", "", ""},
        {"ubah:7A status_dalam_kel[→Anak Kandung] anak_ke[→2]", "", "tertulis \"2.0\"; dibaca 2"},
        {"ubah:7A telepon_ortu[081234500002→81234500002]", "", "tersimpan sebagai angka"},
        {"tolak:", "tidak dikenal", ""},
        {"tolak:", "tidak dikenal", ""},
        {"tolak:", "tidak lagi terdaftar di kelas ini", ""},
        {"tolak:8A", "harus berupa angka 0-999", ""},
        {"tolak:8A", "terlalu panjang (24 karakter, paling banyak 20)", ""},
        {"tolak:8A", "memuat karakter NUL", ""},
        {"tolak:7A", "sudah ada di lembar 7A baris 3", ""},
        {"ubah:7A alamat_ortu[Jl. Mawar No. 9, Karangsari→Jl. Guru No. 1 konflik Jl. Lama]", "", ""},
        {"tetap:7A", "", ""},
    };
    for (std::size_t i = 0; i < harapan.size(); ++i) {
        SCOPED_TRACE("baris " + std::to_string(i + 1));
        const auto& r = p.baris[i];
        EXPECT_EQ(ringkas(r), harapan[i].ringkas);
        // An empty expectation needs its own branch: a search for empty text succeeds in any
        // string and would let an unexpected refusal pass.
        if (harapan[i].alasan.empty()) {
            EXPECT_EQ(r.alasan, "");
        } else {
            EXPECT_NE(r.alasan.find(harapan[i].alasan), std::string::npos) << r.alasan;
        }
        if (harapan[i].peringatan.empty()) {
            EXPECT_TRUE(r.peringatan.empty());
        } else {
            // Exactly one warning is expected, and the ASSERT guards the index on the next line.
            ASSERT_EQ(r.peringatan.size(), 1u);
            EXPECT_NE(r.peringatan[0].find(harapan[i].peringatan), std::string::npos) << r.peringatan[0];
        }
    }
    EXPECT_EQ(p.baris[0].nm_siswa, "Zahra Aulia Putri");
    // Rows 1, 2, 3 and 11 are changes, rows 4 to 10 are refusals, and row 12 is in neither count:
    // 4 + 7 + 1 = 12. The two warnings belong to rows 2 and 3.
    EXPECT_EQ(p.jumlah_ubah, 4);
    EXPECT_EQ(p.jumlah_tolak, 7);
    EXPECT_EQ(p.jumlah_konflik, 1);
    EXPECT_EQ(p.jumlah_peringatan, 2);
    EXPECT_EQ(sidikData(), sebelum) << "a preview writes nothing";
}

TEST_F(UjiLembarIsian, SekolahAtauSemesterLainDitolakTanpaMenulis) {
    const std::string sebelum = sidikData();
    // A row that would be accepted in the right sheet, so that a refusal must come from the
    // sheet's school or semester.
    const json baik = json::array({baris(siswa("01"), kelas("007a"), 3, {{"sekolah_asal", sel("SD X")}})});
    // An empty school id is refused like a foreign one, so a sheet that lost its marking cannot
    // slip through.
    const struct {
        const char* nama;
        json lembar;
        const char* pesan;
    } kasus[] = {
        {"another school", lembar(baik, "20251", "5e000000-0000-4000-8000-000000000002"), "sekolah lain"},
        {"no school", lembar(baik, "20251", ""), "sekolah lain"},
        {"another semester", lembar(baik, "20242"), "semester lain (20242)"},
        {"no rows", lembar(json::array()), "Tidak ada baris murid"},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        const IsianPratinjau p = pratinjau(k.lembar);
        EXPECT_EQ(p.status, "error");
        EXPECT_NE(p.message.find(k.pesan), std::string::npos) << p.message;
        EXPECT_TRUE(p.baris.empty());
        // Applying must repeat the checks of the preview, as it receives the sheet anew. The
        // choice names a field the row really changes, so it is not the reason for the refusal.
        const ActionResponse a = terapkan(k.lembar, {{siswa("01"), "sekolah_asal", "SD Negeri 1 Karangsari", false}});
        EXPECT_EQ(a.status, "error");
        EXPECT_NE(a.message.find(k.pesan), std::string::npos) << a.message;
    }
    EXPECT_EQ(sidikData(), sebelum);
}

TEST_F(UjiLembarIsian, ArgumenYangRusakDitolakSeluruhnya) {
    json banyak = json::array();
    // 5001 rows, one above the limit. They all name the same student, yet the message must be
    // about the number of rows and not about duplicates.
    for (int i = 0; i < 5001; ++i) banyak.push_back(baris(siswa("01"), kelas("007a"), i + 3, json::object()));
    // Malformed arguments, as opposed to a well-formed sheet that does not fit: here the call
    // itself fails and no preview comes back, not even for rows that might be fine.
    const struct {
        const char* nama;
        json lembar;
        const char* pesan;
    } kasus[] = {
        {"too many rows", lembar(banyak), "lebih dari 5000 baris"},
        {"rows not a list", json{{"baris", "x"}}, "harus berupa daftar"},
        {"a cell not an object", lembar(json::array({baris(siswa("01"), kelas("007a"), 3, {{"anak_ke", 2}})})),
         "harus berupa objek"},
        {"a cell's text a number",
         lembar(json::array({baris(siswa("01"), kelas("007a"), 3, {{"anak_ke", {{"teks", 2}}}})})),
         "teks harus berupa teks"},
        {"a huge cell",
         lembar(json::array({baris(siswa("01"), kelas("007a"), 3, {{"alamat_ortu", sel(std::string(70000, 'x'))}})})),
         "terlalu panjang"},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        // Called directly, because panggil() would report the expected failure as a test failure.
        // The error text is then in r.json.
        auto r = callOperation(app(), "PratinjauLembarIsian", json::array({"20251", kSekolah, k.lembar}).dump());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.json.find(k.pesan), std::string::npos) << r.json;
    }
}

TEST_F(UjiLembarIsian, TerapkanSatuEntriYangDapatDibatalkan) {
    const std::string sebelum = sidikData();
    // Read beforehand for two uses: as the old value in the choice added by hand, and to show at
    // the end that his row did not change.
    const std::string joko = pelengkap(siswa("11"), "anak_ke");
    const json l = contohLembar();
    // Zahra, Rafi and Citra (the sheet's value for her conflict); ahmad is
    // left out. Joko's refused row stays refused though named.
    std::vector<IsianPilihan> pilihan =
        pilihanDari(pratinjau(l), {siswa("01"), siswa("28"), siswa("04")}, {siswa("04") + " alamat_ortu"});
    // pilihanDari() drops refused rows, so this choice has to be added here. It shows that the
    // apply step judges the rows itself and does not rely on what the page sends.
    pilihan.push_back({siswa("11"), "anak_ke", joko, false});
    const ActionResponse a = terapkan(l, pilihan);
    ASSERT_EQ(a.status, "success") << a.message;
    // Four students were named and three are counted, as Joko's row is refused.
    EXPECT_EQ(a.message, "Lembar isian diterapkan: 3 murid diperbarui.");
    EXPECT_EQ(pelengkap(siswa("01"), "sekolah_asal"), "SD Negeri 9 Karangsari");
    EXPECT_EQ(pelengkap(siswa("28"), "status_dalam_kel"), "Anak Kandung");
    EXPECT_EQ(pelengkap(siswa("28"), "anak_ke"), "2");
    // Rafi had no complement row, so one was created. Columns the sheet did not give stay NULL and
    // do not become empty text.
    EXPECT_EQ(pelengkap(siswa("28"), "telepon_ortu"), "<null>");
    EXPECT_EQ(pelengkap(siswa("04"), "alamat_ortu"), "Jl. Guru No. 1");
    EXPECT_EQ(pelengkap(siswa("04"), "sekolah_asal"), "SD Negeri 1 Karangsari") << "untouched in the sheet";
    EXPECT_EQ(pelengkap(siswa("02"), "telepon_ortu"), "081234500002") << "not chosen";
    EXPECT_EQ(pelengkap(siswa("11"), "anak_ke"), joko) << "refused";

    const RiwayatDaftar daftar = panggil("GetRiwayat", json::array({json::object()})).get<RiwayatDaftar>();
    ASSERT_FALSE(daftar.entri.empty());
    // The import just made is expected at the front of the history, and as a single entry for all
    // three students.
    const RiwayatEntri& entri = daftar.entri.front();
    EXPECT_EQ(entri.operasi, "TerapkanLembarIsian");
    EXPECT_EQ(entri.judul, "Impor lembar isian (3 murid)") << "the students applied, not those sent";
    EXPECT_EQ(entri.status, "berhasil");
    EXPECT_EQ(entri.jumlah_baris, 3) << "Zahra's and Citra's complement rows and Rafi's new one";
    EXPECT_TRUE(entri.bisa_dibatalkan);

    const ActionResponse undo = panggil("BatalkanRiwayat", json::array({entri.id})).get<ActionResponse>();
    ASSERT_EQ(undo.status, "success") << undo.message;
    // The same fingerprint as at the start also means that the row created for Rafi is gone again,
    // not just emptied.
    EXPECT_EQ(sidikData(), sebelum);
}

TEST_F(UjiLembarIsian, KonflikTetapNilaiBasisDataKecualiDipilih) {
    // Three different values for one field: exported "Jl. Lama", stored "Jl. Mawar No. 9,
    // Karangsari", in the sheet "Jl. Guru No. 1". Both sides moved away from the export, which
    // makes it a conflict.
    const json l = lembar(json::array({baris(siswa("04"), kelas("007a"), 3, {{"alamat_ortu", sel("Jl. Guru No. 1")}},
                                             {{"alamat_ortu", "Jl. Lama"}})}));
    // No field is named for the sheet, so the choice is sent with its flag false and the stored
    // value wins. With nothing else to apply the answer is "warning", not "error".
    const ActionResponse a = terapkanPratinjau(l, {siswa("04")});
    EXPECT_EQ(a.status, "warning");
    EXPECT_EQ(a.message, "Tidak ada perubahan yang diterapkan.");
    EXPECT_EQ(pelengkap(siswa("04"), "alamat_ortu"), "Jl. Mawar No. 9, Karangsari");
}

// The choice travels per field: of Citra's two conflicts only the one chosen
// from the sheet takes the sheet's value.
TEST_F(UjiLembarIsian, PilihanKonflikPerKolom) {
    const json l = lembar(json::array({baris(siswa("04"), kelas("007a"), 3,
                                             {{"alamat_ortu", sel("Jl. Guru No. 1")}, {"sekolah_asal", sel("SD Guru")}},
                                             {{"alamat_ortu", "Jl. Lama"}, {"sekolah_asal", "SD Lama"}})}));
    const IsianPratinjau p = pratinjau(l);
    ASSERT_EQ(p.baris.size(), 1u);
    // The school comes before the address although the sheet names them the other way round: the
    // preview lists fields in an order of its own, and this text depends on it.
    ASSERT_EQ(ringkas(p.baris[0]),
              "ubah:7A sekolah_asal[SD Negeri 1 Karangsari→SD Guru konflik SD Lama] alamat_ortu[Jl. Mawar No. 9, "
              "Karangsari→Jl. Guru No. 1 konflik Jl. Lama]");
    // Both fields are sent, but just the school with its flag set. A conflict left to the database
    // on purpose is no reason for a warning, so the status stays "success".
    const ActionResponse a = terapkan(l, pilihanDari(p, {siswa("04")}, {siswa("04") + " sekolah_asal"}));
    EXPECT_EQ(a.status, "success") << a.message;
    EXPECT_EQ(pelengkap(siswa("04"), "sekolah_asal"), "SD Guru");
    EXPECT_EQ(pelengkap(siswa("04"), "alamat_ortu"), "Jl. Mawar No. 9, Karangsari") << "kept as chosen";
}

// Between the preview and "Terapkan" someone else saves Zahra: a field the
// preview showed as a plain change, one it did not show at all, and one
// whose conflict was decided for the sheet against a value now gone, are
// kept as the database has them and named; the untouched change still goes
// in.
TEST_F(UjiLembarIsian, KolomYangBerubahSejakPratinjauTidakDitimpa) {
    // Four fields with four fates: sekolah_asal is a plain change, alamat_wali will already match
    // the database, telepon_wali is a change nobody disturbs, and alamat_ortu is a conflict.
    const json l = lembar(json::array({baris(siswa("01"), kelas("007a"), 3,
                                             {{"sekolah_asal", sel("SD Lembar")},
                                              {"alamat_wali", sel("Jl. Wali Lembar")},
                                              {"telepon_wali", sel("0811")},
                                              {"alamat_ortu", sel("Jl. Ortu Lembar")}},
                                             {{"sekolah_asal", "SD Negeri 1 Karangsari"},
                                              {"alamat_wali", ""},
                                              {"telepon_wali", ""},
                                              {"alamat_ortu", "Jl. Ortu Lama"}})}));
    // The first edit comes before the preview. It sets alamat_wali to the very text of the sheet,
    // so the preview has nothing to show for it, and gives alamat_ortu a value that is neither the
    // exported one nor the sheet's.
    sql("UPDATE tabel_siswa_pelengkap SET alamat_wali = 'Jl. Wali Lembar', alamat_ortu = 'Jl. Ortu Admin' WHERE "
        "peserta_didik_id = '" +
        siswa("01") + "'");
    const IsianPratinjau p = pratinjau(l);
    ASSERT_EQ(ringkas(p.baris.at(0)),
              "ubah:7A sekolah_asal[SD Negeri 1 Karangsari→SD Lembar] alamat_ortu[Jl. Ortu Admin→Jl. Ortu Lembar "
              "konflik Jl. Ortu Lama] telepon_wali[→0811]");
    // Must be built before the second edit, since the choices have to carry the old values of this
    // preview, such as "Jl. Ortu Admin".
    const auto pilihan = pilihanDari(p, {siswa("01")}, {siswa("01") + " alamat_ortu"});

    // The second edit falls between preview and apply and changes three of the four fields,
    // leaving telepon_wali alone.
    sql("UPDATE tabel_siswa_pelengkap SET sekolah_asal = 'SD Admin', alamat_wali = 'Jl. Wali Admin', alamat_ortu = "
        "'Jl. Ortu Admin 2' WHERE peserta_didik_id = '" +
        siswa("01") + "'");
    // "SD Admin" and "Jl. Ortu Admin 2" no longer match the old values in the choices, so both
    // stay, even though the sheet was chosen for the address. alamat_wali now differs from the
    // sheet but has no choice at all, so it stays too. telepon_wali is still as previewed and is
    // written.
    const ActionResponse a = terapkan(l, pilihan);
    // One student was updated, yet the status is "warning" because some fields were held back; the
    // message names them by student and column label.
    EXPECT_EQ(a.status, "warning");
    EXPECT_EQ(a.message,
              "Lembar isian diterapkan: 1 murid diperbarui. Tidak ditimpa karena berubah di basis data sejak "
              "pratinjau: Zahra Aulia Putri (Sekolah Asal, Alamat Orang Tua, Alamat Wali).");
    EXPECT_EQ(pelengkap(siswa("01"), "sekolah_asal"), "SD Admin");
    EXPECT_EQ(pelengkap(siswa("01"), "alamat_wali"), "Jl. Wali Admin");
    EXPECT_EQ(pelengkap(siswa("01"), "alamat_ortu"), "Jl. Ortu Admin 2") << "chosen over a value no longer there";
    EXPECT_EQ(pelengkap(siswa("01"), "telepon_wali"), "0811");
}
