/*
 * Recognises a deep link among the launch arguments by extracting and validating a URL scheme, and
 * keeps the latest such link behind a mutex for the page to query.
 */
#include "app/deep_links.hpp"

#include <algorithm>
#include <cctype>

namespace driftlantern {

std::optional<std::string> url_scheme(std::string_view text) {
    const auto colon = text.find(':');
    // No colon, or a colon at the very start, means there is no scheme.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto is_alpha = [](unsigned char c) { return std::isalpha(c) != 0; };
    if (!is_alpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::string scheme;
    for (unsigned char c : text.substr(0, colon)) {
        // Scheme characters are letters, digits, '+', '-' and '.'; for example, "Drift+X:abc"
        // gives "drift+x".
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    // Whitespace or control characters anywhere mean this is not one URL.
    const bool clean = std::none_of(text.begin(), text.end(),
                                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    if (!clean) return std::nullopt;
    return scheme;
}

std::optional<std::string> deep_link_from_arguments(std::span<const std::string> arguments,
                                                    std::span<const std::string_view> schemes) {
    // Two or more arguments are never treated as a link, even if one of them is a URL.
    if (arguments.size() != 1) return std::nullopt;
    const auto scheme = url_scheme(arguments[0]);
    if (!scheme) return std::nullopt;
    const bool known = std::any_of(schemes.begin(), schemes.end(),
                                   [&](std::string_view s) { return s == *scheme; });
    if (!known) return std::nullopt;
    // The whole argument is returned unchanged, with the scheme in its original case.
    return arguments[0];
}

void DeepLinkStore::replace(std::string url) {
    std::lock_guard lock(mutex_);
    // Each new link replaces the earlier one, so the list holds exactly one URL.
    urls_ = std::vector<std::string>{std::move(url)};
}

std::optional<std::vector<std::string>> DeepLinkStore::current() const {
    std::lock_guard lock(mutex_);
    return urls_;
}

}  // namespace driftlantern
