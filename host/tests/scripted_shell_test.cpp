/*
 * Exercises the scripted test doubles. ScriptedDialogs answers each dialog request from the next
 * line of a JSON-lines script and logs each request as JSON to a ".requests" file beside the
 * script. RecordingUrlOpener appends each opened URL to a file. A script line meant for another
 * dialog kind cancels the request and writes a report to the error stream. Lines appended to the
 * script after start-up are still picked up.
 */
#include "app/scripted_shell.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace driftlantern;

TEST(ScriptedDialogs, AnswersInOrderAndCancelsOnMismatch) {
    char pattern[] = "/tmp/driftlantern-script-XXXXXX";
    // Each test makes its own folder, so the script, its request log and the URL file never clash
    // between runs.
    const std::string folder = ::mkdtemp(pattern);
    const std::string script = folder + "/dialogs.jsonl";
    std::ofstream(script) << R"({"dialog":"open","path":"/tmp/a.mmd"})"
                             "\n"
                          << R"({"dialog":"save","cancel":true})"
                             "\n"
                          << R"({"dialog":"message","button":"Discard"})"
                             "\n"
                          << R"({"dialog":"save","path":"/tmp/b.mmd"})"
                             "\n";
    std::ostringstream errors;
    ScriptedDialogs dialogs(script, errors);

    std::vector<std::string> opened;
    dialogs.open_file({}, [&](std::vector<std::string> paths) { opened = paths; });
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/a.mmd"});

    // saved starts out non-empty, so the check below proves the callback ran and passed nullopt
    // for the cancelled save.
    std::optional<std::string> saved = "unset";
    dialogs.save_file({}, [&](std::optional<std::string> path) { saved = path; });
    EXPECT_EQ(saved, std::nullopt);

    std::string label;
    MessageRequest question;
    question.ok_label = "Discard";
    question.cancel_label = "Keep";
    // A "button" answer resolves to that label, here the ok label "Discard".
    dialogs.message(question, [&](std::string chosen) { label = chosen; });
    EXPECT_EQ(label, "Discard");
    // No errors so far, because every request matched the kind named on its script line.
    EXPECT_EQ(errors.str(), "");

    // The next line answers a save dialog: an open dialog now is cancelled and reported.
    dialogs.open_file({}, [&](std::vector<std::string> paths) { opened = paths; });
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(errors.str().find("next answer is for a save dialog"), std::string::npos);

    // Lines appended while running are seen; with none left, a message is dismissed.
    std::ofstream(script, std::ios::app) << R"({"dialog":"message","cancel":true})"
                                            "\n";
    // A message answered with cancel:true resolves to the cancel label.
    dialogs.message(question, [&](std::string chosen) { label = chosen; });
    EXPECT_EQ(label, "Keep");
    // With no lines left, the message is dismissed, which also yields the cancel label and logs
    // "no answer left".
    dialogs.message(question, [&](std::string chosen) { label = chosen; });
    EXPECT_EQ(label, "Keep");
    EXPECT_NE(errors.str().find("no answer left"), std::string::npos);

    std::filesystem::remove_all(folder);
}

TEST(ScriptedDialogs, RecordsEachRequestBesideTheScript) {
    char pattern[] = "/tmp/driftlantern-script-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string script = folder + "/dialogs.jsonl";
    std::ofstream(script) << R"({"dialog":"save","cancel":true})"
                             "\n";
    std::ostringstream errors;
    ScriptedDialogs dialogs(script, errors);

    SaveFileRequest save;
    save.default_path = "diagram.d2";
    save.filters = {{"D2", {"d2"}}};
    dialogs.save_file(save, [](std::optional<std::string>) {});
    MessageRequest question;
    question.message = "Discard?";
    question.kind = MessageKind::warning;
    question.ok_label = "Discard";
    question.cancel_label = "Keep";
    dialogs.message(question, [](std::string) {});

    // The log is the script path plus ".requests", with one JSON object per request, in the order
    // the requests were made.
    std::ifstream log(script + ".requests");
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    // A save request is logged with its defaultPath and with filters as name/extensions objects.
    EXPECT_EQ(nlohmann::json::parse(first),
              nlohmann::json::parse(R"({"dialog":"save","defaultPath":"diagram.d2",
                                        "filters":[{"name":"D2","extensions":["d2"]}]})"));
    // A message with no title is logged as null, its kind as a lowercase string, and its labels
    // under ok and cancel.
    EXPECT_EQ(nlohmann::json::parse(second),
              nlohmann::json::parse(R"({"dialog":"message","message":"Discard?","title":null,
                                        "kind":"warning","ok":"Discard","cancel":"Keep"})"));
    std::filesystem::remove_all(folder);
}

TEST(RecordingUrlOpener, AppendsOneUrlPerLine) {
    char pattern[] = "/tmp/driftlantern-urls-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    RecordingUrlOpener opener(folder + "/urls.txt");
    for (const char* url : {"https://example.com/", "mailto:a@b.c"}) {
        // Every open reports success, and the file ends up with each URL followed by a newline, in
        // call order.
        opener.open(url, [](Status status) { EXPECT_TRUE(status.ok()); });
    }
    std::ifstream in(folder + "/urls.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "https://example.com/\nmailto:a@b.c\n");
    std::filesystem::remove_all(folder);
}
