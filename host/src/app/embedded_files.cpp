/*
 * Reads a packed table of Brotli-compressed files: an 8-byte magic, a 32-bit count, then for each
 * file a length-prefixed path and three 64-bit numbers (data offset, stored size, decoded size),
 * followed by the data area. parse checks the index and bounds but decompresses nothing. read
 * decompresses a file on its first request and caches the shared result under a mutex.
 */
#include "app/embedded_files.hpp"

#include <brotli/decode.h>

#include <cstring>
#include <vector>

namespace driftlantern {
namespace {

class Reader {
  public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    bool take(size_t count, std::span<const std::byte>& out) {
        // Subtracting first keeps this from overflowing, because offset_ never passes the size and
        // so a huge count cannot wrap around.
        if (bytes_.size() - offset_ < count) return false;
        out = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }
    template <typename T>
    bool number(T& out) {
        std::span<const std::byte> raw;
        if (!take(sizeof(T), raw)) return false;
        // Little-endian: byte i is shifted by 8*i, so bytes 01 02 00 00 read as 0x0201 = 513.
        out = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            out |= static_cast<T>(std::to_integer<uint8_t>(raw[i])) << (8 * i);
        return true;
    }
    size_t offset() const { return offset_; }

  private:
    std::span<const std::byte> bytes_;
    size_t offset_ = 0;
};

constexpr std::string_view magic = "DLPACK01";

}  // namespace

EmbeddedFiles::EmbeddedFiles(EmbeddedFiles&&) noexcept = default;
EmbeddedFiles& EmbeddedFiles::operator=(EmbeddedFiles&&) noexcept = default;
EmbeddedFiles::~EmbeddedFiles() = default;

Result<EmbeddedFiles> EmbeddedFiles::parse(std::span<const std::byte> blob) {
    Reader reader(blob);
    std::span<const std::byte> head;
    if (!reader.take(magic.size(), head) || std::memcmp(head.data(), magic.data(), magic.size()))
        return Error{"the embedded file table has no valid header"};
    uint32_t count = 0;
    if (!reader.number(count)) return Error{"the embedded file table is truncated"};

    struct Pending {
        std::string path;
        uint64_t offset, stored, size;
    };
    std::vector<Pending> pending;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        std::span<const std::byte> path;
        Pending entry{};
        if (!reader.number(length) || !reader.take(length, path) || !reader.number(entry.offset) ||
            !reader.number(entry.stored) || !reader.number(entry.size))
            return Error{"the embedded file table is truncated"};
        entry.path.assign(reinterpret_cast<const char*>(path.data()), path.size());
        pending.push_back(std::move(entry));
    }
    // Entry offsets count from the start of the data area right after the index, not from the
    // start of the blob.
    const auto data = blob.subspan(reader.offset());
    EmbeddedFiles files;
    for (auto& entry : pending) {
        // Checks offset first, then stored against what remains, so offset + stored is never
        // computed and cannot overflow.
        if (entry.offset > data.size() || entry.stored > data.size() - entry.offset)
            return Error{"the embedded file " + entry.path + " lies outside the table"};
        // A duplicate path overwrites the earlier entry; the decoded size is only checked when the
        // file is read.
        files.entries_[std::move(entry.path)] = {data.subspan(entry.offset, entry.stored),
                                                 static_cast<size_t>(entry.size)};
    }
    return files;
}

bool EmbeddedFiles::contains(std::string_view path) const {
    return entries_.contains(path);
}

size_t EmbeddedFiles::size() const {
    return entries_.size();
}

Result<EmbeddedFiles::Bytes> EmbeddedFiles::read(std::string_view path) const {
    const auto entry = entries_.find(path);
    if (entry == entries_.end()) return Error{"no embedded file " + std::string(path)};
    std::lock_guard lock(*mutex_);
    // A cached file is returned as the same shared string, so repeated reads do not decompress
    // again.
    if (const auto cached = decoded_.find(path); cached != decoded_.end()) return cached->second;

    // The buffer is sized to the recorded decoded length, which the decoder takes as its capacity
    // before writing back the actual output size.
    auto bytes = std::make_shared<std::string>(entry->second.size, '\0');
    size_t decoded_size = bytes->size();
    const auto status =
        BrotliDecoderDecompress(entry->second.compressed.size(),
                                reinterpret_cast<const uint8_t*>(entry->second.compressed.data()),
                                &decoded_size, reinterpret_cast<uint8_t*>(bytes->data()));
    // Fails when the stream is corrupt, needs more room than recorded, or decodes to fewer bytes,
    // so only exact sizes are cached.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != bytes->size())
        return Error{"the embedded file " + std::string(path) + " is damaged"};
    Bytes shared = std::move(bytes);
    // Failures are not cached, so a damaged file fails again on every read.
    decoded_.emplace(std::string(path), shared);
    return shared;
}

}  // namespace driftlantern
