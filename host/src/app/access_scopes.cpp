/*
 * Gates what the page may reach through the host: a path passes only if allow() recorded it, a
 * credential service only if it equals one of the two service names defined here, and a URL only
 * if it begins with one of four scheme prefixes. Each check returns an ok status or an Error whose
 * message tells the page why it was refused.
 */
#include "app/access_scopes.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace driftlantern {

const char* const kSettingsCredentialService = "driftlantern.desktop.settings.v1";
const char* const kCloudCredentialService = "driftlantern.skyfold.auth";

Status PathScope::check(const std::string& path) const {
    // The match is on exact text, so "/a/b" and "/a/./b" are different entries; no normalisation
    // happens here.
    if (allowed_.contains(path)) return ok_status();
    return Error{"Access to \"" + path +
                 "\" is not allowed: only files chosen in an open or save dialog can be "
                 "read or written."};
}

Status check_credential_service(std::string_view service) {
    if (service == kSettingsCredentialService || service == kCloudCredentialService)
        return ok_status();
    return Error{"The credential service \"" + std::string(service) +
                 "\" is not one of this program's own and cannot be used."};
}

namespace {

// A text shorter than the prefix fails before any comparison; otherwise bytes are compared after
// lower-casing.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

Status check_openable_url(std::string_view url) {
    // Schemes are case-insensitive; everything after the prefix is the "*" of each pattern.
    constexpr std::array<std::string_view, 4> kPrefixes{"http://", "https://", "mailto:", "tel:"};
    for (auto prefix : kPrefixes) {
        if (starts_with_ignoring_case(url, prefix)) return ok_status();
    }
    return Error{"The URL \"" + std::string(url) +
                 "\" cannot be opened: only http, https, mailto and tel addresses are allowed."};
}

}  // namespace driftlantern
