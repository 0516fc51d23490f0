// Pure rules of the student records: trimming, reading the child order and
// the order in which the student list is shown. No database here.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/kolom_murid.h"
#include "core/records.h"
#include "core/text.h"

namespace sorvanta {

// The child order as typed: `sah` false means refused; otherwise `nilai` is
// empty (stored as NULL) or the number 0..999.
struct AnakKe {
    bool sah = false;
    std::optional<long long> nilai;
};

// Trimmed text: empty gives NULL; else an optional sign and decimal digits
// (leading zeros allowed) whose value lies in 0..999. "-0" is the value 0
// and therefore accepted. Anything else is refused, including numbers beyond
// the 64-bit range: digits are summed with an early stop past 999, so a long
// run of digits can never overflow.
inline AnakKe bacaAnakKe(std::string_view teks) {
    const std::string t = trimAsciiSpace(teks);
    if (t.empty()) return {true, std::nullopt};
    std::size_t i = 0;
    bool negatif = false;
    if (t[0] == '+' || t[0] == '-') {
        negatif = t[0] == '-';
        i = 1;
    }
    if (i == t.size()) return {};
    long long nilai = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return {};
        nilai = nilai * 10 + (t[i] - '0');
        if (nilai > 999) return {};
    }
    if (negatif && nilai != 0) return {};
    return {true, nilai};
}

// A text field's value as every write stores it (the save and the sheet
// import alike), or why it is refused.
struct NilaiMurid {
    std::string nilai;  // trimmed; "" is stored as NULL
    std::string tolak;  // "" when the value is taken
};

// What a field's column takes: its length in characters and the
// database's encoding (as the server names it; "" for any text).
struct BatasKolom {
    std::size_t panjang = kPanjangTeksMaks;
    std::string_view encoding;
};

// `teks` as typed for the text or choice field `kolom` (not the child
// order), given the value the student has now (`tersimpan`, trimmed) and
// what the column takes. A choice field takes its list's values whatever
// their case, stored in the list's spelling, and the value the student
// already has (another program's, kept as it is); any other value is
// refused, never newly written. Text the database's encoding cannot hold is
// refused, naming the character.
NilaiMurid bacaNilaiMurid(const KolomMurid& kolom, std::string_view teks, std::string_view tersimpan,
                          const BatasKolom& batas = {});

// The editable fields as the page receives them.
inline std::vector<KolomMuridItem> daftarKolomMurid() {
    static constexpr const char* kJenis[] = {"teks", "anak_ke", "telepon", "pilihan"};
    std::vector<KolomMuridItem> out;
    for (const KolomMurid& kolom : kKolomMurid) {
        KolomMuridItem item{kolom.kunci,
                            kolom.label,
                            kolom.tabel,
                            kJenis[static_cast<int>(kolom.jenis)],
                            {},
                            kolom.wajib,
                            static_cast<std::int64_t>(kolom.panjang)};
        for (const char* pilihan : kolom.pilihan) item.pilihan.push_back(pilihan);
        out.push_back(std::move(item));
    }
    return out;
}

// Sorts the list for display: grade level (numeric), then class name, then
// student name, both names compared byte by byte on their UTF-8 text
// (std::string compares as unsigned char: no locale, "B" before "a").
// Stable, so rows equal in all three keys keep the database's order.
inline void urutkanMurid(std::vector<MuridItem>& daftar) {
    std::stable_sort(daftar.begin(), daftar.end(), [](const MuridItem& a, const MuridItem& b) {
        return std::tie(a.tingkat, a.nm_kelas, a.nm_siswa) < std::tie(b.tingkat, b.nm_kelas, b.nm_siswa);
    });
}

}  // namespace sorvanta
