#pragma once
// Test stand-ins for the dialogs and the URL opener, chosen only in automation mode:
// dialogs answered from a script file, URLs appended to a file instead of launching a
// browser. Both act like the real services towards the commands.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/shell_services.hpp"

namespace driftlantern {

// One JSON object per line, consumed in order, one per dialog:
//   {"dialog":"open","path":"/abs/file"}  {"dialog":"save","path":"/abs/file"}
//   {"dialog":"message","button":"Yes"}   {"dialog":"open","cancel":true}
// A dialog of another kind than the next line's is reported on `errors` and answered as
// cancelled. The file is read again at each dialog, so a test may append lines while the
// program runs. Each request (filters, default path, message and buttons) is appended as one
// JSON line to "<script>.requests", so a test can check what the page asked for.
class ScriptedDialogs : public ShellDialogs {
  public:
    ScriptedDialogs(std::string script_path, std::ostream& errors)
        : script_path_(std::move(script_path)), errors_(errors) {}

    void open_file(const OpenFileRequest& request,
                   std::function<void(std::vector<std::string>)> done) override;
    void save_file(const SaveFileRequest& request,
                   std::function<void(std::optional<std::string>)> done) override;
    void message(const MessageRequest& request, std::function<void(std::string)> done) override;

  private:
    struct Answer {
        bool cancelled = true;
        std::string value;  // the path, or the button label
    };
    Answer next_answer(const std::string& kind, const char* value_key);
    void record_request(const nlohmann::json& request);

    std::string script_path_;
    std::ostream& errors_;
    std::size_t consumed_ = 0;
};

class RecordingUrlOpener : public UrlOpener {
  public:
    explicit RecordingUrlOpener(std::string record_path) : record_path_(std::move(record_path)) {}
    void open(const std::string& url, std::function<void(Status)> done) override;

  private:
    std::string record_path_;
};

}  // namespace driftlantern
