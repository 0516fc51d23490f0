// Pure rules of importing a completed fill-in sheet: reading each cell with
// the rules of UpdateDataMurid, spotting values a spreadsheet damaged, and
// comparing sheet, export and database into a preview. No database here.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ops/murid_rules.h"
#include "core/records.h"

namespace sorvanta {

// The editable fields of a sheet, in the student dialog's order.
struct IsianKolom {
    const char* kunci;  // JSON name, and the column of its table
    const char* label;  // as the sheet's header and the dialog name it
    const char* tabel;
    bool anakKe = false;
    bool telepon = false;
};

inline constexpr IsianKolom kKolomIsian[] = {
    {"alamat_siswa", "Alamat Siswa", "tabel_siswa"},
    {"status_dalam_kel", "Status dalam Keluarga", "tabel_siswa_pelengkap"},
    {"anak_ke", "Anak Ke", "tabel_siswa_pelengkap", true},
    {"sekolah_asal", "Sekolah Asal", "tabel_siswa_pelengkap"},
    {"diterima_kelas", "Diterima di Kelas", "tabel_siswa_pelengkap"},
    {"alamat_ortu", "Alamat Orang Tua", "tabel_siswa_pelengkap"},
    {"telepon_ortu", "Telepon Orang Tua", "tabel_siswa_pelengkap", false, true},
    {"alamat_wali", "Alamat Wali", "tabel_siswa_pelengkap"},
    {"telepon_wali", "Telepon Wali", "tabel_siswa_pelengkap", false, true},
};

// Rows of one workbook the import takes at most (a school's whole roll).
inline constexpr std::size_t kBarisIsianMaks = 5000;
// Characters a field without a limit in the schema (an address) takes at
// most: longer text is damage, not an address.
inline constexpr std::size_t kPanjangSelMaks = 1000;

// One cell read: the value as it would be stored ("" for NULL), or the
// reason it is refused; a warning when it looks damaged by the spreadsheet.
struct SelTerbaca {
    std::string nilai;
    std::string tolak;
    std::string peringatan;
};

// `batas`: the column's length limit in characters, when it has one.
SelTerbaca bacaSelIsian(const IsianKolom& kolom, const IsianSel& sel, std::optional<std::size_t> batas);

// A student as the database holds it now: the fields ("" for NULL, trimmed
// like a save would), whether a complement row exists, and the regular
// classes of the semester it is a member of (id → name).
struct MuridTersimpan {
    std::string nm_siswa;
    std::map<std::string, std::string> nilai;
    bool adaPelengkap = false;
    std::map<std::string, std::string> kelas;
};

// A preview that refuses the whole workbook with a plain message.
inline IsianPratinjau isianDitolak(std::string pesan) {
    IsianPratinjau p;
    p.status = "error";
    p.message = std::move(pesan);
    return p;
}

// The preview of `lembar` against the database's students (by id) and the
// columns' length limits (by JSON name). Every row is answered, in sheet
// order; a student's second row is refused.
IsianPratinjau pratinjauIsian(const LembarIsian& lembar, const std::map<std::string, MuridTersimpan>& tersimpan,
                              const std::map<std::string, std::size_t>& batas);

// The values a student gets when its changes are applied: the stored ones
// with each change taken over, a conflicting one only when `pakaiLembar`.
std::map<std::string, std::string> nilaiAkhir(const MuridTersimpan& murid, const IsianPratinjauBaris& baris,
                                              bool pakaiLembar);

}  // namespace sorvanta
