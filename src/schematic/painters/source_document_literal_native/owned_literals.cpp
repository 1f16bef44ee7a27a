/*
 * Finds the scope in which a formula's name is looked up, and answers names from that scope. Two
 * walks up the owner chain build the contexts: template_literal_ancestor for Labels and text
 * frames, owned_literal_context for Parameters. resolve_owned_literal then climbs the same chain
 * from the Parameter and returns the nearest match, or absent once it reaches the sheet. Both
 * evaluators use that lookup and differ in what follows an absent answer: the prepared receiver
 * asks the service, the owned evaluator accepts only the name Value. Text found among the owners
 * is a view into the document's records, which must outlive it.
 */
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/source_component_native/source_component_native.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

using source_document::OptionalSlot;
using source_document::SourceItemRole;
using source_parameter_context::parameter_at;
using source_parameter_context::parameter_name;
using source_parameter_context::parameter_name_use;
using source_parameter_context::parameter_text;
using source_parameter_context::ParameterNameUse;
using V = sch::SchRecordVariant;

// Shared by the scope check for Value and the owned evaluator, so a name that cannot be settled
// gives the same reason from both.
constexpr std::string_view kLowerScope = "unqualified_native_parameter_lower_scope_or_expression";

// Accepts ASCII letters, digits and underscores in any position, so a leading digit passes.
// Part_No.1 fails on its dot, and an empty name fails too.
bool is_identifier_text(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!core::is_ascii_digit(c) && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && c != '_') return false;
  }
  return true;
}

// The caller picks the comparison: the prepared receiver folds ASCII case only, the owned
// evaluator uses the wider core::eq_ignore_case.
bool is_injected_name(std::string_view name, bool (*equal)(std::string_view, std::string_view)) {
  return equal(name, "CurrentFootprint") || equal(name, "CalculateFormula");
}

// Turns a found Parameter's text into an answer. A text that is itself a formula is refused
// instead of followed, so a chain of Parameters naming each other cannot recurse. Empty text is a
// present, empty answer, distinct from absent. The slot is the asking Parameter's, so the refusal
// names the formula being drawn and not the Parameter that answered.
NativeImportResult<std::optional<std::string_view>> owned_answer(Slot slot, std::string_view text) {
  if (!text.empty() && text.front() == '=') {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_recursive_owned_parameter"));
  }
  if (auto checked = source_parameter_context::check_paint_text_units(text); !checked) {
    return platform::forward_error(checked);
  }
  return std::optional<std::string_view>(text);
}

bool is_plain_sheet(const SourceDocument& document, Slot root) {
  return root == 0 && !document.index.owner_of(0).present && document.is_kind(0, V::Sheet);
}

}  // namespace

// Climbs from the Label or text frame to the sheet in slot 0, allowing only attached Templates and
// Components on the way and requiring at least one Template. A Label in a Component in a Template
// is accepted; a Label in a Component placed on the sheet is not.
NativeImportResult<DocumentLiteralContext> template_literal_ancestor(const SourceDocument& document, Slot root,
                                                                     Slot slot) {
  const auto fail = [](std::string_view reason) { return std::unexpected(NativeImportError::invalid_source(reason)); };
  if (!is_plain_sheet(document, root) || slot >= document.slot_count() ||
      !(document.is_kind(slot, V::TextFrame) || document.is_kind(slot, V::Label)) || !document.is_attached(slot) ||
      document.role_of(slot) != SourceItemRole::Ordinary) {
    return fail("template literal receiver/import differs");
  }
  OptionalSlot owner = document.index.owner_of(slot);
  bool template_met = false;
  for (std::uint64_t steps = 0;; ++steps) {
    if (!owner.present) return fail("template literal has no actual Template ancestor");
    // A chain without repeats cannot be longer than the number of slots, so reaching that count
    // means the owners form a loop.
    if (steps == document.slot_count()) return fail("template literal owner cycle");
    const Slot o = owner.slot;
    if (o == 0) {
      if (!template_met) return fail("template literal has no actual Template ancestor");
      // The service is left null and the template flag set; a caller that has a service binds it
      // afterwards.
      return DocumentLiteralContext{&document, 0, slot, nullptr, true};
    }
    if (!document.is_attached(o)) return fail("template literal ancestor detached");
    if (document.is_kind(o, V::Template)) {
      // Meeting a Template does not end the walk: the owners above it must qualify too, so a
      // Template inside another kind of container is still refused.
      template_met = true;
    } else if (!document.is_kind(o, V::Component)) {
      return fail("template literal ancestor family differs");
    }
    owner = document.index.owner_of(o);
  }
}

// Climbs through Pins and Components to the sheet and requires at least one Component, so a
// Parameter placed directly on the sheet is refused. The project pointer is kept as given, may be
// null, and must outlive the context.
NativeImportResult<OwnedLiteralContext> owned_literal_context(Slot slot, const SourceDocument& document, Slot root,
                                                              const ProjectParameters* project) {
  if (!is_plain_sheet(document, root) || slot >= document.slot_count() || !document.is_kind(slot, V::Parameter)) {
    return std::unexpected(NativeImportError::invalid_source("owned literal source/document differs"));
  }
  const auto refuse = [slot](std::string_view reason) {
    return std::unexpected(NativeImportError::unsupported(slot, reason));
  };
  OptionalSlot owner = document.index.owner_of(slot);
  bool component_met = false;
  for (std::uint64_t steps = 0;; ++steps) {
    if (!owner.present) return refuse("unqualified_native_object_parameter_owner");
    if (steps == document.slot_count()) {
      return std::unexpected(NativeImportError::invalid_source("owned literal owner cycle"));
    }
    const Slot o = owner.slot;
    if (o == 0) {
      if (!component_met) return refuse("unqualified_native_object_parameter_owner");
      return OwnedLiteralContext{&document, slot, 0, project};
    }
    if (o >= document.slot_count()) return refuse("unqualified_native_object_parameter_container");
    if (document.is_kind(o, V::Component)) {
      // The scalars are read only to prove that they can be; the values are dropped, and a
      // Component whose part data fails to read ends the walk with that error.
      if (auto scalars = source_component_native::read_component_part_scalars(document, o); !scalars) {
        return platform::forward_error(scalars);
      }
      component_met = true;
    } else if (!document.is_kind(o, V::Pin)) {
      return refuse("unqualified_native_object_parameter_container");
    }
    owner = document.index.owner_of(o);
  }
}

// Searches one owner at a time, innermost first, and stops at the first owner with a match, so a
// Pin's Parameter hides one of the same name on its Component. The sheet's own Parameters are not
// searched here; reaching the root gives absent, and the caller decides what that means.
NativeImportResult<std::optional<std::string_view>> resolve_owned_literal(const OwnedLiteralContext& context,
                                                                          std::string_view name) {
  const SourceDocument& document = *context.document;
  const Slot p = context.slot;
  OptionalSlot owner = document.index.owner_of(p);
  if (!owner.present || owner.slot == context.root_slot) return std::optional<std::string_view>();
  Slot b = owner.slot;
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps >= document.slot_count()) {
      return std::unexpected(NativeImportError::invalid_source("owned literal evaluation owner cycle"));
    }
    // This pass runs before any match is tried. A name that cannot be compared might be the one
    // sought, so it refuses the lookup even when another child would have matched.
    for (Slot child : document.index.children_of(b)) {
      const sch::ParameterRecord* param = parameter_at(document, child);
      if (param != nullptr && !param->image_parameter &&
          parameter_name_use(parameter_name(*param)) == ParameterNameUse::Refuse) {
        return std::unexpected(NativeImportError::unsupported(p, "unqualified_native_owned_parameter_name_comparison"));
      }
    }
    const bool component = document.is_kind(b, V::Component);
    std::optional<Slot> comment;
    if (component) {
      auto fields = source_component_native::find_component_designator_and_comment(document, b);
      if (!fields) return platform::forward_error(fields);
      // The Comment is required whatever name is sought: a Component without one refuses the
      // lookup for all its Parameters.
      if (!fields->second) {
        return std::unexpected(NativeImportError::unsupported(p, "unqualified_native_constructor_comment_source"));
      }
      comment = fields->second;
    }
    const sch::ParameterRecord* candidate = nullptr;
    for (Slot child : document.index.children_of(b)) {
      const sch::ParameterRecord* param = parameter_at(document, child);
      if (param == nullptr || param->image_parameter) continue;
      const std::string_view child_name = parameter_name(*param);
      if (parameter_name_use(child_name) == ParameterNameUse::PassOver) continue;
      // Children named Comment are no candidates, since the Component's Comment field found above
      // answers for that name.
      if (component && core::eq_ignore_case(child_name, "Comment")) continue;
      // There is no break, so the last match wins: with Rev=A followed by rev=B, the name REV
      // gives B.
      if (core::eq_ignore_case(child_name, name)) candidate = param;
    }
    if (comment) {
      const sch::ParameterRecord* comment_record = parameter_at(document, *comment);
      if (comment_record == nullptr) {
        return std::unexpected(NativeImportError::invalid_source("owned literal Comment field differs"));
      }
      if (core::eq_ignore_case(parameter_name(*comment_record), name)) {
        return owned_answer(p, parameter_text(*comment_record));
      }
    }
    if (candidate != nullptr) return owned_answer(p, parameter_text(*candidate));
    owner = document.index.owner_of(b);
    if (!owner.present || owner.slot == context.root_slot) return std::optional<std::string_view>();
    b = owner.slot;
  }
}

// Scans the sheet's Parameters and the project's entries in full before judging, so the outcome
// does not depend on their order. A null project counts as defining nothing.
NativeImportResult<bool> check_value_parameter_scope(const OwnedLiteralContext& context) {
  const SourceDocument& document = *context.document;
  bool unusable = false;
  bool sheet_defines = false;
  for (Slot child : document.index.children_of(context.root_slot)) {
    const sch::ParameterRecord* param = parameter_at(document, child);
    if (param == nullptr) continue;
    const ParameterNameUse use = parameter_name_use(parameter_name(*param));
    // An image Parameter on the sheet makes the scope unusable, whereas resolve_owned_literal
    // passes over those among the owners.
    if (param->image_parameter || use == ParameterNameUse::Refuse) {
      unusable = true;
    } else if (use == ParameterNameUse::Compare && core::eq_ignore_case(parameter_name(*param), "Value")) {
      sheet_defines = true;
    }
  }
  bool project_defines = false;
  bool collision = false;
  if (context.project != nullptr) {
    std::optional<std::string_view> value;
    for (const ProjectParameter& entry : *context.project) {
      const ParameterNameUse use = parameter_name_use(entry.first);
      if (use == ParameterNameUse::Refuse) unusable = true;
      if (use != ParameterNameUse::Compare || !core::eq_ignore_case(entry.first, "Value")) continue;
      project_defines = true;
      // The first value is kept and later spellings are compared with it: Value=1 with VALUE=2 is
      // a collision, Value=1 with VALUE=1 is merely defined.
      if (!value) {
        value = entry.second;
      } else if (*value != entry.second) {
        collision = true;
      }
    }
  }
  // A collision is reported ahead of an unusable name when both are present.
  if (collision) return std::unexpected(NativeImportError::invalid_options("project parameter case collision"));
  if (unusable) return std::unexpected(NativeImportError::unsupported(context.slot, kLowerScope));
  return !sheet_defines && !project_defines;
}

NativeImportResult<std::optional<DisplayText>> PreparedParameterReceiver::evaluate(const sch::ParameterRecord& parameter,
                                                                                   std::string_view text) {
  const sch::ParameterRecord* own = parameter_at(*document_, slot_);
  // The record must be the very one in this slot, by address, and the text its current text; an
  // equal copy is refused.
  if (own == nullptr || own != &parameter || text != parameter_text(*own)) {
    return std::unexpected(NativeImportError::invalid_source("prepared Parameter receiver differs"));
  }
  if (text.empty() || text.front() != '=') {
    return std::unexpected(NativeImportError::invalid_source("prepared formula prefix differs"));
  }
  const std::string_view name = text.substr(1);
  if (!is_identifier_text(name) || is_injected_name(name, &core::ascii_equal_ignore_case)) {
    return std::unexpected(NativeImportError::unsupported(slot_, "unqualified_prepared_parameter_expression"));
  }
  const OptionalSlot owner = document_->index.owner_of(slot_);
  // Only a Parameter directly under a Component or Pin has owners to search. An error there ends
  // the evaluation; only an absent name falls through to the service.
  if (owner.present && (document_->is_kind(owner.slot, V::Component) || document_->is_kind(owner.slot, V::Pin))) {
    auto context = owned_literal_context(slot_, *document_, 0, project_);
    if (!context) return platform::forward_error(context);
    auto found = resolve_owned_literal(*context, name);
    if (!found) return platform::forward_error(found);
    if (*found) return std::optional<DisplayText>(DisplayText::owned(std::string(**found)));
  }
  auto prepared = source_parameter_context::resolve_prepared_parameter_name(*service_, name, *document_, slot_);
  if (!prepared) return platform::forward_error(prepared);
  // An absent name becomes a refusal, so a successful result holds a value.
  if (!*prepared) {
    return std::unexpected(NativeImportError::unsupported(slot_, "unqualified_prepared_parameter_lower_scope_or_expression"));
  }
  return prepared;
}

NativeImportResult<std::optional<DisplayText>> OwnedLiteralEvaluator::evaluate(const sch::ParameterRecord& parameter,
                                                                               std::string_view text) {
  const sch::ParameterRecord* own = parameter_at(*context_.document, context_.slot);
  if (own == nullptr) return std::unexpected(NativeImportError::invalid_source("owned literal Parameter disappeared"));
  if (own != &parameter || text != parameter_text(*own)) {
    return std::unexpected(NativeImportError::invalid_source("owned literal source/formula substituted"));
  }
  if (text.empty() || text.front() != '=') {
    return std::unexpected(NativeImportError::invalid_source("owned literal formula entry differs"));
  }
  const std::string_view name = text.substr(1);
  const Slot slot = context_.slot;
  // The empty name is caught here, ahead of the identifier test that would also reject it, so a
  // lone equals sign gets the injected-name reason.
  if (name.empty() || is_injected_name(name, &core::eq_ignore_case)) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_injected_parameter_formula"));
  }
  if (!is_identifier_text(name)) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_owned_parameter_expression_syntax"));
  }
  auto found = resolve_owned_literal(context_, name);
  if (!found) return platform::forward_error(found);
  // The answer borrows the record's text, where the prepared receiver makes a copy.
  if (*found) return std::optional<DisplayText>(DisplayText::borrowed(**found));
  if (core::eq_ignore_case(name, "Value")) {
    auto free = check_value_parameter_scope(context_);
    if (!free) return platform::forward_error(free);
    // The spelling is fixed whatever the formula used, so =value is shown as =Value. Borrowing is
    // sound because a string literal lasts for the whole program.
    if (*free) return std::optional<DisplayText>(DisplayText::borrowed("=Value"));
  }
  return std::unexpected(NativeImportError::unsupported(slot, kLowerScope));
}

}  // namespace norvex::schematic::source_document_literal_native
