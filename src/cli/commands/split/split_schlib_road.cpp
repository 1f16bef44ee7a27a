#include "cli/commands/split/split_schlib_road.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "cli/console.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/split.hpp"

namespace norvex::cli {

std::expected<SplitTally, std::string> split_schlib_road(const std::filesystem::path& input,
                                                         const std::filesystem::path& output_dir,
                                                         const std::string& pattern,
                                                         const std::optional<std::vector<std::string>>& symbols) {
  auto library = sch::schlib::open_schlib(input);
  if (!library) return std::unexpected(library.error().structured());
  print_to_stdout(fmt::format("Found {} symbol(s)\n", sch::schlib::split_symbol_count(*library)));
  auto rows = sch::schlib::split_schlib(*library, output_dir, sch::schlib::SplitOptions{pattern, symbols});
  if (!rows) return std::unexpected(rows.error().structured());
  SplitTally tally;
  for (const auto& row : *rows) ++(row.output_path ? tally.succeeded : tally.failed);
  // Records lost between whole frames, or entries of the file no listing gave, leave no symbol
  // to name: the library as a whole is the failure, and no file written passes for all of it.
  const std::vector<std::string> lost = sch::schlib::whole_library_findings(*library);
  if (!lost.empty()) {
    print_error_line(fmt::format("Cannot split {} whole: {}", input.string(), fmt::join(lost, "; ")));
    ++tally.failed;
  }
  return tally;
}

}  // namespace norvex::cli
