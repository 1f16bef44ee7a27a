/*
 * Turns a compiled design into netlist rows, with the costly work held back until cheap checks
 * have passed. Sizes are compared with the limits first, then nets are selected, then a resolution
 * context of lookup indexes is built from the whole design. A preflight walks the selected data
 * and charges its texts and resolutions to a budget, and the component and net rows are copied out
 * after that. The preflight and the row building read the same context, and the selected nets are
 * held as pointers into the design, so the design must stay unchanged throughout. A failure at any
 * stage ends the build with an error and no partial netlist.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/component_parameters.hpp"
#include "design/internal/compiled_design/harness_linked_flat_net.hpp"
#include "design/internal/compiled_design/netlist_parts/netlist_nets.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

namespace {

// Nets of any other scope are dropped when the netlist's nets are selected, though they still
// count toward the size totals.
constexpr std::string_view kFlatScope = "compiled_flat";

// Fixes the phase for the totals below, so a caller names just the resource that an error should
// carry.
DesignResult<void> add_netlist_count(std::uint64_t& total, std::uint64_t amount, std::string_view resource) {
  return add_checked(total, amount, kNetlistPhase, resource);
}

// Gives a result, not a yes or no: a failed result means the count was refused, and success lets
// the caller go on.
DesignResult<void> over_limit(std::uint64_t count, std::uint64_t limit, std::string_view resource) {
  return check_ceiling(count, limit, kNetlistPhase, resource);
}

// Steps 2 to 5: the design's sizes against the ceilings, from list lengths alone.
DesignResult<void> check_netlist_sizes(const CompiledDesign& design, const project::DesignLimits& limits) {
  // These two counts need no walk, so a design with too many rows is refused before the loops
  // below run over them.
  if (auto c = over_limit(design.components.size(), limits.components, "components"); !c) return c;
  if (auto c = over_limit(design.nets.size(), limits.compiled_nets, "compiled_nets"); !c) return c;
  std::uint64_t parameters = 0;
  // A shared total, fed by component parameters here and by net aliases and physical document ids
  // in the net loop.
  std::uint64_t source_fields = 0;
  std::uint64_t part_aliases = 0;
  for (const CompiledComponentRow& component : design.components) {
    if (auto c = add_netlist_count(parameters, component.parameters.size(), "component_parameters"); !c) return c;
    if (auto c = add_netlist_count(source_fields, component.parameters.size(), "projection_source_fields"); !c) return c;
    // Parameters were added above, so a component skipped here still counts for them. The test
    // also keeps part counts below one away from the unsigned cast further down.
    if (component.display_designator.empty() || component.part_count <= 1) continue;
    std::uint64_t names = 0;
    const std::string_view all[] = {component.logical_designator, component.physical_designator,
                                    component.display_designator};
    // Counts distinct, non-empty names by searching just the entries before the current one. With
    // U1, U1 and U1A the second is found at index 0 and skipped, which leaves 2 names; a part
    // count of 4 then gives 8 aliases.
    for (std::size_t i = 0; i < 3; ++i) {
      if (!all[i].empty() && std::find(all, all + i, all[i]) == all + i) ++names;
    }
    std::uint64_t aliases = 0;
    // The product lands in aliases; a true return means it did not fit in 64 bits, so the value
    // must not be added to the total.
    if (core::mul_wraps(names, static_cast<std::uint64_t>(component.part_count), &aliases)) {
      return std::unexpected(arithmetic_overflow(kNetlistPhase, "component_part_aliases", "checked_mul"));
    }
    if (auto c = add_netlist_count(part_aliases, aliases, "component_part_aliases"); !c) return c;
  }
  std::uint64_t terminals = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t items = 0;
  // All nets are counted here, including those the selection later leaves out, so the ceilings
  // apply to the design and not to the finished netlist.
  for (const CompiledNetRow& net : design.nets) {
    if (auto c = add_netlist_count(terminals, net.terminals.size(), "terminals"); !c) return c;
    if (auto c = add_netlist_count(endpoints, net.endpoints.size(), "endpoints"); !c) return c;
    if (auto c = add_netlist_count(items, net.items.size(), "net_items"); !c) return c;
    if (auto c = add_netlist_count(source_fields, net.aliases.size(), "projection_source_fields"); !c) return c;
    if (auto c = add_netlist_count(source_fields, net.physical_document_ids.size(), "projection_source_fields"); !c) return c;
  }
  if (auto c = over_limit(terminals, limits.terminals, "terminals"); !c) return c;
  if (auto c = over_limit(endpoints, limits.endpoints, "endpoints"); !c) return c;
  if (auto c = over_limit(items, limits.net_items, "net_items"); !c) return c;
  // Both totals share one ceiling, and the second includes the first, so this order decides which
  // resource is reported. With a ceiling of 10, 11 parameters fail here, while 8 parameters and 3
  // net aliases pass here and fail on the next line with 11.
  if (auto c = over_limit(parameters, limits.total_source_field_pairs, "component_parameters"); !c) return c;
  if (auto c = over_limit(source_fields, limits.total_source_field_pairs, "projection_source_fields"); !c) return c;
  return over_limit(part_aliases, limits.component_body_evidence, "component_part_aliases");
}

// The identity an endpoint or item adds to the single-terminal test, or nothing.
std::optional<std::string_view> semantic_object_identity(std::string_view kind, bool removed,
                                                         std::initializer_list<std::string_view> candidates) {
  // No value means the object adds nothing to the test, whatever ids it has.
  if (kind == "harness_entry" || kind == "junction" || kind == "wire") return std::nullopt;
  // A live pin or terminal adds nothing, but a removed one goes on to the candidates and does
  // count.
  if (!removed && (kind == "pin" || kind == "terminal")) return std::nullopt;
  for (std::string_view candidate : candidates) {
    if (!candidate.empty()) return candidate;
  }
  // An object without any id still counts, under the empty identity. This differs from no value:
  // several such objects in the same set share one entry, yet that entry is enough to be a second
  // identity beside the terminal.
  return std::string_view();
}

// Step 7: the resolution context.
DesignResult<void> build_resolution_context(const CompiledDesign& design, const project::DesignLimits& limits,
                                            NetlistResolutionContext& context) {
  if (auto reserved = reserve_items(context.designator_display_index, design.components.size(), kNetlistPhase, "designator_display_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (!platform::try_allocating([&] {
    for (const CompiledComponentRow& component : design.components) {
      if (!component.display_designator.empty()) context.designator_display_index.insert(component.display_designator);
    }
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, "designator_display_index", design.components.size()));
  }
  // Has to be filled before the source object loop below, which skips components whose page is not
  // in this set.
  if (!platform::try_allocating([&] {
    context.designator_physical_document_index.reserve(design.physical_documents.size());
    for (const CompiledPhysicalDocumentRow& document : design.physical_documents) {
      context.designator_physical_document_index.insert(document.id);
    }
  })) {
    return std::unexpected(
        allocation_failed(kNetlistPhase, "designator_physical_document_index", design.physical_documents.size()));
  }
  for (const CompiledComponentRow& component : design.components) {
    // A key with an empty page or designator could not tell components apart, and an empty id
    // would give the lookup nothing to return.
    if (component.id.empty() || component.physical_document_id.empty() || component.display_designator.empty()) continue;
    if (auto entered = record_unique_occurrence(context.component_identity_index,
                                                PageTextKey{component.physical_document_id, component.display_designator},
                                                component.id, "component_identity_index");
        !entered) {
      return entered;
    }
  }
  if (!platform::try_allocating([&] {
    context.source_page_index.reserve(design.physical_documents.size());
    for (const CompiledPhysicalDocumentRow& document : design.physical_documents) {
      // If two documents share an id, the file name of the later one replaces the earlier.
      context.source_page_index.insert_or_assign(std::string_view(document.id), std::string_view(document.file_name));
    }
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, "source_page_index", design.physical_documents.size()));
  }
  // One budget spans both passes below, so primary and secondary aliases draw on the same
  // allowance.
  AliasBudget aliases{limits};
  // Physical and display designators of all components are registered as primary before the next
  // loop adds any logical designator as secondary.
  for (const CompiledComponentRow& component : design.components) {
    if (component.display_designator.empty()) continue;
    if (auto registered = register_designator_aliases(
            context, component, {component.physical_designator, component.display_designator}, ResolverTarget::Primary,
            aliases);
        !registered) {
      return registered;
    }
  }
  for (const CompiledComponentRow& component : design.components) {
    if (component.display_designator.empty()) continue;
    if (auto registered = register_designator_aliases(context, component, {component.logical_designator},
                                                      ResolverTarget::Secondary, aliases);
        !registered) {
      return registered;
    }
  }
  for (const CompiledComponentRow& component : design.components) {
    if (component.physical_document_id.empty() || component.source_object_id.empty() ||
        component.display_designator.empty() ||
        !context.designator_physical_document_index.contains(component.physical_document_id)) {
      continue;
    }
    // The same page and source object key serves both indexes, so one occurrence can be looked up
    // for its designator and for its component id.
    const PageTextKey key{component.physical_document_id, component.source_object_id};
    if (auto entered = record_unique_occurrence(context.designator_occurrence_uid_index, key,
                                                component.display_designator, "designator_occurrence_uid_index");
        !entered) {
      return entered;
    }
    // Tested after the first index was filled: a component without an id can still be found by its
    // designator, but has no entry in the component id index.
    if (component.id.empty()) continue;
    if (auto entered = record_unique_occurrence(context.component_occurrence_uid_index, key, component.id,
                                                "component_occurrence_uid_index");
        !entered) {
      return entered;
    }
  }
  // Comes last because the resolver it calls is given the very context being filled, with the
  // indexes from the steps above already in place. It covers all nets, not just those kept for the
  // netlist.
  for (const CompiledNetRow& net : design.nets) {
    for (const CompiledNetTerminal& terminal : net.terminals) {
      // Zero stands for no occurrence key; entering it would put unrelated terminals of a page
      // under one key.
      if (terminal.occurrence_key == 0) continue;
      const auto page = physical_document_of_identity(context, terminal.id);
      if (!page) continue;
      const std::string_view designator = resolve_occurrence_designator(
          context, terminal.designator, *page, terminal.component_uid, terminal.occurrence_key);
      if (auto entered = record_unique_occurrence(context.designator_occurrence_pin_index,
                                                  PageNumberKey{*page, terminal.occurrence_key}, designator,
                                                  "designator_occurrence_pin_index");
          !entered) {
        return entered;
      }
    }
  }
  return {};
}

// Step 8: every text the rows will copy and every resolution they will make, charged first.
DesignResult<void> preflight_netlist(const CompiledDesign& design, const std::vector<const CompiledNetRow*>& kept,
                                     const NetlistResolutionContext& context, NetlistBudget& budget) {
  // Uses the same netlist_lists filter as build_netlist_components, so unlisted components cost
  // nothing. A text field newly copied there needs its charge added here, or it would bypass the
  // budget.
  for (const CompiledComponentRow& c : design.components) {
    if (!netlist_lists(c)) continue;
    for (std::string_view text : {std::string_view(c.id), std::string_view(c.display_designator),
                                  std::string_view(c.logical_designator), std::string_view(c.physical_designator),
                                  std::string_view(c.physical_document_id), std::string_view(c.value),
                                  std::string_view(c.footprint), std::string_view(c.lib_reference),
                                  std::string_view(c.description)}) {
      if (auto charged = charge_netlist_text(budget, text); !charged) return charged;
    }
    // Deduplicated in the same way as when the rows are built, so a parameter dropped as a
    // duplicate is not charged.
    auto parameters = dedupe_component_parameters(c.parameters);
    if (!parameters) return std::unexpected(allocation_failed(kNetlistPhase, "component_parameters", c.parameters.size()));
    for (const ParameterPair& pair : *parameters) {
      if (auto charged = charge_netlist_text(budget, pair.name); !charged) return charged;
      if (auto charged = charge_netlist_text(budget, pair.value); !charged) return charged;
    }
  }
  for (const CompiledNetRow* net : kept) {
    // Built per net from its terminals; the endpoint resolution and the graphical link preflight
    // further down both depend on it.
    auto indexes = build_net_terminal_indexes(*net, context);
    if (!indexes) return platform::forward_error(indexes);
    if (auto charged = charge_netlist_text(budget, net->name); !charged) return charged;
    if (auto charged = charge_netlist_text(budget, net->id); !charged) return charged;
    for (const std::string& sheet : net->physical_document_ids) {
      if (auto charged = charge_netlist_text(budget, sheet); !charged) return charged;
    }
    // Starts empty for each net, so a designator and pin that also occur on another net are
    // charged again there.
    DesignatorPinSet pairs;
    for (const CompiledNetTerminal& terminal : net->terminals) {
      // Charged before the lookup and before duplicates are known. If pin 3 of U1 is listed twice
      // on a net, that costs two resolutions but one set of texts.
      if (auto charged = charge_netlist_resolution(budget); !charged) return charged;
      const std::string_view designator = resolve_terminal_designator(context, terminal);
      const std::string_view component = resolve_terminal_component_id(context, terminal, designator);
      bool first = false;
      // The insertion may allocate, so it runs inside the guard, whose own result reports just
      // whether allocation worked; whether the pair was new comes out through the captured flag.
      // The key uses the resolved designator, not the terminal's raw one.
      if (!platform::try_allocating([&] { first = pairs.insert(DesignatorPinKey{designator, terminal.pin}).second; })) {
        return std::unexpected(allocation_failed(kNetlistPhase, "terminal_preflight_dedupe", 1));
      }
      if (!first) continue;
      for (std::string_view text : {component, designator, std::string_view(terminal.pin),
                                    std::string_view(terminal.pin_name), std::string_view(terminal.component_uid),
                                    std::string_view(terminal.pin_uid)}) {
        if (auto charged = charge_netlist_text(budget, text); !charged) return charged;
      }
    }
    if (auto charged = preflight_net_aliases(*net, budget); !charged) return charged;
    for (const CompiledNetEndpoint& endpoint : net->endpoints) {
      if (auto charged = charge_netlist_resolution(budget); !charged) return charged;
      const std::string_view designator = resolve_endpoint_designator(context, *indexes, endpoint);
      // Just endpoints with the role "pin" get a component id; for other roles an empty text takes
      // its place in the charges.
      const std::string_view component =
          endpoint.role == "pin" ? resolve_endpoint_component_id(context, *indexes, endpoint, designator)
                                 : std::string_view();
      for (std::string_view text : {std::string_view(endpoint.id), std::string_view(endpoint.role),
                                    std::string_view(endpoint.element_id), std::string_view(endpoint.object_id),
                                    std::string_view(endpoint.name), component, designator,
                                    std::string_view(endpoint.pin), std::string_view(endpoint.pin_name)}) {
        if (auto charged = charge_netlist_text(budget, text); !charged) return charged;
      }
    }
    if (auto charged = preflight_graphical_artifact_links(*net, context, *indexes, budget); !charged) return charged;
  }
  return {};
}

}  // namespace

// Tells whether a net with one terminal touches anything else, by counting distinct identities
// among the terminal, endpoints and items. The net must have at least one terminal, because the
// first is read unchecked. Terminal t1 with a wire and a live pin gives 1 identity and false;
// adding an item of a kind that counts, with object id p7, gives 2 and true.
DesignResult<bool> single_terminal_net_has_evidence(const CompiledNetRow& net) {
  // Room for the worst case, in which all endpoints and items plus the terminal land in the same
  // set.
  const std::uint64_t room = net.endpoints.size() + net.items.size() + 1;
  NameSet active;
  NameSet removed;
  if (auto reserved = reserve_items(active, room, kNetlistPhase, "semantic_active_items"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(removed, room, kNetlistPhase, "semantic_removed_items"); !reserved) {
    return platform::forward_error(reserved);
  }
  const CompiledNetTerminal& terminal = net.terminals.front();
  // Declared outside the branch because terminal_identity may become a view of it, and that view
  // is still used after the branch ends.
  std::string joined;
  std::string_view terminal_identity = terminal.id;
  if (terminal_identity.empty()) {
    // The extra one is for the zero byte between the parts: U1 and pin 3 need 2 + 1 + 1 = 4 bytes.
    // Without that separator they would read U13, which could equal some object's own id.
    auto length = checked_add(terminal.designator.size(), terminal.pin.size() + 1, kNetlistPhase,
                              "semantic_terminal_identity");
    if (!length) return platform::forward_error(length);
    auto text = reserve_text(*length, kNetlistPhase, "semantic_terminal_identity");
    if (!text) return platform::forward_error(text);
    joined = std::move(*text);
    // These appends run outside the allocation guard and rely on the length reserved above, so the
    // two must change together.
    joined.append(terminal.designator).push_back('\0');
    joined.append(terminal.pin);
    terminal_identity = joined;
  }
  if (!platform::try_allocating([&] {
    active.insert(terminal_identity);
    const auto add = [&](std::string_view kind, bool is_removed, std::initializer_list<std::string_view> candidates) {
      if (const auto identity = semantic_object_identity(kind, is_removed, candidates)) {
        (is_removed ? removed : active).insert(*identity);
      }
    };
    // Endpoints carry no removed flag and count as live, so those with the role "pin" or
    // "terminal" add nothing. The candidates run from object id to element id to own id, and the
    // first non-empty one wins; an endpoint and a live item of the same object thus merge into one
    // identity.
    for (const CompiledNetEndpoint& e : net.endpoints) add(e.role, false, {e.object_id, e.element_id, e.id});
    for (const CompiledNetItem& i : net.items) add(i.kind, i.removed, {i.object_id, i.element_id, i.id});
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, "semantic_object_identity", 1));
  }
  // The terminal itself accounts for one entry, so a single further identity is enough. An
  // identity that is both live and removed sits in both sets and counts twice.
  return active.size() + removed.size() > 1;
}

// Makes one row per listed component, in input order, with texts copied so that the rows own them.
// Any failed copy or page lookup discards the rows made so far.
DesignResult<std::vector<NetlistComponent>> build_netlist_components(const std::vector<CompiledComponentRow>& components,
                                                                     const NetlistResolutionContext& context,
                                                                     std::uint64_t components_ceiling) {
  std::vector<const CompiledComponentRow*> included;
  std::uint64_t count = 0;
  for (const CompiledComponentRow& c : components) {
    if (netlist_lists(c)) ++count;
  }
  // Compares the listed components alone with the ceiling, before any memory is reserved for them.
  if (count > components_ceiling) return std::unexpected(limit_exceeded(kNetlistPhase, "components", count, components_ceiling));
  std::vector<NetlistComponent> rows;
  if (auto r = reserve_items(included, count, kNetlistPhase, "components"); !r) return platform::forward_error(r);
  if (auto r = reserve_items(rows, count, kNetlistPhase, "components"); !r) return platform::forward_error(r);
  for (const CompiledComponentRow& c : components) {
    // Stores addresses of the caller's rows, so the input list must not change while the second
    // loop reads them.
    if (netlist_lists(c)) included.push_back(&c);
  }
  for (const CompiledComponentRow* c : included) {
    auto pairs = dedupe_component_parameters(c->parameters);
    if (!pairs) return std::unexpected(allocation_failed(kNetlistPhase, "component_parameters", c->parameters.size()));
    std::vector<NetlistParameterMap::Entry> entries;
    if (auto r = reserve_items(entries, pairs->size(), kNetlistPhase, "component_parameters", c->parameters.size()); !r) {
      return platform::forward_error(r);
    }
    for (const ParameterPair& pair : *pairs) {
      auto name = try_copy_string(pair.name, kNetlistPhase, "component_parameter_name");
      if (!name) return platform::forward_error(name);
      auto value = try_copy_string(pair.value, kNetlistPhase, "component_parameter_value");
      if (!value) return platform::forward_error(value);
      // Values are stored as JSON strings without conversion, so a parameter of 10 stays the text
      // "10" and does not become a number.
      entries.emplace_back(std::move(*name), core::JsonValue::string(std::move(*value)));
    }
    NetlistComponent row;
    row.parameters = NetlistParameterMap::from_entries(std::move(entries));
    const auto copy = [](std::string_view text, std::string_view resource) {
      return try_copy_string(text, kNetlistPhase, resource);
    };
    // For fields that are always present: an empty source text becomes an empty string.
    const auto copy_into = [&](std::string& target, std::string_view text, std::string_view resource) -> DesignResult<void> {
      auto copied = copy(text, resource);
      if (!copied) return platform::forward_error(copied);
      target = std::move(*copied);
      return {};
    };
    const auto copy_present = [&](std::optional<std::string>& target, std::string_view text,
                                  std::string_view resource) -> DesignResult<void> {
      // An empty source leaves the optional unset, so a missing logical or physical designator
      // differs from an empty value in the row.
      if (text.empty()) return {};
      auto copied = copy(text, resource);
      if (!copied) return platform::forward_error(copied);
      target = std::move(*copied);
      return {};
    };
    if (auto r = copy_into(row.component_id, c->id, "component_id"); !r) return platform::forward_error(r);
    if (auto r = copy_into(row.designator, c->display_designator, "component_designator"); !r) {
      return platform::forward_error(r);
    }
    if (auto r = copy_present(row.logical_designator, c->logical_designator, "component_logical_designator"); !r) {
      return platform::forward_error(r);
    }
    if (auto r = copy_present(row.physical_designator, c->physical_designator, "component_physical_designator"); !r) {
      return platform::forward_error(r);
    }
    auto page = lookup_source_page_file(context, c->physical_document_id);
    if (!page) return platform::forward_error(page);
    row.source_page = std::move(*page);
    // Each entry ties a target field to its source text and to the resource name an error would
    // carry; keep the three in step when adding a field.
    for (const auto& [target, text, resource] :
         {std::tuple{&row.value, std::string_view(c->value), std::string_view("component_value")},
          std::tuple{&row.footprint, std::string_view(c->footprint), std::string_view("component_footprint")},
          std::tuple{&row.library_ref, std::string_view(c->lib_reference), std::string_view("component_library_ref")},
          std::tuple{&row.description, std::string_view(c->description), std::string_view("component_description")}}) {
      if (auto r = copy_into(*target, text, resource); !r) return platform::forward_error(r);
    }
    row.component_kind_value = c->component_kind_value;
    row.exclude_from_bom = c->exclude_from_bom;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Runs the stages in a fixed order, as each relies on the one before: selection needs checked
// sizes, the preflight needs the selected nets and the context, and the copying needs the charges
// to have passed.
DesignResult<CompiledDesignNetlist> build_compiled_design_netlist(const CompiledDesign& design,
                                                                  const project::DesignLimits& limits) {
  // Comes first because the later checks and budgets take these limits as given.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  if (auto checked = check_netlist_sizes(design, limits); !checked) return platform::forward_error(checked);

  // The flattened nets the netlist keeps.
  std::vector<const CompiledNetRow*> kept;
  // Sized for all nets, the most the selection can keep, so the push_back below does not have to
  // grow the list.
  if (auto r = reserve_items(kept, design.nets.size(), kNetlistPhase, "compiled_net_index"); !r) {
    return platform::forward_error(r);
  }
  const HarnessLinkedFlatNets superseded(design);
  for (const CompiledNetRow& net : design.nets) {
    // Dropping nets without terminals here also upholds the precondition of
    // single_terminal_net_has_evidence, which reads the first terminal.
    if (net.scope != kFlatScope || is_superseded_flat_net(superseded, net) || net.terminals.empty()) continue;
    if (net.terminals.size() == 1) {
      auto evidence = single_terminal_net_has_evidence(net);
      if (!evidence) return platform::forward_error(evidence);
      // A lone terminal without evidence survives just when the design's option asks for single
      // pin nets; with evidence the net is kept whatever the option says.
      if (!*evidence && !design.options.netlist_single_pin_nets) continue;
    }
    kept.push_back(&net);
  }

  NetlistResolutionContext context;
  if (auto built = build_resolution_context(design, limits, context); !built) {
    return platform::forward_error(built);
  }
  NetlistBudget budget{limits};
  // Has to pass before the first row is copied, so a design over budget fails without the cost of
  // building rows.
  if (auto charged = preflight_netlist(design, kept, context, budget); !charged) {
    return platform::forward_error(charged);
  }

  CompiledDesignNetlist netlist;
  auto components = build_netlist_components(design.components, context, limits.components);
  if (!components) return platform::forward_error(components);
  netlist.components = std::move(*components);
  if (auto r = reserve_items(netlist.nets, kept.size(), kNetlistPhase, "compiled_nets"); !r) {
    return platform::forward_error(r);
  }
  // Rows follow the order of the kept nets, which is their order in the design. The link limit is
  // handed whole to each net's build.
  for (const CompiledNetRow* net : kept) {
    auto row = build_netlist_net(*net, context, limits.graphical_artifact_links);
    if (!row) return platform::forward_error(row);
    netlist.nets.push_back(std::move(*row));
  }
  return netlist;
}

}  // namespace norvex::design::internal::compiled_design::netlist_parts
