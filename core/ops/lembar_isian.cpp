// Importing completed fill-in sheets: the preview (nothing written) and
// applying what the user accepted as one journaled transaction.
#include <set>

#include "core/app.h"
#include "core/db/access.h"
#include "core/journal/capture.h"
#include "core/ops/data_murid.h"
#include "core/ops/lembar_isian_rules.h"
#include "core/text.h"

namespace sorvanta {

namespace {

// Each student's stored fields (one complement row, should there be more).
const std::string& sqlMuridTersimpan() {
    static const std::string sql =
        "SELECT DISTINCT ON (s.peserta_didik_id) s.peserta_didik_id::text, COALESCE(s.nm_siswa, '-'), "
        "p.peserta_didik_id IS NOT NULL, " +
        kolomMuridSql() +
        " FROM tabel_siswa s LEFT JOIN tabel_siswa_pelengkap p ON p.peserta_didik_id = s.peserta_didik_id "
        "WHERE s.peserta_didik_id = ANY($1::uuid[]) ORDER BY s.peserta_didik_id";
    return sql;
}

// The regular classes of the semester each student is a member of.
constexpr const char* kSqlKelasMurid =
    R"(SELECT a.peserta_didik_id::text, k.rombongan_belajar_id::text, COALESCE(k.nm_kelas, '-') FROM tabel_anggotakelas a JOIN tabel_kelas k ON k.rombongan_belajar_id = a.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1 AND a.peserta_didik_id = ANY($2::uuid[]))";

// The length limits of the fields' columns, as this school's schema has them.
constexpr const char* kSqlBatasKolom =
    R"(SELECT column_name::text, character_maximum_length FROM information_schema.columns WHERE table_schema = current_schema() AND table_name IN ('tabel_siswa', 'tabel_siswa_pelengkap') AND column_name = ANY($1::text[]) AND character_maximum_length IS NOT NULL)";

constexpr const char* kSqlSekolahAda = R"(SELECT COUNT(*) FROM tabel_sekolah WHERE sekolah_id::text = $1)";

constexpr const char* kSqlCakupanImpor = R"(t.peserta_didik_id = ANY($1::uuid[]))";

constexpr const char* kPesanSekolahLain =
    "Lembar isian ini dibuat untuk sekolah lain. Buat lembar isian baru dari sekolah ini.";
constexpr const char* kPesanTanpaBaris = "Tidak ada baris murid yang dikenali di lembar isian ini.";

// The ids that can be cast to uuid, once each.
std::vector<std::string> uuidIds(const LembarIsian& lembar) {
    std::set<std::string> seen;
    std::vector<std::string> ids;
    for (const auto& b : lembar.baris) {
        if (looksLikeUuid(b.peserta_didik_id) && seen.insert(b.peserta_didik_id).second)
            ids.push_back(b.peserta_didik_id);
    }
    return ids;
}

struct Keadaan {
    std::map<std::string, MuridTersimpan> murid;
    SkemaSekolah skema;
};

// A stored text as the page sees it (a SQL_ASCII database may hold bytes
// that are not UTF-8), trimmed as a save would.
std::string tersimpan(const pqxx::field& f) { return trimAsciiSpace(utf8FromAnyBytes(f.as<std::string>())); }

// What the database holds for the sheet's students, read inside `tx`.
Keadaan bacaKeadaan(pqxx::transaction_base& tx, const std::string& semesterId, const std::vector<std::string>& ids) {
    Keadaan k;
    const std::string array = textArray(ids);
    for (const auto& row : tx.exec_params(sqlMuridTersimpan(), array)) {
        MuridTersimpan m;
        m.nm_siswa = utf8FromAnyBytes(row[1].as<std::string>());
        m.adaPelengkap = row[2].as<bool>();
        for (std::size_t i = 0; i < kJumlahKolomMurid; ++i)
            m.nilai[kKolomMurid[i].kunci] = tersimpan(row[static_cast<pqxx::row::size_type>(3 + i)]);
        k.murid.emplace(row[0].as<std::string>(), std::move(m));
    }
    for (const auto& row : tx.exec_params(kSqlKelasMurid, semesterId, array)) {
        auto it = k.murid.find(row[0].as<std::string>());
        if (it != k.murid.end())
            it->second.kelas[row[1].as<std::string>()] = utf8FromAnyBytes(row[2].as<std::string>());
    }
    std::vector<std::string> kolom;
    for (const auto& c : kKolomMurid) kolom.push_back(c.kunci);
    for (const auto& row : tx.exec_params(kSqlBatasKolom, textArray(kolom)))
        k.skema.panjang[row[0].as<std::string>()] = row[1].as<std::size_t>();
    k.skema.encoding = tx.exec("SHOW server_encoding")[0][0].as<std::string>();
    return k;
}

// The workbook's school and semester against the ones the page works in;
// "" when they match, else the plain message.
std::string checkOrigin(pqxx::transaction_base& tx, const LembarIsian& lembar, const std::string& semesterId,
                        const std::string& sekolahId) {
    if (lembar.sekolah_id.empty() || lembar.sekolah_id != sekolahId ||
        tx.exec_params_n(1, kSqlSekolahAda, lembar.sekolah_id)[0][0].as<long long>() == 0)
        return kPesanSekolahLain;
    if (lembar.semester_id != semesterId)
        return "Lembar isian ini dibuat untuk semester lain (" + lembar.semester_id +
               "). Buka semester itu, atau buat lembar isian baru dari semester ini.";
    if (lembar.baris.empty()) return kPesanTanpaBaris;
    return "";
}

// The fields by JSON name as a record.
DataMurid dataMurid(const std::map<std::string, std::string>& nilai) {
    DataMurid data;
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i) data.*kDataMurid[i] = nilai.at(kKolomMurid[i].kunci);
    return data;
}

// Whether any field of one table (tabel_siswa or the complement row) differs.
bool berubahDi(bool tabelSiswa, const std::map<std::string, std::string>& baru,
               const std::map<std::string, std::string>& lama) {
    for (const KolomMurid& kolom : kKolomMurid) {
        if (diTabelSiswa(kolom) == tabelSiswa && baru.at(kolom.kunci) != lama.at(kolom.kunci)) return true;
    }
    return false;
}

}  // namespace

// On failure: "error" with the database's text; nothing is written.
IsianPratinjau App::PratinjauLembarIsian(const std::string& semesterId, const std::string& sekolahId,
                                         const LembarIsian& lembar) {
    if (!db()) return isianDitolak(kDbTidakTerhubung);
    const std::string semester = semesterAtauAktif(semesterId);
    std::string error;
    auto answer = tryRun(*db(), error, [&](pqxx::connection& cx) {
        pqxx::read_transaction tx(cx);
        if (std::string refusal = checkOrigin(tx, lembar, semester, sekolahId); !refusal.empty())
            return isianDitolak(refusal);
        const Keadaan k = bacaKeadaan(tx, semester, uuidIds(lembar));
        return pratinjauIsian(lembar, k.murid, k.skema);
    });
    if (!answer) return isianDitolak("Gagal membaca data murid: " + error);
    return *answer;
}

// Reads everything again under the rows' locks and applies, per student, the
// fields of `pilihan` as terapkanPilihan decides; fields the database
// changed since the preview are kept and named. One transaction, one entry.
ActionResponse App::TerapkanLembarIsian(const std::string& semesterId, const std::string& sekolahId,
                                        const LembarIsian& lembar, const std::vector<IsianPilihan>& pilihan) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string semester = semesterAtauAktif(semesterId);
    std::map<std::string, std::vector<IsianPilihan>> dipilih;
    for (const auto& p : pilihan) dipilih[p.peserta_didik_id].push_back(p);
    std::vector<std::string> ids;
    for (const auto& id : uuidIds(lembar)) {
        if (dipilih.count(id)) ids.push_back(id);
    }

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        if (std::string refusal =
                step("Gagal memeriksa lembar isian: ", [&] { return checkOrigin(tx, lembar, semester, sekolahId); });
            !refusal.empty())
            return {"error", refusal};
        if (ids.empty()) return {"warning", "Tidak ada murid yang dipilih untuk diterapkan."};

        // The rows first: they are the locks a concurrent save waits on, and
        // the values the preview is made again from are then final.
        RowCapture capture(tx);
        const std::string array = textArray(ids);
        capture.lock({{"tabel_siswa", kSqlCakupanImpor, array}, {"tabel_siswa_pelengkap", kSqlCakupanImpor, array}});
        step("Gagal mengunci data murid: ", [&] {
            tx.exec_params("SELECT 1 FROM tabel_siswa WHERE peserta_didik_id = ANY($1::uuid[]) FOR NO KEY UPDATE",
                           array);
        });
        const Keadaan k = step("Gagal membaca data murid: ", [&] { return bacaKeadaan(tx, semester, ids); });
        const IsianPratinjau plan = pratinjauIsian(lembar, k.murid, k.skema);

        std::int64_t jumlah = 0;
        std::string dipertahankan;  // "name (fields)" of fields changed since the preview
        for (const auto& baris : plan.baris) {
            const auto chosen = dipilih.find(baris.peserta_didik_id);
            if (baris.status != "ubah" || chosen == dipilih.end()) continue;
            const MuridTersimpan& murid = k.murid.at(baris.peserta_didik_id);
            const HasilPilihan hasil = terapkanPilihan(murid, baris, chosen->second);
            if (!hasil.berubahSejakPratinjau.empty()) {
                std::string kolom;
                for (const auto& kunci : hasil.berubahSejakPratinjau)
                    kolom += (kolom.empty() ? "" : ", ") + std::string(kolomMurid(kunci)->label);
                dipertahankan += (dipertahankan.empty() ? "" : "; ") + murid.nm_siswa + " (" + kolom + ")";
            }
            const auto& nilai = hasil.nilai;
            if (nilai == murid.nilai) continue;  // every field kept as the database has it
            const std::string& id = baris.peserta_didik_id;
            const DataMurid data = dataMurid(nilai);
            const DataMurid tersimpan = dataMurid(murid.nilai);
            step("Gagal memperbarui alamat siswa: ", [&] {
                if (berubahDi(true, nilai, murid.nilai)) tulisSiswa(tx, id, data, tersimpan);
            });
            step("Gagal menyimpan data pelengkap murid: ", [&] {
                if (!murid.adaPelengkap || berubahDi(false, nilai, murid.nilai))
                    tulisPelengkap(tx, capture, id, data, tersimpan, murid.adaPelengkap);
            });
            ++jumlah;
        }
        const std::string catatan =
            dipertahankan.empty()
                ? ""
                : " Tidak ditimpa karena berubah di basis data sejak pratinjau: " + dipertahankan + ".";
        if (jumlah == 0) return {"warning", "Tidak ada perubahan yang diterapkan." + catatan};
        if (JournalCall* call = JournalCall::current())
            call->retitle("Impor lembar isian (" + std::to_string(jumlah) + " murid)");
        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");
        Log("INFO", "Lembar isian diterapkan: " + std::to_string(jumlah) + " murid");
        const std::string pesan = "Lembar isian diterapkan: " + std::to_string(jumlah) + " murid diperbarui.";
        return {catatan.empty() ? "success" : "warning", pesan + catatan};
    });
}

}  // namespace sorvanta
