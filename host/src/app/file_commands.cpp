#include "app/file_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>
#include <system_error>

namespace driftlantern {

const char* const kInvalidUtf8Text = "stream did not contain valid UTF-8";
const char* const kShortWriteText = "failed to write whole buffer";

std::string os_error_text(int error_number) {
    return std::error_code(error_number, std::system_category()).message() + " (os error " +
           std::to_string(error_number) + ")";
}

namespace {

Error os_failure(int error_number) {
    return Error{os_error_text(error_number)};
}

// Closes a descriptor when it goes out of scope unless released first.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the close's own failure (data may only fail to land here).
    int close_checked() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Removes the temporary file on every path that does not end in the rename.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void committed() { committed_ = true; }

  private:
    std::string path_;
    bool committed_ = false;
};

std::string parent_folder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string file_name(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writing through a symbolic link must change the file it points to, not replace the link.
std::string resolve_link(const std::string& path) {
    struct stat link_info {};
    if (::lstat(path.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

Status write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (written == 0) return Error{kShortWriteText};
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return ok_status();
}

// Creates an exclusive temporary file beside the target; its name starts with a dot so
// file managers hide it if a crash ever leaves one behind. Mode 0666 lets the umask decide,
// as creating the target directly would (reading the umask would briefly change it for
// every thread of the process).
Result<std::string> create_temporary_beside(const std::string& target, int& fd_out) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const std::string prefix = parent_folder(target) + "/." + file_name(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 8; ++i) candidate += kLetters[pick(entropy)];
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_out = fd;
            return candidate;
        }
        if (errno != EEXIST) return os_failure(errno);
    }
    return os_failure(EEXIST);
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned min_next = 0x80, max_next = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            if (byte == 0xE0) min_next = 0xA0;  // overlong
            if (byte == 0xED) max_next = 0x9F;  // surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            if (byte == 0xF0) min_next = 0x90;  // overlong
            if (byte == 0xF4) max_next = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            unsigned low = k == 1 ? min_next : 0x80, high = k == 1 ? max_next : 0xBF;
            if (next < low || next > high) return false;
        }
        i += length;
    }
    return true;
}

Result<std::string> read_text_file(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return os_failure(errno);

    std::string content;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[64 * 1024];
    for (;;) {
        ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (count == 0) break;
        content.append(chunk, static_cast<std::size_t>(count));
    }
    if (!is_valid_utf8(content)) return Error{kInvalidUtf8Text};
    return content;
}

Status write_file_atomically(const std::string& requested_path,
                             std::span<const std::uint8_t> bytes) {
    const std::string target = resolve_link(requested_path);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) return os_failure(EISDIR);
        // Writing used to open the target itself: a file the user may not write stays so.
        if (::access(target.c_str(), W_OK) != 0) return os_failure(errno);
    }

    int raw_fd = -1;
    auto temporary_path = create_temporary_beside(target, raw_fd);
    if (!temporary_path.ok()) return temporary_path.error();
    FileDescriptor file(raw_fd);
    TemporaryFile temporary(temporary_path.value());

    if (exists) {
        // Keep the permission bits (and, where allowed, the owner) of the file we replace.
        ::fchmod(file.get(), existing.st_mode & 07777);
        if (::fchown(file.get(), existing.st_uid, existing.st_gid) != 0) {
            // Only a privileged process may give a file away; the content matters more.
        }
    }

    if (auto written = write_all(file.get(), bytes); !written.ok()) return written;
    if (::fsync(file.get()) != 0) return os_failure(errno);
    if (int close_error = file.close_checked(); close_error != 0) return os_failure(close_error);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return os_failure(errno);
    temporary.committed();

    // Make the rename itself durable; failing to is not worth failing the save for.
    FileDescriptor folder(
        ::open(parent_folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return ok_status();
}

}  // namespace driftlantern
