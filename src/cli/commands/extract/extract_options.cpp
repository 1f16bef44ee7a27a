/*
 * Turns the words after the command word into the settings an extraction runs with, and holds the
 * help text that describes them. The parser walks the words once from left to right, matches
 * options by spelling, keeps one bare word as the input and stops at the first error. The split
 * mode and the output folder are settled after the walk, because a later word can still change
 * them.
 */
#include "cli/commands/extract/extract_options.hpp"

#include <string_view>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"

namespace norvex::cli {

std::string extract_usage_text() {
  return "Usage: norvex-skelder extract [FILE] [OPTIONS]\n"
         "\n"
         "Extract SchDoc symbols, PcbDoc footprints, PrjPcb libraries or IntLib sources.\n"
         "Without FILE, search only the current directory for one PrjPcb, then one PcbDoc.\n"
         "\n"
         "Options:\n"
         "  -o, --output DIR     Output directory (default: ./output/extract)\n"
         "  --split              Individual SchLib/PcbLib files (default)\n"
         "  --combined           Combined source-stem SchLib/PcbLib; add --split for both\n"
         "  --debug              Show extraction details\n"
         "  --stream-filenames   IntLib: use stream basenames instead of source filenames\n"
         "  --no-libpkg          IntLib: omit the generated LibPkg\n"
         "  --no-overwrite       IntLib: fail if an extracted source exists\n"
         "  -h, --help           Show this help\n";
}

std::expected<ExtractOptions, std::string> parse_extract_arguments(const ArgumentList& args) {
  ExtractOptions options;
  std::filesystem::path output = "output/extract";
  bool split_given = false;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& raw = args[i];
    // Options are matched on the lossy text, but paths are taken from the raw word, so a file name
    // that is not valid UTF-8 keeps its bytes.
    const std::string text = core::utf8_lossy(raw);
    if (!options_ended) {
      if (text == "--") {
        options_ended = true;
        continue;
      }
      if (text == "-o" || text == "--output") {
        if (i + 1 >= args.size()) return std::unexpected("--output requires a directory");
        ++i;
        const std::string next = core::utf8_lossy(args[i]);
        // A next word with a leading dash counts as a forgotten directory, so "-o --split" fails,
        // while "--output=-x" accepts such a name. An empty word passes here and is refused after
        // the loop.
        if (!next.empty() && next.starts_with("-")) return std::unexpected("--output requires a directory");
        output = args[i];
        continue;
      }
      if (text.starts_with("--output=")) {
        output = raw.substr(9);
        continue;
      }
      if (text.starts_with("-o")) {
        // "-oDIR" and "-o=DIR" both give DIR, as one leading equals sign is dropped.
        std::string rest = raw.substr(2);
        if (rest.starts_with("=")) rest.erase(0, 1);
        output = rest;
        continue;
      }
      if (text == "--split") {
        split_given = true;
        continue;
      }
      if (text == "--combined") {
        options.combined = true;
        continue;
      }
      bool* flag = text == "--debug"              ? &options.debug
                   : text == "--stream-filenames" ? &options.stream_filenames
                   : text == "--no-libpkg"        ? &options.no_libpkg
                   : text == "--no-overwrite"     ? &options.no_overwrite
                                                  : nullptr;
      if (flag != nullptr) {
        *flag = true;
        continue;
      }
      if (text.starts_with("-")) return std::unexpected("Unknown option: " + text);
    }
    if (options.input) return std::unexpected("Only one input file is accepted");
    options.input = std::filesystem::path(raw);
  }
  // Combined without an explicit split turns split off; the other three combinations leave it on,
  // so at least one mode is set.
  options.split = !(options.combined && !split_given);
  if (output.empty()) return std::unexpected("cannot make an empty path absolute");
  auto absolute = platform::absolute_path(output);
  if (!absolute) return std::unexpected(absolute.error().display());
  options.output_dir = std::move(*absolute);
  return options;
}

}  // namespace norvex::cli
