// The `inspect` command: its arguments, its usage and the two actions, `projects` (the quick
// availability listing) and `system-nets` (the prepared System's nets).

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"
#include "cli/commands/inspect/projects/project_listing.hpp"
#include "cli/commands/inspect/system_nets.hpp"
#include "cli/commands/inspect/system_nets_options.hpp"
#include "cli/commands/inspect/stream_lock.hpp"
#include "cli/console.hpp"

namespace norvex::cli {

namespace {

// Ten lines, which the argument test counts on standard error. It also compares the opening and
// the last line, so a change of wording there has to be made in the test too.
constexpr std::string_view kUsageText =
    "Usage: norvex-skelder inspect <COMMAND> [PROJECT]\n"
    "\n"
    "projects [PROJECT.PrjMbd|PROJECT.PrjPcb] lists board project paths without compilation.\n"
    "system-nets [PROJECT.PrjMbd] [--template FILE.csv|FILE.json] [--json FILE.json] prints compiled system "
    "connectivity.\n"
    "When the project is omitted, search the current directory, then immediate\n"
    "child directories. A unique child PrjMbd takes priority over child PrjPcb files.\n"
    "Multiple candidates require an explicit path. Directory links are not searched.\n"
    "--template creates a fresh CSV or grouped JSON with blank rename choices.\n"
    "--json creates a fresh grouped inspection JSON with connections and naming objects.\n"
    "Known rows remain available with partial coverage; review warnings still apply.\n";

constexpr std::string_view kProjectsUsage = "Usage: norvex-skelder inspect projects [PROJECT.PrjMbd|PROJECT.PrjPcb]\n";

int print_usage() {
  const bool color = color_enabled(stream_is_terminal(StreamId::Stdout));
  std::string text(kUsageText);
  text.append("\nCommands:\n");
  text.append(format_usage_row("system-nets", "[PROJECT.PrjMbd] [--template FILE.csv|FILE.json] [--json FILE.json]",
                               "Inspect system net names and board connections", color));
  text.append(format_usage_row("projects", "[PROJECT.PrjMbd|PROJECT.PrjPcb]",
                               "List board project paths and availability without compilation", color));
  return print_to_stdout(text);
}

int argument_error(std::string_view usage) {
  (void)write_stream(StreamId::Stderr, usage);  // the status says it even when the text cannot
  return 2;
}

int inspection_failed(std::string_view message) {
  print_error_line("Inspection failed: " + std::string(message));
  return 1;
}

int run_projects(const ArgumentList& args) {
  std::optional<std::filesystem::path> given;
  // args[0] is the command and args[1] the action, so three entries mean one project path and a
  // fourth is refused.
  if (args.size() > 3) return argument_error(kProjectsUsage);
  if (args.size() == 3) {
    // The empty test comes first because front() is undefined on an empty string. A leading dash
    // is taken for an unknown option, so a file named -x has to be given as ./-x.
    if (args[2].empty() || args[2].front() == '-') return argument_error(kProjectsUsage);
    given = args[2];
  }
  auto project = inspect::resolve_inspect_project(given);
  if (!project) return inspection_failed(project.error());
  auto listing = inspect::list_board_projects(*project);
  if (!listing) return inspection_failed(listing.error());
  {
    // The block keeps the lock object alive through the table and the flush, so both happen under
    // it.
    inspect::StreamLock lock(stdout);
    if (auto printed = inspect::print_project_listing(inspect::standard_output_sink(), *listing); !printed) {
      return inspection_failed(printed.error().display());
    }
    // Text may still sit in the stream's buffer after the writes succeed; flushing here lets a
    // late write error become status 1.
    if (auto flushed = flush_stream(StreamId::Stdout); !flushed) return inspection_failed(flushed.error().display());
  }
  // Status 0 needs every row available: 2 of 3 gives 1, though the listing was printed in full.
  return listing->available == listing->rows.size() ? 0 : 1;
}

}  // namespace

int run_inspect_command(const ArgumentList& args) {
  if (args.size() <= 1) return print_usage();
  // Help is looked for among all arguments before the action is read, so `system-nets --json
  // --help` prints the usage instead of taking --help as a file name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return print_usage();
  }
  const std::string& action = args[1];
  if (action == "projects") return run_projects(args);
  if (action == "system-nets") {
    // At least two arguments are present here, so the range is at worst empty.
    auto options = inspect::parse_system_nets_options({args.begin() + 2, args.end()});
    if (!options) return argument_error(kUsageText);
    auto complete = inspect::run_inspect_system_nets(*options);
    if (!complete) return inspection_failed(complete.error());
    // A run that finished without being complete also gives 1, with no failure line added here.
    return *complete ? 0 : 1;
  }
  return argument_error(kUsageText);
}

}  // namespace norvex::cli
