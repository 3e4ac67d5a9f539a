// A table of brotli-compressed files embedded in the executable, found by path. Each file
// is decompressed on first use and kept, so it is decompressed at most once per run.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace driftlantern {

class EmbeddedFiles {
  public:
    using Bytes = std::shared_ptr<const std::string>;

    // Reads the index of a blob written by the packer. The blob must outlive the table.
    static Result<EmbeddedFiles> parse(std::span<const std::byte> blob);

    EmbeddedFiles(EmbeddedFiles&&) noexcept;
    EmbeddedFiles& operator=(EmbeddedFiles&&) noexcept;
    ~EmbeddedFiles();

    bool contains(std::string_view path) const;
    size_t size() const;
    // The decompressed bytes, or an error when the path is unknown or the data is damaged.
    Result<Bytes> read(std::string_view path) const;

  private:
    struct Entry {
        std::span<const std::byte> compressed;
        size_t size = 0;
    };
    EmbeddedFiles() = default;

    std::map<std::string, Entry, std::less<>> entries_;
    std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    mutable std::map<std::string, Bytes, std::less<>> decoded_;
};

}  // namespace driftlantern
