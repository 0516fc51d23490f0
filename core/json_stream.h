// Writing a record's JSON straight into one string, without building the
// intermediate json tree first. The text is byte for byte what
// nlohmann::json(record).dump() gives: keys in the json object's (sorted)
// order, the same escapes, UTF-8 passed through. A record opts in by being
// declared with SORVANTA_JSON_RECORD, which also declares its to_json /
// from_json, so the field names are still written once.
//
// Text that is not valid UTF-8 (bytes a SQL_ASCII database kept as another
// program wrote them) never fails an answer: its stray bytes are read as
// Windows-1252 (utf8FromAnyBytes) and counted.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sorvanta {

// Appends `s` as a JSON string; a text that is not valid UTF-8 is repaired
// and counted in `repaired`.
void appendJsonString(std::string& out, std::string_view s, std::size_t& repaired);

inline void appendJsonValue(std::string& out, const std::string& v, std::size_t& repaired) {
    appendJsonString(out, v, repaired);
}
inline void appendJsonValue(std::string& out, std::int64_t v, std::size_t&) {
    char buf[24];
    auto* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}
inline void appendJsonValue(std::string& out, bool v, std::size_t&) { out.append(v ? "true" : "false"); }

// One field of a streamed record: its JSON key and how to append its value.
template <class T>
struct JsonField {
    std::string_view key;
    void (*append)(std::string& out, const T& record, std::size_t& repaired);
};

// The fields in the order the json object keeps its keys (sorted).
template <class T, std::size_t N>
std::array<JsonField<T>, N> sortedJsonFields(std::array<JsonField<T>, N> fields) {
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return fields;
}

template <class T>
concept JsonStreamed = requires(const T* p) {
    jsonStreamFields(p);
};

template <JsonStreamed T>
void appendJsonRecord(std::string& out, const T& record, std::size_t& repaired) {
    out.push_back('{');
    bool first = true;
    for (const auto& field : jsonStreamFields(static_cast<const T*>(nullptr))) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        out.append(field.key);
        out.append("\":");
        field.append(out, record, repaired);
    }
    out.push_back('}');
}

// Repairs every text of a json tree that is not valid UTF-8, counting them.
void repairJsonText(nlohmann::json& j, std::size_t& repaired);

template <class T>
inline constexpr bool kStreamedList = false;
template <JsonStreamed T>
inline constexpr bool kStreamedList<std::vector<T>> = true;

// The JSON text of a streamed record or a list of them, or of anything else
// through the json library; `repaired` (when given) gets the number of texts
// that were not valid UTF-8.
template <class R>
std::string encodeJson(const R& result, std::size_t* repaired = nullptr) {
    std::size_t count = 0;
    std::string out;
    if constexpr (JsonStreamed<R>) {
        appendJsonRecord(out, result, count);
    } else if constexpr (kStreamedList<R>) {
        // A first guess at the size saves most of the string's regrowing.
        out.reserve(2 + result.size() * 512);
        out.push_back('[');
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (i) out.push_back(',');
            appendJsonRecord(out, result[i], count);
        }
        out.push_back(']');
    } else {
        nlohmann::json j = result;
        repairJsonText(j, count);
        out = j.dump();
    }
    if (repaired) *repaired = count;
    return out;
}

}  // namespace sorvanta

#define SORVANTA_JSON_STREAM_FIELD(field)                                                    \
    JsonField<Record>{#field, [](std::string& out, const Record& r, std::size_t& repaired) { \
                          appendJsonValue(out, r.field, repaired);                           \
                      }},

// A record's to_json / from_json, from its list of field names (as
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE, or ..._WITH_DEFAULT where a missing key
// keeps the member's default). Everywhere they are only declared; the one
// file that defines SORVANTA_JSON_DEFINITIONS before including the records
// (core/records.cpp) defines them: their bodies instantiate much of the json
// library, which every file including the records would compile again.
#ifdef SORVANTA_JSON_DEFINITIONS
#define SORVANTA_JSON(Type, ...)                                                   \
    void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))   \
    }                                                                              \
    void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__)) \
    }
#define SORVANTA_JSON_WITH_DEFAULT(Type, ...)                                                   \
    void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                \
    }                                                                                           \
    void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {              \
        Type nlohmann_json_default_obj;                                                         \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__)) \
    }
#else
#define SORVANTA_JSON(Type, ...)                \
    void to_json(nlohmann::json&, const Type&); \
    void from_json(const nlohmann::json&, Type&);
#define SORVANTA_JSON_WITH_DEFAULT SORVANTA_JSON
#endif

// SORVANTA_JSON and the streamed fields of `Type`, from one list of field
// names.
#define SORVANTA_JSON_RECORD(Type, ...)                                                                      \
    SORVANTA_JSON(Type, __VA_ARGS__)                                                                         \
    inline const auto& jsonStreamFields(const Type*) {                                                       \
        using Record = Type;                                                                                 \
        static const auto fields = sortedJsonFields(                                                         \
            std::array{NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SORVANTA_JSON_STREAM_FIELD, __VA_ARGS__))}); \
        return fields;                                                                                       \
    }
