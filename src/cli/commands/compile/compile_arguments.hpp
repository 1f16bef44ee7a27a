#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"
#include "cli/staged_output.hpp"

namespace norvex::cli::compile {

// The help of the compile command, printed for a help word and after every argument error.
extern const std::string_view kCompileHelp;

// What the compile command was asked to do. Paths keep the bytes of their arguments.
struct CompileArguments {
  std::optional<std::string> input;
  std::optional<std::string> output;
};

// Whether any argument after the command word asks for the help, wherever it stands.
bool asks_for_compile_help(const ArgumentList& args);

// The arguments read left to right, or the text of the argument error. After "--" every
// argument is the input, whatever it looks like; before it, an argument starting with "-" is
// an option. A later output option replaces an earlier one.
std::expected<CompileArguments, std::string> parse_compile_arguments(const ArgumentList& args);

// The checks made on an output file before any input is looked at, so that a run that could
// never publish its product fails before it does any work: nothing may stand at the output
// path (not even a dangling link), and its folder must exist.
std::expected<void, StagedOutputError> check_compile_output(const std::filesystem::path& output);

}  // namespace norvex::cli::compile
