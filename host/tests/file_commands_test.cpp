/*
 * Tests the file helpers against a fresh mkdtemp folder per test. Reading returns raw bytes but
 * refuses text that is not valid UTF-8. Writing replaces a file atomically, keeps its mode,
 * follows symlinks and leaves no temporary file. System errors are expected as the strerror text
 * followed by the errno value in parentheses.
 */
#include "app/file_commands.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace driftlantern;

namespace {

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/driftlantern-files-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    static void put(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static std::vector<std::uint8_t> bytes_of(const std::string& text) {
        return {text.begin(), text.end()};
    }

    fs::path folder_;
};

TEST_F(FileCommands, ReadReturnsBytesUnchanged) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"empty", ""},
        {"byte-order mark", "\xEF\xBB\xBFgraph TD\r\n"},
        {"multi-byte", "A \xE2\x86\x92 B \xF0\x9F\x99\x82"},
    };
    // The same file is rewritten for each case, so every read sees only that case's bytes; a
    // byte-order mark and CRLF endings come back untouched.
    for (const auto& c : cases) {
        put(path("f"), c.bytes);
        auto read = read_text_file(path("f"));
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().message;
        EXPECT_EQ(read.value(), c.bytes) << c.name;
    }
}

TEST_F(FileCommands, ReadFailsWithSystemOrUtf8Text) {
    // Error 2 is ENOENT, and error 21 is EISDIR, which reading the folder itself produces.
    EXPECT_EQ(read_text_file(path("missing")).error().message,
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_text_file(folder_.string()).error().message, "Is a directory (os error 21)");

    // Legacy code-page text, a lone continuation byte, an overlong form, a surrogate and a
    // sequence cut short at the end of the file.
    for (std::string bad : {"caf\xE9", "\x80", "\xC0\xAF", "\xED\xA0\x80", "ok \xE2\x82"}) {
        put(path("bad"), bad);
        EXPECT_EQ(read_text_file(path("bad")).error().message, kInvalidUtf8Text) << bad;
    }
}

TEST_F(FileCommands, WriteReplacesLongerFileAndCreatesNewOnes) {
    put(path("doc.mmd"), "a much longer previous content\n");
    ASSERT_TRUE(write_file_atomically(path("doc.mmd"), bytes_of("short")).ok());
    EXPECT_EQ(contents(path("doc.mmd")), "short");

    const std::vector<std::uint8_t> png{137, 80, 78, 71};
    ASSERT_TRUE(write_file_atomically(path("new.png"), png).ok());
    EXPECT_EQ(fs::file_size(path("new.png")), 4u);

    ASSERT_TRUE(write_file_atomically(path("empty"), {}).ok());
    EXPECT_EQ(contents(path("empty")), "");
    // The folder holds doc.mmd, new.png and empty, so a count of three means no temporary file
    // remained.
    EXPECT_EQ(entries().size(), 3u) << "no temporary file is left behind";
}

TEST_F(FileCommands, WriteIntoMissingFolderFailsWithoutCreatingIt) {
    auto status = write_file_atomically(path("absent/doc.mmd"), bytes_of("x"));
    EXPECT_EQ(status.error().message, "No such file or directory (os error 2)");
    // Parent folders are not created, so the write fails with ENOENT and the folder stays absent.
    EXPECT_FALSE(fs::exists(path("absent")));
}

TEST_F(FileCommands, WriteKeepsPermissionsAndWritesThroughLinks) {
    put(path("script.sh"), "old");
    ::chmod(path("script.sh").c_str(), 0751);
    ASSERT_TRUE(write_file_atomically(path("script.sh"), bytes_of("new")).ok());
    struct stat info {};
    ::stat(path("script.sh").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    // With umask 022, a new file gets 0666 & ~022 = 0644; the umask is restored right after so
    // later tests are unaffected.
    const mode_t previous_mask = ::umask(022);
    ASSERT_TRUE(write_file_atomically(path("fresh.mmd"), bytes_of("x")).ok());
    ::umask(previous_mask);
    ::stat(path("fresh.mmd").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "a new file gets the usual mode, not 0600";

    fs::create_symlink(path("script.sh"), path("link"));
    // Writing through the link replaces the target's content, while the link itself stays a
    // symlink.
    ASSERT_TRUE(write_file_atomically(path("link"), bytes_of("through")).ok());
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(contents(path("script.sh")), "through");
}

// A write that fails part way (here: the file-size limit is reached) must leave the old
// content whole and no temporary file behind.
TEST_F(FileCommands, FailedWriteLeavesOriginalUntouched) {
    const std::string original(4096, 'o');
    put(path("doc.mmd"), original);

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ turns exceeding the size limit into an EFBIG error from the write instead
    // of killing the test process.
    auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // With a 1024-byte limit the 8192-byte write cannot complete, while the 4096-byte original was
    // written before the limit was set.
    limited.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto status = write_file_atomically(path("doc.mmd"), std::vector<std::uint8_t>(8192, 'n'));

    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous_handler);

    // EFBIG is errno 27.
    EXPECT_EQ(status.error().message, "File too large (os error 27)");
    EXPECT_EQ(contents(path("doc.mmd")), original);
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.mmd"});
}

}  // namespace
