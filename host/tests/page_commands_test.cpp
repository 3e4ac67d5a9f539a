/*
 * Drives PageCommands, which answers named commands from the page, through in-memory doubles for
 * the credential store, shell dialogs and URL opener. Every double calls its callback before
 * returning, so call can read the reply at once without a main loop. File commands only accept
 * paths that an open or save dialog has returned earlier. Credentials are limited to the program's
 * own services, and URLs are filtered by scheme. Arguments are checked before anything is touched,
 * with exact error texts.
 */
#include "app/page_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace fs = std::filesystem;
using namespace driftlantern;
using json = nlohmann::json;

namespace {

// In-memory stand-ins: the real store and dialogs are exercised by their own tests.
class MemoryStore : public CredentialStore {
  public:
    // A missing key answers success with an empty optional, the same shape the real store gives
    // for an entry that was never written.
    void read(const std::string& service, const std::string& account,
              std::function<void(Result<std::optional<std::string>>)> done) override {
        auto it = entries.find({service, account});
        done(it == entries.end() ? std::optional<std::string>{} : it->second);
    }
    void write(const std::string& service, const std::string& account, const std::string& secret,
               std::function<void(Status)> done) override {
        entries[{service, account}] = secret;
        done(ok_status());
    }
    void remove(const std::string& service, const std::string& account,
                std::function<void(Status)> done) override {
        entries.erase({service, account});
        done(ok_status());
    }
    // Keyed by the (service, account) pair, so one account name under two services gives two
    // separate entries.
    std::map<std::pair<std::string, std::string>, std::string> entries;
};

// Stores each request for later inspection and answers at once. next_path is the chosen path for
// both open and save, and nullopt stands for a cancelled dialog.
class AnsweringDialogs : public ShellDialogs {
  public:
    void open_file(const OpenFileRequest& request,
                   std::function<void(std::vector<std::string>)> done) override {
        last_open = request;
        done(next_path ? std::vector<std::string>{*next_path} : std::vector<std::string>{});
    }
    void save_file(const SaveFileRequest& request,
                   std::function<void(std::optional<std::string>)> done) override {
        last_save = request;
        done(next_path);
    }
    void message(const MessageRequest& request, std::function<void(std::string)> done) override {
        last_message = request;
        // Always answers with the confirm label, as if the user pressed the OK-side button.
        done(request.ok_label);
    }
    std::optional<std::string> next_path;
    OpenFileRequest last_open;
    SaveFileRequest last_save;
    MessageRequest last_message;
};

// Records every URL it is handed, so a test can count them and show that refused URLs never
// reached it.
class ListOpener : public UrlOpener {
  public:
    void open(const std::string& url, std::function<void(Status)> done) override {
        opened.push_back(url);
        done(ok_status());
    }
    std::vector<std::string> opened;
};

class PageCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. TearDown
        // removes the folder with everything the test wrote into it.
        char pattern[] = "/tmp/driftlantern-commands-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs a command whose doubles all answer at once and returns what it replied.
    Result<json> call(const std::string& command, const json& args) {
        std::optional<CommandOutcome> outcome;
        // A failed outcome carries the error message in text; a successful one carries the reply
        // encoded as JSON.
        commands_.run(command, args, CommandReply(command, [&](CommandOutcome o) { outcome = o; }));
        // An EXPECT is used because this helper returns a value; a missing reply becomes an Error
        // so the caller's checks still fail cleanly.
        EXPECT_TRUE(outcome.has_value()) << command << " never replied";
        if (!outcome) return Error{"no reply"};
        if (!outcome->ok) return Error{outcome->text};
        return json::parse(outcome->text);
    }
    // Primes the dialog double with a path inside the temp folder and runs the dialog command. The
    // dialog's answer is what later lets file commands use that path. The helper returns the path
    // string the command replied with.
    std::string chosen(const std::string& name, const char* dialog = "dialog:save") {
        dialogs_.next_path = (folder_ / name).string();
        auto reply = call(dialog, json::object());
        EXPECT_TRUE(reply.ok());
        return reply.value().get<std::string>();
    }

    fs::path folder_;
    MemoryStore store_;
    AnsweringDialogs dialogs_;
    ListOpener opener_;
    PageCommands commands_{store_, dialogs_, opener_};
};

TEST_F(PageCommandsTest, FilesRoundTripOnlyThroughDialogPaths) {
    const std::string path = chosen("doc.mmd");
    ASSERT_TRUE(call("write_text_file", {{"path", path}, {"content", "graph TD"}}).ok());
    EXPECT_EQ(call("read_text_file", {{"path", path}}).value(), "graph TD");

    // An open dialog's answer is allowed the same way, for reading and writing.
    const std::string opened = chosen("other.dot", "dialog:open");
    // The two bytes written here read back as the two-character text "di", so binary writes and
    // text reads meet on the same file.
    EXPECT_TRUE(call("write_binary_file", {{"path", opened}, {"bytes", {100, 105}}}).ok());
    EXPECT_EQ(call("read_text_file", {{"path", opened}}).value(), "di");

    // Refused paths include a system file, an unchosen file in the same folder, and the chosen
    // doc.mmd spelled with "/./". The last one shows the granted path must match as the exact
    // string.
    for (const std::string& other : {std::string("/etc/passwd"), (folder_ / "sibling").string(),
                                     folder_.string() + "/./doc.mmd"}) {
        auto refused = call("read_text_file", {{"path", other}});
        ASSERT_FALSE(refused.ok()) << other;
        EXPECT_EQ(refused.error().message,
                  "Access to \"" + other +
                      "\" is not allowed: only files chosen in an open or save dialog can be "
                      "read or written.");
    }
}

TEST_F(PageCommandsTest, BadArgumentsAreRejectedBeforeAnythingIsTouched) {
    const std::string path = chosen("image.png");
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // Covers bytes outside 0–255, negative and fractional bytes, a wrong type, missing keys, an
    // unknown button spec and an unknown command. Each case expects its exact message.
    const std::vector<Case> cases{
        {"write_binary_file",
         {{"path", path}, {"bytes", {137, 256}}},
         "invalid argument `bytes` of command `write_binary_file`: expected integers from 0 to "
         "255, found 256"},
        {"write_binary_file",
         {{"path", path}, {"bytes", {-1}}},
         "invalid argument `bytes` of command `write_binary_file`: expected integers from 0 to "
         "255, found -1"},
        {"write_binary_file",
         {{"path", path}, {"bytes", {1.5}}},
         "invalid argument `bytes` of command `write_binary_file`: expected integers from 0 to "
         "255, found 1.5"},
        {"write_text_file",
         {{"path", 7}, {"content", "x"}},
         "invalid argument `path` of command `write_text_file`: expected a string"},
        {"write_text_file",
         {{"path", path}},
         "invalid argument `content` of command `write_text_file`: missing required key"},
        {"read_text_file", json::object(),
         "invalid argument `path` of command `read_text_file`: missing required key"},
        {"read_credential",
         {{"service", "driftlantern.skyfold.auth"}},
         "invalid argument `account` of command `read_credential`: missing required key"},
        {"dialog:message",
         {{"message", "Discard?"}, {"buttons", "Maybe"}},
         "invalid argument `buttons` of command `dialog:message`: expected \"YesNo\", "
         "\"OkCancel\", \"Ok\" or {ok, cancel} labels"},
        {"window:set-title", {{"title", "x"}}, "Command window:set-title not found"},
    };
    for (const auto& c : cases) {
        auto reply = call(c.command, c.args);
        ASSERT_FALSE(reply.ok()) << c.command << " " << c.args.dump();
        EXPECT_EQ(reply.error().message, c.error);
    }
    // The path was granted by the dialog but every write to it was rejected, so the file must
    // still not exist.
    EXPECT_FALSE(fs::exists(path)) << "a rejected write must not create the file";
}

TEST_F(PageCommandsTest, CredentialsServeOnlyOwnServices) {
    const json key{{"service", "driftlantern.desktop.settings.v1"}, {"account", "openai"}};
    // An absent credential comes back as JSON null, not as an error.
    EXPECT_EQ(call("read_credential", key).value(), nullptr);
    ASSERT_TRUE(call("write_credential",
                     {{"service", key["service"]}, {"account", "openai"}, {"secret", "sk-1"}})
                    .ok());
    EXPECT_EQ(call("read_credential", key).value(), "sk-1");
    EXPECT_TRUE(call("delete_credential", key).ok());
    EXPECT_EQ(call("read_credential", key).value(), nullptr);

    // A service outside the program's own is refused by name before the store is consulted.
    auto refused = call("read_credential", {{"service", "login"}, {"account", "me"}});
    EXPECT_EQ(refused.error().message,
              "The credential service \"login\" is not one of this program's own and cannot be "
              "used.");
    EXPECT_TRUE(store_.entries.empty());
}

TEST_F(PageCommandsTest, DialogsDecodeOptionsAndAnswer) {
    // With no path ready, the open dialog counts as cancelled and answers null, yet its filters
    // must still be decoded into the request.
    dialogs_.next_path = std::nullopt;
    EXPECT_EQ(
        call("dialog:open", {{"multiple", false},
                             {"directory", false},
                             {"filters", {{{"name", "Diagrams"}, {"extensions", {"d2", "mmd"}}}}}})
            .value(),
        nullptr);
    ASSERT_EQ(dialogs_.last_open.filters.size(), 1u);
    EXPECT_EQ(dialogs_.last_open.filters[0].extensions, (std::vector<std::string>{"d2", "mmd"}));

    dialogs_.next_path = "/tmp/a.mmd";
    // With multiple set, open answers an array of paths, while save answers a single string.
    EXPECT_EQ(call("dialog:open", {{"multiple", true}}).value(), json({"/tmp/a.mmd"}));
    EXPECT_EQ(call("dialog:save", {{"defaultPath", "diagram.mmd"}}).value(), "/tmp/a.mmd");
    EXPECT_EQ(dialogs_.last_save.default_path, "diagram.mmd");

    struct Case {
        json buttons;
        const char* ok;
        std::optional<std::string> cancel;
    };
    // Each buttons value maps to an ok label and an optional cancel label: "Ok" and no buttons at
    // all give no cancel label, and an object supplies custom labels. The reply is always the ok
    // label because the double picks it.
    for (const auto& c :
         std::vector<Case>{{"YesNo", "Yes", "No"},
                           {"OkCancel", "Ok", "Cancel"},
                           {"Ok", "Ok", std::nullopt},
                           {nullptr, "Ok", std::nullopt},
                           {{{"ok", "Discard"}, {"cancel", "Keep"}}, "Discard", "Keep"}}) {
        json args{{"message", "Discard changes?"}, {"title", "Unsaved"}, {"kind", "warning"}};
        // A null buttons value in a case means the key is left out of the arguments entirely.
        if (!c.buttons.is_null()) args["buttons"] = c.buttons;
        EXPECT_EQ(call("dialog:message", args).value(), c.ok);
        EXPECT_EQ(dialogs_.last_message.cancel_label, c.cancel);
        EXPECT_EQ(dialogs_.last_message.kind, MessageKind::warning);
    }
}

TEST_F(PageCommandsTest, OpenerTakesOnlyWebMailAndPhoneAddresses) {
    // The uppercase HTTPS URL being accepted shows that the scheme check ignores case.
    for (const char* url : {"https://example.com/x", "http://127.0.0.1:1/", "mailto:a@b.c",
                            "tel:+123", "HTTPS://EXAMPLE.COM"}) {
        EXPECT_TRUE(call("opener:open-url", {{"url", url}}).ok()) << url;
    }
    // Refused forms include other schemes, "https:" without "//", a leading space and the
    // program's own custom scheme.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "https:x",
                            " https://x", "driftlantern://auth/callback"}) {
        auto refused = call("opener:open-url", {{"url", url}});
        EXPECT_EQ(refused.error().message,
                  std::string("The URL \"") + url +
                      "\" cannot be opened: only http, https, mailto and tel "
                      "addresses are allowed.");
    }
    // Exactly the five accepted URLs reached the opener; none of the refused ones did.
    EXPECT_EQ(opener_.opened.size(), 5u);
}

TEST(PlatformSummary, NamesThisBuild) {
    // The summary is expected as "os / architecture", matching the platform this build runs on.
    EXPECT_EQ(platform_summary(), "linux / x86_64");
}

}  // namespace
