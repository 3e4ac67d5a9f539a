/*
 * Packs a temporary folder with the external packer tool, parses the resulting blob and checks it
 * against the written files. It also covers damaged blobs, the mapping of app-scheme URIs to table
 * keys and the content type chosen per extension. Each PackedFolder test starts from an empty
 * in/assets tree named after the process id and removes it afterwards.
 */
#include "app/embedded_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/configuration.hpp"
#include "app/content_types.hpp"
#include "app/request_path.hpp"

namespace driftlantern {
namespace {

namespace fs = std::filesystem;

class PackedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test runs from sharing a folder, and
        // remove_all clears leftovers of an earlier run.
        root_ = fs::temp_directory_path() / ("dl-pack-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "in/assets");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& path, const std::string& bytes) {
        std::ofstream(root_ / "in" / path, std::ios::binary) << bytes;
    }
    std::string pack() {
        const auto out = root_ / "out.pack";
        // The packer gets the input folder, the output file and a cache folder, with its error
        // output discarded; a non-zero exit fails the test, but the output is still read.
        const std::string command = std::string(DRIFTLANTERN_PACKER) + " " +
                                    (root_ / "in").string() + " " + out.string() + " " +
                                    (root_ / "cache").string() + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::span<const std::byte> span(const std::string& s) {
        return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
    }
    fs::path root_;
};

TEST_F(PackedFolder, RoundTripsEveryFileByPath) {
    std::string binary;
    // 300000 bytes of a fixed arithmetic pattern give a large binary file that must come back byte
    // for byte.
    for (unsigned i = 0; i < 300000; ++i) binary.push_back(static_cast<char>((i * 7919u) % 256u));
    write("index.html", "<!doctype html><div id=\"root\"></div>");
    write("assets/app.js", "console.log('ü');");
    write("assets/engine.wasm", binary);
    write("assets/empty.txt", "");
    write(".gitkeep", "");
    const std::string blob = pack();

    auto files = EmbeddedFiles::parse(span(blob));
    ASSERT_TRUE(files) << files.error().message;
    // Five files were written but .gitkeep is skipped, so four remain.
    EXPECT_EQ(files->size(), 4u);  // dot files are left out
    EXPECT_EQ(*files->read("assets/app.js").value(), "console.log('ü');");
    EXPECT_EQ(*files->read("assets/engine.wasm").value(), binary);
    EXPECT_EQ(*files->read("assets/empty.txt").value(), "");
    // Decoded once: later reads share the same bytes.
    EXPECT_EQ(files->read("index.html").value().get(), files->read("index.html").value().get());
    EXPECT_FALSE(files->read("assets/missing.js"));
}

TEST_F(PackedFolder, DamagedTablesAreRefusedNotRead) {
    write("index.html", "<p>hello</p>");
    const std::string blob = pack();
    EXPECT_FALSE(EmbeddedFiles::parse(span("garbage")));
    EXPECT_FALSE(EmbeddedFiles::parse(span(blob.substr(0, 20))));  // index cut short

    std::string corrupt = blob;
    // Flipping the last two bytes keeps the blob parseable, but reading index.html then fails, so
    // the damage shows up as a missing file rather than as wrong bytes.
    corrupt.back() = static_cast<char>(corrupt.back() ^ 0x5a);
    corrupt[corrupt.size() - 2] = static_cast<char>(corrupt[corrupt.size() - 2] ^ 0x5a);
    auto files = EmbeddedFiles::parse(span(corrupt));
    ASSERT_TRUE(files);
    EXPECT_FALSE(files->read("index.html"));

    // A fresh pack with index.html present builds a configuration; the same blob stands in for
    // both the host scripts and the icons.
    auto no_entry = build_configuration({span(pack()), span(blob), span(blob)});
    EXPECT_TRUE(no_entry);
    write("other.html", "");
    fs::remove(root_ / "in/index.html");
    const std::string without_index = pack();
    // Without index.html in the interface blob, building the configuration fails even though
    // other.html is present.
    EXPECT_FALSE(build_configuration({span(without_index), span(blob), span(blob)}));
}

TEST(RequestPath, MapsSchemeUrisToTableKeys) {
    // Only the host localhost maps. An empty path or bare root gives index.html, query and
    // fragment are dropped and percent escapes are decoded, while .. segments, encoded dots, a
    // cut-short escape and an encoded NUL are refused.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"driftlantern-app://localhost/index.html", "index.html"},
        {"driftlantern-app://localhost/", "index.html"},
        {"driftlantern-app://localhost", "index.html"},
        {"driftlantern-app://localhost/assets/a-1.js?v=2#x", "assets/a-1.js"},
        {"driftlantern-app://localhost/assets/my%20font.woff2", "assets/my font.woff2"},
        {"driftlantern-app://localhost/assets/../secret", std::nullopt},
        {"driftlantern-app://localhost/%2e%2e/x", std::nullopt},
        {"driftlantern-app://localhost/a%2", std::nullopt},
        {"driftlantern-app://localhost/a%00b", std::nullopt},
        {"driftlantern-app://elsewhere/index.html", std::nullopt},
        {"driftlantern-app://localhostevil/index.html", std::nullopt},
        {"https://localhost/index.html", std::nullopt},
    };
    for (const auto& [uri, expected] : cases)
        EXPECT_EQ(embedded_path_for_uri(uri), expected) << uri;
}

TEST(ContentTypes, FollowTheExtension) {
    // The extension is matched case-insensitively, and a dot in a folder name does not count as
    // one, so assets.v1/file falls back to application/octet-stream.
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"assets/index-x.js", "text/javascript; charset=utf-8"},
        {"assets/a.CSS", "text/css; charset=utf-8"},
        {"assets/d2.wasm", "application/wasm"},
        {"assets/font.woff2", "font/woff2"},
        {"assets/pic.svg", "image/svg+xml; charset=utf-8"},
        {"assets/noext", "application/octet-stream"},
        {"assets.v1/file", "application/octet-stream"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(content_type_header_for(path), expected) << path;
}

}  // namespace
}  // namespace driftlantern
