#pragma once

// The design command's arguments: at most one input (SchDoc, PrjPcb or PrjMbd) and the bundle
// root. Paths keep the bytes of their arguments; messages show them as text.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"

namespace norvex::cli::design_review {

// The usage text of design, design-review and dr (it always says dr), eighteen lines.
extern const std::string_view kReviewUsage;

inline constexpr std::string_view kDefaultReviewOutput = "output/design_review";

struct ReviewArguments {
  std::optional<std::string> input;
  std::string output{kDefaultReviewOutput};
};

// Whether any argument after the command word is exactly -h or --help, wherever it stands.
bool asks_for_review_help(const ArgumentList& args);

// The arguments read left to right, or the message of the first argument error.
std::expected<ReviewArguments, std::string> parse_review_arguments(const ArgumentList& args);

// Whether the input's file name ends in .SchDoc, .PrjPcb or .PrjMbd, ignoring ASCII case; a name
// that is only an extension, or a path without a file name, is no review input.
bool is_review_input(const std::filesystem::path& input);
// Whether the input takes the System road (a PrjMbd, ignoring ASCII case).
bool is_system_input(const std::filesystem::path& input);

}  // namespace norvex::cli::design_review
