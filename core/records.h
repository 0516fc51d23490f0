// The records that cross the bridge, each with its JSON field names declared
// once, right beside the struct.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sorvanta {

struct AppInfo {
    std::string version;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AppInfo, version)

// The answer of every operation that changes data.
struct ActionResponse {
    std::string status;   // "success", "error" or "warning"
    std::string message;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ActionResponse, status, message)

// One entry of a pick list.
struct SelectOption {
    std::string id;
    std::string nama;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SelectOption, id, nama)

struct LoginResponse {
    std::string title;
    std::string type;
    std::string message;
    std::string user;
    std::string level;
    std::string semester_id;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LoginResponse, title, type, message, user, level, semester_id)

}  // namespace sorvanta
