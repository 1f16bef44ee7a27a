/*
 * Builds footprint libraries from board documents, one board at a time. For each board the
 * footprints are gathered into a library in memory, which is parsed back and then written as one
 * combined file, as individual files or as both. A failure ends the work on that board but not the
 * run: it is printed, counted and turned into a false result. Folders and files are recorded along
 * the way when the caller supplies a record, so that they can be withdrawn later.
 */
#include "cli/commands/extract/pcbdoc_extract.hpp"

#include <fmt/format.h>

#include "cli/commands/extract/path_text.hpp"
#include "cli/commands/path_checks.hpp"
#include "cli/commands/pcblib_footprint_files.hpp"
#include "cli/console.hpp"
#include "pcb/extraction/footprint_extraction.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/pcblib/publication.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/published_files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;

// What the board lacked, as the failure text of a board whose libraries were written without
// it: the libraries stay, but the board does not count as extracted whole.
std::string left_out_text(const pcb::extraction::ExtractionLeftOut& left_out) {
  return fmt::format(
      "content that could not be read was left out of the extracted library: {} companion record(s), {} corner "
      "radius value(s), {} embedded model(s)",
      left_out.companion_records, left_out.corner_entries, left_out.models);
}

// One board: its libraries written into its folder, or the text of the first failure.
std::expected<void, std::string> extract_one_board(const fs::path& path, const fs::path& folder, bool split,
                                                   bool combined, platform::PublishedFiles* published) {
  // Must come before the folder is created, because afterwards it would no longer be missing and
  // could not be recorded as made by this run.
  if (published != nullptr) published->add_missing_folders(folder);
  if (auto made = create_output_directory(folder); !made) return platform::forward_error(made);
  auto file = pcb::pcblib::open_pcbdoc_file(path);
  if (!file) return std::unexpected(file.error().message());
  // A footprint whose streams no listing gave would be missing from the libraries, unsaid.
  if (const auto& lost = file->inventory->container_findings; !lost.empty()) {
    // One finding is enough to refuse the board, and the message quotes the first.
    return std::unexpected(path.string() + " holds what was not read: " + lost.front().text);
  }
  auto board = pcb::parse_pcbdoc(file->inventory);
  if (!board) return std::unexpected(board.error().message());
  pcb::extraction::ExtractionLeftOut left_out;
  auto extracted = pcb::extraction::extract_footprint_library(*board, &left_out);
  if (!extracted) return std::unexpected(extracted.error().message());

  // Both output forms are written from this parsed library, so an extracted inventory that the
  // reader refuses fails the board before a library file is written.
  auto library = pcb::pcblib::parse_pcblib(extracted->inventory);
  if (!library) return std::unexpected(library.error().message());
  if (combined) {
    const fs::path destination = folder / (file_stem_text(path) + ".PcbLib");
    if (auto written = pcb::pcblib::write_pcblib_file(*library, destination); !written) {
      return std::unexpected(fmt::format("Cannot write {}: {}", destination.string(), written.error().message()));
    }
    if (published != nullptr) published->add_file(destination);
    // Checks the result on disk after the write reported success; links are followed, so a link to
    // a regular file is accepted.
    auto status = platform::status_following_links(destination);
    if (!status || !status->is_regular) return std::unexpected("Combined PcbLib was not created: " + destination.string());
    print_error_line("  Created combined PcbLib: " + destination.string());
  }
  if (split) {
    auto outcome = split_pcblib_footprints(*library, folder / "split", nullptr, published);
    if (!outcome) return platform::forward_error(outcome);
    print_error_line(fmt::format("  Created {} individual PcbLib file(s)", outcome->written.size()));
    // The count of written files is printed first, as footprints that did succeed remain in the
    // split folder even when others failed.
    if (outcome->failed != 0) {
      return std::unexpected(fmt::format("{} footprint(s) of the extracted library could not be written",
                                         outcome->failed));
    }
  }
  // Tested last, so the libraries are already written when the board is reported as failed for the
  // content it lacks.
  if (left_out.any()) return std::unexpected(left_out_text(left_out));
  return {};
}

}  // namespace

std::expected<bool, std::string> extract_pcbdoc_documents(const std::vector<fs::path>& boards, const fs::path& output_dir,
                                                          bool split, bool combined,
                                                          platform::PublishedFiles* published) {
  // A single board a.PcbDoc writes its combined library to out/a.PcbLib; with two or more boards
  // it goes to out/a/a.PcbLib, which keeps the split folders of differently named boards apart.
  const bool folder_per_board = boards.size() >= 2;
  std::size_t failures = 0;
  for (const fs::path& path : boards) {
    print_error_line("Extracting footprints from: " + path.string());
    const fs::path folder = folder_per_board ? output_dir / file_stem_text(path) : output_dir;
    if (auto done = extract_one_board(path, folder, split, combined, published); !done) {
      print_error_line(fmt::format("Error processing {}: {}", path.string(), done.error()));
      ++failures;
    }
  }
  print_error_line(fmt::format("Total boards: {} successful, {} failed", boards.size() - failures, failures));
  // One failed board makes the whole result false, while an empty list gives true with zero boards
  // counted.
  return failures == 0;
}

}  // namespace norvex::cli
