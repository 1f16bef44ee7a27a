#pragma once

// Writing the symbols placed on a document as SchLib files in a folder: one file per symbol,
// one combined library named after the document, or both.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/os_error.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::extraction {

// The name of the staging folders of combined-only runs starts with this.
inline constexpr std::string_view kTempSplitDirectory = "_temp_split";

struct ExtractionOptions {
  bool split = true;      // one SchLib per symbol in the output folder
  bool combined = false;  // one SchLib holding every symbol
};

// Per symbol name (ordered by its bytes): whether that symbol's own SchLib file was written.
using ExtractionResults = std::map<std::string, bool>;

struct Extraction {
  ExtractionResults symbols;
  // Whether the combined library was written by this run (asked for and not failed).
  bool combined_written = false;
  // The files of the output folder this run wrote: each symbol's, then the combined library.
  std::vector<std::filesystem::path> written;
};

// The document must know the file it was read from. Existing files of the same names are
// replaced. A combined library holds exactly the symbol files this run wrote; they are staged
// in a new folder of this run under the output folder, which is removed again. A combined
// library that cannot be written is reported on standard error and leaves
// `combined_written` false.
SchResult<Extraction> extract_schdoc_to_directory(const schdoc::SchDocument& document,
                                                         const std::filesystem::path& output_dir,
                                                         const ExtractionOptions& options);

// "{stem}.SchLib" after the document's source file, or "extracted.SchLib" when it has none or
// its stem is empty or not UTF-8.
std::string combined_library_file_name(const schdoc::SchDocument& document);

SchError temp_split_io_error(const std::filesystem::path& path, platform::IoError error);

}  // namespace norvex::sch::extraction
