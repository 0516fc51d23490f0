// Pure rules of the teacher records: the display name with titles.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"

namespace sorvanta {

// Front title, blank, name, ", ", back title; each part trimmed and an empty
// title left out with its separator, and the whole trimmed again.
inline std::string namaDenganGelar(std::string_view nama, std::string_view gelarDepan, std::string_view gelarBelakang) {
    const std::string_view n = trimUnicodeSpace(nama);
    const std::string_view depan = trimUnicodeSpace(gelarDepan);
    const std::string_view belakang = trimUnicodeSpace(gelarBelakang);
    std::string hasil = depan.empty() ? std::string(n) : std::string(depan) + " " + std::string(n);
    if (!belakang.empty()) hasil += ", " + std::string(belakang);
    return std::string(trimUnicodeSpace(hasil));
}

}  // namespace sorvanta
