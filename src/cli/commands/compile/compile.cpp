#include <filesystem>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"
#include "cli/commands/compile/compile_arguments.hpp"
#include "cli/commands/compile/compile_road.hpp"
#include "cli/console.hpp"
#include "cli/project_discovery.hpp"
#include "cli/staged_output.hpp"
#include "multiboard/project/input_kind.hpp"
#include "platform/files.hpp"
#include "platform/invariant.hpp"
#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

namespace {

// Every line of this command on standard error must reach it: a run whose failure or progress
// cannot be told must not end as if it had been.
void report_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  if (!write_stream(StreamId::Stderr, line)) platform::invariant_failure("standard error is not writable");
}

int compile_argument_error(std::string_view message) {
  std::string text(message);
  text.push_back('\n');
  text.append(compile::kCompileHelp);
  text.push_back('\n');
  if (!write_stream(StreamId::Stderr, text)) platform::invariant_failure("standard error is not writable");
  return 2;
}

int work_failed(std::string_view message) {
  report_line("Compilation failed: " + std::string(message));
  return 1;
}

// The output's own refusals carry no path: the output is named before them.
int compile_output_failed(const std::string& output, std::string_view message) {
  return work_failed(output + ": " + std::string(message));
}

// The product in the scratch file and its newline on standard output.
int print_scratch_to_stdout(platform::StagedOutputFile& out) {
  (void)out.write("\n");
  bool printed = true;
  auto read = out.read_back([&](std::string_view chunk) {
    printed = write_stream(StreamId::Stdout, chunk).has_value();
    return printed;
  });
  if (!read) return work_failed(staged_scratch_error(std::move(read.error())).message());
  if (printed && flush_stream(StreamId::Stdout)) return 0;
  (void)write_stream(StreamId::Stderr, "error: write JSON output failed\n");
  return 1;
}

}  // namespace

int run_compile_command(const ArgumentList& args) {
  if (compile::asks_for_compile_help(args)) return print_to_stdout(compile::kCompileHelp);
  auto parsed = compile::parse_compile_arguments(args);
  if (!parsed) return compile_argument_error(parsed.error());
  if (parsed->output) {
    if (auto checked = compile::check_compile_output(*parsed->output); !checked) {
      return compile_output_failed(*parsed->output, checked.error().message());
    }
  }
  std::filesystem::path input;
  if (parsed->input) {
    input = *parsed->input;
  } else {
    auto here = platform::current_directory();
    if (!here) return work_failed(here.error().display());
    auto found = discover_project_file(*here);
    if (!found) return compile_argument_error(found.error());
    // The project is named as the user would type it from here; from then on it is the path
    // the search found, under the current directory as the system gives it.
    auto shown = platform::path_inside(*found, *here);
    if (!shown) return work_failed("prefix not found");
    report_line("Auto-detected project: " + shown->string());
    input = *found;
  }
  const auto kind = multiboard::project::input_kind(input);
  const bool is_board = kind == multiboard::project::InputKind::BoardProject ||
                        kind == multiboard::project::InputKind::Schematic;
  const bool is_system = kind == multiboard::project::InputKind::System;
  if (!is_board && !is_system) return compile_argument_error("Compilation input must be a .SchDoc, .PrjPcb or .PrjMbd");
  report_line("Preparing compilation: " + input.string());

  // The product is written once, as it is proved, into a file this run made: beside its
  // destination, or, for standard output, a scratch file printed only once the compile has
  // succeeded. A compile that fails leaves neither.
  auto out = parsed->output ? platform::StagedOutputFile::beside(*parsed->output, platform::staged_output_names())
                            : platform::StagedOutputFile::scratch(platform::staged_output_names());
  std::expected<std::vector<design::FindingLine>, std::string> made;
  if (is_board) {
    made = compile::compile_design_road(input, out);
  } else if (auto system = compile::compile_system_road(input, out); !system) {
    made = platform::forward_error(system);
  }
  if (!made) return work_failed(made.error());
  for (const design::FindingLine& finding : *made) report_line(design::console_finding_line(finding));
  if (!parsed->output) return print_scratch_to_stdout(out);
  if (auto published = publish_staged_output(*parsed->output, out); !published) {
    return compile_output_failed(*parsed->output, published.error().message());
  }
  report_line("Compilation: " + *parsed->output);
  return 0;
}

}  // namespace norvex::cli
