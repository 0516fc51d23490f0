// The operation table: the one place that knows each operation's name,
// argument types and result. The shell only passes names and JSON through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Whether a call of `name` runs long (minutes): it gets a lane of its own.
bool longOperation(std::string_view name);

// The answer a refused write gets while nobody is logged in.
inline constexpr const char* kPesanSesiBerakhir = "Sesi berakhir. Silakan masuk kembali.";

}  // namespace sorvanta
