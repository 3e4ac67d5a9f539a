/*
 * Turns the page's dialog arguments into OpenFileRequest, SaveFileRequest and MessageRequest
 * records, using Arguments for scalar keys and the raw JSON for filters and buttons. Each decoder
 * checks its keys in a fixed order and returns the first error, so a request with several faults
 * reports only the earliest one.
 */
#include "app/dialog_requests.hpp"

namespace driftlantern {

namespace {

Result<std::vector<FileFilter>> decode_filters(const Arguments& args) {
    const nlohmann::json& value = args.raw("filters");
    std::vector<FileFilter> filters;
    // A missing or null filters key means no filters, not an error.
    if (value.is_null()) return filters;
    const auto invalid = [&] {
        return args.invalid("filters", "expected a list of {name, extensions} records");
    };
    if (!value.is_array()) return invalid();
    for (const auto& entry : value) {
        // Each entry needs a string name and an extensions array; any extra keys are ignored.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("extensions") || !entry["extensions"].is_array()) {
            return invalid();
        }
        FileFilter filter{entry["name"].get<std::string>(), {}};
        for (const auto& extension : entry["extensions"]) {
            // One non-string extension rejects the whole list, while an empty extensions array is
            // accepted.
            if (!extension.is_string()) return invalid();
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

Result<OpenFileRequest> decode_open_request(const Arguments& args) {
    auto multiple = args.optional_flag("multiple", false);
    if (!multiple.ok()) return multiple.error();
    auto directory = args.optional_flag("directory", false);
    if (!directory.ok()) return directory.error();
    auto filters = decode_filters(args);
    if (!filters.ok()) return filters.error();
    return OpenFileRequest{multiple.value(), directory.value(), std::move(filters).value()};
}

Result<SaveFileRequest> decode_save_request(const Arguments& args) {
    auto default_path = args.optional_text("defaultPath");
    if (!default_path.ok()) return default_path.error();
    auto filters = decode_filters(args);
    if (!filters.ok()) return filters.error();
    return SaveFileRequest{std::move(default_path).value(), std::move(filters).value()};
}

Result<MessageRequest> decode_message_request(const Arguments& args) {
    MessageRequest request;
    // message is the only required key; without it nothing else is decoded.
    auto message = args.text("message");
    if (!message.ok()) return message.error();
    request.message = std::move(message).value();

    auto title = args.optional_text("title");
    if (!title.ok()) return title.error();
    request.title = std::move(title).value();

    auto kind = args.optional_text("kind");
    if (!kind.ok()) return kind.error();
    // With no kind, the request keeps its default of info.
    if (kind.value()) {
        const std::string& name = *kind.value();
        if (name == "info")
            request.kind = MessageKind::info;
        else if (name == "warning")
            request.kind = MessageKind::warning;
        else if (name == "error")
            request.kind = MessageKind::error;
        else
            return args.invalid("kind", "expected \"info\", \"warning\" or \"error\"");
    }

    const nlohmann::json& buttons = args.raw("buttons");
    // Absent or null buttons means a single Ok button with no cancel label, so closing the dialog
    // also answers "Ok".
    if (buttons.is_null() || buttons == "Ok") {
        request.ok_label = "Ok";
    } else if (buttons == "YesNo") {
        request.ok_label = "Yes";
        request.cancel_label = "No";
    } else if (buttons == "OkCancel") {
        request.ok_label = "Ok";
        request.cancel_label = "Cancel";
    } else if (buttons.is_object() && buttons.contains("ok") && buttons["ok"].is_string() &&
               buttons.contains("cancel") && buttons["cancel"].is_string()) {
        request.ok_label = buttons["ok"].get<std::string>();
        request.cancel_label = buttons["cancel"].get<std::string>();
    } else {
        return args.invalid("buttons",
                            "expected \"YesNo\", \"OkCancel\", \"Ok\" or {ok, cancel} labels");
    }
    return request;
}

}  // namespace driftlantern
