/*
 * Picks a command by the first argument and returns the exit status. run_program sets up signal
 * and out-of-memory handling around dispatch_command, which answers the help, version and build
 * words itself and otherwise looks the word up in kCommands. The same table feeds the usage text,
 * so an entry added there is both callable and listed.
 */
#include "cli/program/dispatcher.hpp"

#include <csignal>
#include <string>
#include <string_view>

#include "cli/build_info.hpp"
#include "cli/commands/commands.hpp"
#include "cli/console.hpp"
#include "platform/invariant.hpp"
#include "platform/out_of_memory.hpp"

namespace norvex::cli {

namespace {

// One row of the command table. The handler receives the whole argument list, with the command
// word still at index 0, and its result becomes the exit status.
struct CommandEntry {
  std::string_view name;
  std::string_view usage_arguments;
  std::string_view description;
  int (*handler)(const ArgumentList&);
};

// Lookup order and printed order are the same.
constexpr CommandEntry kCommands[] = {
    {"compile", "[SchDoc|PrjPcb|PrjMbd] [-o FILE]", "Export one checked Compilation c0 product",
     run_compile_command},
    {"design", "[INPUT] [-o DIRECTORY]", "Write a data-first Compilation c0 review bundle", run_design_review_command},
    {"design-review", "[INPUT] [-o DIRECTORY]", "Alias for design: data-first review bundle",
     run_design_review_command},
    {"dr", "[INPUT] [-o DIRECTORY]", "Alias for design: data-first review bundle", run_design_review_command},
    {"extract", "[SchDoc|PcbDoc|PrjPcb|IntLib] [OPTIONS]", "Extract symbols, footprints, or integrated-library sources",
     run_extract_command},
    {"inspect", "<projects|system-nets> [PROJECT]", "Inspect board projects and system net connections",
     run_inspect_command},
    {"json-dump", "[--tagged] <SchDoc|SchLib>", "Export schematic source JSON", run_json_dump_command},
    {"refactor", "PROJECT (--proposal JSON | --field-map CSV|JSON) --output DIR [--apply]",
     "Check or stage explicit schematic name changes", run_refactor_command},
    {"semantic-compile", "<MODE> <PrjPcb|SchDoc>", "Compile a design and export results",
     run_semantic_compile_command},
    {"split", "<SchLib|PcbLib> [-o DIR] [--pattern PATTERN] [--symbols NAME...]",
     "Split libraries into individual symbols or footprints", run_split_command},
};

// Matches the whole word and its case, so "Compile" and "compil" find nothing and give nullptr. A
// found entry lives in the static table and stays valid.
const CommandEntry* find_command(std::string_view word) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == word) return &entry;
  }
  return nullptr;
}

// Writes the usage text; stops at the first failed write and reports whether all was written.
bool print_command_list(StreamId stream) {
  // Decided for the stream being written, so a redirected standard output stays plain even when
  // standard error is a terminal.
  const bool color = color_enabled(stream_is_terminal(stream));
  std::string text = "Usage: norvex-skelder <COMMAND>\n\nCommands:\n";
  if (!write_stream(stream, text)) return false;
  for (const CommandEntry& entry : kCommands) {
    if (!print_usage_row(stream, entry.name, entry.usage_arguments, entry.description, color)) return false;
  }
  text = "\nRun a command with --help for its options. Use --version or --build-info to identify this build.\n";
  if (!write_stream(stream, text)) return false;
  // Earlier writes may only have filled the buffer, so a closed output can first show here.
  return flush_stream(stream).has_value();
}

int usage_to_stdout() { return print_command_list(StreamId::Stdout) ? 0 : 1; }

int usage_to_stderr() {
  (void)print_command_list(StreamId::Stderr);
  // The status stays 2 even when the usage text could not be written, as it tells of the command
  // line and not of the output.
  return 2;
}

}  // namespace

// Must give the same text as print_command_list, to which the tests compare it: a change to the
// heading or the closing line has to be made in both.
std::string usage_text(bool color) {
  std::string text = "Usage: norvex-skelder <COMMAND>\n\nCommands:\n";
  for (const CommandEntry& entry : kCommands) {
    text += format_usage_row(entry.name, entry.usage_arguments, entry.description, color);
  }
  text += "\nRun a command with --help for its options. Use --version or --build-info to identify this build.\n";
  return text;
}

int run_program(int argc, char** argv) {
  // A closed pipe must end a write with an error we can report, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  return platform::run_reporting_out_of_memory([&] {
    // Built inside the callback so that running out of memory while the arguments are copied is
    // covered as well.
    const ArgumentList args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return dispatch_command(args);
  });
}

int dispatch_command(const ArgumentList& args) {
  if (args.empty()) return usage_to_stdout();
  const std::string& word = args[0];
  // The words below count only when they stand alone: "help compile" goes on to the table, finds
  // no command named "help" and ends with the usage on standard error and status 2.
  if (args.size() == 1) {
    if (word == "-h" || word == "--help" || word == "help") return usage_to_stdout();
    if (word == "-V" || word == "--version" || word == "version") {
      if (!write_stream(StreamId::Stdout, "norvex-skelder 2026.10.13\n") || !flush_stream(StreamId::Stdout)) {
        // Unlike the usage text, which gives status 1, a version line that cannot be written ends
        // the program as an internal failure.
        platform::invariant_failure("print the version line");
      }
      return 0;
    }
    if (word == "--build-info") {
      write_build_info();
      return 0;
    }
  }
  if (const CommandEntry* entry = find_command(word)) return entry->handler(args);
  return usage_to_stderr();
}

}  // namespace norvex::cli
