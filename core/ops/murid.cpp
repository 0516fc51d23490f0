// Student records: the list of a semester and saving one student.
#include "core/app.h"
#include "core/ops/data_murid.h"
#include "core/ops/murid_rules.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/text.h"

namespace sorvanta {

namespace {

constexpr const char* kSqlHitungPelengkap =
    R"(SELECT COUNT(*) FROM tabel_siswa_pelengkap WHERE peserta_didik_id = $1::uuid)";

// The fields the student has now, once per complement row, read only when
// the save sends a choice outside its list.
const std::string& sqlDataTersimpan() {
    static const std::string sql = "SELECT " + kolomMuridSql() +
                                   " FROM tabel_siswa s LEFT JOIN tabel_siswa_pelengkap p ON "
                                   "p.peserta_didik_id = s.peserta_didik_id WHERE s.peserta_didik_id = $1::uuid";
    return sql;
}

// The rows the save can change, locked and read first for the journal.
constexpr const char* kSqlCakupanSiswa = R"(t.peserta_didik_id = $1::uuid)";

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
    static_cast<DataMurid&>(m) = bacaDataMurid(b, 8);
    return m;
}

}  // namespace

// On failure: [] and one "GetMuridList error: ..." line.
std::vector<MuridItem> App::GetMuridList(const std::string& semesterId) {
    if (!db()) return {};
    auto daftar = readList<MuridItem>(db(), ListFailure::toLog("GetMuridList error: ", errorLog()),
                                      sqlDaftarMurid(false), muridDariBaris, semesterAtauAktif(semesterId));
    urutkanMurid(daftar);
    return daftar;
}

// One student's row exactly as GetMuridList lists it, so that the page can
// show a save without fetching the whole list again: [] when the student is
// not listed in the semester.
// On failure: [] and one "GetMurid error: ..." line.
std::vector<MuridItem> App::GetMurid(const std::string& semesterId, const std::string& pesertaDidikId) {
    if (!db()) return {};
    return readList<MuridItem>(db(), ListFailure::toLog("GetMurid error: ", errorLog()), sqlDaftarMurid(true),
                               muridDariBaris, semesterAtauAktif(semesterId), pesertaDidikId);
}

// Never fails: the list is the program's own.
std::vector<KolomMuridItem> App::GetKolomMurid() { return daftarKolomMurid(); }

JawabanSimpanMurid App::UpdateDataMurid(const MuridUpdateRequest& req) {
    JawabanSimpanMurid hasil{simpanDataMurid(req), {}};
    if (hasil.status == "success") hasil.murid = GetMurid(req.semester_id, trimAsciiSpace(req.peserta_didik_id));
    return hasil;
}

// On failure: "error" with the message of the check or step that failed
// ("Data murid tidak ditemukan." for an id of no student; the field named
// for a text too long or a choice outside its list); nothing is logged and
// the transaction leaves no trace.
ActionResponse App::simpanDataMurid(const MuridUpdateRequest& req) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string id = trimAsciiSpace(req.peserta_didik_id);
    if (id.empty()) return {"error", "ID murid tidak valid."};

    // The limits and lists every write of these fields keeps, and the values
    // as written: trimmed, a choice in its list's spelling. A choice outside
    // its list is taken only when it is the student's value now, which is
    // read only then.
    DataMurid kirim;
    std::vector<std::size_t> diluarDaftar;
    const std::string encoding = db()->serverEncoding();
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i) {
        const KolomMurid& kolom = kKolomMurid[i];
        const std::string& dikirim = req.*kDataMurid[i];
        if (kolom.jenis == KolomMurid::Jenis::AnakKe) {
            if (!bacaAnakKe(dikirim).sah) return {"error", "Kolom 'Anak ke' harus berupa angka 0-999."};
            kirim.*kDataMurid[i] = trimAsciiSpace(dikirim);
            continue;
        }
        const NilaiMurid dibaca = bacaNilaiMurid(kolom, dikirim, "", {kolom.panjang, encoding});
        kirim.*kDataMurid[i] = dibaca.nilai;
        if (dibaca.tolak.empty()) continue;
        if (kolom.jenis != KolomMurid::Jenis::Pilihan) return {"error", dibaca.tolak};
        diluarDaftar.push_back(i);
    }

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        // The student's row first: it is the lock a second save waits on.
        RowCapture capture(tx);
        capture.lock({{"tabel_siswa", kSqlCakupanSiswa, id}, {"tabel_siswa_pelengkap", kSqlCakupanSiswa, id}});

        // The fields as the page read them (a SQL_ASCII database keeps any
        // bytes). One sent as read was not touched: it is kept as it is,
        // not written again as the page's text.
        const pqxx::result dibaca = step("Gagal membaca data murid: ", [&] {
            return execPrepared(tx, "murid_tersimpan", sqlDataTersimpan().c_str(), id);
        });
        DataMurid tersimpan;
        for (std::size_t i = 0; i < kJumlahKolomMurid && !dibaca.empty(); ++i) {
            tersimpan.*kDataMurid[i] = utf8FromAnyBytes(dibaca[0][static_cast<pqxx::row::size_type>(i)].c_str());
            if (req.*kDataMurid[i] == tersimpan.*kDataMurid[i]) kirim.*kDataMurid[i] = tersimpan.*kDataMurid[i];
        }
        for (const std::size_t i : diluarDaftar) {
            const KolomMurid& kolom = kKolomMurid[i];
            const std::string nilai = dibaca.empty() ? "" : tersimpan.*kDataMurid[i];
            if (const std::string tolak = bacaNilaiMurid(kolom, kirim.*kDataMurid[i], nilai).tolak; !tolak.empty())
                return ActionResponse{"error", tolak};
        }

        // The save's statements are prepared: a save is a handful of round
        // trips, and the page sends one after another. A student that does
        // not exist (or was deleted meanwhile) gets no orphan complement
        // row: nothing is committed.
        const std::size_t siswa =
            step("Gagal memperbarui alamat siswa: ", [&] { return tulisSiswa(tx, id, kirim, tersimpan); });
        if (siswa == 0) return ActionResponse{"error", "Data murid tidak ditemukan."};

        // Two saves of one student must not both find no complement row and
        // both insert one. The UPDATE above holds the student's row lock
        // until commit: a second save waits there and, at the default READ
        // COMMITTED, counts afresh after this one has committed, so it sees
        // our row and updates it.
        const long long jumlah = step("Gagal memeriksa data pelengkap: ", [&] {
            return execPrepared(tx, "murid_hitung_pelengkap", kSqlHitungPelengkap, id).at(0).at(0).as<long long>();
        });
        step("Gagal menyimpan data pelengkap murid: ",
             [&] { tulisPelengkap(tx, capture, id, kirim, tersimpan, jumlah > 0); });

        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");
        Log("INFO", "Data murid " + id + " berhasil diperbarui");
        return {"success", "Data murid berhasil diperbarui."};
    });
}

}  // namespace sorvanta
