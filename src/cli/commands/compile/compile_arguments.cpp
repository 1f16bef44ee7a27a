/*
 * Turns the compile command's arguments into an input and an output path, and checks the output
 * path against the file system. The caller looks for a help word first, then parses, then checks
 * the output if one was given. Parsing touches no files, and the output check creates none.
 * Failures come back as values, so printing and exit statuses stay with the caller.
 */
#include "cli/commands/compile/compile_arguments.hpp"

#include <utility>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"

namespace norvex::cli::compile {

const std::string_view kCompileHelp =
    "Usage: norvex-skelder compile [INPUT.SchDoc|INPUT.PrjPcb|INPUT.PrjMbd] [-o FILE]\n"
    "\n"
    "Export one complete checked Compilation c0 JSON product in base state.\n"
    "Without INPUT, search the current directory, then its immediate child\n"
    "directories for a unique project. Child PrjMbd projects take priority.\n"
    "The natural root is a Design for SchDoc/PrjPcb or a System for PrjMbd.\n"
    "Multiple candidates require an explicit path; directory links are not searched.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  Publish a new JSON file; its parent must already exist\n"
    "  -h, --help         Show this help\n"
    "\n"
    "Without --output, JSON goes to stdout. Progress and errors go to stderr.\n"
    "Existing destinations, including links, are never replaced.\n";

namespace {

constexpr std::string_view kOutputRequiresFilename = "--output requires a filename";
constexpr std::string_view kExactlyOneInput = "Exactly one nonempty input path may be supplied";
constexpr std::string_view kOutputEquals = "--output=";

}  // namespace

// The scan knows nothing of "--" or option values, so "-o --help" asks for help instead of naming
// a file.
bool asks_for_compile_help(const ArgumentList& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return true;
  }
  return false;
}

std::expected<CompileArguments, std::string> parse_compile_arguments(const ArgumentList& args) {
  CompileArguments parsed;
  bool options_open = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& raw = args[i];
    // Options are recognised on the text of an argument; paths keep their bytes.
    const std::string text = core::utf8_lossy(raw);
    if (options_open) {
      if (text == "--") {
        options_open = false;
        continue;
      }
      if (text == "-o" || text == "--output") {
        // The bound is tested before the next argument is read. A value starting with "-" is
        // refused only in this separate form: "-o-out.json" and "--output=-out.json" both name the
        // file "-out.json".
        if (i + 1 >= args.size() || args[i + 1].empty() || core::utf8_lossy(args[i + 1]).starts_with('-')) {
          return std::unexpected(std::string(kOutputRequiresFilename));
        }
        // Stepping over the value keeps the loop from taking it as the input.
        parsed.output = args[++i];
        continue;
      }
      if (text.starts_with(kOutputEquals)) {
        // The prefix is plain ASCII, so it has the same length in the raw bytes as in the
        // converted text.
        if (raw.size() == kOutputEquals.size()) return std::unexpected(std::string(kOutputRequiresFilename));
        parsed.output = raw.substr(kOutputEquals.size());
        continue;
      }
      // "-out" gives the file "ut". "--outputs" does not match, as its second character is "-",
      // and ends as an unknown option.
      if (raw.size() >= 3 && raw.starts_with("-o")) {
        parsed.output = raw.substr(2);
        continue;
      }
      // A lone "-" ends here too; it does not stand for standard input.
      if (raw.starts_with('-')) return std::unexpected("Unknown option: " + text);
    }
    if (parsed.input || raw.empty()) return std::unexpected(std::string(kExactlyOneInput));
    parsed.input = raw;
  }
  return parsed;
}

std::expected<void, StagedOutputError> check_compile_output(const std::filesystem::path& output) {
  auto entry = platform::status_of_link(output);
  // The link itself is examined, so success means that something holds the name, even a link whose
  // target is gone.
  if (entry) return std::unexpected(StagedOutputError{StagedOutputError::OutputExists{}});
  // A path through a file ("file/out.json") names nothing; the folder check below says why.
  if (!entry.error().is(platform::IoErrorKind::NotFound) && !entry.error().is(platform::IoErrorKind::NotADirectory)) {
    return std::unexpected(StagedOutputError{StagedOutputError::Io{"inspect output", std::move(entry.error())}});
  }
  std::filesystem::path folder = output.parent_path();
  // A bare name such as "out.json" has an empty parent path, which stands for the current
  // directory.
  if (folder.empty()) folder = ".";
  // Links are followed here, so a link to a directory is accepted as the parent.
  auto status = platform::status_following_links(folder);
  if (!status) {
    return std::unexpected(StagedOutputError{StagedOutputError::Io{"inspect output directory", std::move(status.error())}});
  }
  if (!status->is_directory) {
    return std::unexpected(StagedOutputError{StagedOutputError::Io{
        "inspect output directory",
        platform::IoError::simple(platform::IoErrorKind::NotADirectory, "output parent is not a directory")}});
  }
  return {};
}

}  // namespace norvex::cli::compile
