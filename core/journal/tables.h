// The tables the program writes, and how the database names each one's rows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "core/journal/rules.h"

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

// How each written table's rows are told apart, as the catalog has it now:
// the columns of its primary key, else of its narrowest unique index over
// non-null columns, else the whole row. The school's schema is never changed.
class TableKeys {
public:
    struct Key {
        std::vector<std::string> columns;  // empty: the whole row
        std::vector<std::string> types;    // each column's type, as the catalog writes it

        bool wholeRow() const { return columns.empty(); }
        // Recorded with every row of the journal and compared at undo: the
        // key's columns ("a, b") or kIdentitasBarisUtuh.
        std::string identitas() const;
        // An SQL expression over `alias` giving a row's journal key: the
        // single column's text, or the canonical jsonb text of the columns.
        // Empty for the whole row, whose key is digestOf(image).
        std::string kunciSql(pqxx::transaction_base& tx, const std::string& alias) const;
        // `alias`'s row is one of those `keys` name ($param, ...: one array
        // per key column, columnArrays(keys)), found through the first
        // column's index.
        std::string matchSql(pqxx::transaction_base& tx, const std::string& alias, int param) const;
        // The keys' values column by column, each list as an array text.
        std::vector<std::string> columnArrays(const std::vector<std::string>& keys) const;
        // `alias`'s row is one of `count` keys given value by value ($param,
        // ...: keyValues(keys)). Unlike arrays, a list the planner can count:
        // the plan it keeps for the statement is as good as one made per call.
        std::string listSql(pqxx::transaction_base& tx, const std::string& alias, int param, std::size_t count) const;
        // The keys' values key by key, for listSql.
        std::vector<std::string> keyValues(const std::vector<std::string>& keys) const;
        // The keys as a JSON array of objects of the key's columns.
        std::string keyObjects(const std::vector<std::string>& keys) const;
    };
    // Reads the keys of every written table; throws the database's error.
    static TableKeys read(pqxx::transaction_base& tx);
    // The same, read once per database (under a savepoint) and then kept:
    // a table's keys do not change under a running program.
    static TableKeys of(pqxx::transaction_base& tx);
    // Reads them again and keeps the new reading (an undo compares the
    // entry's identities with the catalog as it is now).
    static TableKeys refresh(pqxx::transaction_base& tx);
    const Key* find(const std::string& table) const;

private:
    std::map<std::string, Key> keys_;
};

}  // namespace sorvanta
