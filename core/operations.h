// The operation table: the one place that knows each operation's name,
// argument types and result. The shell only passes names and JSON through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sorvanta {

class App;

struct CallResult {
    bool ok = false;   // false: the call itself failed and the promise is rejected
    std::string json;  // the result as JSON (empty: no value), or the error text
};

// Decodes the JSON argument array strictly, runs the operation and encodes
// its answer. Never throws.
CallResult callOperation(App& app, std::string_view nama, std::string_view argsJson);

// Names of every operation the page may call.
std::vector<std::string> operationNames();

// A write the change journal records: its name, the label the history
// filter offers and the tables it may change, in the table's order.
struct JournaledOperation {
    std::string name;
    std::string label;
    std::vector<std::string> tables;
};
std::vector<JournaledOperation> journaledOperations();

// The title of a journal entry of `name` called with `args` (a JSON array as
// the page sent it); the name itself for an operation the journal does not
// record.
std::string journalTitle(std::string_view name, const nlohmann::json& args);

// Whether a call of `name` runs long (minutes): it gets a lane of its own.
bool longOperation(std::string_view name);

// The answer a refused write gets while nobody is logged in.
inline constexpr const char* kPesanSesiBerakhir = "Sesi berakhir. Silakan masuk kembali.";

}  // namespace sorvanta
