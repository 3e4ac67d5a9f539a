#pragma once
// The page's dialog options, decoded into plain records the platform dialogs show.

#include <optional>
#include <string>
#include <vector>

#include "app/argument_decoding.hpp"
#include "app/result.hpp"

namespace driftlantern {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenFileRequest {
    bool multiple = false;
    bool directory = false;
    std::vector<FileFilter> filters;
};

struct SaveFileRequest {
    std::optional<std::string> default_path;  // a file name, or a whole path on Save As
    std::vector<FileFilter> filters;
};

enum class MessageKind { info, warning, error };

struct MessageRequest {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind = MessageKind::info;
    std::string ok_label = "Ok";
    std::optional<std::string> cancel_label;  // none for the single-button preset

    // What closing the dialog without a button answers.
    const std::string& dismissed_label() const { return cancel_label ? *cancel_label : ok_label; }
};

Result<OpenFileRequest> decode_open_request(const Arguments& args);
Result<SaveFileRequest> decode_save_request(const Arguments& args);
// `buttons` is "YesNo", "OkCancel", "Ok" or {"ok": label, "cancel": label}.
Result<MessageRequest> decode_message_request(const Arguments& args);

}  // namespace driftlantern
