#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace norvex::platform {
class PublishedFiles;
}

namespace norvex::cli {

// Writes the footprints placed on each board as PcbLib files below the output folder (one
// folder per board when there are several): with `combined` one library per board, with
// `split` one library per footprint in the board's "split" folder. A board that fails is
// reported with "Error processing {}: {}" and counted, and the others are still extracted;
// the run ends with the totals. True when every board was extracted whole. With `published`,
// every folder and file the run makes is recorded in it.
std::expected<bool, std::string> extract_pcbdoc_documents(const std::vector<std::filesystem::path>& boards,
                                                          const std::filesystem::path& output_dir, bool split,
                                                          bool combined, platform::PublishedFiles* published = nullptr);

}  // namespace norvex::cli
