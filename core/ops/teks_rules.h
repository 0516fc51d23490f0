// Pure rules of text a write stores: whether the database's own encoding
// can hold it. No database here.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/text.h"

namespace sorvanta {

// The refusal of a field's text that the database's encoding (as the server
// names it) cannot hold, naming the field and the first such character;
// "" when it can hold all of it.
inline std::string karakterTakTersimpan(std::string_view label, std::string_view teks, std::string_view encoding) {
    const auto c = firstUnencodable(encoding, teks);
    if (!c) return "";
    char kode[16];
    std::snprintf(kode, sizeof kode, "U+%04X", static_cast<unsigned>(*c));
    return std::string(label) + " berisi karakter yang tidak dapat disimpan oleh database ini: \"" + utf8Of(*c) +
           "\" (" + kode + "; database " + std::string(encoding) + ").";
}

}  // namespace sorvanta
