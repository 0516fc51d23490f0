/*
 * Tests two bulk operations on tabel_siswa_pelengkap against a PostgreSQL database:
 * PerbaikiPelengkap fills in a missing child status and admission class, and IsiAlamatOrtu copies
 * a student's address into the parents' address. The tests prepare rows with sql(), call the
 * operation through app(), then check its answer, the log and the stored rows. Two of them run
 * their operation twice to pin down what a repeat does. The failure cases install a trigger that
 * refuses one step and compare table fingerprints from before and after, so that a half-finished
 * write shows up.
 */
#include <filesystem>
#include <string>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::idSiswa;

// Read helpers for the plain tests and for both parameterised fixtures, which derive from this
// class. They query the table directly, so a check does not lean on the operation under test.
class UjiPelengkap : public uji::DbTest {
protected:
    std::string jumlahBaris() { return nilai("SELECT COUNT(*) FROM tabel_siswa_pelengkap"); }
    std::string jumlahBaris(const std::string& nn) {
        return nilai("SELECT COUNT(*) FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + idSiswa(nn) + "'");
    }
    // One column of a student's complement row, NULL written as "<null>".
    std::string kolom(const std::string& nn, const std::string& kolom) {
        // The column name is pasted in as an identifier, so it must be a literal from the test.
        // The '<null>' fallback fits text columns only; it keeps NULL apart from an empty string,
        // which reads back as "".
        return nilai("SELECT COALESCE(" + kolom + ", '<null>') FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" +
                     idSiswa(nn) + "'");
    }
    // A fingerprint of every complement row, to prove a failed run changed nothing.
    std::string sidik() {
        // The ORDER BY inside string_agg makes the hash depend on content alone, since PostgreSQL
        // may return rows in another order after an UPDATE.
        return nilai("SELECT md5(string_agg(p::text, ',' ORDER BY p::text)) FROM tabel_siswa_pelengkap p");
    }
};

// ---- PerbaikiPelengkap -----------------------------------------------------

TEST_F(UjiPelengkap, PerbaikiDuaKali) {
    // 29 left after 20242: a student of another semester is never touched.
    sql("UPDATE tabel_siswa_pelengkap SET status_dalam_kel = NULL WHERE peserta_didik_id = '" + idSiswa("29") + "'");

    auto hasil = app().PerbaikiPelengkap("20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Pelengkap diperbarui: Status Anak (8 murid) & Diterima di Kelas (7 murid).");
    EXPECT_NE(isiLog().find("[INFO] PerbaikiPelengkap semester=20251 -> status=8, diterima=7"), std::string::npos);

    // 05, 10, 20 and 28 get a row with both values; 27 (Pramuka only) none.
    EXPECT_EQ(jumlahBaris(), "29");
    // The table starts with 25 rows, the count the failure tests also expect, so these four make
    // 29. sekolah_asal stays NULL because a new row receives only the two values this operation
    // fills.
    for (const char* nn : {"05", "10", "20", "28"}) {
        EXPECT_EQ(jumlahBaris(nn), "1") << nn;
        EXPECT_EQ(kolom(nn, "status_dalam_kel"), "Anak Kandung") << nn;
        EXPECT_EQ(kolom(nn, "diterima_kelas"), "VII") << nn;
        EXPECT_EQ(kolom(nn, "sekolah_asal"), "<null>") << nn;
    }
    EXPECT_EQ(jumlahBaris("27"), "0");
    // The NULL written at the top must still be there; a value here would mean the semester filter
    // was ignored.
    EXPECT_EQ(kolom("29", "status_dalam_kel"), "<null>");
    // Blanks count as empty; values already there stay.
    EXPECT_EQ(kolom("03", "status_dalam_kel"), "Anak Kandung");
    EXPECT_EQ(kolom("03", "diterima_kelas"), "VII");
    EXPECT_EQ(kolom("04", "status_dalam_kel"), "Anak Angkat");
    EXPECT_EQ(kolom("09", "diterima_kelas"), "VIII");

    // The first run left nothing to fill, so the repeat must report 0 and 0 and keep every row
    // identical.
    const std::string setelahPertama = sidik();
    hasil = app().PerbaikiPelengkap("20251");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Pelengkap diperbarui: Status Anak (0 murid) & Diterima di Kelas (0 murid).");
    // The first run logged status=8, so this text can only come from the second one.
    EXPECT_NE(isiLog().find("[INFO] PerbaikiPelengkap semester=20251 -> status=0, diterima=0"), std::string::npos);
    EXPECT_EQ(sidik(), setelahPertama);
}

TEST_F(UjiPelengkap, SemesterKosong) {
    auto hasil = app().PerbaikiPelengkap("");
    EXPECT_EQ(hasil.message, "Pelengkap diperbarui: Status Anak (8 murid) & Diterima di Kelas (7 murid).");
    // An empty id falls back to the active semester, and the log names the id that was resolved.
    // The trailing space in the search text makes sure the id ends at 20251.
    EXPECT_NE(isiLog().find("PerbaikiPelengkap semester=20251 "), std::string::npos);
}

TEST_F(UjiPelengkap, TanpaSemesterAktifTidakAdaYangCocok) {
    // Without an active semester an empty id has nothing to fall back to. Both operations then
    // match no student and still answer success with a count of 0.
    sql("UPDATE semester SET periode_aktif = '0'");
    const std::string sebelum = sidik();
    auto hasil = app().PerbaikiPelengkap("");
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Pelengkap diperbarui: Status Anak (0 murid) & Diterima di Kelas (0 murid).");
    hasil = app().IsiAlamatOrtu("", true);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Berhasil menyalin alamat murid ke alamat ortu untuk 0 murid aktif.");
    EXPECT_EQ(sidik(), sebelum);
}

// ---- IsiAlamatOrtu ---------------------------------------------------------

struct KasusSalin {
    // Also becomes the suffix of the test name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* nama;
    bool timpa;
    int jumlahPertama;
    // When only empty addresses are filled, the first run handles 10 and leaves 0 for the second.
    // When overwriting, all 21 count again, although the first run already stored the same
    // addresses.
    int jumlahKedua;
    const char* alamatOrtu11;  // 11's parents' address, set to "Alamat Lama" beforehand
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusSalin& k, std::ostream* os) { *os << k.nama; }

const KasusSalin kKasusSalin[] = {
    {"hanya_yang_kosong", false, 10, 0, "Alamat Lama"},
    {"timpa_semua", true, 21, 21, "Jl. Pahlawan No. 21"},
};

class UjiIsiAlamatOrtu : public UjiPelengkap, public ::testing::WithParamInterface<KasusSalin> {};

TEST_P(UjiIsiAlamatOrtu, DuaKali) {
    const auto& k = GetParam();
    const std::string flag = k.timpa ? "true" : "false";
    // Student 11 is where the two cases part: this address survives when timpa is false and gives
    // way to the student's own when it is true.
    sql("UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Alamat Lama' WHERE peserta_didik_id = '" + idSiswa("11") +
        "'");

    auto hasil = app().IsiAlamatOrtu("20251", k.timpa);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Berhasil menyalin alamat murid ke alamat ortu untuk " + std::to_string(k.jumlahPertama) +
                                 " murid aktif.");
    EXPECT_NE(isiLog().find("[INFO] IsiAlamatOrtu semester=20251 timpa=" + flag + " -> " +
                            std::to_string(k.jumlahPertama) + " murid diperbarui"),
              std::string::npos);

    // Creating rows does not depend on timpa: both cases go from 25 to 29.
    EXPECT_EQ(jumlahBaris(), "29");
    EXPECT_EQ(jumlahBaris("27"), "0");
    EXPECT_EQ(kolom("11", "alamat_ortu"), k.alamatOrtu11);
    // Blanks around the student's address are dropped.
    EXPECT_EQ(kolom("03", "alamat_ortu"), "Jl. Kenanga No. 7");
    // A new row gets the student's address; without one it stays empty.
    EXPECT_EQ(kolom("05", "alamat_ortu"), "Kp. Babakan RT 001/002, Karangsari");
    EXPECT_EQ(kolom("28", "alamat_ortu"), "<null>");
    // A student without an own address (blanks, '' or NULL) keeps the parents' one.
    EXPECT_EQ(kolom("04", "alamat_ortu"), "Jl. Mawar No. 9, Karangsari");
    // This holds for timpa true as well: overwriting replaces an address with another one, not
    // with nothing.
    EXPECT_EQ(kolom("07", "alamat_ortu"), "Kp. Sindang RT 002/004");
    EXPECT_EQ(kolom("18", "alamat_ortu"), "Jl. Cendana No. 10");
    // 30 left after 20242: untouched.
    EXPECT_EQ(kolom("30", "alamat_ortu"), "<null>");

    hasil = app().IsiAlamatOrtu("20251", k.timpa);
    EXPECT_EQ(hasil.message,
              "Berhasil menyalin alamat murid ke alamat ortu untuk " + std::to_string(k.jumlahKedua) + " murid aktif.");
    // The second run finds the rows of the first and adds no duplicates.
    EXPECT_EQ(jumlahBaris(), "29");
}

INSTANTIATE_TEST_SUITE_P(Pelengkap, UjiIsiAlamatOrtu, ::testing::ValuesIn(kKasusSalin),
                         [](const auto& info) { return std::string(info.param.nama); });

// ---- failures: all or nothing ----------------------------------------------

// A test-only trigger refuses one step; the rows the earlier steps created or
// changed must all be gone again.
struct KasusGagalPelengkap {
    const char* nama;
    bool perbaiki;       // PerbaikiPelengkap, else IsiAlamatOrtu with timpa true
    const char* pemicu;  // CREATE TRIGGER ... EXECUTE FUNCTION uji_tolak()
    // The whole message: a prefix that names the failed step, then the text raised by the trigger.
    const char* pesan;
};
void PrintTo(const KasusGagalPelengkap& k, std::ostream* os) { *os << k.nama; }

// These are row triggers, so each fires only if its step touches at least one row. BEFORE UPDATE
// OF reacts to an UPDATE that sets the named column, which lets a case stop a later step after the
// earlier ones have passed. The deferred constraint triggers wait for COMMIT, so there the
// statements succeed and the commit itself fails.
const KasusGagalPelengkap kKasusGagalPelengkap[] = {
    {"perbaiki_siapkan_baris", true,
     "CREATE TRIGGER uji BEFORE INSERT ON tabel_siswa_pelengkap FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal menyiapkan baris pelengkap: uji: ditolak"},
    {"perbaiki_status", true,
     "CREATE TRIGGER uji BEFORE UPDATE OF status_dalam_kel ON tabel_siswa_pelengkap "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal memperbarui status anak: uji: ditolak"},
    // The second UPDATE: rows inserted and statuses set before it are undone.
    {"perbaiki_diterima", true,
     "CREATE TRIGGER uji BEFORE UPDATE OF diterima_kelas ON tabel_siswa_pelengkap "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal memperbarui diterima di kelas: uji: ditolak"},
    {"perbaiki_commit", true,
     "CREATE CONSTRAINT TRIGGER uji AFTER INSERT OR UPDATE ON tabel_siswa_pelengkap DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal menyimpan perubahan: uji: ditolak"},
    {"isi_siapkan_baris", false,
     "CREATE TRIGGER uji BEFORE INSERT ON tabel_siswa_pelengkap FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal menyiapkan baris pelengkap: uji: ditolak"},
    {"isi_salin", false,
     "CREATE TRIGGER uji BEFORE UPDATE OF alamat_ortu ON tabel_siswa_pelengkap "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal menyalin alamat ke alamat ortu: uji: ditolak"},
    {"isi_commit", false,
     "CREATE CONSTRAINT TRIGGER uji AFTER INSERT OR UPDATE ON tabel_siswa_pelengkap DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "Gagal menyimpan perubahan: uji: ditolak"},
};

class PelengkapGagal : public UjiPelengkap, public ::testing::WithParamInterface<KasusGagalPelengkap> {};

TEST_P(PelengkapGagal, TidakAdaYangBerubah) {
    const auto& k = GetParam();
    // The function must exist before the trigger that names it. Its exception aborts the
    // surrounding transaction.
    sql("CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END $$");
    sql(k.pemicu);
    const std::string sebelum = sidik();

    auto hasil = k.perbaiki ? app().PerbaikiPelengkap("20251") : app().IsiAlamatOrtu("20251", true);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, k.pesan);
    // Back at the starting count: none of the four new rows survived.
    EXPECT_EQ(jumlahBaris(), "25");
    EXPECT_EQ(sidik(), sebelum);
    // A failed run must not log its counts. An entry written before the commit would report
    // changes that were rolled back.
    const std::string log = isiLog();
    EXPECT_EQ(log.find("PerbaikiPelengkap"), std::string::npos);
    EXPECT_EQ(log.find("IsiAlamatOrtu"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pelengkap, PelengkapGagal, ::testing::ValuesIn(kKasusGagalPelengkap),
                         [](const auto& info) { return std::string(info.param.nama); });

}  // namespace
