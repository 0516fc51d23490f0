// Whether a write's recorded rows stand in the database as it left them,
// read from the rows themselves: where the write's own answer cannot say
// (the answer to its commit was lost, or the program stopped inside it), and
// before an undo puts them back.
#pragma once

#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "core/journal/capture.h"
#include "core/journal/tables.h"
#include "core/records.h"

namespace sorvanta {

// One way a row no longer holds what the write left in it.
struct Selisih {
    std::size_t row;     // index into the rows
    std::string uraian;  // what differs, in words
};

// Locks and reads every row of `rows` into `capture`, tables in the order an
// undo restores them in.
void captureRows(RowCapture& capture, const std::vector<RiwayatBaris>& rows, const TableKeys& keys);

// What the rows hold now against what the write left: every column an
// insert or update wrote, and the absence of a deleted row; on a table
// without a key, as many rows holding exactly each image the write left as
// it left them.
std::vector<Selisih> compareRows(const std::vector<RiwayatBaris>& rows, const TableKeys& keys,
                                 const RowCapture& capture);

// Whether a row of a table with a key, read into `capture`, holds what it
// held before the write: an inserted row is absent, a deleted one present,
// an updated one has its old values.
bool rowHoldsBefore(const RiwayatBaris& row, const RowCapture& capture);

// A table whose key is not the one the rows were identified by (a schema
// upgrade since): "" when every row's identity still holds.
std::string changedIdentity(const std::vector<RiwayatBaris>& rows, const TableKeys& keys);

enum class Outcome { Applied, NotApplied, Unknown };

// Applied: every row holds what the write left in it. NotApplied: there is a
// row of a table with a key, and every such row holds what it held before;
// a transaction takes effect whole, so the rows of tables without a key
// (whose images cannot show it) went with them. Unknown otherwise: rows
// changed since, keys that changed, or rows of tables without a key alone.
// Reads the rows under their locks within `tx`; throws the database's error.
Outcome readOutcome(pqxx::transaction_base& tx, const std::vector<RiwayatBaris>& rows);

// What a change without rows is told by: the identities of the database's
// own tables. A restore over the database drops and makes every table again
// in one transaction, so each gets a new one once it committed, and none
// before.
std::string databaseMarker(pqxx::transaction_base& tx);

}  // namespace sorvanta
