#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"

namespace norvex::cli::semantic_compile {

// The one-line usage, printed for a help request and, on standard error, after any argument
// that does not fit it.
extern const std::string_view kSemanticCompileUsage;

enum class SemanticCompileMode { Summary, CompiledJson, NetlistJson, DesignJson, BomJson };

// What a semantic compile was asked for. Paths keep the bytes of their arguments.
struct SemanticCompileArguments {
  SemanticCompileMode mode = SemanticCompileMode::Summary;
  std::string input;
  std::optional<std::string> project_root;
  std::optional<std::string> output;
  std::optional<std::string> variant;
  bool allow_device_sheet_editing = false;
};

// Whether the arguments are the one help word.
bool asks_for_semantic_compile_help(const ArgumentList& args);

// The arguments, or none when they break the usage: the mode and the input at fixed places,
// then options only, each at most once; no device-sheet editing for the design product, and a
// variant only for the bill of materials of a board project.
std::optional<SemanticCompileArguments> parse_semantic_compile_arguments(const ArgumentList& args);

}  // namespace norvex::cli::semantic_compile
