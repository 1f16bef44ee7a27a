/*
 * Resolves a parameter name used in a document's text to its value. The search runs from the
 * nearest scope outwards: the objects that enclose a Label, then either the prepared service or
 * the sheet's own parameters, and last the project's. Where the answer can't be settled it gives
 * an error, while a name found nowhere gives an empty value. A formula page can be built
 * beforehand to hold the sheet's parameter list and the cost of one resolution.
 */
#include "schematic/source_document_literal_native/document_names.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "schematic/source_parameter_context/parameter_display.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

using source_document::SourceItemRole;
using source_parameter_context::parameter_at;
using source_parameter_context::parameter_name;
using source_parameter_context::parameter_name_use;
using source_parameter_context::parameter_text;
using source_parameter_context::ParameterNameUse;

constexpr std::string_view kSpecialContext = "unqualified_native_document_special_context";
constexpr std::string_view kNameComparison = "unqualified_native_document_parameter_name_comparison";
// A unit of work is one slot, one project entry or one character of a parameter name. A total
// equal to the limit is still accepted.
constexpr std::uint64_t kResolutionWorkLimit = 134217728;

NativeImportError refused_name(Slot slot, std::string_view reason) { return NativeImportError::unsupported(slot, reason); }

// Surrounding white space is ignored, so " * " counts as a star, but an empty text doesn't.
bool is_star_text(std::string_view text) { return core::trim_unicode_white_space(text) == "*"; }

// The work of one name resolution: a scan of every Parameter of the document and every project
// parameter.
NativeImportResult<std::uint64_t> resolution_work(const SourceDocument& document, const ProjectParameters* project) {
  // With 100 slots, two parameters named with 5 and 7 characters and one project entry named
  // "Rev", the work is 100 + 12 + 1 + 3 = 116.
  std::uint64_t work = document.slot_count();
  for (Slot s = 0; s < document.slot_count(); ++s) {
    if (const auto* p = source_parameter_context::parameter_at(document, s)) {
      work += source_parameter_context::parameter_name(*p).size();
      if (work > kResolutionWorkLimit) return std::unexpected(NativeImportError::limit("native_document_expression_work_limit"));
    }
  }
  if (project != nullptr) {
    work += project->size();
    for (const ProjectParameter& entry : *project) {
      work += entry.first.size();
      if (work > kResolutionWorkLimit) return std::unexpected(NativeImportError::limit("native_document_expression_work_limit"));
    }
  }
  // The tests inside the loops run only when a name is added; this one also covers a document
  // without parameters and an empty project list.
  if (work > kResolutionWorkLimit) return std::unexpected(NativeImportError::limit("native_document_expression_work_limit"));
  return work;
}

}  // namespace

DocumentFormulaPage document_formula_page(const SourceDocument& document, const ProjectParameters* project) {
  // A work failure is stored in the page and not returned, so whoever uses the page has to look at
  // it. The page also keeps a pointer to the document, which must outlive it.
  DocumentFormulaPage page{&document, project, resolution_work(document, project), {}};
  for (Slot child : document.index.children_of(0)) {
    if (parameter_at(document, child) != nullptr) page.sheet_parameters.push_back(child);
  }
  return page;
}

bool is_refused_special_name(std::string_view name) {
  for (std::string_view special : kDocumentSpecialNames) {
    if (core::ascii_equal_ignore_case(name, special)) return true;
  }
  // 15 is the length of the prefix, so the bare prefix is refused as well as any longer name that
  // starts with it.
  return name.size() >= 15 && core::ascii_equal_ignore_case(name.substr(0, 15), "VersionControl_");
}

const sch::LabelRecord* label_at(const SourceDocument& document, Slot slot) {
  const sch::SchRecord* record = document.record(slot);
  return record != nullptr ? record->get_if<sch::SchRecordVariant::Label>() : nullptr;
}
std::string_view label_text(const sch::LabelRecord& label) { return label.text.value.view(); }

NativeImportResult<DocumentValue> resolve_document_name(const DocumentLiteralContext& context, std::string_view name,
                                                        const ProjectParameters* project,
                                                        const DocumentFormulaPage* page) {
  const SourceDocument& document = *context.document;
  const source_document::DocumentSourceIndex& index = document.index;
  const Slot s = context.text_slot;
  const Slot r = context.root_slot;
  // Refused ahead of every scope, so a sheet or project parameter with one of these names is never
  // consulted.
  if (core::ascii_equal_ignore_case(name, "Comment") || core::ascii_equal_ignore_case(name, "Designator") ||
      core::ascii_equal_ignore_case(name, "CurrentFootprint")) {
    return std::unexpected(refused_name(s, kSpecialContext));
  }

  // Enclosing objects, from the Label's owner up to the root.
  if (label_at(document, s) != nullptr && s < index.owners.size() && index.owners[s].present &&
      index.owners[s].slot != r) {
    Slot visited = index.owners[s].slot;
    // A chain without a loop can't pass through more slots than the document has, so reaching
    // slot_count proves a cycle. Without the bound a cycle would never end.
    for (std::uint64_t steps = 0;; ++steps) {
      if (steps == document.slot_count()) {
        return std::unexpected(NativeImportError::invalid_source("template parameter owner cycle"));
      }
      const sch::ParameterRecord* candidate = nullptr;
      for (Slot child : index.children_of(visited)) {
        const sch::ParameterRecord* p = parameter_at(document, child);
        if (p == nullptr || p->image_parameter) continue;
        const ParameterNameUse use = parameter_name_use(parameter_name(*p));
        // One name that can't be compared refuses the whole resolution, even if another child
        // matches, because it might have been the match.
        if (use == ParameterNameUse::Refuse) return std::unexpected(refused_name(s, kNameComparison));
        if (use == ParameterNameUse::PassOver) continue;
        const SourceItemRole role = document.role_of(child);
        if (role == SourceItemRole::ComponentComment) {
          if (!core::ascii_equal_ignore_case(parameter_name(*p), "Comment")) {
            return std::unexpected(refused_name(s, "unqualified_native_object_parameter_container"));
          }
          continue;
        }
        if (role != SourceItemRole::Ordinary) continue;
        // There is no break: among several matches under one owner the last wins, and the children
        // after a match are still checked for refusals.
        if (document.is_attached(child) && core::ascii_equal_ignore_case(parameter_name(*p), name)) candidate = p;
      }
      // The nearest owner with a match decides; owners further up aren't looked at.
      if (candidate != nullptr) {
        auto value = check_document_parameter_value(s, parameter_text(*candidate));
        if (!value) return platform::forward_error(value);
        return DocumentValue(DisplayText::borrowed(*value));
      }
      if (visited >= index.owners.size() || !index.owners[visited].present) break;
      visited = index.owners[visited].slot;
      // The root's own parameters are left to the later steps. A chain that ends before the root
      // goes on to them too.
      if (visited == r) break;
    }
  }

  const RuntimeSystemService* service = context.service;
  // With both a path and a project name the service gives the final answer: each way through this
  // block returns, so the sheet and project lookups below serve only the other cases.
  if (service != nullptr && service->has_document_path() && service->has_project_name()) {
    auto prepared = source_parameter_context::resolve_prepared_parameter_name(*service, name, document, s);
    if (!prepared) return platform::forward_error(prepared);
    if (!*prepared) return std::unexpected(refused_name(s, "unqualified_prepared_parameter_lower_scope_or_expression"));
    return DocumentValue(std::move(**prepared));
  }

  // A marked name isn't answered yet. Its special value is used only if the sheet also has a
  // parameter of that name; otherwise the project lookup decides. Without a service these names go
  // through the refused-name test like the rest.
  enum class Marked { None, Date, Time, DocumentName } marked = Marked::None;
  if (core::ascii_equal_ignore_case(name, "VariantName")) return DocumentValue(DisplayText::borrowed("[No Variations]"));
  if (service != nullptr && core::ascii_equal_ignore_case(name, "CurrentDate")) {
    marked = Marked::Date;
  } else if (service != nullptr && core::ascii_equal_ignore_case(name, "CurrentTime")) {
    marked = Marked::Time;
  } else if (service != nullptr && core::ascii_equal_ignore_case(name, "DocumentName")) {
    marked = Marked::DocumentName;
  } else if (is_refused_special_name(name)) {
    return std::unexpected(refused_name(s, kSpecialContext));
  }

  // The sheet's Parameters.
  const sch::ParameterRecord* candidate = nullptr;
  // The prepared list holds children of slot 0 of one document, so it stands in for the scan only
  // with that same document and root 0.
  const bool indexed = page != nullptr && page->document == &document && r == 0;
  for (Slot child : indexed ? page->sheet_parameters : index.children_of(r)) {
    const sch::ParameterRecord* p = parameter_at(document, child);
    if (p == nullptr || !document.is_attached(child) || document.role_of(child) != SourceItemRole::Ordinary) continue;
    // Unlike the owner walk, which skips image parameters, an attached ordinary one here refuses
    // any name that gets this far.
    if (p->image_parameter) return std::unexpected(refused_name(s, "unqualified_native_document_image_parameter"));
    const ParameterNameUse use = parameter_name_use(parameter_name(*p));
    if (use == ParameterNameUse::Refuse) return std::unexpected(refused_name(s, kNameComparison));
    // As in the owner walk, the last match wins.
    if (use == ParameterNameUse::Compare && core::ascii_equal_ignore_case(parameter_name(*p), name)) candidate = p;
  }
  if (candidate == nullptr) {
    auto value = find_project_parameter(project, name, s);
    if (!value) return platform::forward_error(value);
    // A name that the project lacks too is an empty value, not an error.
    if (!*value) return DocumentValue();
    return DocumentValue(DisplayText::borrowed(**value));
  }
  if (marked == Marked::Date || marked == Marked::Time) {
    // The document's own cells, so that every special string of it shows the same instant.
    auto& cells = service->datetime();
    auto text = marked == Marked::Date ? cells.current_date_text() : cells.current_time_text();
    if (!text) return platform::forward_error(text);
    // An empty special text falls through to the text stored in the sheet parameter.
    if (!text->empty()) return DocumentValue(DisplayText::owned(std::string(*text)));
  } else if (marked == Marked::DocumentName) {
    auto text = source_parameter_context::parameter_document_basename(*service);
    if (!text) return platform::forward_error(text);
    if (!text->empty()) return DocumentValue(DisplayText::owned(std::string(*text)));
  }
  const std::string_view text = parameter_text(*candidate);
  auto checked = check_document_parameter_value(s, text);
  if (!checked) return platform::forward_error(checked);
  // An empty or star text may be a placeholder for a project value. A sheet "*" with a project
  // value "A1" is refused, while a project value that is also "*", or none at all, lets the sheet
  // text stand.
  if (text.empty() || is_star_text(text)) {
    auto project_value = find_project_parameter(project, name, s);
    if (!project_value) return platform::forward_error(project_value);
    if (*project_value && **project_value != text) {
      return std::unexpected(refused_name(s, "unqualified_native_document_parameter_lower_scope"));
    }
  }
  return DocumentValue(DisplayText::borrowed(text));
}

}  // namespace norvex::schematic::source_document_literal_native
