#pragma once
// Whole-file reading and writing for the page's file commands. Errors read as the system's
// message followed by " (os error N)", so the page can show them after its own sentence.

#include <cstdint>
#include <span>
#include <string>

#include "app/result.hpp"

namespace driftlantern {

// "No such file or directory (os error 2)" for ENOENT.
std::string os_error_text(int error_number);

extern const char* const kInvalidUtf8Text;
extern const char* const kShortWriteText;

bool is_valid_utf8(std::string_view bytes);

// Reads the whole file and checks that it is UTF-8; the bytes come back unchanged
// (a byte-order mark stays, line endings are kept).
Result<std::string> read_text_file(const std::string& path);

// Replaces the file's content with `bytes`. The bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the target, so a failure part way leaves
// the old content whole. The parent folder is never created.
Status write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace driftlantern
