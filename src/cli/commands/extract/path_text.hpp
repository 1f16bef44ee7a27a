#pragma once

#include <filesystem>
#include <string>

namespace norvex::cli {

// A path as UTF-8 text, ill-formed bytes replaced by U+FFFD.
std::string lossy_path_text(const std::filesystem::path& path);

// The file name of a path without its extension, as lossy text: the text before the last
// "." unless the name has no "." or its only "." is the first character; ".." is its own
// stem and a path without a file name has the empty stem.
std::string file_stem_text(const std::filesystem::path& path);

}  // namespace norvex::cli
