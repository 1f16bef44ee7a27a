/*
 * Finds a project parameter by name, ignoring ASCII case, and checks that its value can be used as
 * document text. Names are sorted into those that can be compared, those that cannot match an
 * ASCII name, and those where the answer is uncertain, which fail the whole lookup.
 */
#include "schematic/source_parameter_context/project_parameter_lookup.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_parameter_context {

namespace {

constexpr std::string_view kNameComparison = "unqualified_native_document_parameter_name_comparison";
constexpr std::string_view kRecursive = "unqualified_native_recursive_document_parameter";

}  // namespace

// A non-ASCII character that matches no printable ASCII character when case is ignored settles the
// answer as false. Names of pure ASCII, and empty ones, give true.
bool may_equal_ascii_name(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const char32_t c = core::next_code_point(name, pos);
    if (c < 0x80) continue;
    const std::string_view character = name.substr(start, pos - start);
    bool lowers_to_ascii = false;
    for (char ascii = 0x21; ascii < 0x7F && !lowers_to_ascii; ++ascii) {
      lowers_to_ascii = core::eq_ignore_case(character, std::string_view(&ascii, 1));
    }
    if (!lowers_to_ascii) return false;
  }
  return true;
}

ParameterNameUse parameter_name_use(std::string_view name) {
  if (core::is_ascii_text(name)) return ParameterNameUse::Compare;
  return may_equal_ascii_name(name) ? ParameterNameUse::Refuse : ParameterNameUse::PassOver;
}

NativeImportResult<std::string_view> check_document_parameter_value(Slot slot, std::string_view text) {
  // A value starting with '=' is refused rather than evaluated; an empty value passes.
  if (!text.empty() && text.front() == '=') return std::unexpected(NativeImportError::unsupported(slot, kRecursive));
  if (auto checked = check_paint_text_units(text); !checked) return platform::forward_error(checked);
  return text;
}

NativeImportResult<std::optional<std::string_view>> find_project_parameter(const ProjectParameters* project,
                                                                           std::string_view name, Slot slot) {
  if (project == nullptr) return std::optional<std::string_view>();
  std::optional<std::string_view> kept;
  bool collision = false;
  // The loop runs on after a match, because a later name may have to be refused or may carry a
  // different value. "Rev" and "REV" both holding "A" give "A"; holding "A" and "B" they are a
  // collision.
  for (const auto& [key, value] : *project) {
    const ParameterNameUse use = parameter_name_use(key);
    if (use == ParameterNameUse::Refuse) return std::unexpected(NativeImportError::unsupported(slot, kNameComparison));
    if (use == ParameterNameUse::PassOver || !core::ascii_equal_ignore_case(key, name)) continue;
    if (!kept) {
      kept = value;
    } else if (*kept != value) {
      collision = true;
    }
  }
  if (collision) return std::unexpected(NativeImportError::invalid_options("project parameter case collision"));
  // No match is a success with an empty optional, as with a null project.
  if (!kept) return kept;
  auto checked = check_document_parameter_value(slot, *kept);
  if (!checked) return platform::forward_error(checked);
  return kept;
}

}  // namespace norvex::schematic::source_parameter_context
