#pragma once

// The design command's arguments: at most one input (SchDoc, PrjPcb or PrjMbd) and the bundle
// root. Paths keep the bytes of their arguments; messages show them as text.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/commands.hpp"

namespace norvex::design_review {

// The usage text of design, design-review and dr (it always says dr), eighteen lines.
extern const std::string_view kReviewUsage;

inline constexpr std::string_view kDefaultReviewOutput = "output/design_review";

struct ReviewArguments {
  std::optional<std::string> input;
  std::string output{kDefaultReviewOutput};
};

// Whether any argument after the command word is exactly -h or --help, wherever it stands.
bool asks_for_review_help(const cli::ArgumentList& args);

// The arguments read left to right, or the message of the first argument error.
std::expected<ReviewArguments, std::string> parse_review_arguments(const cli::ArgumentList& args);

// Writes a line to standard error; a line that cannot be written ends the program (status 101).
void write_review_progress(std::string_view text);

}  // namespace norvex::design_review
