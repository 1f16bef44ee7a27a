/*
 * Projects the rows of one logical net into a physical occurrence: terminals first, then
 * endpoints, then five lists of items. The order matters, because items take their ids and
 * designators from the terminal and endpoint rows they stand for, found through indexes keyed by
 * logical id. An endpoint bound to Repeat values may become several rows or none, and its index
 * entry records that range so that items can follow it. Texts that do not change are shared with
 * the logical rows, while newly joined ids are charged to one budget. Row counts are checked
 * against the limits before room is reserved.
 */
#include "design/internal/physical_local/net_rows.hpp"

#include <algorithm>
#include <utility>

#include "design/internal/sheet_inputs/rows/alpha_index.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/physical_local/component_bindings.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

// Also the message returned when two endpoints of one net carry the same logical id.
constexpr std::string_view kOutsidePrefix = "logical net child identity is outside its source net prefix";

// Returns a view into the binding or into the logical text, so it must not outlive either. No part
// letter is added here, unlike in physical_terminal, so the two can differ for a multipart
// component.
std::string_view designator_in(const PhysicalOccurrenceContext& context, std::uint64_t component_key,
                               std::string_view logical) {
  const PhysicalComponentBinding* binding = context.binding_of(component_key);
  return binding != nullptr ? std::string_view(binding->physical_designator) : logical;
}

// The shared text of a row's designator in the occurrence: the text of the logical row, or of
// the physical row an item stands for, when it is the same; a copy otherwise.
DesignResult<core::SharedText> designator_text(std::string_view designator, const core::SharedText& logical,
                                         const core::SharedText* mapped, std::string_view resource) {
  if (logical == designator) return logical;
  if (mapped != nullptr && *mapped == designator) return *mapped;
  core::SharedText text;
  FieldCopier copy(kPhysicalLocalPhase);
  copy(text, designator, resource);
  // The copier keeps a failure to itself until asked, so its result has to be read before the text
  // is used.
  if (!copy.result()) return platform::forward_error(copy.result());
  return text;
}

// Builds the terminal's id afresh instead of re-rooting the logical one, which is why items must
// find their terminal through an index. Net id "p1", position 0, designator R5 and pin 2 give
// "p1:terminal:0:R5:2". The position is the index in the logical list, and it keeps ids apart when
// designator and pin are equal.
DesignResult<compiled_net::CompiledTerminal> physical_terminal(const compiled_net::CompiledTerminal& logical,
                                                               std::uint64_t position,
                                                               std::string_view physical_net_id,
                                                               const PhysicalOccurrenceContext& context,
                                                               CompiledNetBudget& budget) {
  std::string designator(logical.terminal_designator);
  const PhysicalComponentBinding* binding = context.binding_of(logical.component_key);
  if (binding != nullptr) {
    designator = binding->physical_designator;
    // A part letter needs a bound multipart component with at least two parts and a designator to
    // attach it to. An absent part count is taken as 0, and a part index below 1 is raised to 1.
    if (binding->multipart && binding->part_count.value_or(0) >= 2 && !designator.empty()) {
      designator += assembly_parts::rows::format_alpha_index(std::max<std::int64_t>(logical.part_index, 1));
    }
  }
  std::string ordinal;
  append_decimal(ordinal, position);
  auto id = join_generated_string(budget, {physical_net_id, ":terminal:", ordinal, ":", designator, ":",
                                           logical.terminal_pin});
  if (!id) return platform::forward_error(id);
  compiled_net::CompiledTerminal out;
  out.terminal_id = std::move(*id);
  compiled_net::copy_terminal_values(out, logical);
  // The texts the occurrence keeps are the logical terminal's.
  if (logical.terminal_designator == designator) {
    out.terminal_designator = logical.terminal_designator;
  } else {
    // Moving is possible only now, since the id above was joined from this string.
    out.terminal_designator = std::move(designator);
  }
  out.terminal_pin = logical.terminal_pin;
  out.terminal_pin_name = logical.terminal_pin_name;
  out.terminal_component_uid = logical.terminal_component_uid;
  out.terminal_pin_uid = logical.terminal_pin_uid;
  return out;
}

// A physical endpoint, written into the row that holds it; a failure leaves the row unfinished,
// and the caller gives the rows up with it.
DesignResult<void> fill_physical_endpoint(compiled_net::CompiledEndpoint& out,
                                          const compiled_net::CompiledEndpoint& logical, std::string id,
                                          std::string_view designator, std::optional<std::uint64_t> repeat_value) {
  out.endpoint_id = std::move(id);
  // No mapped row is offered, so the text is either the logical endpoint's own or a new copy.
  auto designator_held = designator_text(designator, logical.endpoint_designator, nullptr,
                                         "physical_endpoint_designator");
  if (!designator_held) return platform::forward_error(designator_held);
  // The other texts are the logical endpoint's.
  out.endpoint_role = logical.endpoint_role;
  out.endpoint_element_id = logical.endpoint_element_id;
  out.endpoint_object_id = logical.endpoint_object_id;
  out.endpoint_name = logical.endpoint_name;
  out.endpoint_parent_id = logical.endpoint_parent_id;
  out.endpoint_designator = std::move(*designator_held);
  out.endpoint_pin = logical.endpoint_pin;
  out.endpoint_pin_name = logical.endpoint_pin_name;
  out.endpoint_source_sheet = logical.endpoint_source_sheet;
  out.endpoint_occurrence_id = logical.endpoint_occurrence_id;
  auto path = try_copy_strings(logical.endpoint_path(), kPhysicalLocalPhase, "physical_endpoint_harness_entries_path");
  if (!path) return platform::forward_error(path);
  // Storing the path can fail separately from copying it, so both are reported as allocation
  // failures.
  if (!out.set_endpoint_path(std::move(*path))) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_endpoint_harness_entries_path",
                                             logical.endpoint_path().size()));
  }
  compiled_net::copy_endpoint_values(out, logical);
  // Set after the value copy, so that the value given by the caller is the one that stands: one of
  // the Repeat values, or the logical endpoint's own when none are bound.
  out.set_repeat_value(repeat_value);
  return {};
}

// A physical item, written into the row that holds it: its id, designator and document as
// given, every other text the logical item's.
void fill_physical_item(compiled_net::CompiledNetItem& out, const compiled_net::CompiledNetItem& logical,
                        core::SharedText id, core::SharedText designator, const core::SharedText& physical_document) {
  out.item_id = std::move(id);
  out.item_kind = logical.item_kind;
  out.item_name = logical.item_name;
  out.item_parent_id = logical.item_parent_id;
  out.item_element_id = logical.item_element_id;
  out.item_object_id = logical.item_object_id;
  out.item_designator = std::move(designator);
  out.item_pin = logical.item_pin;
  out.item_pin_name = logical.item_pin_name;
  out.item_physical_document = physical_document;
  out.set_location(logical.location());
  out.set_removed_key(logical.removed_key());
  out.object_key = logical.object_key;
  out.component_key = logical.component_key;
  out.owner_key = logical.owner_key;
  out.removed = logical.removed;
  out.in_harness = logical.in_harness;
}

}  // namespace

namespace {

// What follows the logical net identifier in a child identifier: nothing for the net identifier
// itself, else ":" and the rest.
DesignResult<std::string_view> child_identifier_rest(std::string_view child_id, std::string_view logical_net_id) {
  // The net's own id is a valid child with nothing after it, so it re-roots to exactly the
  // physical net id.
  if (child_id == logical_net_id) return std::string_view();
  // The colon test stops one net id from matching another that merely begins with it: under "n1",
  // "n1:pin:R1:2" leaves ":pin:R1:2", but "n10:pin:R1:2" is refused. The size test comes first so
  // that the indexed character exists.
  if (child_id.size() > logical_net_id.size() && child_id.starts_with(logical_net_id) &&
      child_id[logical_net_id.size()] == ':') {
    return child_id.substr(logical_net_id.size());
  }
  return std::unexpected(physical_local_invariant(kOutsidePrefix));
}

// A child identifier re-rooted as reroot_child_identifier makes it, holding the text of `same`
// when that already reads so: an item that stands for an endpoint carries the endpoint's id, so
// the occurrence keeps one copy of it. A shared text is charged as the joined one would be.
DesignResult<core::SharedText> reroot_item_identifier(std::string_view child_id, std::string_view logical_net_id,
                                                std::string_view physical_net_id, const core::SharedText* same,
                                                CompiledNetBudget& budget) {
  auto rest = child_identifier_rest(child_id, logical_net_id);
  if (!rest) return platform::forward_error(rest);
  // Equal length with a matching start and end proves the whole text equal without joining it
  // first. For "p1" and ":pin:R1:2" the shared text must be 11 characters long.
  if (same != nullptr && same->size() == physical_net_id.size() + rest->size() &&
      same->starts_with(physical_net_id) && same->ends_with(*rest)) {
    auto charged = physical_local_texts(budget.limits, budget.total_generated_string_bytes_used).charge(same->size());
    if (!charged) return platform::forward_error(charged);
    return *same;
  }
  auto made = join_generated_string(budget, {physical_net_id, *rest});
  if (!made) return platform::forward_error(made);
  return core::SharedText(std::move(*made));
}

}  // namespace

// Swaps only the net part: "n1:pin:R1:2" under "n1" becomes "p1:pin:R1:2" for "p1". The designator
// inside stays the logical one until rewrite_pin_designator replaces it.
DesignResult<std::string> reroot_child_identifier(std::string_view child_id, std::string_view logical_net_id,
                                                  std::string_view physical_net_id, CompiledNetBudget& budget) {
  auto rest = child_identifier_rest(child_id, logical_net_id);
  if (!rest) return platform::forward_error(rest);
  return join_generated_string(budget, {physical_net_id, *rest});
}

// Replaces the first ":designator:" found at or after search_from. Callers pass the length of the
// physical net id, so a match inside that id is not touched.
DesignResult<std::string> rewrite_pin_designator(std::string identifier, std::size_t search_from,
                                                 std::string_view logical_designator,
                                                 std::string_view physical_designator, CompiledNetBudget& budget) {
  auto needle = join_temporary_string(budget.limits.generated_string_bytes, {":", logical_designator, ":"});
  if (!needle) return platform::forward_error(needle);
  // A start beyond the end counts as no match, and an identifier without the designator comes back
  // unchanged and uncharged.
  const std::size_t at = search_from <= identifier.size() ? identifier.find(*needle, search_from) : std::string::npos;
  if (at == std::string::npos) return identifier;
  const std::string_view text = identifier;
  // For "p1:pin:R1:2" with R1 becoming R5, the needle ":R1:" is found at 6. The parts are
  // "p1:pin", ":", "R5" and the text from 6 + 4 - 1 = 9, which is ":2", so the needle's closing
  // colon is reused and the result is "p1:pin:R5:2".
  return join_generated_string(budget, {text.substr(0, at), ":", physical_designator,
                                        text.substr(at + needle->size() - 1)});
}

// Runs over the items twice, first to count the rows they will make and then to write them. Both
// passes decide expansion through the same lambda and must keep agreeing, or the limit check and
// the reserved room would no longer fit what is written.
DesignResult<std::vector<compiled_net::CompiledNetItem>> build_physical_net_items(
    const std::vector<compiled_net::CompiledNetItem>& items, std::string_view logical_net_id,
    std::string_view physical_net_id, const PhysicalOccurrenceContext& context, const PhysicalIdentifiers& identifiers,
    CompiledNetBudget& budget) {
  const auto expansion = [&](const compiled_net::CompiledNetItem& item,
                             std::uint64_t hash) -> const std::pair<std::size_t, std::size_t>* {
    // Only removed items and harness items follow an endpoint into all its rows. A null result
    // means one ordinary row, while a range of zero rows is a real answer that makes the item
    // vanish.
    if (!item.removed && !item.in_harness) return nullptr;
    const auto found = identifiers.endpoints.find(item.item_id, hash);
    return found ? &identifiers.endpoint_ranges[*found] : nullptr;
  };
  // An item's id is hashed only for an index that is no short list.
  const bool hashed = identifiers.terminals.indexed() || identifiers.endpoints.indexed();
  const auto hash_of = [hashed](std::string_view id) -> std::uint64_t {
    // The zero stands in for a hash only when neither index is in its indexed form.
    return hashed ? FirstIdIndex::hash_of(id) : 0;
  };
  std::uint64_t count = 0;
  for (const compiled_net::CompiledNetItem& item : items) {
    // The flags are tested here as well, so that ordinary items are not hashed in the counting
    // pass.
    const auto* expanded = item.removed || item.in_harness ? expansion(item, hash_of(item.item_id)) : nullptr;
    auto sum = add_projection_count(count, expanded != nullptr ? expanded->second : 1);
    if (!sum) return platform::forward_error(sum);
    count = *sum;
  }
  // Checked before reserving, so an oversized expansion is refused without allocating for it.
  if (count > context.limits.net_items) {
    return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "net_items", count, context.limits.net_items));
  }
  std::vector<compiled_net::CompiledNetItem> out;
  if (auto room = reserve_items(out, count, kPhysicalLocalPhase, "physical_local_items"); !room) {
    return platform::forward_error(room);
  }
  const core::SharedText& document = context.physical_document_text;
  for (const compiled_net::CompiledNetItem& item : items) {
    const std::string_view designator = designator_in(context, item.component_key, item.item_designator);
    // The item's id is looked up in both indexes: hashed once.
    const std::uint64_t hash = hash_of(item.item_id);
    if (const auto* expanded = expansion(item, hash)) {
      // One item per endpoint row, each with that row's finished id. A removed entry whose
      // endpoint was repeated for 1 and 3 becomes two items, with ids ending in ":repeat:1" and
      // ":repeat:3".
      for (std::size_t k = expanded->first; k < expanded->first + expanded->second; ++k) {
        const compiled_net::CompiledEndpoint& row = identifiers.endpoint_rows[k];
        auto designator_held = designator_text(designator, item.item_designator, &row.endpoint_designator,
                                               "physical_item_designator");
        if (!designator_held) return platform::forward_error(designator_held);
        fill_physical_item(out.emplace_back(), item, row.endpoint_id, std::move(*designator_held), document);
      }
      continue;
    }
    // An item that stands for a terminal shares its id, unless its pin designator changes.
    const bool rewrites_pin = item.item_kind == "pin" && designator != item.item_designator;
    const compiled_net::CompiledTerminal* terminal = nullptr;
    // The index gives the position in the logical list, which is also the position of the physical
    // terminal.
    if (const auto found = identifiers.terminals.find(item.item_id, hash)) {
      terminal = &identifiers.terminal_rows[*found];
    }
    // An item that stands for an endpoint carries the endpoint's id and designator.
    const compiled_net::CompiledEndpoint* endpoint = nullptr;
    // A terminal takes precedence: endpoints are searched only when no terminal has this id.
    if (terminal == nullptr) {
      if (const auto found = identifiers.endpoints.find(item.item_id, hash)) {
        const auto& [first, rows] = identifiers.endpoint_ranges[*found];
        // An item that is not expanded stands for the first row even if its endpoint has several.
        // With zero rows the pointer stays null, and the item gets a re-rooted id of its own.
        if (rows != 0) endpoint = &identifiers.endpoint_rows[first];
      }
    }
    const core::SharedText* same = endpoint != nullptr ? &endpoint->endpoint_id : nullptr;
    core::SharedText id;
    if (terminal != nullptr && !rewrites_pin) {
      id = terminal->terminal_id;
    } else if (terminal == nullptr && !rewrites_pin) {
      auto made = reroot_item_identifier(item.item_id, logical_net_id, physical_net_id, same, budget);
      if (!made) return platform::forward_error(made);
      id = std::move(*made);
    } else {
      // The rewrite works on a string of its own, so a terminal's shared id is copied first. A
      // re-rooted id is charged to the budget here, and charged again if the rewrite below joins a
      // new one.
      DesignResult<std::string> made =
          terminal != nullptr
              ? try_copy_string(terminal->terminal_id, kPhysicalLocalPhase, "physical_item_mapped_id")
              : reroot_child_identifier(item.item_id, logical_net_id, physical_net_id, budget);
      if (!made) return platform::forward_error(made);
      if (rewrites_pin) {
        made = rewrite_pin_designator(std::move(*made), physical_net_id.size(), item.item_designator, designator,
                                      budget);
        if (!made) return platform::forward_error(made);
      }
      // Endpoint ids go through the same re-rooting and pin rewrite, so an unrepeated endpoint's
      // id usually reads the same and can be shared. A repeated row's id ends in ":repeat:" and
      // its value, so the item keeps its own text instead.
      if (same != nullptr && *same == *made) {
        id = *same;
      } else {
        id = std::move(*made);
      }
    }
    // The mapped text is only a candidate for sharing. If a terminal reads "U5A" where the item's
    // designator is "U5", they differ and the item gets a copy.
    auto designator_held = designator_text(designator, item.item_designator,
                                           terminal != nullptr   ? &terminal->terminal_designator
                                           : endpoint != nullptr ? &endpoint->endpoint_designator
                                                                 : nullptr,
                                           "physical_item_designator");
    if (!designator_held) return platform::forward_error(designator_held);
    fill_physical_item(out.emplace_back(), item, std::move(id), std::move(*designator_held), document);
  }
  return out;
}

// Fills the terminal and endpoint rows, records where each logical row went, and passes that
// record to build_physical_net_items for every list. On failure the error is returned and the
// partly filled rows are dropped.
DesignResult<PhysicalNetRows> build_physical_net_rows(const compiled_net::CompiledNet& net,
                                                      std::string_view physical_net_id,
                                                      const PhysicalOccurrenceContext& context,
                                                      const HarnessRepeatIndex& repeats, CompiledNetBudget& budget) {
  PhysicalNetRows rows;
  if (auto room = reserve_items(rows.terminals, net.terminals.size(), kPhysicalLocalPhase, "physical_local_terminals");
      !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t i = 0; i < net.terminals.size(); ++i) {
    auto terminal = physical_terminal(net.terminals[i], i, physical_net_id, context, budget);
    if (!terminal) return platform::forward_error(terminal);
    rows.terminals.push_back(std::move(*terminal));
  }

  const std::string_view document_id = context.physical_document_id();
  std::uint64_t endpoint_count = 0;
  for (const compiled_net::CompiledEndpoint& e : net.endpoints) {
    const auto* values = lookup_harness_repeat_values(e, document_id, repeats);
    // An endpoint without bound values counts as one row; one bound to an empty list of values
    // counts as none.
    auto sum = add_projection_count(endpoint_count, values != nullptr ? values->size() : 1);
    if (!sum) return platform::forward_error(sum);
    endpoint_count = *sum;
  }
  if (endpoint_count > context.limits.endpoints) {
    return std::unexpected(
        limit_exceeded(kPhysicalLocalPhase, "endpoints", endpoint_count, context.limits.endpoints));
  }
  if (auto room = reserve_items(rows.endpoints, endpoint_count, kPhysicalLocalPhase, "physical_local_endpoints");
      !room) {
    return platform::forward_error(room);
  }
  PhysicalIdentifiers identifiers;
  if (auto room = reserve_items(identifiers.endpoint_ranges, net.endpoints.size(), kPhysicalLocalPhase,
                                "physical_endpoint_ids");
      !room) {
    return platform::forward_error(room);
  }
  if (!platform::try_allocating([&] { identifiers.endpoints.start(net.endpoints.size()); })) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_endpoint_ids", net.endpoints.size()));
  }
  for (const compiled_net::CompiledEndpoint& e : net.endpoints) {
    const std::string_view designator = designator_in(context, e.component_key, e.endpoint_designator);
    auto base = reroot_child_identifier(e.endpoint_id, net.net_id, physical_net_id, budget);
    if (!base) return platform::forward_error(base);
    // The same rewrite that items of kind "pin" receive. The two must stay in step, or an item's
    // id would stop matching the endpoint it stands for.
    if (e.endpoint_role == "pin" && designator != e.endpoint_designator) {
      base = rewrite_pin_designator(std::move(*base), physical_net_id.size(), e.endpoint_designator, designator, budget);
      if (!base) return platform::forward_error(base);
    }
    const auto* values = lookup_harness_repeat_values(e, document_id, repeats);
    // Taken before any row is added, so that the range recorded below starts at this endpoint's
    // first row.
    const std::size_t first = rows.endpoints.size();
    if (values != nullptr) {
      // Base "p1:entry:e1" with values 1 and 3 gives "p1:entry:e1:repeat:1" and
      // "p1:entry:e1:repeat:3". The base was charged when it was joined, and each repeated id is
      // charged on top of it.
      for (const std::uint64_t value : *values) {
        std::string digits;
        append_decimal(digits, value);
        auto id = join_generated_string(budget, {*base, ":repeat:", digits});
        if (!id) return platform::forward_error(id);
        auto endpoint = fill_physical_endpoint(rows.endpoints.emplace_back(), e, std::move(*id), designator, value);
        if (!endpoint) return platform::forward_error(endpoint);
      }
    } else {
      auto endpoint =
          fill_physical_endpoint(rows.endpoints.emplace_back(), e, std::move(*base), designator, e.repeat_value());
      if (!endpoint) return platform::forward_error(endpoint);
    }
    const std::uint64_t hash = identifiers.endpoints.indexed() ? FirstIdIndex::hash_of(e.endpoint_id) : 0;
    // Items name an endpoint by its logical id alone, so a second endpoint with the same id would
    // make the lookup ambiguous and fails the net.
    if (identifiers.endpoints.find(e.endpoint_id, hash)) {
      return std::unexpected(physical_local_invariant(kOutsidePrefix));
    }
    // The index stores a position in endpoint_ranges, so the range must be appended right after
    // the id, once per endpoint, even when it covers no rows.
    const std::size_t position = identifiers.endpoint_ranges.size();
    if (!platform::try_allocating([&] { identifiers.endpoints.add(e.endpoint_id, position, hash); })) {
      return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_endpoint_ids", net.endpoints.size()));
    }
    // The pair is first row and row count, not first and last: two rows for an endpoint after two
    // earlier ones are stored as (2, 2).
    identifiers.endpoint_ranges.emplace_back(first, rows.endpoints.size() - first);
  }
  // The terminal index holds logical positions that are used directly on the physical rows, so the
  // two lists must have the same length.
  if (rows.terminals.size() != net.terminals.size()) {
    return std::unexpected(physical_local_invariant("physical row projection changed source cardinality"));
  }
  // Of two terminals with one id the later is the one its items stand for, so the index is
  // filled from the end and keeps the first position it is given.
  if (!platform::try_allocating([&] {
        identifiers.terminals.start(net.terminals.size());
        // The test reads i before lowering it, so the body runs from the last position down to 0,
        // and not at all for an empty list.
        for (std::size_t i = net.terminals.size(); i-- > 0;) {
          const std::string_view id = net.terminals[i].terminal_id;
          identifiers.terminals.add(id, i, identifiers.terminals.indexed() ? FirstIdIndex::hash_of(id) : 0);
        }
      })) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_terminal_ids", net.terminals.size()));
  }
  // Handed over only when both lists are complete, since the items read finished ids and
  // designators from them.
  identifiers.terminal_rows = rows.terminals;
  identifiers.endpoint_rows = rows.endpoints;
  // The item limit is tested for each of these lists on its own, while the string budget runs on
  // across all five.
  for (auto [target, source] :
       {std::pair{&rows.active_items, &net.active_items}, std::pair{&rows.removed_items, &net.removed_items},
        std::pair{&rows.removed_harness_entries, &net.removed_harness_entries()}, std::pair{&rows.lines, &net.lines},
        std::pair{&rows.graphical_artifacts, &net.graphical_artifacts()}}) {
    auto items = build_physical_net_items(*source, net.net_id, physical_net_id, context, identifiers, budget);
    if (!items) return platform::forward_error(items);
    *target = std::move(*items);
  }
  return rows;
}

}  // namespace norvex::design::internal::physical_local
