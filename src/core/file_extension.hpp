#pragma once

#include <filesystem>
#include <string_view>

namespace norvex::core {

// The file-kind test of every command: the text after the last "." of the final path
// component equals `extension` ignoring ASCII case. A name whose only dot is its first
// character (".PrjPcb") has no extension.
bool has_extension_ignore_case(const std::filesystem::path& path, std::string_view extension);

}  // namespace norvex::core
