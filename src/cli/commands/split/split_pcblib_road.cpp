/*
 * Takes a footprint library from its path to a tally: it opens the file, parses the catalog,
 * prints the count and hands the writing to split_pcblib_footprints.
 */
#include "cli/commands/split/split_pcblib_road.hpp"

#include <fmt/format.h>

#include "cli/commands/pcblib_footprint_files.hpp"
#include "cli/console.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

std::expected<SplitTally, std::string> split_pcblib_road(const std::filesystem::path& input,
                                                         const std::filesystem::path& output_dir) {
  auto file = pcb::pcblib::open_pcblib_file(input);
  if (!file) return std::unexpected(file.error().message());
  auto library = pcb::pcblib::parse_pcblib(file->inventory);
  if (!library) return std::unexpected(library.error().message());
  print_to_stdout(fmt::format("Found {} footprint(s)\n", library->catalog.size()));
  // The input path goes along so that a footprint named like the library is refused instead of
  // replacing it.
  auto outcome = split_pcblib_footprints(*library, output_dir, &input);
  if (!outcome) return platform::forward_error(outcome);
  return SplitTally{outcome->written.size(), outcome->failed};
}

}  // namespace norvex::cli
