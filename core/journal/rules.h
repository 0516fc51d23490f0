// The journal's pure rules: whether an entry can be undone and the net
// change of a row over an entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records.h"

namespace sorvanta {

// What the journal records as a row's identity when its table has no key:
// the whole row image (as logical replication's REPLICA IDENTITY FULL).
inline constexpr const char* kIdentitasBarisUtuh = "baris utuh";

// The journal key of a row identified by its whole image: a digest of the
// image's canonical text.
std::string digestOf(const nlohmann::json& image);

// The members of a JSON object as raw text, in order: each name (quotes
// included) with its value exactly as written. Nothing when the text is no
// object. A row image as the database writes it is compared member by
// member this way without being parsed.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> jsonMembers(std::string_view text);

// Whether an entry can be undone: it finished or was cut short, it changed
// rows and all of them were recorded, and nothing has undone it yet.
bool bisaDibatalkan(const std::string& status, std::int64_t jumlahBaris, const std::string& catatan,
                    std::int64_t dibatalkanOleh);

// One row's net change over the rows of an entry that name it, in order (a
// row moved twice by one call, say): the first values before, the last
// after. Rows that end as they began are left out.
// Rows of a table without a key ("baris utuh") have no identity but their
// images: theirs net out as multisets (images removed against images added)
// and are paired again by wholeRowChanges.
std::vector<RiwayatBaris> netChanges(const std::vector<RiwayatBaris>& rows);

// The change of a table without a key from the images a write removed and
// those it added: equal images cancel out (count by count), the rest are
// paired as updates, each removed image with the added one closest to it
// (fewest differing columns), and what is left over is a delete or an
// insert. Images in full; the key is the digest of the image before (of the
// image after, for an insert).
std::vector<RiwayatBaris> wholeRowChanges(const std::string& table, std::vector<nlohmann::json> removed,
                                          std::vector<nlohmann::json> added);

}  // namespace sorvanta
