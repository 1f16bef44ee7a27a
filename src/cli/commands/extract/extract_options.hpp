#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands/commands.hpp"

namespace norvex::platform {
class PublishedFiles;
}

namespace norvex::cli {

// The options of the extract command, as its argument parser fills them.
struct ExtractOptions {
  std::filesystem::path output_dir;         // absolute after parsing
  std::optional<std::filesystem::path> input;
  bool split = true;                         // individual library files
  bool combined = false;                     // one combined library per source document
  bool debug = false;
  bool stream_filenames = false;             // IntLib: name files after their streams
  bool no_libpkg = false;                    // IntLib: no generated LibPkg project
  bool no_overwrite = false;                 // IntLib: fail on an existing file
  // Where the extraction of design documents records every folder and file it publishes, so that
  // a run that fails can take them back; none records nothing.
  platform::PublishedFiles* published = nullptr;
};

// The usage text of the command, ending with a newline.
std::string extract_usage_text();

// Parses the arguments after the command word; the error is the message to print before the
// usage text.
std::expected<ExtractOptions, std::string> parse_extract_arguments(const ArgumentList& args);

}  // namespace norvex::cli
