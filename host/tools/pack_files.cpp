// Build-time packer: compresses every file under a folder with brotli into one blob that the
// executable embeds. Layout (little-endian):
//   "DLPACK01" | u32 count | count x { u32 path_len, path, u64 offset, u64 stored, u64 size }
//   | data (offsets are relative to the start of data)
// Compressed files are cached by content hash, and the blob is rewritten only when its bytes
// change, so an unchanged interface costs neither compression nor reassembly.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One input file. compressed stays empty until a worker fills it, and path sets the sort order and
// the index entry.
struct PackedFile {
    std::string path;  // relative, with '/' separators
    std::string raw;
    std::string compressed;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream state reflects both opening and writing, so false means the output may be missing or
// incomplete.
bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// 64-bit FNV-1a with its standard offset basis and prime. It only names cache entries, together
// with size and quality.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Top quality is slow on large files; big engine runtimes get a faster setting so a clean
// build stays short on two cores.
int quality_for(size_t size) {
    // For example, a 300 KiB file gets quality 11, a 2 MiB file 9, and a 10 MiB file 6. Quality is
    // part of the cache name, so changing these limits makes new cache entries instead of reusing
    // ones made at another quality.
    if (size <= 512 * 1024) return 11;
    if (size <= 4 * 1024 * 1024) return 9;
    return 6;
}

std::string compress(const std::string& raw) {
    const int quality = quality_for(raw.size());
    // The buffer is sized to brotli's worst case. A zero result means no bound could be computed,
    // so a margin of 1024 bytes over the input is used instead.
    size_t out_size = BrotliEncoderMaxCompressedSize(raw.size());
    if (out_size == 0) out_size = raw.size() + 1024;
    std::string out(out_size, '\0');
    // Inputs above 4 MiB use a 24-bit window in place of the default. An input of exactly 4 MiB
    // keeps the default window and gets quality 9.
    const int window = raw.size() > (4u << 20) ? 24 : BROTLI_DEFAULT_WINDOW;
    if (!BrotliEncoderCompress(quality, window, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    // The encoder wrote the real compressed length back into out_size, so the buffer is trimmed to
    // it.
    out.resize(out_size);
    return out;
}

// Bytes are written least significant first, so the blob layout does not depend on the build
// machine's byte order.
void put_u32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void put_u64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: driftlantern-pack <folder> <output.pack> <cache-folder>\n";
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path output = argv[2];
    const fs::path cache = argv[3];
    try {
        std::vector<PackedFile> files;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                // Dot files (.gitkeep) are not part of what is served.
                if (!entry.is_regular_file() || entry.path().filename().string().starts_with("."))
                    continue;
                // generic_string gives '/' separators on every platform, matching the path rule in
                // PackedFile.
                files.push_back({fs::relative(entry.path(), folder).generic_string(),
                                 read_file(entry.path()),
                                 {}});
            }
        } else {
            // A missing folder still gives a valid blob with a count of zero.
            std::cerr << "driftlantern-pack: warning: " << folder
                      << " does not exist; packing no files\n";
        }
        // Sorting by path makes the blob independent of directory iteration order, so identical
        // inputs give identical bytes and the unchanged-output check can hold.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.path < b.path; });

        fs::create_directories(cache);
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        auto worker = [&] {
            // Each worker claims the next index from the shared atomic counter, so every file goes
            // to one thread only and threads write to separate elements without a lock. After any
            // failure, no more files are claimed.
            for (size_t i = next++; i < files.size() && !failed; i = next++) {
                auto& file = files[i];
                char name[64];
                // For example, a 1234-byte file compressed at quality 11 is cached as its
                // 16-hex-digit hash followed by "-1234-q11.br".
                std::snprintf(name, sizeof name, "%016llx-%zu-q%d.br",
                              static_cast<unsigned long long>(fnv1a(file.raw)), file.raw.size(),
                              quality_for(file.raw.size()));
                const fs::path cached = cache / name;
                // A cache hit reuses the stored compressed bytes and skips brotli entirely.
                if (fs::exists(cached)) {
                    file.compressed = read_file(cached);
                    continue;
                }
                try {
                    file.compressed = compress(file.raw);
                    write_file(cached, file.compressed);
                } catch (const std::exception& e) {
                    std::cerr << "driftlantern-pack: " << file.path << ": " << e.what() << "\n";
                    // The error is reported per file. main returns 1 once all threads have joined,
                    // without writing the blob.
                    failed = true;
                }
            }
        };
        std::vector<std::thread> threads;
        // hardware_concurrency may return 0, so at least one worker thread always runs.
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
        for (auto& t : threads) t.join();
        if (failed) return 1;

        std::string blob = "DLPACK01";
        put_u32(blob, static_cast<uint32_t>(files.size()));
        // Offsets count from the start of the data section and build up in the same sorted order
        // that the data is appended below. For example, compressed sizes 100 and 50 give offsets 0
        // and 100.
        uint64_t offset = 0;
        for (const auto& file : files) {
            put_u32(blob, static_cast<uint32_t>(file.path.size()));
            blob += file.path;
            put_u64(blob, offset);
            put_u64(blob, file.compressed.size());
            put_u64(blob, file.raw.size());
            offset += file.compressed.size();
        }
        for (const auto& file : files) blob += file.compressed;

        // Output that already holds the same bytes is not rewritten, so its modification time
        // stays as it was and nothing downstream sees a change.
        if (fs::exists(output) && read_file(output) == blob) return 0;
        if (!write_file(output, blob)) {
            std::cerr << "driftlantern-pack: cannot write " << output << "\n";
            return 1;
        }
        std::cerr << "driftlantern-pack: " << files.size() << " files, " << blob.size()
                  << " bytes -> " << output << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "driftlantern-pack: " << e.what() << "\n";
        return 1;
    }
}
