// Pure rules of the address pull: reading the RT/RW numbers as operators
// typed them and composing one address line per student. No database here.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "core/text.h"

namespace sorvanta {

// Students of the Dapodik database that have a street address: what the
// connection check and the connection test count.
inline constexpr const char* kSqlHitungAlamatDapodik =
    R"(SELECT count(*) FROM "peserta_didik" WHERE "alamat_jalan" IS NOT NULL)";

// One student's row as read from Dapodik; it never leaves the backend.
struct DapoSiswa {
    std::string id;
    std::string alamat;
    std::string rt;
    std::string rw;
    std::string wilayahLengkap;
};

// The trimmed text as a decimal integer with an optional leading sign.
// Anything else ("", "5A", "1 2", "+") is 0; a number beyond the 64-bit
// range gives the nearest limit of that range.
inline std::int64_t nomorRtRw(std::string_view teks) {
    const std::string_view t = trimUnicodeSpace(teks);
    std::size_t i = 0;
    bool negatif = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negatif = t[0] == '-';
        i = 1;
    }
    if (i == t.size()) return 0;
    // Summed as a negative number: its range reaches one further than the
    // positive one, so the lowest limit itself is read without overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t nilai = 0;
    bool lewatBatas = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9') return 0;
        const int angka = c - '0';
        if (lewatBatas) continue;  // keep checking that the rest are digits
        if (nilai < (kMin + angka) / 10) {
            lewatBatas = true;
            continue;
        }
        nilai = nilai * 10 - angka;
    }
    if (lewatBatas) return negatif ? kMin : kMax;
    if (negatif) return nilai;
    return nilai == kMin ? kMax : -nilai;
}

// The number in decimal, padded with zeros to at least three characters,
// a minus sign counting as one of them: 7 -> "007", -1 -> "-01".
inline std::string teksRtRw(std::int64_t nomor) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03" PRId64, nomor);
    return buf;
}

// "<street>, RT/RW <rt>/<rw>, <region>": the street trimmed, the region text
// exactly as Dapodik's query composed it.
inline std::string susunAlamat(const DapoSiswa& s) {
    std::string hasil(trimUnicodeSpace(s.alamat));
    hasil += ", RT/RW ";
    hasil += teksRtRw(nomorRtRw(s.rt));
    hasil += '/';
    hasil += teksRtRw(nomorRtRw(s.rw));
    hasil += ", ";
    hasil += s.wilayahLengkap;
    return hasil;
}

// Progress is reported after every tenth row and after the last one.
inline bool laporSetelahBaris(std::size_t nomorBaris, std::size_t total) {
    return nomorBaris % 10 == 0 || nomorBaris == total;
}

// The share of rows done, in whole percent (remainder dropped).
inline std::int64_t persenSelesai(std::size_t nomorBaris, std::size_t total) {
    return total == 0 ? 0 : static_cast<std::int64_t>(nomorBaris * 100 / total);
}

}  // namespace sorvanta
