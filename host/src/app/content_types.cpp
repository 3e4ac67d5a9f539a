/*
 * Maps a file path to a MIME type through a fixed table keyed by the last extension, and builds a
 * Content-Type header that adds a UTF-8 charset for textual types.
 */
#include "app/content_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace driftlantern {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
    {"html", "text/html"},        {"htm", "text/html"},        {"js", "text/javascript"},
    {"mjs", "text/javascript"},   {"cjs", "text/javascript"},  {"css", "text/css"},
    {"json", "application/json"}, {"map", "application/json"}, {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},     {"png", "image/png"},        {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},       {"gif", "image/gif"},        {"webp", "image/webp"},
    {"ico", "image/x-icon"},      {"woff", "font/woff"},       {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},          {"otf", "font/otf"},         {"txt", "text/plain"},
    {"xml", "application/xml"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path) {
    const auto slash = path.rfind('/');
    // Only the last path segment is searched for a dot, so "a.b/file" counts as having no
    // extension.
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A name without a dot is unknown; a name ending in a dot gives an empty extension, which no
    // entry matches.
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string extension(name.substr(dot + 1));
    // Lower-casing makes "APP.JS" match "js"; for "bundle.min.js" only "js", after the last dot,
    // is used.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [ext, type] : types)
        if (ext == extension) return type;
    return "application/octet-stream";
}

std::string content_type_header_for(std::string_view path) {
    const auto type = content_type_for(path);
    // SVG, JSON and XML count as text despite their image/ or application/ prefixes;
    // "image/svg+xml" becomes "image/svg+xml; charset=utf-8".
    const bool text = type.starts_with("text/") || type == "application/json" ||
                      type == "image/svg+xml" || type == "application/xml";
    return std::string(type) + (text ? "; charset=utf-8" : "");
}

}  // namespace driftlantern
