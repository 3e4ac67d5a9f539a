/*
 * Generates a desktop entry that registers the executable as the handler of each deep-link scheme,
 * quoting the executable path for the Exec key.
 */
#include "app/desktop_entry.hpp"

#include "app/identity.hpp"

namespace driftlantern {

std::string quote_exec_argument(std::string_view argument) {
    // Two layers: the Exec rule escapes " ` $ \ with a backslash inside quotes, then the
    // string-value rule doubles every backslash once more.
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
            case '"':
            case '`':
            case '$':
                // Writes two backslashes and then the character: the Exec escape, doubled by the
                // string-value layer, so '$' becomes \\$.
                quoted += "\\\\";
                quoted.push_back(c);
                break;
            case '\\':
                // One backslash in the path becomes four in the file, one doubling per layer.
                quoted += "\\\\\\\\";
                break;
            case '%':
                // A lone '%' would start a field code such as %u, so it is doubled.
                quoted += "%%";
                break;
            case '\n':
                quoted += "\\n";
                break;
            default:
                quoted.push_back(c);
        }
    }
    quoted += "\"";
    return quoted;
}

std::string scheme_handler_mime_type(std::string_view scheme) {
    return "x-scheme-handler/" + std::string(scheme);
}

std::string scheme_handler_desktop_entry(std::string_view executable_path) {
    std::string mime;
    // Every MIME type is followed by ';', including the last, as a desktop entry list requires.
    for (const auto scheme : deep_link_schemes) mime += scheme_handler_mime_type(scheme) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           std::string(Identity::display_name) +
           "\n"
           "Comment=" +
           std::string(Identity::description) +
           "\n"
           "Exec=" +
           quote_exec_argument(executable_path) +
           " %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "StartupWMClass=" +
           std::string(Identity::identifier) +
           "\n"
           "MimeType=" +
           mime + "\n";
}

}  // namespace driftlantern
