#pragma once

// The whole bytes of font files, read once per process and shared by everyone who measures,
// names or draws with them: a run opens the same few files for every page it draws, and each
// read into fresh memory costs more than the bytes are worth.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.hpp"

namespace norvex::text::sfnt {

// How many files the holder keeps; the least recently used leaves first.
inline constexpr std::size_t kFontFileBytesEntries = 32;

// The bytes of the file at `path`, as platform::read_file gives them. A file kept from an
// earlier read is handed out again while its device, inode, size and write time are unchanged;
// a file that changed, went away or cannot be read is read again, so that it fails as a fresh
// read fails. Failures are not kept. Safe to call from any thread.
platform::IoResult<std::shared_ptr<const std::string>> read_font_file(const std::filesystem::path& path);

}  // namespace norvex::text::sfnt
