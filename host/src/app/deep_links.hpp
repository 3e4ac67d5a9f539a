// The deep-link rule and the current deep links.
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace driftlantern {

// The URL's scheme in lower case when `text` is an absolute URL ("scheme:rest"), else nothing.
std::optional<std::string> url_scheme(std::string_view text);

// Applies the rule to the arguments after the program path: exactly one argument that is an
// absolute URL whose scheme is one of `schemes`. Anything else yields nothing.
std::optional<std::string> deep_link_from_arguments(std::span<const std::string> arguments,
                                                    std::span<const std::string_view> schemes);

// The most recent deep link, shared between the hand-over path and the page's query.
class DeepLinkStore {
  public:
    void replace(std::string url);
    // Nothing until a first deep link arrived; then a list of exactly one URL.
    std::optional<std::vector<std::string>> current() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::vector<std::string>> urls_;
};

}  // namespace driftlantern
