/*
 * Turns the words of the design review command into an optional input and an output directory.
 * Element 0 is the command word, so both scans start at 1. The help scan compares whole arguments
 * and knows nothing of option values or "--". The parser has no case for help and would call a
 * plain -h an unknown option, so a caller has to ask for help before it parses.
 */
#include "cli/commands/design_review/review_arguments.hpp"

#include "cli/console.hpp"
#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"

namespace norvex::design_review {

const std::string_view kReviewUsage =
    "Usage: norvex-skelder dr [INPUT.SchDoc|INPUT.PrjPcb|INPUT.PrjMbd] [-o DIRECTORY]\n"
    "\n"
    "Aliases: design, design-review, dr.\n"
    "Write a DATA-FIRST review bundle: compilation.json, README.md and\n"
    "design_review_manifest.json, tagged owned schematic sources, document notes\n"
    "authored PCB routing context and supported paired schematic SVG/Paint IR/bindings per occurrence/page.\n"
    "Unsupported schematic capabilities and System/PCB drawings remain unavailable.\n"
    "This is not full legacy DR parity.\n"
    "The natural root is a Design or System. Base selection is used.\n"
    "Omitted input uses current-directory, then immediate-child project discovery.\n"
    "Child PrjMbd projects take priority; directory links are not searched.\n"
    "\n"
    "Options:\n"
    "  -o, --output DIRECTORY  Bundle root (default: ./output/design_review)\n"
    "  -h, --help              Show this help\n"
    "\n"
    "Reruns replace fixed files and exact planned source/graphics files; unrelated files survive.\n"
    "Progress and summary go to stderr. --no-indexes was removed for Compilation c0.\n";

namespace {

constexpr std::string_view kOutputRequired = "--output requires a directory";
constexpr std::string_view kOneInput = "Exactly one nonempty review input may be supplied";
constexpr std::string_view kOutputEquals = "--output=";

}  // namespace

bool asks_for_review_help(const cli::ArgumentList& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return true;
  }
  return false;
}

std::expected<ReviewArguments, std::string> parse_review_arguments(const cli::ArgumentList& args) {
  ReviewArguments parsed;
  bool positional_only = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string text = core::utf8_lossy(arg);
    bool positional = positional_only;
    if (!positional_only) {
      if (arg == "--") {
        positional_only = true;
        continue;
      }
      if (arg == "-o" || arg == "--output") {
        if (i + 1 >= args.size()) return std::unexpected(std::string(kOutputRequired));
        const std::string& value = args[++i];
        // A value that starts with a dash counts as missing: "-o -x" fails instead of writing to a
        // folder named -x. A repeated option is accepted and the last one wins.
        if (value.empty() || core::utf8_lossy(value).starts_with('-')) return std::unexpected(std::string(kOutputRequired));
        parsed.output = value;
        continue;
      }
      if (text.starts_with(kOutputEquals)) {
        if (text.size() == kOutputEquals.size()) return std::unexpected(std::string(kOutputRequired));
        parsed.output = text.substr(kOutputEquals.size());
        continue;
      }
      // Whatever follows the two characters is the directory, an equals sign included, so -o=X
      // gives "=X". The bare -o must be handled before this, as it takes its value from the next
      // argument.
      if (text.starts_with("-o") && text.size() > 2) {
        parsed.output = text.substr(2);
        continue;
      }
      if (text.starts_with('-')) return std::unexpected("Unknown option: " + text);
      positional = true;
    }
    if (positional) {
      // After "--" even another "--" is an input: "-- -- a.SchDoc" stores the second "--" and then
      // fails on a.SchDoc.
      if (arg.empty() || parsed.input) return std::unexpected(std::string(kOneInput));
      parsed.input = arg;
    }
  }
  return parsed;
}

void write_review_progress(std::string_view text) {
  if (!cli::write_stream(cli::StreamId::Stderr, text)) platform::invariant_failure("standard error is not writable");
}

}  // namespace norvex::design_review
