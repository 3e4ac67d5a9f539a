/*
 * Turns a URI under the app origin into a relative key for the embedded file table. It strips the
 * origin plus "/", cuts off any query or fragment, decodes percent escapes, and rejects the whole
 * URI if any path segment is "." or "..". The bare origin and an empty remainder both map to the
 * window's entry file.
 */
#include "app/request_path.hpp"

#include <algorithm>

#include "app/identity.hpp"

namespace driftlantern {
namespace {

// Returns the digit's value from 0 to 15, or -1 for anything that isn't a hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two characters must follow the '%', so a trailing "%" or "%4" makes the whole decode
        // fail.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char c = static_cast<char>(high * 16 + low);
        // "%00" is refused, so a decoded key never carries an embedded NUL.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<std::string> embedded_path_for_uri(std::string_view uri) {
    const std::string prefix = std::string(app_origin) + "/";
    if (!uri.starts_with(prefix)) {
        if (uri == app_origin) return std::string(WindowConfig::entry);
        return std::nullopt;
    }
    auto rest = uri.substr(prefix.size());
    // find_first_of returns npos when neither '?' nor '#' is present, and substr(0, npos) then
    // keeps the whole remainder.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto decoded = percent_decode(rest);
    if (!decoded) return std::nullopt;
    if (decoded->empty()) return std::string(WindowConfig::entry);
    // The table holds only relative, normalised paths; refuse anything that tries to climb.
    for (size_t start = 0; start <= decoded->size();) {
        // Past the last slash, find returns npos and min clamps it to the size, so the last
        // segment runs to the end; start = end + 1 then exceeds the size and ends the loop. Empty
        // segments, as in "a//b", are allowed, while "a/../b" stops at its second segment.
        const auto end = std::min(decoded->find('/', start), decoded->size());
        const auto segment = std::string_view(*decoded).substr(start, end - start);
        if (segment == ".." || segment == ".") return std::nullopt;
        start = end + 1;
    }
    return decoded;
}

}  // namespace driftlantern
