// Writing a record's JSON straight into one string, without building the
// intermediate json tree first. The text is byte for byte what
// nlohmann::json(record).dump() gives: keys in the json object's (sorted)
// order, the same escapes, UTF-8 passed through. A record opts in by being
// declared with SORVANTA_JSON_RECORD, which also declares its to_json /
// from_json, so the field names are still written once.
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

// Appends `s` as a JSON string. False when `s` is not valid UTF-8 (the json
// library refuses such text when it dumps); `out` is then left half-written.
bool appendJsonString(std::string& out, std::string_view s);

inline bool appendJsonValue(std::string& out, const std::string& v) { return appendJsonString(out, v); }
inline bool appendJsonValue(std::string& out, std::int64_t v) {
    char buf[24];
    auto* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
    return true;
}
inline bool appendJsonValue(std::string& out, bool v) {
    out.append(v ? "true" : "false");
    return true;
}

// One field of a streamed record: its JSON key and how to append its value.
template <class T>
struct JsonField {
    std::string_view key;
    bool (*append)(std::string& out, const T& record);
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
bool appendJsonRecord(std::string& out, const T& record) {
    out.push_back('{');
    bool first = true;
    for (const auto& field : jsonStreamFields(static_cast<const T*>(nullptr))) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        out.append(field.key);
        out.append("\":");
        if (!field.append(out, record)) return false;
    }
    out.push_back('}');
    return true;
}

template <class T>
inline constexpr bool kStreamedList = false;
template <JsonStreamed T>
inline constexpr bool kStreamedList<std::vector<T>> = true;

// The JSON text of a streamed record or a list of them; anything else, or
// text that is not valid UTF-8, goes through the json library (which then
// answers exactly as it always did, an exception included).
template <class R>
std::string encodeJson(const R& result) {
    if constexpr (JsonStreamed<R>) {
        std::string out;
        if (appendJsonRecord(out, result)) return out;
    } else if constexpr (kStreamedList<R>) {
        std::string out;
        // A first guess at the size saves most of the string's regrowing.
        out.reserve(2 + result.size() * 512);
        out.push_back('[');
        bool whole = true;
        for (std::size_t i = 0; i < result.size() && whole; ++i) {
            if (i) out.push_back(',');
            whole = appendJsonRecord(out, result[i]);
        }
        out.push_back(']');
        if (whole) return out;
    }
    return nlohmann::json(result).dump();
}

}  // namespace sorvanta

#define SORVANTA_JSON_STREAM_FIELD(field) \
    JsonField<Record>{#field, [](std::string& out, const Record& r) { return appendJsonValue(out, r.field); }},

// Declares to_json / from_json (as NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE) and
// the streamed fields of `Type`, from one list of field names.
#define SORVANTA_JSON_RECORD(Type, ...)                                                                      \
    NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Type, __VA_ARGS__)                                                    \
    inline const auto& jsonStreamFields(const Type*) {                                                       \
        using Record = Type;                                                                                 \
        static const auto fields = sortedJsonFields(                                                         \
            std::array{NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SORVANTA_JSON_STREAM_FIELD, __VA_ARGS__))}); \
        return fields;                                                                                       \
    }
