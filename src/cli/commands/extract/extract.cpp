/*
 * Runs the extract command from its arguments to an exit status. The input is the named file or
 * one detected in the current folder; it is made absolute, resolved and checked, and its extension
 * then picks the extractor. Failures travel up as strings and are printed in one place at the end.
 * The options are changed on the way: the output directory is replaced by its resolved form before
 * an extractor sees it.
 */
#include <fmt/format.h>

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/commands/commands.hpp"
#include "cli/commands/extract/extract_options.hpp"
#include "cli/commands/extract/intlib_extract.hpp"
#include "cli/commands/extract/pcbdoc_extract.hpp"
#include "cli/commands/extract/prjpcb_extract.hpp"
#include "cli/commands/extract/schdoc_extract.hpp"
#include "cli/commands/path_checks.hpp"
#include "cli/console.hpp"
#include "cli/extension.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

namespace {

std::expected<fs::path, std::string> canonicalize(const fs::path& path) {
  std::error_code ec;
  // The path must exist for this to succeed, which is why the output directory is created before
  // it is resolved.
  fs::path result = fs::canonical(path, ec);
  if (ec) {
    return std::unexpected(
        fmt::format("Cannot resolve {}: {}", path.string(), platform::IoError::from_errno(ec.value()).display()));
  }
  return result;
}

// Without a named input: the current folder's single PrjPcb, else its single PcbDoc.
std::expected<fs::path, std::string> detect_input() {
  auto cwd = platform::current_directory();
  if (!cwd) return std::unexpected(cwd.error().display());
  auto names = platform::list_directory(*cwd);
  if (!names) return std::unexpected(names.error().display());
  std::vector<fs::path> projects;
  for (const std::string& name : *names) {
    // Only the name is tested here, so a folder called Board.PrjPcb counts as a project and is
    // chosen ahead of a PcbDoc file.
    if (has_extension_ignore_case(*cwd / name, "PrjPcb")) projects.push_back(*cwd / name);
  }
  if (projects.size() == 1) {
    print_error_line("Auto-detected project: " + projects[0].filename().string());
    return projects[0];
  }
  // Reached with no project or with several: two PrjPcb files beside one PcbDoc select the board.
  std::vector<fs::path> boards;
  for (const std::string& name : *names) {
    const fs::path entry = *cwd / name;
    if (!has_extension_ignore_case(entry, "PcbDoc")) continue;
    auto status = platform::status_of_link(entry);
    if (status && status->is_regular) boards.push_back(entry);
  }
  if (boards.size() == 1) {
    print_error_line("Auto-detected PCB: " + boards[0].filename().string());
    return boards[0];
  }
  if (boards.size() > 1) {
    return std::unexpected("No file specified and multiple .PcbDoc files found in current directory");
  }
  return std::unexpected("No file specified and no unique .PrjPcb or .PcbDoc found in current directory");
}

// The result has three outcomes: true for success, false for a run that ended without success but
// has no message to return, and an error text.
std::expected<bool, std::string> run_extract(ExtractOptions& options) {
  fs::path input;
  if (options.input) {
    if (options.input->empty()) return std::unexpected("cannot make an empty path absolute");
    auto absolute = platform::absolute_path(*options.input);
    if (!absolute) return std::unexpected(absolute.error().display());
    input = std::move(*absolute);
  } else {
    auto found = detect_input();
    if (!found) return platform::forward_error(found);
    input = std::move(*found);
  }
  // A missing input is reported before the output directory is created, so a mistyped name leaves
  // no folder behind.
  if (!platform::status_of_link(input)) return std::unexpected("File not found: " + input.string());
  auto canonical_input = canonicalize(input);
  if (!canonical_input) return platform::forward_error(canonical_input);
  if (auto made = create_output_directory(options.output_dir); !made) return platform::forward_error(made);
  auto output = canonicalize(options.output_dir);
  if (!output) return platform::forward_error(output);
  options.output_dir = std::move(*output);
  print_error_line("Output directory: " + options.output_dir.string());
  // This comes before an extractor opens the input, since opening a pipe that has no writer could
  // block.
  if (auto refusal = input_file_refusal(*canonical_input)) return std::unexpected(std::move(*refusal));

  if (has_extension_ignore_case(*canonical_input, "SchDoc")) {
    return extract_schdoc_documents({*canonical_input}, options.output_dir, options);
  }
  if (has_extension_ignore_case(*canonical_input, "PcbDoc")) {
    return extract_pcbdoc_documents({*canonical_input}, options.output_dir, options.split, options.combined);
  }
  if (has_extension_ignore_case(*canonical_input, "PrjPcb")) return extract_prjpcb_project(*canonical_input, options);
  if (has_extension_ignore_case(*canonical_input, "IntLib")) return extract_intlib_sources(*canonical_input, options);
  return std::unexpected("Unsupported file type; supported types: .SchDoc, .PcbDoc, .PrjPcb, .IntLib");
}

}  // namespace

int run_extract_command(const ArgumentList& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Help is looked for before parsing, so it also answers a command line with an unknown option
    // or with --help after "--".
    if (args[i] == "-h" || args[i] == "--help") return print_to_stdout(extract_usage_text());
  }
  auto options = parse_extract_arguments(args);
  if (!options) {
    (void)write_stream(StreamId::Stderr, options.error() + "\n" + extract_usage_text() + "\n");
    // Status 2 is kept for argument errors; a failed extraction ends with 1.
    return 2;
  }
  auto result = run_extract(*options);
  if (!result) {
    print_error_line("Extraction failed: " + result.error());
    return 1;
  }
  return *result ? 0 : 1;
}

}  // namespace norvex::cli
