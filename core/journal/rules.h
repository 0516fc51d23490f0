// The journal's pure rules: whether an entry can be undone and the net
// change of a row over an entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records.h"

namespace sorvanta {

// Whether an entry can be undone: it finished or was cut short, it changed
// rows and all of them were recorded, and nothing has undone it yet.
bool bisaDibatalkan(const std::string& status, std::int64_t jumlahBaris, const std::string& catatan,
                    std::int64_t dibatalkanOleh);

// One row's net change over the rows of an entry that name it, in order (a
// row moved twice by one call, say): the first values before, the last
// after. Rows that end as they began are left out.
std::vector<RiwayatBaris> netChanges(const std::vector<RiwayatBaris>& rows);

}  // namespace sorvanta
