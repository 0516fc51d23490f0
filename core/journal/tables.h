// The tables the program writes, and how the database names each one's rows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <pqxx/pqxx>

namespace sorvanta {

// A table the program writes: the only tables the journal records and an
// undo may change. Names of tables and columns in statements come from here
// and from the database's catalog, never from the page or the journal file.
struct JournaledTable {
    const char* name;
    const char* label;  // what people call its rows
    const char* owner;  // the column naming whom a row belongs to
    const char* kind;   // what that column holds: "siswa", "guru", "kelas", ...
    int rank;           // 0: other rows may refer to it (re-inserted first, deleted last)
};

// The table of that name, or nullptr when the program does not write it.
const JournaledTable* journaledTable(std::string_view name);
// Every table the program writes, in the catalogue's order.
const std::vector<JournaledTable>& journaledTables();
std::vector<std::string> journaledTableNames();

// Each written table's key: its single-column primary key as the catalog
// names it, and that column's type.
class TableKeys {
public:
    struct Key {
        std::string column;
        std::string type;
    };
    // Reads the keys of every written table; throws the database's error.
    static TableKeys read(pqxx::transaction_base& tx);
    // The same, read once per database (under a savepoint) and then kept:
    // a table's primary key does not change under a running program.
    static TableKeys of(pqxx::transaction_base& tx);
    const Key* find(const std::string& table) const;

private:
    std::map<std::string, Key> keys_;
};

}  // namespace sorvanta
