#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands/commands.hpp"

namespace norvex::cli {

// What the split command was asked to do.
struct SplitArguments {
  std::string input;                   // the argument's own bytes
  std::string output_dir = "output/split";
  std::string pattern = "{symbol_name}.SchLib";
  std::optional<std::vector<std::string>> symbols;
};

struct SplitHelpRequested {};
struct SplitArgumentError {
  std::string message;
};

using SplitParse = std::variant<SplitArguments, SplitHelpRequested, SplitArgumentError>;

inline constexpr std::string_view kDefaultSplitPattern = "{symbol_name}.SchLib";

// Parses the arguments after the command word (position 0 is "split").
SplitParse parse_split_arguments(const ArgumentList& args);

std::string split_usage_text();

// The text of an argument with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace norvex::cli
