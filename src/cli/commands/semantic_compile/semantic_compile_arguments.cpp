/*
 * Turns the words of a semantic compile command into a checked set of options, or into nothing
 * when any word breaks the usage text held here. One pass from left to right takes the mode, the
 * input and then the options. The rules that tie mode, input extension and options together wait
 * until that pass is done, because the options may come in any order. No path is looked up, so an
 * input that does not exist still parses.
 */
#include "cli/commands/semantic_compile/semantic_compile_arguments.hpp"

#include <array>
#include <utility>

#include "core/file_extension.hpp"
#include "core/unicode_text.hpp"

namespace norvex::cli::semantic_compile {

const std::string_view kSemanticCompileUsage =
    "Usage: norvex-skelder semantic-compile <summary|compiled-json|netlist-json|design-json|bom-json> "
    "<INPUT.SchDoc|INPUT.PrjPcb> [--project-root <ROOT>] [--output <OUTPUT>] [--allow-device-sheet-editing] "
    "[--variant <NAME>]\n";

namespace {

// The match is exact and case matters: "summary" gives a mode, "SUMMARY" gives none.
std::optional<SemanticCompileMode> mode_of(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, SemanticCompileMode>, 5> kModes{{
      {"summary", SemanticCompileMode::Summary},
      {"compiled-json", SemanticCompileMode::CompiledJson},
      {"netlist-json", SemanticCompileMode::NetlistJson},
      {"design-json", SemanticCompileMode::DesignJson},
      {"bom-json", SemanticCompileMode::BomJson},
  }};
  for (const auto& [name, mode] : kModes) {
    if (word == name) return mode;
  }
  return std::nullopt;
}

}  // namespace

bool asks_for_semantic_compile_help(const ArgumentList& args) {
  return args.size() == 2 && (args[1] == "-h" || args[1] == "--help");
}

std::optional<SemanticCompileArguments> parse_semantic_compile_arguments(const ArgumentList& args) {
  // Word 0 is skipped unchecked, so a mode and an input make three words the least.
  if (args.size() < 3 || !core::is_valid_utf8(args[1])) return std::nullopt;
  auto mode = mode_of(args[1]);
  if (!mode) return std::nullopt;
  SemanticCompileArguments parsed;
  parsed.mode = *mode;
  parsed.input = args[2];
  bool allow_seen = false;
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!core::is_valid_utf8(word)) return std::nullopt;
    if (word == "--allow-device-sheet-editing") {
      if (allow_seen) return std::nullopt;
      allow_seen = true;
      parsed.allow_device_sheet_editing = true;
      continue;
    }
    // The slot points into the result, so one path below serves all three options. Any other word,
    // a second input included, leaves it null and is refused.
    std::optional<std::string>* slot = word == "--output"         ? &parsed.output
                                       : word == "--project-root" ? &parsed.project_root
                                       : word == "--variant"      ? &parsed.variant
                                                                  : nullptr;
    // A filled slot means the option came before, and even the same value again is refused.
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    // The value is taken as it stands, even with a leading dash: "--project-root -root" stores
    // "-root".
    if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
    if (slot == &parsed.variant && !core::is_valid_utf8(args[i + 1])) return std::nullopt;
    *slot = args[++i];
  }
  // Checked after the loop, so the option is refused wherever it stood.
  if (parsed.mode == SemanticCompileMode::DesignJson && parsed.allow_device_sheet_editing) return std::nullopt;
  const bool board_project = core::has_extension_ignore_case(parsed.input, "PrjPcb");
  if (!board_project && !core::has_extension_ignore_case(parsed.input, "SchDoc")) return std::nullopt;
  if (parsed.variant && (parsed.mode != SemanticCompileMode::BomJson || !board_project)) return std::nullopt;
  return parsed;
}

}  // namespace norvex::cli::semantic_compile
