/*
 * Works out the text a Parameter shows, by two separate routes. The display route takes the first
 * source that applies, from display override through Rule description, runtime value and owner
 * override to the stored Text or its formula, and then adds name and variant suffix. The prepared
 * route answers a bare name from the service's facts, the sheet's Parameters and the project's
 * parameters. Both hand errors back as results, and many of their texts are borrowed from the
 * record, context or service, which must therefore outlive them.
 */
#include "schematic/source/source_parameter_context/parameter_display.hpp"

#include <array>
#include <limits>
#include <string>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/source_parameter_context/project_parameter_lookup.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_parameter_context {

namespace {

using OptionalDisplay = std::optional<DisplayText>;

// The spelling here is what shows: a search for "itemrevision" answers "ItemRevision not
// interpreted".
constexpr std::array<std::string_view, 8> kItemNames = {
    "Item",         "ItemRevision",  "ItemAndRevision",        "ItemRevisionBase",
    "ItemRevisionLevel1", "ItemRevisionLevel2", "ItemRevisionLevel1AndBase", "ItemRevisionLevel2AndLevel1"};

NativeImportError unknown_field(std::string_view reason) { return NativeImportError::invalid_options(reason); }

NativeImportResult<DisplayText> bounded_text(DisplayText text) { return checked_paint_text(std::move(text)); }

// ShowName, then the variant suffix, then the budget (steps 7 to 9).
NativeImportResult<DisplayText> decorate(const sch::ParameterRecord& parameter, const ParameterDisplayContext& context,
                                         DisplayText value, bool show_name) {
  // With name "Title", value "ABC" and suffix "X" this step gives "Title: ABC" and the next
  // "Title: ABC X". The join builds a new string, so value can be overwritten although the join
  // read from it.
  if (show_name) {
    auto joined = join_display_text(parameter_name(parameter), ": ", value.view());
    if (!joined) return joined;
    value = std::move(*joined);
  }
  // Checked for each decorated text, a Rule's included, so an unknown suffix refuses even where
  // nothing else is missing.
  if (context.variant_suffix.is_unknown()) return std::unexpected(unknown_field("parameter variant context is unknown"));
  // An empty suffix is treated like an absent one; otherwise the text would end in a stray space.
  if (context.variant_suffix.has_value() && !context.variant_suffix.value().empty()) {
    auto joined = join_display_text(value.view(), " ", context.variant_suffix.value());
    if (!joined) return joined;
    value = std::move(*joined);
  }
  return bounded_text(std::move(value));
}

// The stored Text and its formula (step 6).
NativeImportResult<DisplayText> stored_text_value(const sch::ParameterRecord& parameter,
                                                  const ParameterDisplayContext& context) {
  // Comes before the text is looked at, so a plain text such as "B" is refused too while the
  // availability is unknown.
  if (context.evaluator_availability == kEvaluatorUnknown) {
    return std::unexpected(unknown_field("parameter evaluator availability is unknown"));
  }
  const std::string_view text = parameter_text(parameter);
  OptionalDisplay result;
  // Texts that go out exactly as stored. The comparison with "=CalculateFormula" is
  // case-sensitive, so "=calculateformula" is treated as an ordinary formula and reaches the
  // evaluator.
  if (text.empty() || context.evaluator_availability == kFormulasAsStored || !context.formula_display ||
      !is_stored_formula(text) || text == "=" || text == "=CalculateFormula") {
    result = DisplayText::borrowed(text);
  } else {
    bool decided = false;
    // "=Description" takes the owner's description before any evaluator is asked. An unknown
    // description refuses only here, where it is needed; an absent or empty one leaves the formula
    // undecided for the step below.
    if (context.names_equal(text.substr(1), "Description")) {
      if (context.owner_description.is_unknown()) {
        return std::unexpected(unknown_field("parameter owner description is unknown"));
      }
      if (context.owner_description.has_value() && !context.owner_description.value().empty()) {
        result = DisplayText::borrowed(context.owner_description.value());
        decided = true;
      }
    }
    // With kNoEvaluator this step is skipped and result stays absent, which ends below as an empty
    // text or, with raw_when_empty, as the formula itself.
    if (!decided && context.evaluator_availability >= kEvaluatorGiven) {
      if (context.evaluator == nullptr) {
        return std::unexpected(unknown_field("parameter evaluator availability is unknown"));
      }
      // The evaluator receives the whole stored text with its "=", unlike the name comparison
      // above.
      auto evaluated = context.evaluator->evaluate(parameter, text);
      if (!evaluated) return platform::forward_error(evaluated);
      result = std::move(*evaluated);
    }
  }
  if ((!result || result->empty()) && context.raw_when_empty) return bounded_text(DisplayText::borrowed(text));
  return bounded_text(result ? std::move(*result) : DisplayText());
}

std::optional<RuntimeValueKind> runtime_kind(std::string_view name, NameComparison names_equal) {
  for (std::size_t k = 0; k < kRuntimeValueNames.size(); ++k) {
    // The index becomes the enum value, so kRuntimeValueNames and RuntimeValueKind must keep the
    // same order: "ProjectName" at index 5 is RuntimeValueKind::ProjectName.
    if (names_equal(name, kRuntimeValueNames[k])) return static_cast<RuntimeValueKind>(k);
  }
  return std::nullopt;
}

}  // namespace

// Nothing is trimmed first, so a text with a blank before its "=" is not a formula.
bool is_stored_formula(std::string_view text) { return !text.empty() && text.front() == '='; }

const sch::ParameterRecord* parameter_at(const SourceDocument& document, Slot slot) {
  const sch::SchRecord* record = document.record(slot);
  return record != nullptr ? record->get_if<sch::SchRecordVariant::Parameter>() : nullptr;
}
std::string_view parameter_name(const sch::ParameterRecord& parameter) { return parameter.name.value.view(); }
std::string_view parameter_text(const sch::ParameterRecord& parameter) { return parameter.text.value.view(); }
std::string_view parameter_description(const sch::ParameterRecord& parameter) {
  return parameter.rare().description.value.view();
}

NativeImportResult<DisplayText> join_display_text(std::string_view first, std::string_view second,
                                                  std::string_view third) {
  const NativeImportError limit = NativeImportError::limit(kUtf16UnitLimit);
  std::uint64_t units = 0;
  for (std::string_view part : {first, second, third}) {
    units += core::utf16_length(part);  // each at most its byte count, so no overflow here
    // The budget counts UTF-16 units, not bytes, and is tested after each part, so an oversized
    // join is refused before any memory is reserved for it.
    if (units > kPaintTextUnitLimit) return std::unexpected(limit);
  }
  std::string joined;
  // Reserving all bytes up front turns a failed allocation into a refusal, and the appends below
  // then fit without growing the string.
  if (!platform::try_reserve(joined, first.size() + second.size() + third.size())) {
    return std::unexpected(source_document::NativeImportError::limit(source_document::kAllocationLimit));
  }
  joined.append(first).append(second).append(third);
  return DisplayText::owned(std::move(joined));
}

NativeImportResult<DisplayText> resolve_parameter_display_text(const sch::ParameterRecord& parameter,
                                                               const ParameterDisplayContext& context) {
  // Image Parameters are turned away before any context field is read.
  if (parameter.image_parameter) {
    return std::unexpected(NativeImportError::invalid_source("display resolver received image kind"));
  }
  if (context.display_override.is_unknown()) {
    return std::unexpected(unknown_field("parameter display override is unknown"));
  }
  // The override goes out as given, without decorate, so neither name nor suffix is added to it.
  if (context.display_override.has_value()) return bounded_text(DisplayText::borrowed(context.display_override.value()));

  const std::string_view name = parameter_name(parameter);
  if (context.names_equal(name, "Rule")) {
    // A Rule shows its Description even when that is empty, and passes false so that ShowName has
    // no effect. It returns before the special name mode and the owner override are read, so those
    // may be unknown here.
    return decorate(parameter, context, DisplayText::borrowed(parameter_description(parameter)), false);
  }
  if (context.special_name_mode == kSpecialNamesUnknown) {
    return std::unexpected(unknown_field("parameter owner document context is unknown"));
  }
  if (context.special_name_mode != kSpecialNamesSkipped) {
    if (const auto kind = runtime_kind(name, context.names_equal)) {
      if (context.system == nullptr) return std::unexpected(unknown_field("parameter system provider is unknown"));
      auto value = context.system->value(*kind);
      if (!value) return platform::forward_error(value);
      // The provider may succeed and still have no value; the Parameter then goes on to the owner
      // override and its stored Text.
      if (*value) {
        auto checked = bounded_text(DisplayText::borrowed(**value));
        if (!checked) return checked;
        return decorate(parameter, context, std::move(*checked), parameter.show_name.value);
      }
    }
  }
  if (context.owner_override.is_unknown()) return std::unexpected(unknown_field("parameter owner override is unknown"));
  DisplayText value;
  if (context.owner_override.has_value()) {
    auto checked = bounded_text(DisplayText::borrowed(context.owner_override.value()));
    if (!checked) return checked;
    value = std::move(*checked);
  } else {
    auto stored = stored_text_value(parameter, context);
    if (!stored) return stored;
    value = std::move(*stored);
  }
  return decorate(parameter, context, std::move(value), parameter.show_name.value);
}

NativeImportResult<OptionalDisplay> resolve_prepared_parameter_name(const RuntimeSystemService& service,
                                                                 std::string_view name, const SourceDocument& document,
                                                                 Slot slot) {
  // Without a document path no name is answered, not even one a sheet Parameter holds.
  if (!service.has_document_path()) return OptionalDisplay();
  if (core::ascii_equal_ignore_case(name, "VariantName")) return OptionalDisplay(DisplayText::borrowed("[No Variations]"));
  // Ranks above the sheet: with a project name the fixed text hides a sheet Parameter called
  // ItemRevision, without one that Parameter's Text is used.
  if (service.has_project_name()) {
    for (std::string_view item : kItemNames) {
      if (core::eq_ignore_case(name, item)) {
        std::string text(item);
        text += " not interpreted";
        return OptionalDisplay(DisplayText::owned(std::move(text)));
      }
    }
  }
  // The last sheet Parameter of that name.
  const sch::ParameterRecord* match = nullptr;
  for (Slot child : document.index.children_of(0)) {
    const sch::ParameterRecord* p = parameter_at(document, child);
    // No break here, since later matches must replace earlier ones: with Rev=A followed by REV=B,
    // "rev" answers B.
    if (p != nullptr && !p->image_parameter && core::eq_ignore_case(parameter_name(*p), name)) match = p;
  }
  if (const auto kind = runtime_kind(name, &core::eq_ignore_case)) {
    // The sheet Parameter only switches the runtime value on; its Text is not read. Without it the
    // name is absent, and the project's parameters are not searched.
    if (match == nullptr) return OptionalDisplay();
    auto value = runtime_system_value(service, *kind);
    if (!value) return platform::forward_error(value);
    if (!*value) return OptionalDisplay();
    return OptionalDisplay(DisplayText::borrowed(**value));
  }
  const RuntimeSystemFacts& facts = service.facts();
  if (match == nullptr) {
    auto project = find_project_parameter(facts.project_parameters, name, slot);
    if (!project) return platform::forward_error(project);
    if (!*project) return OptionalDisplay();
    return OptionalDisplay(DisplayText::borrowed(**project));
  }
  // Reached only when the sheet has such a Parameter. The prepared number then replaces its Text,
  // so a stored "*" is not refused; without a prepared number the Text goes through the checks
  // below.
  if (core::eq_ignore_case(name, "SheetNumber") && facts.sheet_number) {
    return OptionalDisplay(DisplayText::borrowed(*facts.sheet_number));
  }
  if (core::eq_ignore_case(name, "SheetTotal") && facts.sheet_total) {
    return OptionalDisplay(DisplayText::borrowed(*facts.sheet_total));
  }
  std::string_view value = parameter_text(*match);
  // Falls back to the Text when the Description is empty, unlike the display route.
  if (core::eq_ignore_case(name, "Rule") && !parameter_description(*match).empty()) {
    value = parameter_description(*match);
  }
  const auto refused = [slot] {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_prepared_document_recursive_or_lower_scope"));
  };
  const std::string_view trimmed = core::trim_unicode_white_space(value);
  // The "=" is looked for in the untrimmed value, the "*" in the trimmed one: " * " is refused,
  // while "**" is an ordinary text.
  if (value.starts_with('=') || trimmed == "*") return refused();
  // An empty or blank value is shown as it is; where the project holds another value for the
  // name, which of the two shows is not known, and the value is refused.
  if (trimmed.empty()) {
    auto project = find_project_parameter(facts.project_parameters, name, slot);
    if (!project) return platform::forward_error(project);
    // Compares untrimmed texts exactly: an empty value against a project's "B" is refused, against
    // an equally empty one it is shown.
    if (*project && **project != value) return refused();
  }
  if (auto checked = check_paint_text_units(value); !checked) return platform::forward_error(checked);
  return OptionalDisplay(DisplayText::borrowed(value));
}

}  // namespace norvex::schematic::source_parameter_context
