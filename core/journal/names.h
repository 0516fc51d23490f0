// Readable names for the rows of a journal entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "core/records.h"

namespace sorvanta {

// Gives each row its readable name and answers the readable name of every
// student, teacher, class, registration, membership and assignment id found
// in the rows: one query per kind (and one per table whose rows name their
// owner only through the key), each under a savepoint of `tx`. What cannot
// be found keeps no name.
std::map<std::string, std::string> nameRows(pqxx::transaction_base& tx, std::vector<RiwayatBaris>& rows);

}  // namespace sorvanta
