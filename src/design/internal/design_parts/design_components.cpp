/*
 * Turns a compiled design into the component rows of the design document, by one of two routes.
 * The netlist route walks the netlist's components and joins to them, by designator, the compiled
 * component that wins that designator; the compiled route walks the compiled components themselves
 * in sorted order and joins the flat nets that reach them. Both first index the sheet file names
 * and prepare the variation lookup, then for a row ask whether the part is fitted, classify its
 * designator and fill the fields. The working maps hold views and pointers into the design, which
 * must stay unchanged while a builder runs. The first failure ends the build and is returned in
 * place of the rows.
 */
#include "design/internal/design_parts/design_components.hpp"

#include <algorithm>
#include <unordered_set>

#include "design/internal/design_parts/design_b0.hpp"
#include "design/internal/allocation_site.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/component_parameters.hpp"
#include "design/products.hpp"
#include "design/model.hpp"
#include "design/internal/components_parts/variation_index.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_budgets.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/design_parts/legacy_net_rows.hpp"
#include "design/internal/netlist/component_prefix.hpp"
#include "design/internal/netlist/netlist_fragments.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using compiled_design::CompiledComponentRow;

// An id that is not in the index gives an empty name and no error, so a component on an unknown
// sheet still gets its row, with an empty sheet name.
std::string_view file_name_of(const FileNameIndex& index, std::string_view document) {
  const auto found = index.find(document);
  return found == index.end() ? std::string_view() : found->second;
}

// The variation lookups of one build: the index made at most once, for the first component
// that can be looked up, and one candidate-test count shared by every lookup.
class FittedState {
 public:
  // Keeps the pointer, not a copy of the list, so the variations must outlive this object. A null
  // pointer means that no variation applies: prepare then builds nothing and dnp answers false.
  FittedState(const std::vector<project::ManagedVariation>* variations, const project::DesignLimits& limits)
      : variations_(variations), limits_(limits) {}

  // Must run before the first dnp call, since dnp takes a missing index to mean that the part is
  // fitted. The lookupable test has to accept each component that dnp will later be asked about
  // with a source object id; if it were narrower, the index could stay unbuilt and a varied part
  // would be shown as fitted.
  template <class Components, class Lookupable>
  DesignResult<void> prepare(const Components& components, Lookupable&& lookupable) {
    if (variations_ == nullptr) return {};
    for (const auto& component : components) {
      if (!lookupable(component)) continue;
      // Building can fail, so it waits for a component that needs it: a design with nothing to
      // look up does not fail over its variation list.
      auto built = components_parts::build_variation_index(*variations_, limits_);
      if (!built) return platform::forward_error(built);
      index_ = std::move(*built);
      return {};
    }
    return {};
  }

  // Not fitted when the variation that applies says Kind 1.
  DesignResult<bool> dnp(const CompiledComponentRow& component) {
    // With no index, or with no source object id to search by, the part counts as fitted.
    if (!index_ || component.source_object_id.empty()) return false;
    auto found = components_parts::find_component_variation(*index_, component.source_object_id,
                                                            component.source_unique_id_path,
                                                            component.physical_designator, tests_);
    if (!found) return platform::forward_error(found);
    // A null result is the normal case of a part that no variation touches, so it is tested before
    // the field is read.
    return *found != nullptr && components_parts::variation_field(**found, "Kind") == "1";
  }

 private:
  const std::vector<project::ManagedVariation>* variations_;
  project::DesignLimits limits_;
  // Empty until prepare has built it, and left empty when there is nothing to look up.
  std::optional<components_parts::VariationIndex> index_;
  std::uint64_t tests_ = 0;
};

}  // namespace

// Rests on the same repeated-sheet test by which design_products picks its component builder. The
// two must stay in step, or the parts reported as unlisted would not be those the chosen builder
// leaves out.
DesignResult<compiled_design::ListingRule> design_b0_listing_rule(const compiled_design::CompiledDesign& design) {
  auto repeated = has_repeated_physical_instances(design.physical_documents);
  if (!repeated) return platform::forward_error(repeated);
  return *repeated ? compiled_design::ListingRule::EitherDesignator : compiled_design::ListingRule::Netlist;
}

// The index holds views of the rows' ids and file names, not copies, so the document rows must
// outlive it.
DesignResult<FileNameIndex> index_physical_document_file_names(
    std::span<const compiled_design::CompiledPhysicalDocumentRow> documents) {
  FileNameIndex index;
  if (!platform::try_allocating([&] {
    index.reserve(documents.size());
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "physical_documents", documents.size()));
  }
  for (const auto& document : documents) index.insert_or_assign(document.id, document.file_name);
  return index;
}

DesignResult<SortedJsonObject> classify_design_component(std::string_view designator, std::int64_t pin_count) {
  // The count is checked while still signed: the cast below would turn -1 into
  // 18446744073709551615 pins.
  if (pin_count < 0) return std::unexpected(invariant_failed(kDesignB0Phase, "negative component pin count"));
  auto info = netlist::classify_component_prefix(designator, static_cast<std::uint64_t>(pin_count));
  if (!info) return platform::forward_error(info);
  // The netlist's own writer makes the object, so the classification has the same members here as
  // that writer gives them.
  auto json = netlist::write_netlist_components(*info);
  if (!json) return platform::forward_error(json);
  return json_object_to_sorted_map(std::move(*json));
}

// For a caller that needs only the components. One that also builds nets should make the netlist
// once and use the other overload, as design_products does.
DesignResult<std::vector<DesignComponent>> build_design_b0_netlist_components(
    const compiled_design::CompiledDesign& design, const std::vector<project::ManagedVariation>* variations,
    const project::DesignLimits& limits) {
  auto netlist = compiled_design::netlist_parts::build_compiled_design_netlist(design, limits);
  if (!netlist) return platform::forward_error(netlist);
  return build_design_b0_netlist_components(design, *netlist, variations, limits);
}

// The netlist decides which rows exist and in what order, and supplies value, footprint, library
// reference, description and parameters. The winning compiled component supplies ids, designators,
// sheet, pin count and the fitted state. The netlist must come from this same design, or the join
// by designator would pair unrelated parts.
DesignResult<std::vector<DesignComponent>> build_design_b0_netlist_components(
    const compiled_design::CompiledDesign& design, const compiled_design::CompiledDesignNetlist& netlist,
    const std::vector<project::ManagedVariation>* variations, const project::DesignLimits& limits) {
  std::unordered_map<std::string_view, const CompiledComponentRow*, core::StringHash, std::equal_to<>> winners;
  if (!platform::try_allocating([&] {
    winners.reserve(design.components.size());
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "component_winners", design.components.size()));
  }
  for (const CompiledComponentRow& component : design.components) {
    const auto key = compiled_design::listing_designator(component);
    // Later entries overwrite earlier ones. If components 3 and 7 are both listed as R1 and both
    // are in the netlist, 7 wins; if 7 is kept out of the netlist, 3 stays the winner. A component
    // without a listing designator cannot win.
    if (component.include_in_netlist && key) winners.insert_or_assign(*key, &component);
  }
  auto files = index_physical_document_file_names(design.physical_documents);
  if (!files) return platform::forward_error(files);
  const auto& parts = netlist.components;
  std::vector<DesignComponent> rows;
  // Room for the rows is taken once, at least 4 and otherwise one per part, so the vector does not
  // grow inside the loop and a lack of memory for it is reported here with the part count. An
  // empty netlist reserves nothing.
  if (!parts.empty() && !platform::try_reserve(rows, std::max<std::size_t>(4, parts.size()))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "components", parts.size()));
  }
  // Null means that no compiled component in the netlist lists under this designator; the row is
  // then still made, from the netlist part alone.
  const auto winner_of = [&](std::string_view designator) -> const CompiledComponentRow* {
    const auto found = winners.find(designator);
    return found == winners.end() ? nullptr : found->second;
  };
  FittedState fitted(variations, limits);
  // Accepts just the parts for which dnp will do a real lookup: those with a winner that has a
  // source object id.
  if (auto prepared = fitted.prepare(parts, [&](const auto& part) {
        const CompiledComponentRow* winner = winner_of(part.designator);
        return winner != nullptr && !winner->source_object_id.empty();
      });
      !prepared) {
    return platform::forward_error(prepared);
  }
  for (const auto& part : parts) {
    const CompiledComponentRow* winner = winner_of(part.designator);
    DesignComponent row;
    row.designator = part.designator;
    // A part without a winner keeps these starting values: fitted, and on a sheet with no name.
    bool dnp = false;
    std::string_view sheet;
    if (winner != nullptr) {
      sheet = file_name_of(*files, winner->physical_document_id);
      auto not_fitted = fitted.dnp(*winner);
      if (!not_fitted) return platform::forward_error(not_fitted);
      dnp = *not_fitted;
    }
    // Without a winner the pin count is 0, which passes the negative check, so the designator is
    // still classified.
    auto classification = classify_design_component(part.designator, winner ? winner->pin_count : 0);
    if (!classification) return platform::forward_error(classification);
    // The member is an optional inside an optional. Giving it a whole inner optional makes it
    // present even without a winner, with empty text; build_design_indexes skips such empty ids.
    // The source unique id below carries the same source object id.
    row.svg_id = std::optional<std::string>(winner ? winner->source_object_id : std::string());
    row.value = part.value;
    row.footprint = part.footprint;
    row.library_ref = part.library_ref;
    row.description = part.description;
    row.hierarchy = designator_parts(part.designator, sheet);
    row.classification = std::move(*classification);
    row.parameters = part.parameters;
    row.compiled_component_id = winner ? winner->id : std::string();
    row.source_unique_id = std::optional<std::string>(winner ? winner->source_object_id : std::string());
    row.source_unique_id_path = std::optional<std::string>(winner ? winner->source_unique_id_path : std::string());
    row.dnp = dnp;
    // The two flags are opposites and both are written out, so they must be set from the same
    // answer.
    row.fitted = !dnp;
    row.ambiguous_physical_designator = false;
    // Without a winner both designators fall back to the netlist's own, while the ids above and
    // the sheet id below stay empty.
    row.logical_designator = winner ? winner->logical_designator : part.designator;
    row.physical_designator = winner ? winner->physical_designator : part.designator;
    row.physical_sheet_id = winner ? winner->physical_document_id : std::string();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Being outside the netlist does not drop a component here: include_in_netlist is copied to the
// row, not tested. Components that share a designator each get a row, which the netlist route
// would fold into one.
DesignResult<std::vector<DesignComponent>> build_design_b0_compiled_components(
    const compiled_design::CompiledDesign& design, const std::vector<project::ManagedVariation>* variations,
    const project::DesignLimits& limits) {
  std::vector<const CompiledComponentRow*> order;
  if (!design.components.empty() && !platform::try_reserve(order, std::max<std::size_t>(4, design.components.size()))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "component_order", design.components.size()));
  }
  // Pointers are sorted rather than rows, so the compiled design keeps its own order.
  for (const CompiledComponentRow& component : design.components) order.push_back(&component);
  // Designators compare as text, so R10 comes before R2. A component without one sorts as empty
  // text, ahead of the others in its document, and is skipped in the row loop. Equal triples keep
  // their design order because the sort is stable. The keys have names of their own because
  // std::tie binds to variables, not to temporaries.
  std::stable_sort(order.begin(), order.end(), [](const CompiledComponentRow* a, const CompiledComponentRow* b) {
    const std::string_view ka = compiled_design::listing_designator(*a).value_or(""), kb = compiled_design::listing_designator(*b).value_or("");
    return std::tie(a->physical_document_id, ka, a->id) < std::tie(b->physical_document_id, kb, b->id);
  });
  auto files = index_physical_document_file_names(design.physical_documents);
  if (!files) return platform::forward_error(files);

  // The names of the flat nets that reach each terminal designator, once each, in byte order.
  std::unordered_map<std::string_view, std::vector<std::string_view>, core::StringHash, std::equal_to<>> component_nets;
  // Names are gathered in sets first because one net can reach a part through several pins: net
  // CLK on two pins of U1 gives U1 a single CLK. An allocation failure inside the step becomes the
  // error made by the second lambda.
  auto indexed = allocating_step(
      [&]() -> DesignResult<void> {
        std::unordered_map<std::string_view, std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>, core::StringHash,
                           std::equal_to<>>
            names;
        for (const auto& net : design.nets) {
          // Nets of another scope and nets without a name add nothing to a component's list.
          if (net.scope != kFlatNetScope || net.name.empty()) continue;
          for (const auto& terminal : net.terminals) {
            if (!terminal.designator.empty()) names[terminal.designator].insert(net.name);
          }
        }
        component_nets.reserve(names.size());
        for (auto& [designator, set] : names) {
          // A hash set has no fixed order; sorting here keeps the listed nets in the same order
          // from run to run.
          std::vector<std::string_view> list(set.begin(), set.end());
          std::sort(list.begin(), list.end());
          component_nets.emplace(designator, std::move(list));
        }
        return {};
      },
      [&] { return allocation_failed(kDesignB0Phase, "component_nets", 1); });
  if (!indexed) return platform::forward_error(indexed);

  std::vector<DesignComponent> rows;
  if (!order.empty() && !platform::try_reserve(rows, std::max<std::size_t>(4, order.size()))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "components", design.components.size()));
  }
  FittedState fitted(variations, limits);
  // The same designator test as in the row loop below, so a component that gets no row does not
  // cause the index to be built.
  if (auto prepared = fitted.prepare(order, [](const CompiledComponentRow* c) {
        return compiled_design::listing_designator(*c).has_value() && !c->source_object_id.empty();
      });
      !prepared) {
    return platform::forward_error(prepared);
  }
  for (const CompiledComponentRow* c : order) {
    const auto key = compiled_design::listing_designator(*c);
    // The row count can therefore be lower than the component count. With compile details on,
    // design_products reports the parts left out as diagnostics.
    if (!key) continue;
    auto not_fitted = fitted.dnp(*c);
    if (!not_fitted) return platform::forward_error(not_fitted);
    const std::string_view sheet = file_name_of(*files, c->physical_document_id);
    std::vector<std::string> nets;
    // The join is by designator alone, so two components that share one both receive its full net
    // list. A designator on no named flat net leaves the list empty.
    if (const auto found = component_nets.find(*key); found != component_nets.end()) {
      if (auto reserved = reserve_items(nets, found->second.size(), kDesignB0Phase, "component_nets"); !reserved) {
        return platform::forward_error(reserved);
      }
      nets.assign(found->second.begin(), found->second.end());
    }
    // A negative pin count in one component fails the whole build, not just its row.
    auto classification = classify_design_component(*key, c->pin_count);
    if (!classification) return platform::forward_error(classification);
    auto parameters = compiled_design::dedupe_component_parameters(c->parameters);
    // This step reports its error as plain text, so it is wrapped as an invariant failure of this
    // phase.
    if (!parameters) return std::unexpected(invariant_failed(kDesignB0Phase, std::string(parameters.error())));
    std::vector<SortedJsonObject::Entry> parameter_entries;
    if (auto reserved = reserve_items(parameter_entries, parameters->size(), kDesignB0Phase, "component_parameters");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& [name, value] : *parameters) parameter_entries.emplace_back(std::string(name), json_text(value));

    DesignComponent row;
    row.designator = std::string(*key);
    row.svg_id = std::optional<std::string>(c->source_object_id);
    row.value = c->value;
    row.footprint = c->footprint;
    row.library_ref = c->lib_reference;
    row.description = c->description;
    row.hierarchy = designator_parts(*key, sheet);
    row.classification = std::move(*classification);
    row.parameters = SortedJsonObject::from_entries(std::move(parameter_entries));
    row.compiled_component_id = c->id;
    row.source_unique_id = std::optional<std::string>(c->source_object_id);
    row.source_unique_id_path = std::optional<std::string>(c->source_unique_id_path);
    row.dnp = *not_fitted;
    row.fitted = !*not_fitted;
    // Of the members from here down, the netlist route fills only the logical and physical
    // designators and the physical sheet id; the others keep their defaults there.
    row.annotation_locked = c->annotation_locked;
    row.annotation_state = c->annotation_state;
    row.component_kind = c->component_kind;
    row.component_kind_value = c->component_kind_value;
    row.current_part_id = c->current_part_id;
    row.design_item_id = c->design_item_id;
    row.exclude_from_bom = c->exclude_from_bom;
    row.id = c->id;
    row.include_in_netlist = c->include_in_netlist;
    row.logical_designator = c->logical_designator;
    row.nets = std::move(nets);
    row.part_count = c->part_count;
    row.physical_designator = c->physical_designator;
    row.physical_sheet_id = c->physical_document_id;
    row.pin_count = c->pin_count;
    row.sheet = std::string(sheet);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace norvex::design::internal::design_parts
