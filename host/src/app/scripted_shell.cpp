/*
 * Provides test-mode versions of the dialog and URL-opener services. Each dialog first appends its
 * request as one JSON line to "<script>.requests". It then takes the next unconsumed non-blank
 * line of the script as its answer. The script is re-read on every dialog while consumed_ counts
 * the lines already used, so lines appended later are picked up. A malformed or mismatched line is
 * reported on the error stream and treated as a cancel. The URL opener appends each URL to a file
 * and reports a failed write as an error status.
 */
#include "app/scripted_shell.hpp"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/file_commands.hpp"

namespace driftlantern {

namespace {

// Blank and whitespace-only lines are skipped, so consumed_ indexes real entries only; a file that
// cannot be opened yields no lines.
std::vector<std::string> non_empty_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

nlohmann::json filters_json(const std::vector<FileFilter>& filters) {
    auto list = nlohmann::json::array();
    for (const auto& filter : filters)
        list.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    return list;
}

const char* kind_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return "warning";
        case MessageKind::error:
            return "error";
        case MessageKind::info:
            break;
    }
    return "info";
}

}  // namespace

// The file is opened in append mode per request, so each request adds to whatever lines the file
// already holds.
void ScriptedDialogs::record_request(const nlohmann::json& request) {
    std::ofstream log(script_path_ + ".requests", std::ios::app);
    log << request.dump() << '\n';
}

ScriptedDialogs::Answer ScriptedDialogs::next_answer(const std::string& kind,
                                                     const char* value_key) {
    // consumed_ indexes the filtered lines, so editing lines already consumed shifts which line
    // answers next.
    const auto lines = non_empty_lines(script_path_);
    if (consumed_ >= lines.size()) {
        errors_ << "dialog script " << script_path_ << ": no answer left for a " << kind
                << " dialog; answered as cancelled\n";
        return {};
    }
    // The index advances even when this line later proves unreadable or of the wrong kind, so one
    // bad line costs exactly one dialog rather than blocking the rest.
    const std::string& line = lines[consumed_++];
    // With allow_exceptions set to false, a parse failure yields a discarded value instead of
    // throwing, and that value fails the is_object check below.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || !entry.contains("dialog") || !entry["dialog"].is_string()) {
        errors_ << "dialog script " << script_path_ << ": unreadable line " << line
                << "; answered as cancelled\n";
        return {};
    }
    const auto expected = entry["dialog"].get<std::string>();
    if (expected != kind) {
        errors_ << "dialog script " << script_path_ << ": a " << kind
                << " dialog was shown but the next answer is for a " << expected
                << " dialog; answered as cancelled\n";
        return {};
    }
    // An explicit cancel wins over any path or button given on the same line.
    if (entry.value("cancel", false)) return {};
    if (!entry.contains(value_key) || !entry[value_key].is_string()) {
        errors_ << "dialog script " << script_path_ << ": the " << kind << " answer has no \""
                << value_key << "\"; answered as cancelled\n";
        return {};
    }
    return Answer{false, entry[value_key].get<std::string>()};
}

void ScriptedDialogs::open_file(const OpenFileRequest& request,
                                std::function<void(std::vector<std::string>)> done) {
    record_request({{"dialog", "open"},
                    {"multiple", request.multiple},
                    {"directory", request.directory},
                    {"filters", filters_json(request.filters)}});
    auto answer = next_answer("open", "path");
    // An empty vector is how open_file signals a cancel; a scripted open returns at most one path,
    // even when multiple was requested.
    if (answer.cancelled) return done({});
    done({answer.value});
}

void ScriptedDialogs::save_file(const SaveFileRequest& request,
                                std::function<void(std::optional<std::string>)> done) {
    record_request({{"dialog", "save"},
                    {"defaultPath", request.default_path ? nlohmann::json(*request.default_path)
                                                         : nlohmann::json()},
                    {"filters", filters_json(request.filters)}});
    auto answer = next_answer("save", "path");
    if (answer.cancelled) return done(std::nullopt);
    done(answer.value);
}

void ScriptedDialogs::message(const MessageRequest& request,
                              std::function<void(std::string)> done) {
    record_request({{"dialog", "message"},
                    {"message", request.message},
                    {"title", request.title ? nlohmann::json(*request.title) : nlohmann::json()},
                    {"kind", kind_name(request.kind)},
                    {"ok", request.ok_label},
                    {"cancel", request.cancel_label ? nlohmann::json(*request.cancel_label)
                                                    : nlohmann::json()}});
    auto answer = next_answer("message", "button");
    // A cancelled or failed answer reports the request's dismissed label, the same label the GTK
    // message dialog gives for any response other than OK.
    done(answer.cancelled ? request.dismissed_label() : answer.value);
}

// The file is reopened and flushed for each URL, so each entry is written before done runs; a
// failed open or write becomes an Error built from errno.
void RecordingUrlOpener::open(const std::string& url, std::function<void(Status)> done) {
    std::ofstream record(record_path_, std::ios::app);
    record << url << '\n';
    record.flush();
    if (!record) return done(Error{os_error_text(errno)});
    done(ok_status());
}

}  // namespace driftlantern
