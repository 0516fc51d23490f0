/*
 * Compares completed sheet rows with the stored students and works out which fields would change,
 * without touching the database itself. pratinjauIsian goes through the rows and has bacaSelIsian
 * read each cell; the result is a status, a list of changes and warnings per row. terapkanPilihan
 * then merges the user's choices into one student's values, using a preview row.
 * TerapkanLembarIsian makes that preview again from locked rows, so the choices are checked
 * against current values, not those the user saw.
 */
#include "core/ops/lembar_isian_rules.h"

#include <algorithm>
#include <regex>

#include "core/text.h"

namespace sorvanta {

namespace {

// "2.0", "2,00": a whole number a spreadsheet wrote as a decimal.
const std::regex& decimalWhole() {
    // The whole text must match: "2,00" gives "2" in the first group, while "2.5" does not match
    // and is left as typed.
    static const std::regex re(R"(^([+-]?\d+)[.,]0+$)");
    return re;
}

std::string label(const KolomMurid& kolom) { return std::string("Kolom '") + kolom.label + "'"; }

}  // namespace

// A filled `tolak` means the cell is refused and `nilai` means nothing, so callers test `tolak`
// first. A `peringatan` goes along with a value that is still used.
SelTerbaca bacaSelIsian(const KolomMurid& kolom, const IsianSel& sel, std::string_view tersimpan,
                        const BatasKolom& batas) {
    SelTerbaca out;
    if (sel.teks.find('\0') != std::string::npos) {
        out.tolak = label(kolom) + " memuat karakter NUL.";
        return out;
    }
    std::string teks = trimAsciiSpace(sel.teks);
    if (kolom.jenis == KolomMurid::Jenis::AnakKe) {
        std::smatch m;
        if (std::regex_match(teks, m, decimalWhole())) {
            out.peringatan = label(kolom) + " tertulis \"" + teks + "\"; dibaca " + m[1].str() + ".";
            teks = m[1].str();
        }
        const AnakKe anakKe = bacaAnakKe(teks);
        if (!anakKe.sah) {
            out.tolak = label(kolom) + " harus berupa angka 0-999 (tertulis \"" + firstCharacters(teks, 20) + "\").";
            return out;
        }
        // No number becomes the empty text; otherwise the number is written out again, ready for
        // the text comparison with the stored value.
        out.nilai = anakKe.nilai ? std::to_string(*anakKe.nilai) : "";
        return out;
    }
    NilaiMurid dibaca = bacaNilaiMurid(kolom, teks, tersimpan, batas);
    if (!dibaca.tolak.empty()) {
        out.tolak = std::move(dibaca.tolak);
        return out;
    }
    // A numeric cell cannot keep leading zeros: 0812 arrives as 812. The value is accepted all the
    // same, with a warning.
    if (kolom.jenis == KolomMurid::Jenis::Telepon && sel.angka && !teks.empty())
        out.peringatan = label(kolom) + " tersimpan sebagai angka (" + teks + "); angka 0 di depannya mungkin hilang.";
    out.nilai = std::move(dibaca.nilai);
    return out;
}

IsianPratinjau pratinjauIsian(const LembarIsian& lembar, const std::map<std::string, MuridTersimpan>& tersimpan,
                              const SkemaSekolah& skema) {
    IsianPratinjau out;
    out.status = "success";
    std::map<std::string, std::string> sudah;  // student id → where it was met first
    for (const IsianBaris& b : lembar.baris) {
        IsianPratinjauBaris r;
        r.peserta_didik_id = b.peserta_didik_id;
        r.lembar = b.lembar;
        r.baris = b.baris;
        const std::string tempat = "lembar " + b.lembar + " baris " + std::to_string(b.baris);
        // Drops what earlier cells of the row gathered, so one refused cell rejects the whole row.
        auto tolak = [&](std::string alasan) {
            r.status = "tolak";
            r.alasan = std::move(alasan);
            r.perubahan.clear();
            r.peringatan.clear();
        };

        const auto it = tersimpan.find(b.peserta_didik_id);
        if (it != tersimpan.end()) {
            r.nm_siswa = it->second.nm_siswa;
            const auto kelas = it->second.kelas.find(b.rombongan_belajar_id);
            if (kelas != it->second.kelas.end()) r.nm_kelas = kelas->second;
        }
        // Rows refused below are recorded here too, so any later row for the same student is a
        // duplicate.
        const auto [pertama, baru] = sudah.try_emplace(b.peserta_didik_id, tempat);
        if (it == tersimpan.end()) {
            // An empty class name stands for "not a member"; bacaKeadaan reads a NULL name as "-",
            // which keeps such a class apart.
            tolak("Murid tidak dikenal di basis data.");
        } else if (r.nm_kelas.empty()) {
            tolak("Murid tidak lagi terdaftar di kelas ini pada semester ini.");
        } else if (!baru) {
            tolak("Murid ini sudah ada di " + pertama->second + ".");
        } else {
            r.status = "tetap";
            for (const KolomMurid& kolom : kKolomMurid) {
                const auto sel = b.nilai.find(kolom.kunci);
                if (sel == b.nilai.end()) continue;  // a column the sheet no longer has changes nothing
                const auto lim = skema.panjang.find(kolom.kunci);
                const std::string lama = it->second.nilai.count(kolom.kunci) ? it->second.nilai.at(kolom.kunci) : "";
                // The stricter limit wins; a column without a limit in the schema gets
                // kPanjangTeksMaks.
                const BatasKolom batas{
                    std::min(kPanjangTeksMaks, lim == skema.panjang.end() ? kPanjangTeksMaks : lim->second),
                    skema.encoding};
                const SelTerbaca dibaca = bacaSelIsian(kolom, sel->second, lama, batas);
                if (!dibaca.tolak.empty()) {
                    tolak(dibaca.tolak);
                    break;
                }
                // Kept before the comparison, so a row can stay "tetap" and still carry warnings.
                if (!dibaca.peringatan.empty()) r.peringatan.push_back(dibaca.peringatan);
                if (dibaca.nilai == lama) continue;
                const auto ekspor = b.ekspor.find(kolom.kunci);
                // Trimmed like the cell, so outer spaces do not count as an edit. With "A"
                // exported, "B" stored and "C" in the sheet, the change proposed is "B" to "C".
                const std::optional<std::string> diekspor =
                    ekspor == b.ekspor.end() ? std::nullopt : std::optional(trimAsciiSpace(ekspor->second));
                // Untouched in the sheet while the database moved on: the
                // database's newer value stays, nothing to ask.
                if (diekspor && dibaca.nilai == *diekspor) continue;
                IsianPerubahan p{kolom.kunci, lama, dibaca.nilai, diekspor.value_or(""), konflikIsian(lama, diekspor)};
                r.perubahan.push_back(std::move(p));
            }
            if (r.status != "tolak" && !r.perubahan.empty()) r.status = "ubah";
        }
        if (r.status == "ubah") ++out.jumlah_ubah;
        if (r.status == "tolak") ++out.jumlah_tolak;
        // Counts rows, not fields: a row with three conflicts adds one.
        for (const auto& p : r.perubahan) {
            if (p.konflik) {
                ++out.jumlah_konflik;
                break;
            }
        }
        if (!r.peringatan.empty()) ++out.jumlah_peringatan;
        out.baris.push_back(std::move(r));
    }
    return out;
}

// `kini` must be built from the same `murid`, since its `lama` values are taken as the current
// ones. Fields without a proposed change keep their stored value.
HasilPilihan terapkanPilihan(const MuridTersimpan& murid, const IsianPratinjauBaris& kini,
                             const std::vector<IsianPilihan>& pilihan) {
    HasilPilihan out{murid.nilai, {}};
    for (const IsianPerubahan& p : kini.perubahan) {
        const auto dipilih = std::find_if(pilihan.begin(), pilihan.end(), [&](const IsianPilihan& x) {
            return x.peserta_didik_id == kini.peserta_didik_id && x.kolom == p.kolom;
        });
        // A choice made against a database value that is no longer there
        // (another administrator saved the field since) is kept back too:
        // the user chose the sheet over a value they saw, not over this one.
        if (dipilih == pilihan.end() || dipilih->lama != p.lama) {
            out.berubahSejakPratinjau.push_back(p.kolom);
        } else if (dipilih->pakai_lembar || !p.konflik) {
            // A change without conflict is applied even when `pakai_lembar` is false; a
            // conflicting one declined by the user leaves the stored value and is not reported.
            out.nilai[p.kolom] = p.baru;
        }
    }
    return out;
}

}  // namespace sorvanta
