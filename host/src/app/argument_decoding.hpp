#pragma once
// Typed access to a command's JSON argument object. Each failure names the argument and the
// command, so a page-side mistake is found at once; nothing runs when decoding fails.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace driftlantern {

class Arguments {
  public:
    Arguments(const nlohmann::json& object, std::string_view command)
        : object_(object), command_(command) {}

    Result<std::string> text(std::string_view key) const;
    // A list of integers 0 to 255, one per byte.
    Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;

    // Optional keys: absent or null yields the fallback; any other wrong type still fails.
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<bool> optional_flag(std::string_view key, bool fallback) const;

    // The raw value of an optional key (null when absent), for records decoded elsewhere.
    const nlohmann::json& raw(std::string_view key) const;

    Error invalid(std::string_view key, std::string_view expectation) const;

  private:
    const nlohmann::json* find(std::string_view key) const;

    const nlohmann::json& object_;
    std::string command_;
};

}  // namespace driftlantern
