/*
 * Escapes text into JSON in a single pass and repairs text that is not valid UTF-8. The string
 * writer copies runs of plain bytes whole and stops only at bytes needing an escape; on the first
 * malformed sequence it drops its partial output and starts over on repaired text. The tree walker
 * applies the same repair in place, before a tree is dumped.
 */
#include "core/json_stream.h"

#include "core/text.h"

namespace sorvanta {

namespace {

// Length of the well-formed UTF-8 sequence that starts at s[i], or 0.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto [c, n] = readCodePoint(s, i);
    return c == kNotACharacter ? 0 : n;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view s, std::size_t& repaired) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Marks where this text begins, so a restart removes only its own output and keeps what the
    // caller appended before.
    const std::size_t start = out.size();
    out.push_back('"');
    std::size_t plain = 0;  // start of the run not yet copied
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t n = sequenceLength(s, i);
            if (n == 0) {
                // Written again from its start, as valid UTF-8.
                out.resize(start);
                ++repaired;
                std::size_t valid = 0;
                // The converted text is valid, so this recursion goes one level deep; the
                // throwaway counter keeps the text counted once.
                appendJsonString(out, utf8FromAnyBytes(s), valid);
                return;
            }
            i += n;
            continue;
        }
        // Flushes the pending run before the escape: for a"b it copies a, then plain moves past
        // the quote to b.
        out.append(s.data() + plain, i - plain);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\r':
                out.append("\\r");
                break;
            default: {
                const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(u, sizeof u);
            }
        }
        plain = ++i;
    }
    out.append(s.data() + plain, s.size() - plain);
    out.push_back('"');
}

void repairJsonText(nlohmann::json& j, std::size_t& repaired) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (!validUtf8(text)) {
            // The converted copy is complete before the assignment replaces the string that text
            // refers to.
            j = utf8FromAnyBytes(text);
            ++repaired;
        }
        return;
    }
    if (j.is_structured()) {
        for (auto& element : j) repairJsonText(element, repaired);
    }
}

}  // namespace sorvanta
