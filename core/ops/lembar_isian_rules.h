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

// One cell read: the value as it would be stored ("" for NULL), or the
// reason it is refused; a warning when it looks damaged by the spreadsheet.
struct SelTerbaca {
    std::string nilai;
    std::string tolak;
    std::string peringatan;
};

// `tersimpan`: the student's value now; `batas`: what the column takes (the
// limits and lists of bacaNilaiMurid, as a save has them).
SelTerbaca bacaSelIsian(const KolomMurid& kolom, const IsianSel& sel, std::string_view tersimpan,
                        const BatasKolom& batas = {});

// What the school's database takes: the length limits its schema sets on the
// fields' columns (by JSON name) and its encoding.
struct SkemaSekolah {
    std::map<std::string, std::size_t> panjang;
    std::string encoding;
};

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

// The preview of `lembar` against the database's students (by id) and what
// its columns take. Every row is answered, in sheet order; a student's
// second row is refused.
IsianPratinjau pratinjauIsian(const LembarIsian& lembar, const std::map<std::string, MuridTersimpan>& tersimpan,
                              const SkemaSekolah& skema);

// Whether a field the sheet changes is a conflict: the database's value
// (`lama`) is no longer the one exported. A row that was not exported has
// nothing to conflict with.
inline bool konflikIsian(std::string_view lama, const std::optional<std::string>& diekspor) {
    return diekspor && lama != *diekspor;
}

// What applying does to one student: the values it then has, and the fields
// kept as the database has them because they changed since the preview.
struct HasilPilihan {
    std::map<std::string, std::string> nilai;
    std::vector<std::string> berubahSejakPratinjau;  // JSON names
};

// `kini`: the student's preview made again under the rows' locks;
// `pilihan`: the fields of its preview row the user applies (the
// database's value each showed, and for a conflict the user's choice). A
// change is written when its field was chosen from the sheet, or when the
// database still holds the value the preview showed and it was no conflict
// there; a field changed since the preview, or not shown in it, is kept.
HasilPilihan terapkanPilihan(const MuridTersimpan& murid, const IsianPratinjauBaris& kini,
                             const std::vector<IsianPilihan>& pilihan);

}  // namespace sorvanta
