/*
 * Decodes single keys of a command's argument object into typed values. Each accessor looks the
 * key up through find() and turns a missing key or a wrong JSON type into an Error built by
 * invalid(). Required accessors fail on absence, while optional ones treat absence and null alike.
 */
#include "app/argument_decoding.hpp"

namespace driftlantern {

namespace {
// A static null lets raw() return a reference that is still valid after the call when the key is
// absent.
const nlohmann::json kNull = nullptr;
}

Error Arguments::invalid(std::string_view key, std::string_view expectation) const {
    return Error{"invalid argument `" + std::string(key) + "` of command `" + command_ +
                 "`: " + std::string(expectation)};
}

const nlohmann::json* Arguments::find(std::string_view key) const {
    // An argument value that is not an object has no keys, so every accessor treats it as absent
    // instead of throwing.
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json& Arguments::raw(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? *value : kNull;
}

Result<std::string> Arguments::text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) return invalid(key, "missing required key");
    if (!value->is_string()) return invalid(key, "expected a string");
    return value->get<std::string>();
}

Result<std::vector<std::uint8_t>> Arguments::bytes(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) return invalid(key, "missing required key");
    if (!value->is_array()) return invalid(key, "expected a list of bytes");
    std::vector<std::uint8_t> result;
    result.reserve(value->size());
    for (const auto& item : *value) {
        // Unsigned and signed JSON integers are checked separately, and anything else is false, so
        // 3.0 or "3" are rejected. For example, -1 is an integer below 0, and 256 is unsigned but
        // above 255.
        const bool in_range = item.is_number_unsigned() ? item.get<std::uint64_t>() <= 255
                              : item.is_number_integer()
                                  ? item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255
                                  : false;
        if (!in_range) {
            return invalid(key, "expected integers from 0 to 255, found " + item.dump());
        }
        // Reading as int64 keeps the value unchanged because it was just shown to lie in 0..255.
        result.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
    }
    return result;
}

Result<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    // Absent and null both give an empty optional, which is not an error.
    if (!value || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return invalid(key, "expected a string");
    return std::optional<std::string>{value->get<std::string>()};
}

Result<bool> Arguments::optional_flag(std::string_view key, bool fallback) const {
    const nlohmann::json* value = find(key);
    if (!value || value->is_null()) return fallback;
    if (!value->is_boolean()) return invalid(key, "expected true or false");
    return value->get<bool>();
}

}  // namespace driftlantern
