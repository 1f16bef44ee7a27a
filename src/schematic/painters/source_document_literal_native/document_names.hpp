#pragma once

// The value of a name in a document formula: a Parameter of an enclosing object or of the
// sheet, a prepared document value, a project parameter or one of the few special names shown
// exactly. Takes the literal context, the name and the project's parameters; gives a borrowed
// or owned text, nothing, or the fixed reason the value cannot be known for certain.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "schematic/source/source_parameter_context/display_text.hpp"
#include "schematic/source/source_parameter_context/project_parameter_lookup.hpp"
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic::source_document_literal_native {

using source_document::NativeImportError;
using source_document::NativeImportResult;
using source_parameter_context::check_document_parameter_value;
using source_parameter_context::DisplayText;
using source_parameter_context::find_project_parameter;
using source_parameter_context::may_equal_ascii_name;
using source_parameter_context::ProjectParameters;
using source_parameter_context::RuntimeSystemService;

// The context of an "=" formula of a Label or text frame. Refusals name the text slot.
struct DocumentLiteralContext {
  const SourceDocument* document = nullptr;
  Slot root_slot = 0;
  Slot text_slot = 0;
  // The document's runtime service, when the formula is shown with prepared values.
  const RuntimeSystemService* service = nullptr;
  // The text belongs to a Label or text frame inside a Template.
  bool template_flag = false;
};

// Absent, a borrowed text or an owned one.
using DocumentValue = std::optional<DisplayText>;

// The special names, in their fixed order.
inline constexpr std::array<std::string_view, 20> kDocumentSpecialNames = {
    "CurrentDate",      "CurrentTime",           "DocumentFullPathAndName", "DocumentName",
    "ModifiedDate",     "ProjectName",           "Rule",                    "SheetSymbolDesignator",
    "CalculateFormula", "Application_BuildNumber", "PCBConfigurationName",  "VariantName",
    "Item",             "ItemRevision",          "ItemAndRevision",         "ItemRevisionBase",
    "ItemRevisionLevel1", "ItemRevisionLevel2",  "ItemRevisionLevel1AndBase", "ItemRevisionLevel2AndLevel1"};

// Whether a name is one of the special names, or a VersionControl_ name (15 bytes or more).
bool is_refused_special_name(std::string_view name);

// What every formula of a page shares, so a painter computes it once per page and hands it to
// every evaluation: the work one name resolution is charged (the slots of the document, the name
// bytes of its Parameters, the project's parameters with their name bytes), and the sheet's
// Parameters among the children of slot 0, in children order.
struct DocumentFormulaPage {
  const SourceDocument* document = nullptr;
  const ProjectParameters* project = nullptr;
  // Limit "native_document_expression_work_limit" when the work is above the limit.
  NativeImportResult<std::uint64_t> per_resolution = 0;
  std::vector<Slot> sheet_parameters;
};
DocumentFormulaPage document_formula_page(const SourceDocument& document, const ProjectParameters* project);

// `page`, when given for the context's document and root slot 0, spares scanning the sheet's
// children for its Parameters.
NativeImportResult<DocumentValue> resolve_document_name(const DocumentLiteralContext& context, std::string_view name,
                                                        const ProjectParameters* project,
                                                        const DocumentFormulaPage* page = nullptr);

// The Label record of a slot, and its Text; null for any other record.
const sch::LabelRecord* label_at(const SourceDocument& document, Slot slot);
std::string_view label_text(const sch::LabelRecord& label);

}  // namespace norvex::schematic::source_document_literal_native
