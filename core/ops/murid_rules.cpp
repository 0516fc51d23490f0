/*
 * Turns one typed text or choice field into the value to store or a refusal message: it trims
 * first, then matches a choice against its list, or checks other text for length and then
 * encoding.
 */
#include "core/ops/murid_rules.h"

#include "core/ops/teks_rules.h"
#include "core/text.h"

namespace sorvanta {

namespace {

// Equal but for the case of ASCII letters (the lists' values are ASCII).
bool samaTanpaHuruf(std::string_view a, std::string_view b) {
    // Equal sizes also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

NilaiMurid bacaNilaiMurid(const KolomMurid& kolom, std::string_view teks, std::string_view tersimpan,
                          const BatasKolom& batas) {
    const std::string label = std::string("Kolom '") + kolom.label + "'";
    NilaiMurid out;
    out.nilai = trimAsciiSpace(teks);
    // Empty passes for choice fields too, before any list or limit is consulted.
    if (out.nilai.empty()) return out;
    if (kolom.jenis == KolomMurid::Jenis::Pilihan) {
        for (const char* pilihan : kolom.pilihan) {
            if (samaTanpaHuruf(out.nilai, pilihan)) {
                out.nilai = pilihan;
                return out;
            }
        }
        // Case counts here, unlike in the list: a stored "Abc" outside it admits "Abc" but not
        // "abc".
        if (out.nilai == trimAsciiSpace(tersimpan)) return out;
        std::string daftar;
        for (const char* pilihan : kolom.pilihan) daftar += (daftar.empty() ? "" : ", ") + std::string(pilihan);
        // nilai stays filled on refusal; simpanDataMurid keeps it to check again against the
        // stored value.
        out.tolak =
            label + " harus salah satu dari: " + daftar + " (tertulis \"" + firstCharacters(out.nilai, 20) + "\").";
        return out;
    }
    // With panjang 50, 50 characters pass and 51 are refused.
    if (const std::size_t n = characterCount(out.nilai); n > batas.panjang) {
        out.tolak = label + " terlalu panjang (" + std::to_string(n) + " karakter, paling banyak " +
                    std::to_string(batas.panjang) + ").";
        return out;
    }
    out.tolak = karakterTakTersimpan(kolom.label, out.nilai, batas.encoding);
    return out;
}

}  // namespace sorvanta
