// The student's editable fields: the one list the dialog, the sheets, the
// export, the save, the sheet import and the records all follow. Adding a
// field is adding its line to SORVANTA_KOLOM_MURID (and its column to the
// school's tables); everything else reads the list.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

namespace sorvanta {

// The values the two choice fields take, as the student dialog and the
// fill-in sheet offer them.
inline constexpr const char* kPilihanStatusDalamKeluarga[] = {"Anak Kandung", "Anak Angkat", "Anak Tiri"};
inline constexpr const char* kPilihanDiterimaDiKelas[] = {"VII", "VIII", "IX"};

// Characters a text field takes at most where the school's schema sets no
// shorter limit (an address is a text column): longer text is damage, not
// an address.
inline constexpr std::size_t kPanjangTeksMaks = 1000;

// The fields in the dialog's order, one line each:
//   X(kunci, label, tabel, jenis, pilihan, wajib)
// kunci: the JSON name and the column of its table; label: what the
// dialog, the sheets and the export call it; tabel: tabel_siswa or
// tabel_siswa_pelengkap; jenis: Teks, AnakKe (a whole number 0-999),
// Telepon or Pilihan (one of `pilihan`); wajib: the report card needs it.
#define SORVANTA_KOLOM_MURID(X)                                                                                     \
    X(alamat_siswa, "Alamat Siswa", tabel_siswa, Teks, {}, true)                                                    \
    X(status_dalam_kel, "Status dalam Keluarga", tabel_siswa_pelengkap, Pilihan, kPilihanStatusDalamKeluarga, true) \
    X(anak_ke, "Anak Ke", tabel_siswa_pelengkap, AnakKe, {}, false)                                                 \
    X(sekolah_asal, "Sekolah Asal", tabel_siswa_pelengkap, Teks, {}, false)                                         \
    X(diterima_kelas, "Diterima di Kelas", tabel_siswa_pelengkap, Pilihan, kPilihanDiterimaDiKelas, true)           \
    X(alamat_ortu, "Alamat Orang Tua", tabel_siswa_pelengkap, Teks, {}, true)                                       \
    X(telepon_ortu, "Telepon Orang Tua", tabel_siswa_pelengkap, Telepon, {}, false)                                 \
    X(alamat_wali, "Alamat Wali", tabel_siswa_pelengkap, Teks, {}, false)                                           \
    X(telepon_wali, "Telepon Wali", tabel_siswa_pelengkap, Telepon, {}, false)

// One field of the list; `panjang`: the characters it takes at most.
struct KolomMurid {
    enum class Jenis { Teks, AnakKe, Telepon, Pilihan };
    const char* kunci;
    const char* label;
    const char* tabel;
    Jenis jenis = Jenis::Teks;
    std::span<const char* const> pilihan = {};
    bool wajib = false;
    std::size_t panjang = kPanjangTeksMaks;
};

#define SORVANTA_KOLOM_MURID_ENTRI(kunci, label, tabel, jenis, pilihan, wajib) \
    KolomMurid{#kunci, label, #tabel, KolomMurid::Jenis::jenis, pilihan, wajib},
inline constexpr KolomMurid kKolomMurid[] = {SORVANTA_KOLOM_MURID(SORVANTA_KOLOM_MURID_ENTRI)};
#undef SORVANTA_KOLOM_MURID_ENTRI

inline constexpr std::size_t kJumlahKolomMurid = std::size(kKolomMurid);

// Whether the field is a column of the student's own row (tabel_siswa)
// rather than of the complement row.
inline bool diTabelSiswa(const KolomMurid& kolom) { return std::string_view(kolom.tabel) == "tabel_siswa"; }

// The field of that JSON name, or nullptr.
inline const KolomMurid* kolomMurid(std::string_view kunci) {
    for (const KolomMurid& k : kKolomMurid) {
        if (kunci == k.kunci) return &k;
    }
    return nullptr;
}

// For records: one member, and one more name of a member list, per field.
#define SORVANTA_KOLOM_MURID_ANGGOTA(kunci, ...) std::string kunci;
#define SORVANTA_KOLOM_MURID_NAMA(kunci, ...) , kunci

}  // namespace sorvanta
