/*
 * Carries out the split command from raw arguments to exit status. The parsed arguments go to
 * run_split, which resolves both paths, makes the output folder and picks the SchLib or PcbLib
 * splitter by extension. Anything that stops the run comes back as text and is printed as one line
 * with status 1, while bad arguments give status 2. A splitter that finishes but counts failures
 * gives 1 as well.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "cli/commands/commands.hpp"
#include "cli/commands/path_checks.hpp"
#include "cli/commands/split/split_arguments.hpp"
#include "cli/commands/split/split_pcblib_road.hpp"
#include "cli/commands/split/split_schlib_road.hpp"
#include "cli/console.hpp"
#include "cli/extension.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;

// Why the run failed; only its text is shown.
struct SplitFailure {
  std::string text;
};

std::expected<fs::path, SplitFailure> canonical_path(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (ec) {
    return std::unexpected(
        SplitFailure{fmt::format("Cannot resolve {}: {}", path.string(), platform::IoError::from_errno(ec.value()).display())});
  }
  return resolved;
}

// The run after the arguments were accepted: 0 when every symbol was written, 1 otherwise.
std::expected<int, SplitFailure> run_split(const SplitArguments& arguments) {
  // Checked before the output folder is made, so a mistyped input leaves no new folder behind.
  if (!platform::status_of_link(arguments.input)) {
    return std::unexpected(SplitFailure{"File not found: " + arguments.input});
  }
  auto input = canonical_path(arguments.input);
  if (!input) return platform::forward_error(input);
  if (auto made = create_output_directory(arguments.output_dir); !made) return std::unexpected(SplitFailure{made.error()});
  // fs::canonical needs an existing path, so this must follow the creation of the folder.
  auto output = canonical_path(arguments.output_dir);
  if (!output) return platform::forward_error(output);

  print_to_stdout(fmt::format("Splitting: {}\nOutput directory: {}\n", input->string(), output->string()));
  // A link named like a library may lead to a folder, a pipe or a device: that, not its name, is
  // what is wrong with it.
  if (auto refusal = input_file_refusal(*input)) return std::unexpected(SplitFailure{std::move(*refusal)});

  // The extension is taken from the resolved path, so a link a.SchLib that leads to b.PcbLib is
  // split as a footprint library.
  if (has_extension_ignore_case(*input, "SchLib")) {
    auto outcome = split_schlib_road(*input, *output, arguments.pattern, arguments.symbols);
    if (!outcome) return std::unexpected(SplitFailure{outcome.error()});
    print_to_stdout(fmt::format("Split complete: {} successful, {} failed\n", outcome->succeeded, outcome->failed));
    return outcome->failed == 0 ? 0 : 1;
  }
  if (has_extension_ignore_case(*input, "PcbLib")) {
    // The pattern is compared by value: spelling out the default for a PcbLib is accepted, while a
    // given --symbols is refused whatever it names.
    if (arguments.pattern != kDefaultSplitPattern || arguments.symbols) {
      return std::unexpected(SplitFailure{"--pattern and --symbols are SchLib-only options"});
    }
    auto outcome = split_pcblib_road(*input, *output);
    if (!outcome) return std::unexpected(SplitFailure{outcome.error()});
    print_to_stdout(fmt::format("Split complete: {} successful, {} failed\n", outcome->succeeded, outcome->failed));
    return outcome->failed == 0 ? 0 : 1;
  }
  // By now the output folder exists and both paths are printed, so an unsupported type still
  // leaves the folder.
  return std::unexpected(SplitFailure{"Unsupported file type; supported types: .SchLib, .PcbLib"});
}

}  // namespace

int run_split_command(const ArgumentList& args) {
  SplitParse parsed = parse_split_arguments(args);
  if (std::holds_alternative<SplitHelpRequested>(parsed)) return print_to_stdout(split_usage_text());
  if (const auto* error = std::get_if<SplitArgumentError>(&parsed)) {
    (void)write_stream(StreamId::Stderr, fmt::format("error: {}\n{}\n", error->message, split_usage_text()));
    return 2;
  }
  const auto& arguments = std::get<SplitArguments>(parsed);
  auto status = run_split(arguments);
  if (!status) {
    // The input keeps its own bytes for file access; only this message uses the lossy form, so a
    // name that is not UTF-8 still prints as valid text.
    print_error_line(fmt::format("Error splitting {}: {}", lossy_utf8(arguments.input), status.error().text));
    return 1;
  }
  return *status;
}

}  // namespace norvex::cli
