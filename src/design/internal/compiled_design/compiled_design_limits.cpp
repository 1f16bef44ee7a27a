/*
 * Measures a compiled design against the configured limits and returns the first refusal, or
 * success along with the string bytes charged. Row counts and cross references are summed and
 * compared first, then the diagnostics; after them the texts are charged in document order to one
 * running budget, and the nesting depth is judged last. A net's lengths are tallied together and
 * charged in one step when they pass, and text by text otherwise. Figures taken while the net rows
 * were built can stand in for walks over the nets, provided they match the rows and the limits in
 * force.
 */
#include "design/internal/compiled_design/compiled_design_limits.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "core/json_rows/row_texts.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/component_parameters.hpp"
#include "design/products.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design {

namespace {

constexpr std::string_view kLimitsPhase = "compiled_design_json";

DesignResult<void> check_count(std::uint64_t count, std::uint64_t limit, std::string_view resource) {
  return check_ceiling(count, limit, kLimitsPhase, resource);
}

// Adds into the caller's total, so several walks can feed one sum. No ceiling is compared here: a
// caller that has one does so through check_count once its walks have finished.
DesignResult<void> add_count(std::uint64_t& total, std::uint64_t amount, std::string_view resource) {
  return add_checked(total, amount, kLimitsPhase, resource);
}

// Adds the lengths of every list given to `total`, in order.
template <class... Lists>
DesignResult<void> add_lengths(std::uint64_t& total, std::string_view resource, const Lists&... lists) {
  // Starts out as success, so an empty list of arguments succeeds. The fold below stops at the
  // first addition that fails, and its error is what remains here to be returned.
  DesignResult<void> result;
  (void)((result = add_count(total, lists.size(), resource), result.has_value()) && ...);
  return result;
}

// `link_children`, when given, is the sum over the nets of their hierarchy links' child ids,
// which the nets are then not walked for.
DesignResult<void> add_internal_cross_references(const CompiledDesign& design, std::uint64_t& total,
                                                 const std::uint64_t* link_children) {
  // The fixed amounts below are added for each group and row whatever their strings hold. A group
  // with one row and three source net ids adds 1 + 3 + 2; if that row has two entries in its first
  // list and none in its second, it adds 2 + 0 + 8, which makes 16 for the group.
  constexpr std::string_view kResource = "total_cross_references";
  for (const CompiledLinkGroup& group : design.link_groups) {
    if (auto added = add_lengths(total, kResource, group.rows, group.source_net_ids); !added) return added;
    if (auto added = add_count(total, 2, kResource); !added) return added;
    for (const CompiledLinkRow& row : group.rows) {
      if (auto added = add_lengths(total, kResource, row.first_list, row.second_list); !added) return added;
      if (auto added = add_count(total, 8, kResource); !added) return added;
    }
  }
  for (const auto& document : design.logical_documents) {
    if (auto added = add_lengths(total, kResource, document.ports, document.harness_bundles); !added) return added;
    // The length of the bundle list was added above, so a bundle counts once for itself and then
    // once for each entry of its four lists.
    for (const HarnessBundleEndpoint& bundle : document.harness_bundles) {
      if (auto added = add_lengths(total, kResource, bundle.object_ids, bundle.signal_harness_ids,
                                   bundle.harness_connector_ids, bundle.member_names);
          !added) {
        return added;
      }
    }
  }
  for (const auto& symbol : design.sheet_symbols) {
    if (auto added = add_lengths(total, kResource, symbol.entries); !added) return added;
  }
  // Nothing but the nets remains to be counted at this point, so a given sum can end the function
  // here. The walk below reaches the same total when the sum stands for the same nets.
  if (link_children != nullptr) return add_count(total, *link_children, kResource);
  for (const auto& net : design.nets) {
    if (net.hierarchy_link) {
      if (auto added = add_lengths(total, kResource, net.hierarchy_link->child_ids); !added) return added;
    }
  }
  return {};
}

// The sums the builder of the net rows took of them, when they stand for these rows.
const NetRowCounts* given_net_counts(const CompiledDesign& design, const NetRowTextBytes& figures) {
  // The size test alone would not do, since a design without nets matches figures that were never
  // filled in; the counts must be present too. The text limit plays no part, as these are counts
  // of entries and not lengths of texts. The pointer leads into `figures`, which must outlive its
  // use.
  return figures.counts && figures.written.size() == design.nets.size() ? &*figures.counts : nullptr;
}

// Covers the id lists of documents and sheet symbols only. The nets' references are left to the
// callers, which take them either from the builder's sums or from NetRowCounts::of, and adding
// them here as well would count them twice.
DesignResult<void> add_row_cross_references(const CompiledDesign& design, std::uint64_t& total) {
  constexpr std::string_view kResource = "total_cross_references";
  for (const auto& document : design.logical_documents) {
    if (auto added = add_lengths(total, kResource, document.sheet_symbol_ids, document.parent_sheet_symbol_ids); !added) {
      return added;
    }
  }
  for (const auto& document : design.physical_documents) {
    if (auto added = add_lengths(total, kResource, document.child_ids, document.component_ids); !added) return added;
  }
  for (const auto& symbol : design.sheet_symbols) {
    if (auto added = add_lengths(total, kResource, symbol.child_candidate_logical_document_ids,
                                 symbol.child_physical_document_ids);
        !added) {
      return added;
    }
  }
  return {};
}

// The texts the document will carry, each held to the ceiling on one text and the running total.
class TextBudget {
 public:
  explicit TextBudget(const project::DesignLimits& limits)
      : limits_(limits),
        total_{CountRule{kLimitsPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                         limits.total_generated_string_bytes}} {}

  // Charging in turn always comes down to this call. The size is in bytes and not in characters,
  // so a text of three two-byte characters is charged as six.
  DesignResult<void> text(std::string_view text) {
    return charge_text(total_, text.size(), TextCharge{limits_.generated_string_bytes, "generated_string_bytes", {}});
  }
  // An absent text charges nothing and succeeds.
  DesignResult<void> optional(const std::optional<std::string>& text) { return text ? this->text(*text) : DesignResult<void>{}; }
  DesignResult<void> texts(std::initializer_list<std::string_view> texts) { return each_text(texts); }
  // The same for the fields of a row, read in place.
  template <class... Texts>
  DesignResult<void> fields(const Texts&... texts) {
    DesignResult<void> result;
    (void)((result = text(std::string_view(texts)), result.has_value()) && ...);
    return result;
  }
  // Takes pointers because a braced list of the optionals themselves would copy their strings.
  // Each pointer is followed without a test, so none may be null.
  DesignResult<void> optionals(std::initializer_list<const std::optional<std::string>*> texts) {
    for (const auto* t : texts) {
      if (auto charged = optional(*t); !charged) return charged;
    }
    return {};
  }
  template <class... Lists>
  DesignResult<void> lists(const Lists&... lists) {
    DesignResult<void> result;
    (void)((result = list(lists), result.has_value()) && ...);
    return result;
  }
  template <class Texts>
  DesignResult<void> list(const Texts& texts) {
    return each_text(texts);
  }
  // Only the code, the message and the source id count towards the budget.
  // LengthTally::diagnostics must read the same three, or a net charged at once would reach a
  // different total from one charged in turn.
  DesignResult<void> diagnostics(const std::vector<DesignDiagnostic>& diagnostics) {
    for (const DesignDiagnostic& d : diagnostics) {
      if (auto charged = texts({d.code, d.message}); !charged) return charged;
      if (auto charged = optional(d.source_id); !charged) return charged;
    }
    return {};
  }

  // "compile" and "debug": the object stands at depth 1, its values at depth 2.
  DesignResult<void> json_map(const CompileSummaryMap& map) {
    // Stands before the loop so that an empty map is judged as well: with a nesting limit of 1 the
    // map is refused even though it has no values.
    if (auto nested = values_nest(2); !nested) return nested;
    for (const auto& [name, value] : map) {
      if (auto charged = text(name); !charged) return charged;
      if (auto charged = json_value(value, 2); !charged) return charged;
    }
    return {};
  }
  // "compile": the statistics' names and texts as they are written, a group's members at depth 3.
  DesignResult<void> statistics(const RecordedCompileStatistics& recorded) {
    if (auto nested = values_nest(2); !nested) return nested;
    const auto* held = std::get_if<core::json_rows::InNameOrder<CompileStatistics>>(&recorded);
    // When the record holds its other form there are no texts to read here, so it is subject to
    // the depth test above and charges nothing.
    if (held == nullptr) return {};
    // The callbacks below can answer the walk only with true or false, so each leaves its full
    // result here. A false answer asks the walk to stop, and the refusal behind it is then still
    // in place to be returned.
    DesignResult<void> result;
    core::json_rows::for_each_row_text(
        *held, 2, [&](std::string_view t) { return (result = text(t)).has_value(); },
        [&](std::size_t depth) { return (result = values_nest(depth)).has_value(); });
    return result;
  }
  // Charges texts at once when each passes the ceiling on one text and their sum the ceiling on
  // all: the total the texts would reach charged in turn. Anything else charges nothing, for the
  // texts to be charged in turn.
  bool charge_passing(const TextLengths& lengths) {
    return GeneratedTexts{total_.used, limits_.generated_string_bytes, total_.rule.limit,
                          {kLimitsPhase, total_.rule.overflow_resource}}
        .charge_passing(lengths);
  }
  std::uint64_t used() const { return total_.used; }

 private:
  // A value standing at `depth`, refused past the ceiling on nesting.
  DesignResult<void> values_nest(std::uint64_t depth) const {
    // A value standing exactly at the limit is accepted; only one beyond it is refused.
    if (depth > limits_.json_recursion_depth) {
      return std::unexpected(limit_exceeded(kLimitsPhase, "json_recursion_depth", depth, limits_.json_recursion_depth));
    }
    return {};
  }
  // A value judged by the depth of the container that holds it.
  DesignResult<void> json_value(const core::JsonValue& value, std::uint64_t depth) {
    // Must come before any descent, because it is what bounds the recursion: a value nested too
    // deeply is refused before its members are visited. For a debug value of [[1]], the outer
    // array is judged at depth 2, the inner one at 3 and the number at 4, so a limit of 3 refuses
    // it, while [[]] would pass.
    if (auto nested = values_nest(depth); !nested) return nested;
    if (value.is_string()) return text(value.as_string());
    // An empty array has no elements to judge one level down, so it needs no more depth than a
    // plain value. Numbers, booleans and nulls likewise pass with the depth test alone and charge
    // no text.
    if (value.is_array() && !value.as_array().empty()) {
      auto inner = checked_add(depth, 1, kLimitsPhase, "json_recursion_depth");
      if (!inner) return platform::forward_error(inner);
      for (const core::JsonValue& element : value.as_array()) {
        if (auto charged = json_value(element, *inner); !charged) return charged;
      }
    } else if (value.is_object()) {
      for (const auto& [name, member] : value.as_object()) {
        // The name is charged before the depth of its value is judged, so if both would be refused
        // the error is about the name's text.
        if (auto charged = text(name); !charged) return charged;
        auto inner = checked_add(depth, 1, kLimitsPhase, "json_recursion_depth");
        if (!inner) return platform::forward_error(inner);
        if (auto charged = json_value(member, *inner); !charged) return charged;
      }
    }
    return {};
  }

  // Each text in turn: a refusal names the first text to cross a ceiling and the total it reaches.
  template <class Texts>
  DesignResult<void> each_text(const Texts& texts) {
    for (const auto& t : texts) {
      if (auto charged = text(t); !charged) return charged;
    }
    return {};
  }

  // Held by reference, so the limits given to the constructor must outlive the budget.
  const project::DesignLimits& limits_;
  RunningCount total_;
};

// The lengths a net's texts add to the budget, and the longest of them, read the way the budget
// reads them. A net whose texts all pass is charged their sum at once: the budget would reach the
// same total one text at a time, and only a net that crosses a ceiling is charged text by text,
// so that its refusal names the text and the total it would.
class LengthTally : public TextLengths {
 public:
  // The methods of this class mirror those of TextBudget so that the charge_net templates accept
  // either one. They succeed whatever the length, which means a tally reads a net to its end where
  // a budget may stop early.
  DesignResult<void> text(std::string_view text) {
    add(text.size());
    return {};
  }
  DesignResult<void> optional(const std::optional<std::string>& text) {
    if (text) add(text->size());
    return {};
  }
  DesignResult<void> texts(std::initializer_list<std::string_view> texts) {
    for (const std::string_view t : texts) add(t.size());
    return {};
  }
  // Only each field's length is read, not where its bytes stand.
  template <class... Texts>
  DesignResult<void> fields(const Texts&... texts) {
    (add(std::string_view(texts).size()), ...);
    return {};
  }
  DesignResult<void> optionals(std::initializer_list<const std::optional<std::string>*> texts) {
    for (const auto* t : texts) (void)optional(*t);
    return {};
  }
  template <class... Lists>
  DesignResult<void> lists(const Lists&... lists) {
    (list(lists), ...);
    return {};
  }
  template <class Texts>
  DesignResult<void> list(const Texts& texts) {
    for (const auto& t : texts) add(std::string_view(t).size());
    return {};
  }
  // Reads the parts that TextBudget::diagnostics charges, an absent source id adding nothing.
  DesignResult<void> diagnostics(const std::vector<DesignDiagnostic>& diagnostics) {
    for (const DesignDiagnostic& d : diagnostics) {
      (void)texts({d.code, d.message});
      (void)optional(d.source_id);
    }
    return {};
  }
};

// The texts of one net, charged to `budget` (a TextBudget or a LengthTally) in the document's order.
template <class Budget>
DesignResult<void> charge_net(Budget& budget, const CompiledNetRow& net) {
  // The tally and the charging in turn share this function, so a field added here enters both. It
  // must also enter the builder's figure for the net, which replaces this walk when given;
  // otherwise the total would depend on whether figures were at hand. Moving a field changes which
  // text a refusal names.
  if (auto c = budget.fields(net.id, net.name, net.scope, net.parent_net_id, net.child_net_id); !c) return c;
  if (auto c = budget.optionals({&net.original_name, &net.override_name, &net.logical_document_id}); !c) return c;
  if (auto c = budget.lists(net.physical_document_ids, net.aliases, net.listed_terminal_ids(),
                            net.listed_endpoint_ids(), net.listed_item_ids(), net.source_net_ids, net.link_ids);
      !c) {
    return c;
  }
  for (const CompiledNetTerminal& t : net.terminals) {
    if (auto c = budget.fields(t.id, t.designator, t.pin, t.pin_name, t.pin_type); !c) return c;
  }
  for (const CompiledNetEndpoint& e : net.endpoints) {
    if (auto c = budget.fields(e.id, e.role, e.element_id, e.object_id, e.name, e.parent_id, e.designator, e.pin,
                               e.pin_name);
        !c) {
      return c;
    }
  }
  for (const CompiledNetItem& i : net.items) {
    if (auto c = budget.fields(i.id, i.kind, i.name, i.parent_id, i.element_id, i.object_id, i.designator, i.pin,
                               i.pin_name, i.physical_document_id);
        !c) {
      return c;
    }
  }
  return budget.diagnostics(net.diagnostics);
}

// The texts of one net that only the internal part of the document carries, in its order.
template <class Budget>
DesignResult<void> charge_internal_net(Budget& budget, const CompiledNetRow& net) {
  // These fields stay out of charge_net because they count only when the internal part is
  // included. They are charged after the internal texts of link groups, documents and sheet
  // symbols, and not next to the net's other texts.
  for (const CompiledNetTerminal& t : net.terminals) {
    if (auto c = budget.fields(t.component_uid, t.pin_uid, t.legacy_display_designator); !c) return c;
  }
  if (net.hierarchy_link) {
    const CompiledNetHierarchyLink& link = *net.hierarchy_link;
    if (auto c = budget.fields(link.parent_entry, link.link_name, link.child_name, link.match_kind); !c) return c;
    if (auto c = budget.list(link.child_ids); !c) return c;
  }
  return {};
}

// `internal`, when given, tallies the nets' internal texts on the same walk, while each net is
// at hand, for charge_internal_strings. `charged`, when given, holds what the rows' builder
// charged for each net's texts, so that only the texts of a net that crosses a ceiling are read
// (its diagnostics, which the builder made none of, are read as they are).
DesignResult<void> charge_nets(TextBudget& budget, const std::vector<CompiledNetRow>& nets, LengthTally* internal,
                               const NetRowTextBytes* charged) {
  for (std::size_t k = 0; k < nets.size(); ++k) {
    const CompiledNetRow& net = nets[k];
    // A fresh tally for each net keeps the charge at once to a single net, so a ceiling crossed by
    // one net does not send the earlier ones back to be read again.
    LengthTally tally;
    if (charged != nullptr) {
      // The builder's figure is taken as lengths that have already passed the ceiling on one text,
      // so only their sum is left to judge. The caller hands over figures only when there is one
      // for each net and they were held to a ceiling no higher than this one; the index relies on
      // the first of these.
      tally.add_passed(charged->written[k]);
      (void)tally.diagnostics(net.diagnostics);
    } else {
      (void)charge_net(tally, net);
      // Needed only without figures. With them, the builder's own internal sum is added once after
      // the loop, and doing both would count the texts twice.
      if (internal != nullptr) (void)charge_internal_net(*internal, net);
    }
    // With 950 bytes used of 1000, a net of 40 is charged at once and brings the total to 990. A
    // following net with texts of 5 and 8 would reach 1003, so nothing is charged for it here;
    // charged in turn, its first text brings 995 and its second is refused at 1003.
    if (budget.charge_passing(tally)) continue;
    if (auto c = charge_net(budget, net); !c) return c;
  }
  // Only the tally grows here. These bytes reach the budget later, in charge_internal_strings, so
  // that they keep their place after the other internal texts.
  if (charged != nullptr && internal != nullptr) internal->add_passed(charged->internal);
  return {};
}

// `nets` is the tally of the nets' internal texts: they come last, so when they all pass they
// are charged at once, and the nets are walked again only to charge them in turn.
DesignResult<void> charge_internal_strings(TextBudget& budget, const CompiledDesign& design, const LengthTally& nets) {
  // The order of the walks is link groups, ports and bundles, sheet entries and then nets. It has
  // no effect on the total of a design that passes, but it decides which text is named when a
  // ceiling is crossed.
  for (const CompiledLinkGroup& group : design.link_groups) {
    if (auto c = budget.texts({group.net_id, group.parent_net_id}); !c) return c;
    if (auto c = budget.list(group.source_net_ids); !c) return c;
    for (const CompiledLinkRow& row : group.rows) {
      if (auto c = budget.texts({row.child_net_id, row.parent_net_id, row.link_id, row.net_label_name, row.label_detail,
                                 row.harness_entry_name, row.sheet_entry_name, row.trailing_text});
          !c) {
        return c;
      }
      if (auto c = budget.lists(row.first_list, row.second_list); !c) return c;
    }
  }
  for (const auto& document : design.logical_documents) {
    for (const CompiledPort& port : document.ports) {
      if (auto c = budget.text(port.name); !c) return c;
    }
    for (const HarnessBundleEndpoint& bundle : document.harness_bundles) {
      if (auto c = budget.text(bundle.name); !c) return c;
      if (auto c = budget.lists(bundle.object_ids, bundle.signal_harness_ids, bundle.harness_connector_ids,
                                bundle.member_names);
          !c) {
        return c;
      }
    }
  }
  for (const auto& symbol : design.sheet_symbols) {
    for (const CompiledSheetEntry& entry : symbol.entries) {
      if (auto c = budget.texts({entry.id, entry.name, entry.harness_type}); !c) return c;
    }
  }
  // A false answer is not yet a refusal. It sends the nets through the loop below, which finds the
  // text that crosses the ceiling and the total reached there.
  if (budget.charge_passing(nets)) return {};
  for (const auto& net : design.nets) {
    if (auto c = charge_internal_net(budget, net); !c) return c;
  }
  return {};
}

// Charges the texts section by section and stops at the first refusal, with the budget then
// holding what was charged before it. The optional parts are counted only when they are asked for,
// so the same design may pass without its internal or debug part and be refused with it.
DesignResult<void> charge_generated_strings(const CompiledDesign& design, bool include_debug, bool include_internal,
                                            const project::DesignLimits& limits, TextBudget& budget,
                                            const NetRowTextBytes* charged_nets) {
  if (auto c = budget.text(design.schema); !c) return c;
  if (auto c = budget.optional(design.source_path); !c) return c;
  const CompiledDesignOptions& options = design.options;
  if (auto c = budget.texts({options.hierarchy_mode, options.effective_hierarchy_mode,
                             options.channel_designator_format, options.channel_room_level_separator});
      !c) {
    return c;
  }
  // Both sides of each entry are charged, the option's name as well as its source.
  for (const auto& [name, source] : options.option_sources) {
    if (auto c = budget.texts({name, source}); !c) return c;
  }
  if (auto c = budget.list(options.deferred_options); !c) return c;
  if (auto c = budget.text(design.annotation.status); !c) return c;
  if (auto c = budget.optional(design.annotation.path); !c) return c;
  if (auto c = budget.diagnostics(design.annotation.diagnostics); !c) return c;
  for (const auto& d : design.logical_documents) {
    if (auto c = budget.texts({d.id, d.source_path, d.file_name}); !c) return c;
    if (auto c = budget.lists(d.sheet_symbol_ids, d.parent_sheet_symbol_ids); !c) return c;
    if (auto c = budget.diagnostics(d.diagnostics); !c) return c;
  }
  for (const auto& d : design.physical_documents) {
    if (auto c = budget.texts({d.id, d.logical_document_id, d.source_path, d.file_name, d.physical_instance_path,
                               d.physical_instance_unique_id, d.room_name, d.physical_room_name});
        !c) {
      return c;
    }
    if (auto c = budget.optionals({&d.channel_prefix, &d.channel_alpha, &d.parent_id, &d.parent_sheet_symbol_id,
                                   &d.sheet_number, &d.document_number});
        !c) {
      return c;
    }
    if (auto c = budget.lists(d.child_ids, d.component_ids); !c) return c;
    if (auto c = budget.diagnostics(d.diagnostics); !c) return c;
  }
  for (const auto& s : design.sheet_symbols) {
    if (auto c = budget.texts({s.id, s.logical_document_id, s.source_object_id, s.designator, s.child_filename,
                               s.child_match_kind});
        !c) {
      return c;
    }
    if (auto c = budget.optionals({&s.child_logical_document_id, &s.child_source_path, &s.repeat_prefix}); !c) return c;
    if (auto c = budget.lists(s.child_candidate_logical_document_ids, s.child_physical_document_ids); !c) return c;
    if (auto c = budget.diagnostics(s.diagnostics); !c) return c;
  }
  for (const auto& s : design.physical_sheet_symbols) {
    if (auto c = budget.texts({s.id, s.logical_sheet_symbol_id, s.owner_logical_document_id,
                               s.owner_physical_document_id, s.source_object_id, s.logical_designator,
                               s.physical_designator, s.sheet_symbol_file_name, s.child_physical_document_id,
                               s.child_physical_instance_path, s.child_physical_instance_unique_id});
        !c) {
      return c;
    }
    if (auto c = budget.optionals({&s.child_logical_document_id, &s.child_source_path}); !c) return c;
  }
  for (const auto& component : design.components) {
    const auto& c = component;
    if (auto charged = budget.texts({c.id, c.logical_document_id, c.physical_document_id, c.source_object_id,
                                     c.source_unique_id_path, c.logical_designator, c.physical_designator,
                                     c.display_designator, c.lib_reference, c.design_item_id, c.footprint,
                                     c.component_kind, c.value, c.description, c.annotation_state});
        !charged) {
      return charged;
    }
    // The document lists one value per distinct name; that is what it carries.
    auto parameters = dedupe_component_parameters(c.parameters);
    // A missing result means that memory ran out while the distinct names were gathered. It is
    // reported as a failed allocation with the number of parameters before any were merged, and
    // not as a limit crossed.
    if (!parameters) {
      return std::unexpected(allocation_failed(kLimitsPhase, "component_parameters", c.parameters.size()));
    }
    for (const ParameterPair& pair : *parameters) {
      if (auto charged = budget.texts({pair.name, pair.value}); !charged) return charged;
    }
    if (auto charged = budget.diagnostics(c.diagnostics); !charged) return charged;
  }
  // Filled during charge_nets and charged only in charge_internal_strings, which saves a second
  // walk over the nets when everything passes. It stays empty and unread when the internal part is
  // left out.
  LengthTally internal_nets;
  if (auto c = charge_nets(budget, design.nets, include_internal ? &internal_nets : nullptr, charged_nets); !c) {
    return c;
  }
  if (include_internal) {
    if (auto c = charge_internal_strings(budget, design, internal_nets); !c) return c;
  }
  if (auto c = budget.diagnostics(design.diagnostics); !c) return c;
  if (auto c = budget.statistics(design.compile); !c) return c;
  // The compile statistics above count in either case; only the debug values depend on the flag.
  if (include_debug) {
    if (auto c = budget.json_map(design.debug); !c) return c;
  }
  return {};
}

// The deepest nesting the fixed part of the document reaches.
std::uint64_t compiled_design_structural_depth(const CompiledDesign& design) {
  const auto any_row_diagnostics = [](const auto& rows) {
    for (const auto& row : rows) {
      if (!row.diagnostics.empty()) return true;
    }
    return false;
  };
  // Rises in steps: 3 as a floor, 4 once one of the tested lists has an entry, and 5 once a row
  // carries diagnostics of its own. The design's own diagnostics do not raise it.
  std::uint64_t rows = 3;
  if (!design.logical_documents.empty() || !design.physical_documents.empty() || !design.sheet_symbols.empty() ||
      !design.components.empty() || !design.nets.empty() || !design.annotation.diagnostics.empty()) {
    rows = 4;
  }
  if (any_row_diagnostics(design.logical_documents) || any_row_diagnostics(design.physical_documents) ||
      any_row_diagnostics(design.sheet_symbols) || any_row_diagnostics(design.components) ||
      any_row_diagnostics(design.nets)) {
    rows = 5;
  }
  // Kept apart from `rows` because it depends on what the nets contain. A design with one net that
  // has a terminal and no diagnostics gets 4 for its rows and 5 here, so the result is 5.
  std::uint64_t nets = design.nets.empty() && design.components.empty() ? 3 : 4;
  for (const CompiledNetRow& net : design.nets) {
    if (!net.terminals.empty() || !net.endpoints.empty() || !net.items.empty()) nets = std::max<std::uint64_t>(nets, 5);
    for (const auto& endpoint : net.endpoints) {
      // No greater depth than 6 is reached by either figure, so the first connection point settles
      // the answer and the remaining nets need not be read.
      if (endpoint.connection_point) return std::max<std::uint64_t>(rows, 6);
    }
    for (const auto& item : net.items) {
      if (item.connection_point) return std::max<std::uint64_t>(rows, 6);
    }
  }
  return std::max(rows, nets);
}

}  // namespace

// Must cover the same lists as for_each_compiled_design_diagnostic. The check takes the number of
// diagnostics from here and their bytes from that walk, and the two would disagree if a list were
// added to only one.
std::uint64_t count_compiled_design_diagnostics(const CompiledDesign& design) {
  std::uint64_t count = design.diagnostics.size() + design.annotation.diagnostics.size();
  const auto add = [&](const auto& rows) {
    for (const auto& row : rows) count += row.diagnostics.size();
  };
  add(design.logical_documents);
  add(design.physical_documents);
  add(design.sheet_symbols);
  add(design.components);
  add(design.nets);
  return count;
}

// Passes no figures, so the nets themselves are walked.
DesignResult<std::uint64_t> count_compiled_design_cross_references(const CompiledDesign& design) {
  return count_compiled_design_cross_references(design, NetRowTextBytes{});
}

// Counts the internal references unconditionally, whereas check_compiled_design_json_limits adds
// them only when the internal part is included. The number returned here can therefore be higher
// than the one that check compared with its ceiling.
DesignResult<std::uint64_t> count_compiled_design_cross_references(const CompiledDesign& design,
                                                                   const NetRowTextBytes& net_figures) {
  constexpr std::string_view kResource = "total_cross_references";
  const NetRowCounts* given = given_net_counts(design, net_figures);
  std::uint64_t total = 0;
  // The helpers return a result without a value, which cannot be returned as a result holding a
  // number, so only the error is passed on.
  if (auto added = add_row_cross_references(design, total); !added) return platform::forward_error(added);
  if (given != nullptr) {
    if (auto added = add_count(total, given->references, kResource); !added) return platform::forward_error(added);
  } else {
    for (const CompiledNetRow& net : design.nets) {
      if (auto added = add_count(total, NetRowCounts::of(net).references, kResource); !added) {
        return platform::forward_error(added);
      }
    }
  }
  if (auto added = add_internal_cross_references(design, total, given != nullptr ? &given->link_children : nullptr);
      !added) {
    return platform::forward_error(added);
  }
  return total;
}

DesignResult<void> check_compiled_design_json_limits(const CompiledDesign& design, bool include_debug,
                                                     bool include_internal, const project::DesignLimits& limits,
                                                     std::uint64_t* generated_string_bytes) {
  return check_compiled_design_json_limits(design, include_debug, include_internal, limits, generated_string_bytes,
                                           NetRowTextBytes{});
}

DesignResult<void> check_compiled_design_json_limits(const CompiledDesign& design, bool include_debug,
                                                     bool include_internal, const project::DesignLimits& limits,
                                                     std::uint64_t* generated_string_bytes,
                                                     NetRowTextBytes&& charged_net_texts) {
  // The figures are let go with the check, their last reader. They stand for the rows only when
  // there is one a row and each text they count is within this check's ceiling on one text.
  const NetRowTextBytes charged = std::move(charged_net_texts);
  // If the builder allowed texts of 100 bytes and this check allows 80, a text of 90 would be
  // hidden inside a figure that passed, so the figures are set aside and the texts are read. A
  // builder's ceiling of 80 or less can be relied on. The counts of entries do not depend on this
  // and are judged separately by given_net_counts.
  const bool figures =
      charged.written.size() == design.nets.size() && charged.text_limit <= limits.generated_string_bytes;
  // 1. Row counts.
  if (auto c = check_count(design.logical_documents.size(), limits.schematic_documents, "schematic_documents"); !c) return c;
  if (auto c = check_count(design.physical_documents.size(), limits.physical_documents, "physical_documents"); !c) return c;
  if (auto c = check_count(design.sheet_symbols.size(), limits.sheet_symbols, "sheet_symbols"); !c) return c;
  if (auto c = check_count(design.physical_sheet_symbols.size(), limits.physical_sheet_symbols, "physical_sheet_symbols");
      !c) {
    return c;
  }
  if (auto c = check_count(design.components.size(), limits.components, "components"); !c) return c;
  std::uint64_t parameters = 0;
  for (const CompiledComponentRow& component : design.components) {
    // Repeated names count here, unlike in the charge for strings: a component with three
    // parameters under two names adds three to this sum, but only two pairs are charged as text.
    if (auto added = add_lengths(parameters, "component_parameters", component.parameters); !added) return added;
  }
  if (auto c = check_count(parameters, limits.total_source_field_pairs, "component_parameters"); !c) return c;
  if (auto c = check_count(design.nets.size(), limits.compiled_nets, "compiled_nets"); !c) return c;

  // 2. and 3. Net contents and cross references.
  std::uint64_t terminals = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t items = 0;
  std::uint64_t references = 0;
  if (auto added = add_row_cross_references(design, references); !added) return added;
  // The sums the builder took stand for the walk below: no partial sum of lists held in memory
  // wraps, so the walk could fail nowhere the sums do not.
  const NetRowCounts* given = given_net_counts(design, charged);
  // Takes either the sums for all nets at once or the counts of a single net, so both paths below
  // feed the same four totals.
  const auto add_net = [&](const NetRowCounts& net) -> DesignResult<void> {
    if (auto added = add_count(terminals, net.terminals, "terminals"); !added) return added;
    if (auto added = add_count(endpoints, net.endpoints, "endpoints"); !added) return added;
    if (auto added = add_count(items, net.items, "net_items"); !added) return added;
    return add_count(references, net.references, "total_cross_references");
  };
  if (given != nullptr) {
    if (auto added = add_net(*given); !added) return added;
  } else {
    for (const CompiledNetRow& net : design.nets) {
      if (auto added = add_net(NetRowCounts::of(net)); !added) return added;
    }
  }
  if (include_internal) {
    if (auto added = add_internal_cross_references(design, references, given != nullptr ? &given->link_children : nullptr);
        !added) {
      return added;
    }
  }
  // The ceilings are compared only after all four sums are complete, so a failed addition in any
  // of them is reported ahead of a limit crossed by another.
  if (auto c = check_count(terminals, limits.terminals, "terminals"); !c) return c;
  if (auto c = check_count(endpoints, limits.endpoints, "endpoints"); !c) return c;
  if (auto c = check_count(items, limits.net_items, "net_items"); !c) return c;
  if (auto c = check_count(references, limits.total_cross_references, "total_cross_references"); !c) return c;

  // 4. and 5. Diagnostics and their bytes.
  if (auto c = check_count(count_compiled_design_diagnostics(design), limits.diagnostics, "diagnostics"); !c) return c;
  std::uint64_t bytes = 0;
  // The visitor can only tell the walk to go on or to stop, so the error is kept here until the
  // walk has ended. That is also why the walk's own result is not read: it is false just when this
  // holds an error.
  std::optional<DesignError> overflow;
  for_each_compiled_design_diagnostic(design, [&](const DesignDiagnostic& d) {
    // A code of 4 bytes and a message of 20 without a source id make 24. The same texts are
    // charged again to the string budget further down, so they count towards both limits.
    const std::uint64_t size = d.code.size() + d.message.size() + (d.source_id ? d.source_id->size() : 0);
    // The sum is written back to `bytes` by the call itself. On a wrap the walk stops at once, and
    // the error carries the source id of the diagnostic that caused it.
    if (core::add_wraps(bytes, size, &bytes)) {
      overflow = arithmetic_overflow(kLimitsPhase, "diagnostic_bytes", kCheckedAdd, d.source_id);
      return false;
    }
    return true;
  });
  if (overflow) return std::unexpected(std::move(*overflow));
  if (auto c = check_count(bytes, limits.diagnostic_bytes, "diagnostic_bytes"); !c) return c;

  // 6. Generated strings.
  TextBudget budget(limits);
  if (auto c = charge_generated_strings(design, include_debug, include_internal, limits, budget,
                                        figures ? &charged : nullptr);
      !c) {
    return c;
  }
  // Written only once all the texts have passed, so a refusal in an earlier step leaves the
  // caller's value untouched. The depth test still follows, which means the value may be set even
  // though the check is then refused. A null pointer means the caller does not want the number.
  if (generated_string_bytes != nullptr) *generated_string_bytes = budget.used();

  // 7. Structural depth.
  return check_count(compiled_design_structural_depth(design), limits.json_recursion_depth, "json_recursion_depth");
}

}  // namespace norvex::design::internal::compiled_design
