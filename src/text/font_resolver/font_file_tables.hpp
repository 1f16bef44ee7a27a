#pragma once

// Two fixed tables that find a font file by name without listing folders or reading fonts:
// the usual file names of common families, and the fonts kept with the test suites.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvex::text::font_resolver {

// Name key to file name, e.g. "arial bold" to "arialbd.ttf". Built once per process.
const std::unordered_map<std::string, std::string>& font_file_table();
// Name key to a path under the test-asset font folder. Built once per process.
const std::unordered_map<std::string, std::filesystem::path>& test_font_file_table();
// The test-asset font folder, worked out once per process.
const std::filesystem::path& test_asset_font_root();

}  // namespace norvex::text::font_resolver
