#pragma once

// The text a Parameter shows: its display or owner override, a Rule's description, a runtime
// special name, its stored Text or the value of its "=" formula, with its name in front
// (ShowName) and the variant suffix behind; and the value of a name against the document's
// prepared values and the sheet's own Parameters. Refuses, with a fixed reason, whatever a
// painter does not know and every text it cannot show exactly.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/case_mapping.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_parameter_context/display_text.hpp"
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"

namespace norvex::schematic::source_parameter_context {

using source_document::Slot;
using source_document::SourceDocument;

// Whether a stored text is a formula: it begins with "=".
bool is_stored_formula(std::string_view text);

// How a painter draws formulas: 0 unknown, 1 as stored, 2 without evaluator (no value), 3 and
// more with the evaluator given.
enum : std::uint32_t {
  kEvaluatorUnknown = 0,
  kFormulasAsStored = 1,
  kNoEvaluator = 2,
  kEvaluatorGiven = 3,
};
// Whether the runtime special names are looked at: 0 no, 1 yes, 2 unknown.
enum : std::uint8_t { kSpecialNamesSkipped = 0, kSpecialNamesLooked = 1, kSpecialNamesUnknown = 2 };

using NameComparison = bool (*)(std::string_view, std::string_view);

struct ParameterDisplayContext {
  ThreeState<std::string_view> display_override = ThreeState<std::string_view>::unknown();
  ThreeState<std::string_view> owner_override = ThreeState<std::string_view>::unknown();
  ThreeState<std::string_view> owner_description = ThreeState<std::string_view>::unknown();
  ThreeState<std::string_view> variant_suffix = ThreeState<std::string_view>::unknown();
  std::uint32_t evaluator_availability = kEvaluatorUnknown;
  ParameterEvaluator* evaluator = nullptr;
  NameComparison names_equal = &core::eq_ignore_case;
  const RuntimeSystemValues* system = nullptr;
  bool formula_display = false;
  bool raw_when_empty = false;
  std::uint8_t special_name_mode = kSpecialNamesUnknown;
};

NativeImportResult<DisplayText> resolve_parameter_display_text(const sch::ParameterRecord& parameter,
                                                               const ParameterDisplayContext& context);

// The value of a name (without its "=") against the prepared service and the sheet's
// Parameters, and for a name no sheet Parameter holds, the project's parameters the service
// carries; absent when the name has no value here. Refusals name `slot`.
NativeImportResult<std::optional<DisplayText>> resolve_prepared_parameter_name(const RuntimeSystemService& service,
                                                                               std::string_view name,
                                                                               const SourceDocument& document,
                                                                               Slot slot);

// The three texts in one owned text, within the drawing budget.
NativeImportResult<DisplayText> join_display_text(std::string_view first, std::string_view second,
                                                  std::string_view third);

// The Parameter record of a slot; null for any other record.
const sch::ParameterRecord* parameter_at(const SourceDocument& document, Slot slot);
// A Parameter's stored Name, Text and Description.
std::string_view parameter_name(const sch::ParameterRecord& parameter);
std::string_view parameter_text(const sch::ParameterRecord& parameter);
std::string_view parameter_description(const sch::ParameterRecord& parameter);

}  // namespace norvex::schematic::source_parameter_context
