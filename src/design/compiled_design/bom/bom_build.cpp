/*
 * Turns a compiled design into a schematic BOM document, or into its JSON text, applying at most
 * one project variant. The build indexes the physical documents, picks the components that carry a
 * designator, reads the variant and the project parameters, and then makes one row per component
 * not excluded from the BOM. A single BomBudget is passed by reference through all of these steps,
 * so their texts, parameter pairs and name comparisons add up against the same limits. The first
 * failure ends the build and is returned as the error, with no partial document.
 */
#include <array>
#include <unordered_map>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "design/budget.hpp"
#include "design/compiled_design/component_parameters.hpp"
#include "design/compiled_design/bom/schematic_bom.hpp"
#include "design/components_parts/variation_index.hpp"
#include "design/naming/name_order.hpp"
#include "design/netlist/support/component_formula.hpp"
#include "design/project/managed_variations.hpp"
#include "design/project/project_parameters.hpp"
#include "design/project/project_variants.hpp"
#include "design/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_design::bom {

namespace {

using project::ManagedVariation;

// The parameters a variant never overrides, compared ignoring case.
constexpr std::array<std::string_view, 38> kDocumentParameterNames = {
    "User defined", "CurrentTime", "CurrentDate", "Time", "Date", "DocumentFullPathAndName", "DocumentName",
    "ModifiedDate", "ApprovedBy", "CheckedBy", "Author", "CompanyName", "DrawnBy", "Engineer", "Organization",
    "Address1", "Address2", "Address3", "Address4", "Title", "DocumentNumber", "Revision", "SheetNumber", "SheetTotal",
    "Rule", "ImagePath", "ConfigurationParameters", "ConfiguratorName", "VersionControl_RevNumber",
    "IsUserConfigurable", "ProjectName", "Application_BuildNumber", "VersionControl_ProjFolderRevNumber",
    "SPICEModelCache", "SheetSymbolDesignator", "VersionControl_RevNumberShort",
    "VersionControl_ProjFolderRevNumberShort", "SystemDesign_ComponentTerminationType"};

// Both members are views, so the strings behind them must outlive the pair and must not move. In
// build_row they sit in the row's entries, and in build_schematic_bom in project_texts.
struct NameValue {
  std::string_view name;
  std::string_view value;
};

// The running limits of one build: the bytes of the texts it copies, the parameter pairs it
// lists and the name comparisons it makes.
struct BomBudget {
  // Must stay the first member: members are initialized in declaration order, and the three
  // counters below read their limits through this reference. The limits object has to outlive the
  // budget.
  const project::DesignLimits& limits;
  RunningCount strings{CountRule{kBomPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                                 limits.total_generated_string_bytes}};
  // Shared by the variant's fields, the project parameters and the deduplicated parameters of each
  // row, so a large variant leaves less room for the rows.
  RunningCount pairs{CountRule{kBomPhase, "bom_parameter_pairs", "bom_parameter_pairs", limits.total_source_field_pairs}};
  RunningCount tests{CountRule{kBomPhase, "name_resolution_candidate_tests", "name_resolution_candidate_tests",
                               limits.name_resolution_candidate_tests}};

  // The text is held to two limits, its own size under generated_string_bytes and the running
  // total in strings. The resource is the name passed on for error reports.
  DesignResult<std::string> copy(std::string_view text, std::string_view resource) {
    return copy_charged_text(strings, text, TextCharge{limits.generated_string_bytes, resource, resource});
  }
  // Every comparison of a name is charged before it is made.
  DesignResult<bool> same_name(std::string_view a, std::string_view b) {
    if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
    return naming::compare_ignore_case(a, b) == 0;
  }
  // The first entry of the list named `name`, each comparison charged.
  template <class List, class NameOf>
  DesignResult<const typename List::value_type*> find(const List& list, std::string_view name, NameOf name_of) {
    // Linear scan in list order: a match at the third entry costs three comparisons, a miss costs
    // one per entry. A miss is a null pointer inside a successful result, so callers test the
    // result first and the pointer second. The pointer refers into the list and is good only while
    // the list stays unchanged.
    for (const auto& entry : list) {
      auto same = same_name(name_of(entry), name);
      if (!same) return platform::forward_error(same);
      if (*same) return &entry;
    }
    return static_cast<const typename List::value_type*>(nullptr);
  }
};

// The two views stay empty when the component's physical document is not found. build_row relies
// on that to report the broken reference.
struct BomComponentContext {
  const CompiledComponentRow* component = nullptr;
  std::string_view physical_document_id;
  std::string_view source_sheet_file;
};

// Inserts a pair into the formula's parameters, replacing the first entry of an equal name.
DesignResult<void> upsert_bom_expression_parameter(BomBudget& budget, std::vector<NameValue>& list, NameValue pair) {
  // A replaced entry keeps its position and the spelling of its name; only the value changes.
  // Since each insert scans the list, four distinct names cost 0+1+2+3 = 6 comparisons.
  for (NameValue& entry : list) {
    auto same = budget.same_name(entry.name, pair.name);
    if (!same) return platform::forward_error(same);
    if (*same) {
      entry.value = pair.value;
      return {};
    }
  }
  return push_item(list, pair, kBomPhase, "bom_expression_parameters");
}

// Derives the row's value from its Comment parameter. A missing or empty Comment gives
// component.value, and text not starting with '=' is used as it stands. After '=', a plus sign or
// a single quote marks an expression to evaluate; otherwise the rest is taken as one parameter
// name. So "=Value" is a lookup, while "=Value+' 1%'" is evaluated.
DesignResult<std::string> bom_value(BomBudget& budget, const CompiledComponentRow& component,
                                    const std::vector<NameValue>& row_parameters,
                                    const std::vector<NameValue>& project_parameters) {
  const auto name_of = [](const NameValue& p) { return p.name; };
  auto comment = budget.find(row_parameters, "Comment", name_of);
  if (!comment) return platform::forward_error(comment);
  if (!*comment || (*comment)->value.empty()) return budget.copy(component.value, "bom_value");
  const std::string_view text = (*comment)->value;
  if (text.front() != '=') return budget.copy(text, "bom_value");
  const std::string_view formula = text.substr(1);
  if (formula.find_first_of("+'") != std::string_view::npos) {
    std::vector<NameValue> expression;
    const std::uint64_t room = project_parameters.size() + row_parameters.size();
    if (auto r = reserve_items(expression, room, kBomPhase, "bom_expression_parameters"); !r) {
      return platform::forward_error(r);
    }
    // Project parameters go in first so that the row's own replace them on an equal name. With
    // Tolerance 5% in the project and 1% on the row, the expression sees 1%.
    for (const auto* list : {&project_parameters, &row_parameters}) {
      for (const NameValue& pair : *list) {
        if (auto r = upsert_bom_expression_parameter(budget, expression, pair); !r) return platform::forward_error(r);
      }
    }
    // The lookup is in the row's parameters, not in the merged list. When the row has no Value,
    // component.value is upserted, which also replaces a Value that came from the project.
    auto value = budget.find(row_parameters, "Value", name_of);
    if (!value) return platform::forward_error(value);
    if (!*value) {
      if (auto r = upsert_bom_expression_parameter(budget, expression, {"Value", component.value}); !r) {
        return platform::forward_error(r);
      }
    }
    // The evaluator is given the running comparison count as well as the limits, so it starts from
    // what this build has already used.
    auto evaluated = netlist::support::evaluate_bom_expression(formula, expression, budget.limits, budget.tests.used);
    if (!evaluated) return platform::forward_error(evaluated);
    // The evaluated text is already an owned string, so it is only charged here and then moved
    // out, rather than copied through the budget.
    if (auto charged = charge_text(budget.strings, evaluated->size(),
                                   TextCharge{budget.limits.generated_string_bytes, "bom_value", {}});
        !charged) {
      return platform::forward_error(charged);
    }
    return std::move(*evaluated);
  }
  // The fallback when the name matches nothing: "=Foo" with no Foo on the row or in the project
  // yields component.value.
  std::string_view chosen = component.value;
  // The name Value is answered from the row or from component.value and never from the project
  // parameters, in line with the expression branch above.
  if (formula.size() == 5 && core::ascii_equal_ignore_case(formula, "value")) {
    auto value = budget.find(row_parameters, "Value", name_of);
    if (!value) return platform::forward_error(value);
    if (*value) chosen = (*value)->value;
  } else {
    // Both lists are searched before choosing, so the project scan is charged even when the row
    // has the name. The row's entry wins, even with an empty value.
    auto own = budget.find(row_parameters, formula, name_of);
    if (!own) return platform::forward_error(own);
    auto shared = budget.find(project_parameters, formula, name_of);
    if (!shared) return platform::forward_error(shared);
    if (*own) {
      chosen = (*own)->value;
    } else if (*shared) {
      chosen = (*shared)->value;
    }
  }
  return budget.copy(chosen, "bom_value");
}

// Builds one row in a fixed order: find the variation, settle the parameters, derive the value
// from them, then fill the remaining fields. The order also decides which error is reported when
// several apply, because each copy and comparison can hit a limit.
DesignResult<SchematicBomComponent> build_row(BomBudget& budget, const BomComponentContext& context,
                                              const components_parts::VariationIndex* index,
                                              const std::vector<NameValue>& project_parameters) {
  const CompiledComponentRow& component = *context.component;
  const ManagedVariation* variation = nullptr;
  // Without an index or a source object id no variation is looked up, and the row shows the
  // component's base data as fitted.
  if (index != nullptr && !component.source_object_id.empty()) {
    auto found = components_parts::find_component_variation(*index, component.source_object_id,
                                                            component.source_unique_id_path,
                                                            component.display_designator, budget.tests.used);
    if (!found) return platform::forward_error(found);
    variation = *found;
  }
  auto deduped = dedupe_component_parameters(component.parameters);
  if (!deduped) return std::unexpected(invariant_failed(kBomPhase, std::string(deduped.error())));
  // Pairs are counted after deduplication and before the two lists are reserved, so a repeated
  // name does not count twice and an excessive total stops the build before that memory is
  // requested.
  if (auto added = budget.pairs.add(deduped->size()); !added) return platform::forward_error(added);
  std::vector<NameValue> parameters;
  std::vector<json_output::StringMap::Entry> entries;
  if (auto r = reserve_items(parameters, deduped->size(), kBomPhase, "bom_parameter_pairs"); !r) {
    return platform::forward_error(r);
  }
  // This reservation is needed for correctness, not just speed. The parameters list keeps views
  // into these strings, and a reallocation would move the strings; a short one usually stores its
  // characters inside the object, so its view would dangle.
  if (auto r = reserve_items(entries, deduped->size(), kBomPhase, "bom_parameter_pairs"); !r) {
    return platform::forward_error(r);
  }
  const auto variation_name = [](const project::VariantField& f) { return std::string_view(f.name); };
  for (const auto& [name, own_value] : *deduped) {
    std::string_view value = own_value;
    bool document_parameter = false;
    // The scan stops at the first match, so an ordinary name such as Tolerance is compared with
    // all 38 entries, and each of those comparisons counts toward the limit.
    for (std::string_view fixed : kDocumentParameterNames) {
      auto same = budget.same_name(name, fixed);
      if (!same) return platform::forward_error(same);
      if (*same) {
        document_parameter = true;
        break;
      }
    }
    bool varied = !document_parameter;
    if (document_parameter) {
      for (std::string_view open : {"Comment", "Description", "Footprint"}) {
        auto same = budget.same_name(name, open);
        if (!same) return platform::forward_error(same);
        if (*same) {
          varied = true;
          break;
        }
      }
    }
    if (varied && variation != nullptr) {
      // The variation only replaces values of parameters the component already has. A name that
      // exists just in the variation adds no entry to the row.
      auto found = budget.find(variation->parameters, name, variation_name);
      if (!found) return platform::forward_error(found);
      if (*found) value = (*found)->value;
    }
    auto copied_name = budget.copy(name, "bom_parameter_name");
    if (!copied_name) return platform::forward_error(copied_name);
    auto copied_value = budget.copy(value, "bom_parameter_value");
    if (!copied_value) return platform::forward_error(copied_value);
    entries.emplace_back(std::move(*copied_name), std::move(*copied_value));
    // The views are taken from the stored entry, after the move. Views of copied_name or
    // copied_value would refer to strings that have been moved from.
    parameters.push_back({entries.back().first, entries.back().second});
  }

  SchematicBomComponent row;
  // The parameters already hold the variant's values, so an overridden Comment reaches the row's
  // value: base "10k" with variant "22k" gives "22k".
  auto value = bom_value(budget, component, parameters, project_parameters);
  if (!value) return platform::forward_error(value);
  row.value = std::move(*value);

  const auto name_of = [](const NameValue& p) { return p.name; };
  // Precedence runs from the variation's Description, to the component's Description parameter, to
  // the description field. Presence decides, not content, so an empty Description in the variation
  // blanks the row's text.
  std::string_view description = component.description;
  const project::VariantField* varied_description = nullptr;
  if (variation != nullptr) {
    auto found = budget.find(variation->parameters, "Description", variation_name);
    if (!found) return platform::forward_error(found);
    varied_description = *found;
  }
  auto own_description = budget.find(parameters, "Description", name_of);
  if (!own_description) return platform::forward_error(own_description);
  if (varied_description != nullptr) {
    description = varied_description->value;
  } else if (*own_description) {
    description = (*own_description)->value;
  }
  // Only the variation can replace the component's footprint field. A Footprint parameter on the
  // component itself stays in the parameter list and does not change this field.
  std::string_view footprint = component.footprint;
  if (variation != nullptr) {
    auto found = budget.find(variation->parameters, "Footprint", variation_name);
    if (!found) return platform::forward_error(found);
    if (*found) footprint = (*found)->value;
  }
  // The display designator is preferred and the physical one is the fallback. build_schematic_bom
  // has already dropped components that have neither.
  const std::string_view designator =
      !component.display_designator.empty() ? component.display_designator : component.physical_designator;
  for (const auto& [target, text, resource] :
       {std::tuple{&row.designator, designator, std::string_view("bom_designator")},
        std::tuple{&row.footprint, footprint, std::string_view("bom_footprint")},
        std::tuple{&row.library_ref, std::string_view(component.lib_reference), std::string_view("bom_library_ref")},
        std::tuple{&row.description, description, std::string_view("bom_description")}}) {
    auto copied = budget.copy(text, resource);
    if (!copied) return platform::forward_error(copied);
    *target = std::move(*copied);
  }
  if (auto sheet = budget.copy(context.source_sheet_file, "bom_sheet"); !sheet) return platform::forward_error(sheet);

  row.fitted = true;
  if (variation != nullptr) {
    // Read from the back so that the last Kind entry decides: Kind "0" followed by Kind "1" gives
    // an unfitted row. The value is compared as exact text, so anything other than "1" means
    // fitted, as does having no Kind at all.
    for (auto it = variation->fields.rbegin(); it != variation->fields.rend(); ++it) {
      auto same = budget.same_name(it->name, "Kind");
      if (!same) return platform::forward_error(same);
      if (*same) {
        row.fitted = it->value != "1";
        break;
      }
    }
  }
  // These contract checks come after the copies above, so a component that also exceeds a limit
  // there is reported for the limit and not for its missing identity or page.
  if (component.id.empty()) return std::unexpected(bom_contract_error("/components/component_id", "identity must be non-empty"));
  if (context.physical_document_id.empty() || context.source_sheet_file.empty()) {
    return std::unexpected(
        bom_contract_error("/components/source_page", "compiled component references an unknown physical document"));
  }
  auto id = budget.copy(component.id, "bom_component_id");
  if (!id) return platform::forward_error(id);
  row.component_id = std::move(*id);
  for (const auto& [target, text, resource] :
       {std::tuple{&row.logical_designator, std::string_view(component.logical_designator),
                   std::string_view("bom_logical_designator")},
        std::tuple{&row.physical_designator, std::string_view(component.physical_designator),
                   std::string_view("bom_physical_designator")}}) {
    // An empty designator is skipped, leaving the row's field at its default rather than assigning
    // an empty string.
    if (text.empty()) continue;
    auto copied = budget.copy(text, resource);
    if (!copied) return platform::forward_error(copied);
    *target = std::move(*copied);
  }
  auto page_id = budget.copy(context.physical_document_id, "bom_physical_document_id");
  if (!page_id) return platform::forward_error(page_id);
  auto page_file = budget.copy(context.source_sheet_file, "bom_source_sheet_file");
  if (!page_file) return platform::forward_error(page_file);
  row.source_page = NetlistSourcePage{std::move(*page_id), std::move(*page_file)};
  // Gives up the strings that the parameters list views, so it must stay after the last use of
  // that list, including the description taken from it.
  row.parameters = json_output::StringMap::from_entries(std::move(entries));
  row.dnp = !row.fitted;
  return row;
}

// Keeps the order of the listed components. The first pass finds how many rows to reserve and
// whether an index is worth building; the second builds the rows. Both passes must apply the same
// exclusion test for the reserved count to match.
DesignResult<std::vector<SchematicBomComponent>> build_bom_component_rows(
    BomBudget& budget, const std::vector<BomComponentContext>& listed,
    const std::vector<ManagedVariation>* variations, const std::vector<NameValue>& project_parameters) {
  std::uint64_t kept = 0;
  bool any_source_id = false;
  for (const BomComponentContext& context : listed) {
    if (context.component->exclude_from_bom) continue;
    ++kept;
    any_source_id = any_source_id || !context.component->source_object_id.empty();
  }
  std::vector<SchematicBomComponent> rows;
  if (auto r = reserve_items(rows, kept, kBomPhase, "bom_payload_components"); !r) return platform::forward_error(r);
  std::optional<components_parts::VariationIndex> index;
  // Rows without a source object id never consult the index, so it is built only when a variant is
  // selected and at least one kept component has such an id.
  if (variations != nullptr && any_source_id) {
    auto built = components_parts::build_variation_index(*variations, budget.limits);
    if (!built) return platform::forward_error(built);
    // The index's keys are generated text too, and count toward the same total as the copied
    // strings.
    if (auto added = budget.strings.add(built->key_bytes); !added) return platform::forward_error(added);
    index = std::move(*built);
  }
  for (const BomComponentContext& context : listed) {
    if (context.component->exclude_from_bom) continue;
    auto row = build_row(budget, context, index ? &*index : nullptr, project_parameters);
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace

// The project may be null as long as no variant is asked for; the BOM is then built without
// project parameters. Only rows, not the design, take on the variant's values. The design must
// stay unchanged during the call, since the contexts and the document index refer into it.
DesignResult<SchematicBomA0> build_schematic_bom(const CompiledDesign& design, const project::PrjPcbProject* project,
                                                 std::optional<std::string_view> variant,
                                                 const project::DesignLimits& limits) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  // Components without either designator are left out. Those excluded from the BOM still count
  // against the component limit here, because the exclusion is applied later, when the rows are
  // built.
  std::uint64_t count = 0;
  for (const CompiledComponentRow& c : design.components) {
    if (!c.display_designator.empty() || !c.physical_designator.empty()) ++count;
  }
  if (count > limits.components) return std::unexpected(limit_exceeded(kBomPhase, "components", count, limits.components));
  std::unordered_map<std::string_view, std::string_view, StringHash, std::equal_to<>> files;
  if (!platform::try_allocating([&] {
    files.reserve(design.physical_documents.size());
    for (const CompiledPhysicalDocumentRow& d : design.physical_documents) {
      // When two documents share an id, the later one's file name is used.
      files.insert_or_assign(std::string_view(d.id), std::string_view(d.file_name));
    }
  })) {
    return std::unexpected(allocation_failed(kBomPhase, "bom_physical_document_index", design.physical_documents.size()));
  }
  std::vector<BomComponentContext> listed;
  if (auto r = reserve_items(listed, count, kBomPhase, "bom_component_contexts"); !r) return platform::forward_error(r);
  for (const CompiledComponentRow& c : design.components) {
    if (c.display_designator.empty() && c.physical_designator.empty()) continue;
    BomComponentContext context{&c, {}, {}};
    // A failed lookup is not an error yet. It becomes one in build_row, so an excluded component
    // may refer to an unknown document without failing the build. A known document with an empty
    // file name is rejected there as well.
    if (const auto file = files.find(c.physical_document_id); file != files.end()) {
      context.physical_document_id = c.physical_document_id;
      context.source_sheet_file = file->second;
    }
    listed.push_back(context);
  }

  BomBudget budget{limits};
  // Declared at function scope because the rows are built from pointers into its variations; it
  // has to live until build_bom_component_rows returns.
  std::optional<project::ManagedVariations> managed;
  if (variant) {
    constexpr std::string_view kPointer = "/selected_variant";
    if (variant->empty()) return std::unexpected(bom_contract_error(kPointer, "variant must name an exact project variant"));
    if (project == nullptr) return std::unexpected(bom_contract_error(kPointer, "variant requires a project"));
    auto variants = project::project_variant_list(*project);
    if (!variants) return platform::forward_error(variants);
    // The description must match exactly, including case, unlike parameter names, which are
    // compared ignoring case.
    const bool exists = std::any_of(variants->begin(), variants->end(),
                                    [&](const project::ProjectVariant& v) { return v.description == *variant; });
    if (!exists) return std::unexpected(bom_contract_error(kPointer, "variant must name an exact project variant"));
    auto parsed = project::parse_managed_variations(*project, *variant, limits);
    if (!parsed) return platform::forward_error(parsed);
    if (!*parsed) return std::unexpected(bom_contract_error(kPointer, "variant could not be projected"));
    managed = std::move(**parsed);
    if (auto r = budget.strings.add(managed->string_bytes); !r) return platform::forward_error(r);
    if (auto r = budget.pairs.add(managed->field_count); !r) return platform::forward_error(r);
  }
  std::vector<project::ProjectParameterView> project_rows;
  std::vector<std::string> project_texts;
  std::vector<NameValue> project_parameters;
  if (project != nullptr) {
    auto scanned = project::scan_project_parameters(project->sections);
    if (!scanned) return platform::forward_error(scanned);
    // Checked separately so that too many project parameters are reported under their own name.
    // The running pair count that follows may still fail, since it already includes the variant's
    // fields.
    if (scanned->size() > limits.total_source_field_pairs) {
      return std::unexpected(
          limit_exceeded(kBomPhase, "bom_project_parameters", scanned->size(), limits.total_source_field_pairs));
    }
    if (auto r = budget.pairs.add(scanned->size()); !r) return platform::forward_error(r);
    // Two strings per parameter, reserved up front because project_parameters keeps views into
    // this vector. Ten parameters need twenty slots; growing later would invalidate the views
    // already handed out.
    if (auto r = reserve_items(project_texts, scanned->size() * 2, kBomPhase, "bom_project_parameters", scanned->size()); !r) {
      return platform::forward_error(r);
    }
    if (auto r = reserve_items(project_parameters, scanned->size(), kBomPhase, "bom_project_parameters"); !r) {
      return platform::forward_error(r);
    }
    for (const project::ProjectParameterView& row : *scanned) {
      auto name = budget.copy(row.name, "bom_project_parameter_name");
      if (!name) return platform::forward_error(name);
      auto value = budget.copy(row.value, "bom_project_parameter_value");
      if (!value) return platform::forward_error(value);
      project_texts.push_back(std::move(*name));
      project_texts.push_back(std::move(*value));
      // The name is the second to last string and the value the last, which holds only directly
      // after the two pushes above.
      project_parameters.push_back({project_texts[project_texts.size() - 2], project_texts.back()});
    }
  }
  SchematicBomA0 document;
  if (variant) {
    auto selected = budget.copy(*variant, "bom_selected_variant");
    if (!selected) return platform::forward_error(selected);
    document.selected_variant = std::move(*selected);
  }
  // A null variations pointer means no variant was selected, and no index is built.
  auto rows = build_bom_component_rows(budget, listed, managed ? &managed->variations : nullptr, project_parameters);
  if (!rows) return platform::forward_error(rows);
  document.components = std::move(*rows);
  if (auto again = project::validate_design_limits(limits); !again) return platform::forward_error(again);
  // Validation takes over the finished document and its result is what the caller receives, so a
  // document that fails it is not returned.
  return validate_schematic_bom(std::move(document), limits);
}

DesignResult<std::string> build_and_render_schematic_bom(const CompiledDesign& design,
                                                         const project::PrjPcbProject* project,
                                                         std::optional<std::string_view> variant,
                                                         const project::DesignLimits& limits) {
  // Rendering starts only from a document that has passed validation, and it is given the same
  // limits as the build.
  auto document = build_schematic_bom(design, project, variant, limits);
  if (!document) return platform::forward_error(document);
  return render_schematic_bom_a0_json(*document, limits);
}

}  // namespace norvex::design::compiled_design::bom
