/*
 * Collapses component part rows into one row per component, and builds beside it a pin row per
 * component and one interface per component and physical document. Rows are first grouped into
 * components, then each group gets a representative row and a parameter selection, and only then
 * is output built. The output loop moves texts out of the input rows, so the order of its
 * statements matters: a text may be taken only after its last reader has run. All interfaces share
 * one running text count, checked against the total ceiling. Failures travel back as error
 * results, and the directive filter here is used both for collapsed rows and for interfaces.
 */
#include "design/internal/assembly_parts/component_collapse.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/assembly_parts/component_expressions.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/components_parts/components_phase.hpp"
#include "design/internal/components_parts/group_parameters.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

using components_parts::ComponentGroupSource;
using components_parts::ComponentSourceRef;
using components_parts::PhysicalComponentInterface;

constexpr std::string_view kCollapsePhase = "compiler_assembly";
constexpr std::string_view kComponentsPhase = "components";

DesignError collapse_invariant(std::string_view reason) { return invariant_failed(kCollapsePhase, std::string(reason)); }

// One component in the making. The sources are row indexes in input order, and no part id occurs
// twice in a group: a joinable group refuses a part it already holds, and the others have a single
// row.
struct ComponentGroup {
  std::vector<std::size_t> sources;
  std::unordered_set<std::int64_t> part_ids;
  std::size_t first = 0;
  // Row index and part id of the member with the smallest part id; the field below is the same for
  // the largest. In a group of one, both name the same row.
  std::pair<std::size_t, std::int64_t> lowest;
  std::pair<std::size_t, std::int64_t> highest;
};

// A text its part gives up, in a buffer no larger than it: the collapsed rows live to the end
// of the compile, so spare room the text kept from its building is left behind.
std::string take_tight(std::string& text) {
  // Moving keeps the old buffer and is right only when it has no spare room; otherwise a fresh
  // string is made from the text and the roomy buffer stays with the row, to be freed with it.
  if (text.capacity() == text.size()) return std::move(text);
  return std::string(text);
}

// Only a group other parts may join asks which part ids it holds, so only such a group keeps them.
ComponentGroup new_component_group(std::size_t row, std::int64_t part, bool joinable) {
  ComponentGroup group;
  group.sources.push_back(row);
  if (joinable) group.part_ids.insert(part);
  group.first = row;
  group.lowest = {row, part};
  group.highest = {row, part};
  return group;
}

// One more than the row's part count, or 0 when the row has none. The largest value is returned as
// it is, because adding one would overflow.
std::int64_t stored_part_count(const ComponentPartRow& row) {
  if (!row.part_count) return 0;
  return *row.part_count == std::numeric_limits<std::int64_t>::max() ? *row.part_count : *row.part_count + 1;
}

// The members' rows grouped: multipart parts of one designator and design item join the first
// group that does not hold their part id yet. Each (key pair, part id) keeps a cursor into its
// pair's groups, so a part never tests again a group it was already refused by.
DesignResult<std::vector<ComponentGroup>> group_component_parts(const std::vector<ComponentPartRow>& rows,
                                                                const std::vector<ComponentGroupSource>& bodies,
                                                                const project::DesignLimits& limits) {
  // Each row opens at most one group, so the number of rows is enough room for the pushes below.
  std::vector<ComponentGroup> groups;
  if (auto reserved = reserve_items(groups, bodies.size(), kComponentsPhase, "component_groups"); !reserved) {
    return platform::forward_error(reserved);
  }
  std::unordered_map<std::string, std::vector<std::size_t>, core::StringHash, std::equal_to<>> candidates;
  if (auto reserved = reserve_items(candidates, bodies.size(), kComponentsPhase, "component_group_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The views in these keys point at the key strings inside candidates. That holds because
  // unordered_map never moves its nodes, not even when it rehashes, and no entry is erased here.
  std::map<std::pair<std::string_view, std::int64_t>, std::size_t> cursors;
  for (std::size_t r = 0; r < bodies.size(); ++r) {
    const std::int64_t p = bodies[r].current_part_id;
    // A row stays alone when its part count is missing or below 2, or when its designator contains
    // a question mark. With a part count of 1 the stored count is 2, which is below 3; with 2 it
    // is 3, and the row may be joined with others. Such lone groups are never listed as
    // candidates, so no later row can join them.
    if (stored_part_count(rows[r]) < 3 || bodies[r].physical_designator.find('?') != std::string::npos) {
      groups.push_back(new_component_group(r, p, false));
      continue;
    }
    auto designator = components_parts::components_name_key(bodies[r].physical_designator,
                                                            limits.generated_string_bytes,
                                                            "component_designator_key");
    if (!designator) return platform::forward_error(designator);
    auto item = components_parts::components_name_key(bodies[r].design_item_id, limits.generated_string_bytes,
                                                      "component_design_item_key");
    if (!item) return platform::forward_error(item);
    std::string key = std::move(*designator);
    // The zero byte keeps the two halves apart: without it, "U1" with "2X" and "U12" with "X"
    // would give the same key.
    key.push_back('\0');
    key.append(*item);
    auto [listed, inserted] = candidates.try_emplace(std::move(key));
    std::vector<std::size_t>& list = listed->second;
    // A reference into the map, so the steps taken by the loop below are remembered for the next
    // row with the same key and part id. A new entry starts at 0. Groups only ever gain part ids,
    // so a group once passed over can never become free for this part again.
    std::size_t& cursor = cursors[{listed->first, p}];
    while (cursor < list.size() && groups[list[cursor]].part_ids.contains(p)) ++cursor;
    // With part ids 1, 2, 1, 2 under one key, the first row opens group 0 and the second joins it.
    // The third finds part 1 taken, runs off the end of the list and opens group 1. The fourth
    // steps past group 0, which holds part 2, and joins group 1.
    if (cursor < list.size()) {
      ComponentGroup& group = groups[list[cursor]];
      group.sources.push_back(r);
      group.part_ids.insert(p);
      // The row index is stored with the part id, so the two must be replaced together. Ties
      // cannot occur, as the group did not hold this part id before.
      if (p < group.lowest.second) group.lowest = {r, p};
      if (p > group.highest.second) group.highest = {r, p};
      continue;
    }
    // The cursor now equals the position the new group takes in the list. The next row with this
    // part id therefore tests that group first, finds the part there and moves on.
    groups.push_back(new_component_group(r, p, true));
    if (auto pushed = push_item(list, groups.size() - 1, kComponentsPhase, "component_group_candidates", list.size() + 1);
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return groups;
}

// The text budget of the interfaces: the ceiling on one text, then the running total.
TextCharge interface_text(const project::DesignLimits& limits, std::string_view resource) {
  return {limits.generated_string_bytes, "generated_string_bytes", resource};
}

// Turns selectors, pairs of row index and parameter index, into the parameters themselves. They
// are copied, since the interfaces built later read the same bodies again.
DesignResult<ComponentParameters> selected_parameters(const std::vector<std::pair<std::size_t, std::size_t>>& selectors,
                                                      const std::vector<ComponentGroupSource>& bodies) {
  ComponentParameters parameters;
  if (auto reserved = reserve_items(parameters, selectors.size(), kCollapsePhase, "component_parameters"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& [row, index] : selectors) {
    // A bad row index throws from at(), while a bad parameter index is reported as an invariant
    // failure. After this check the plain indexing below stays in range.
    if (index >= bodies.at(row).parameters.size()) {
      return std::unexpected(collapse_invariant("component parameter selector is out of range"));
    }
    parameters.push_back(bodies[row].parameters[index]);
  }
  return parameters;
}

template <class Rows>
std::uint64_t parameter_bytes(const Rows& parameters, bool& overflow) {
  std::uint64_t bytes = 0;
  for (const auto& [name, value] : parameters) {
    // Once the flag is set, no further additions are made and the returned sum means nothing, so
    // callers must look at the flag first. It is passed in rather than returned so that one flag
    // can cover several calls.
    overflow = overflow || core::add_wraps(bytes, name.size(), &bytes) ||
               core::add_wraps(bytes, value.size(), &bytes);
  }
  return bytes;
}

// An interface's parameters, each text charged in turn, sorted by name, each repeated directive
// dropped and its bytes given back, then sorted by name and value: copies for an interface that
// keeps its texts, or views of the members' rows for one that is only counted, which charge and
// refuse alike.
template <class Rows>
DesignResult<Rows> interface_parameters(const std::vector<std::pair<std::size_t, std::size_t>>& selected,
                                        const std::vector<ComponentGroupSource>& bodies,
                                        const project::DesignLimits& limits, RunningCount& texts) {
  Rows list;
  for (const auto& [row, index] : selected) {
    if (index >= bodies.at(row).parameters.size()) {
      return std::unexpected(collapse_invariant("component parameter selector is out of range"));
    }
    const auto& [name, value] = bodies[row].parameters[index];
    const TextCharge name_charge = interface_text(limits, "physical_interface_parameter_name");
    const TextCharge value_charge = interface_text(limits, "physical_interface_parameter_value");
    // Both branches charge name then value, pair by pair and under the same resource names, so a
    // limit is hit at the same text whichever kind of list is built. A change to the charging in
    // one branch has to be made in the other.
    if constexpr (std::is_same_v<Rows, ComponentParameters>) {
      auto copied_name = copy_charged_text(texts, name, name_charge);
      if (!copied_name) return platform::forward_error(copied_name);
      auto copied_value = copy_charged_text(texts, value, value_charge);
      if (!copied_value) return platform::forward_error(copied_value);
      if (auto room = reserve_more(list, 1, kCollapsePhase, "physical_interface_parameters"); !room) {
        return platform::forward_error(room);
      }
      list.emplace_back(std::move(*copied_name), std::move(*copied_value));
    } else {
      if (auto charged = charge_text(texts, name.size(), name_charge); !charged) return platform::forward_error(charged);
      if (auto charged = charge_text(texts, value.size(), value_charge); !charged) {
        return platform::forward_error(charged);
      }
      if (auto room = reserve_more(list, 1, kCollapsePhase, "physical_interface_parameters"); !room) {
        return platform::forward_error(room);
      }
      list.push_back({name, value});
    }
  }
  // Sorting comes before the filter because the filter keeps the first of several equal
  // directives, so the order decides which spelling survives.
  if (auto sorted = sort_parameters_by_name(list); !sorted) return platform::forward_error(sorted);
  bool overflow = false;
  // Measured after all charges and before the filter. For a directive "Rule" with value "W=10"
  // selected twice, this is 16 and the later count is 8, so 8 bytes go back to the running count.
  // Until then the dropped pair counts against the ceiling.
  const std::uint64_t before = parameter_bytes(list, overflow);
  auto deduplicated = dedupe_component_directives(std::move(list), limits.generated_string_bytes);
  if (!deduplicated) return platform::forward_error(deduplicated);
  list = std::move(*deduplicated);
  const std::uint64_t after = parameter_bytes(list, overflow);
  if (overflow) return std::unexpected(collapse_invariant("physical interface parameter bytes overflow"));
  // The two checks here guard unsigned subtractions: without them, a larger second count or a
  // running count smaller than the refund would wrap to a huge number.
  if (after > before) {
    return std::unexpected(collapse_invariant("physical interface parameter bytes increased during deduplication"));
  }
  if (texts.used < before - after) {
    return std::unexpected(collapse_invariant("physical interface parameter byte accounting underflow"));
  }
  texts.used -= before - after;
  // The filter needed name order only; this second sort settles the order among parameters that
  // share a name.
  if (auto sorted = sort_parameters_by_name_and_value(list); !sorted) {
    return platform::forward_error(sorted);
  }
  return list;
}

// `group_selection` is the whole group's parameter selection; members that are the whole group
// (the group sits on one document) select the same parameters, so they read it instead.
DesignResult<PhysicalComponentInterface> build_interface(
    const std::vector<std::size_t>& members, std::size_t group_size, const std::vector<ComponentPartRow>& rows,
    const std::vector<ComponentGroupSource>& bodies, const std::vector<std::pair<std::size_t, std::size_t>>& group_selection,
    const ComponentPartRow& collapsed, const project::DesignLimits& limits, InterfaceTexts interface_texts,
    RunningCount& texts) {
  // Works on its own copy, as the members arrive in row order and are needed by part id. Part ids
  // do not repeat within a group, so the sort has only one possible outcome even though std::sort
  // is not stable.
  std::vector<std::size_t> local = members;
  if (local.empty()) return std::unexpected(invariant_failed(kComponentsPhase, "local component subset is empty"));
  std::sort(local.begin(), local.end(),
            [&](std::size_t a, std::size_t b) { return bodies[a].current_part_id < bodies[b].current_part_id; });
  // Lowest and highest are taken within this document's members, so they can differ from the
  // group's. With parts 1 and 3 on one document and 2 on another, the second document's interface
  // uses part 2 for both.
  const ComponentPartRow& lowest = rows[local.front()];
  const ComponentPartRow& highest = rows[local.back()];
  auto representative = components_parts::choose_group_representative(local, bodies);
  if (!representative) return platform::forward_error(representative);
  components_parts::GroupParameterSelection subset;
  // Comparing sizes is enough to recognise the whole group, because the members are always drawn
  // from it without repeats.
  if (members.size() != group_size) {
    auto selection = components_parts::collect_group_parameters(local, bodies, limits.total_source_field_pairs,
                                                                limits.generated_string_bytes);
    if (!selection) return platform::forward_error(selection);
    subset = std::move(*selection);
  }
  const auto& selected = members.size() != group_size ? subset.pairs : group_selection;
  // Remembered so that metadata_size below becomes the net cost of this interface alone, after
  // refunds for dropped directives.
  const std::uint64_t before_texts = texts.used;
  PhysicalComponentInterface interface;
  // The identity fields come from the collapsed row, which must therefore have its component id,
  // local uid and designator filled in before this call. The others are read from the part rows,
  // so the caller must not have moved them away yet. The local uid is the one field taken from the
  // highest part, and the footprint follows the representative chosen for this document.
  const std::initializer_list<FieldCopy> fields = {
      {&interface.document, lowest.physical_document_id, "physical_interface_document"},
      {&interface.local_uid, highest.local_uid, "physical_interface_local_uid"},
      {&interface.aggregate_id, collapsed.component_id, "physical_interface_aggregate_id"},
      {&interface.aggregate_uid, collapsed.local_uid, "physical_interface_aggregate_uid"},
      {&interface.designator, collapsed.designator, "physical_interface_designator"},
      {&interface.library_reference, lowest.library_reference, "physical_interface_library_reference"},
      {&interface.design_item, lowest.design_item_id, "physical_interface_design_item"},
      {&interface.footprint, rows[*representative].footprint, "physical_interface_footprint"},
      {&interface.value, lowest.value, "physical_interface_value"},
      {&interface.description, lowest.description, "physical_interface_description"}};
  if (interface_texts == InterfaceTexts::Copied) {
    if (auto done = copy_charged_fields(texts, fields, limits.generated_string_bytes); !done) {
      return platform::forward_error(done);
    }
  } else {
    // Only the lengths are read: the texts' bytes, made long before, stay untouched.
    for (const FieldCopy& field : fields) {
      if (auto charged = charge_text(texts, field.text.size(), {limits.generated_string_bytes, field.resource,
                                                                 field.resource});
          !charged) {
        return platform::forward_error(charged);
      }
    }
  }
  if (interface_texts == InterfaceTexts::Copied) {
    auto parameters = interface_parameters<ComponentParameters>(selected, bodies, limits, texts);
    if (!parameters) return platform::forward_error(parameters);
    interface.parameters = std::move(*parameters);
  } else {
    // The list is built only to be charged and filtered, then dropped. In this mode the interface
    // keeps its texts and parameters empty, but its parts and metadata_size are filled in as
    // usual.
    auto counted = interface_parameters<std::vector<compiled_design::ParameterPair>>(selected, bodies, limits, texts);
    if (!counted) return platform::forward_error(counted);
  }
  // Summed first so the parts list is reserved once, at its full length.
  std::uint64_t part_count = 0;
  for (const std::size_t member : local) {
    if (core::add_wraps(part_count, rows[member].sources.size(), &part_count)) {
      return std::unexpected(collapse_invariant("physical interface part count overflow"));
    }
  }
  if (auto reserved = reserve_items(interface.parts, part_count, kCollapsePhase, "physical_interface_parts"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const std::size_t member : local) {
    // Copied, not moved: the caller still needs these sources for the pin row. They come out in
    // part id order here, while the pin row lists them in row order.
    for (const ComponentSourceRef& source : rows[member].sources) interface.parts.push_back(source);
  }
  interface.metadata_size = texts.used - before_texts;
  return interface;
}

}  // namespace

// True for the five listed names in any letter case: "classname" matches, "Class Name" does not.
bool is_directive_parameter_name(std::string_view name) {
  constexpr std::string_view kDirectives[] = {"Rule", "ClassName", "CompClassName", "DifferentialPair",
                                              "DifferentialPairClassName"};
  // Every component's every parameter is asked. An ASCII name is one of them only at its length,
  // letter for letter in either case; a name beyond ASCII is compared by its upper-case units,
  // some of which are ASCII letters.
  if (core::is_ascii_text(name)) {
    return std::ranges::any_of(kDirectives, [&](std::string_view directive) {
      return core::ascii_equal_ignore_case(name, directive);
    });
  }
  return std::ranges::any_of(
      kDirectives, [&](std::string_view directive) { return naming::compare_ignore_case(name, directive) == 0; });
}

// The backslash is written only when there is a second text, and then even if the first is empty:
// "A" and "B" give "A\B", "A" and nothing give "A", nothing and "B" give "\B".
std::string join_with_backslash(std::string_view first, std::string_view second) {
  std::string joined;
  core::reserve_bounded(joined, first.size() + (second.empty() ? 0 : second.size() + 1));
  joined.append(first);
  if (!second.empty()) {
    joined.push_back('\\');
    joined.append(second);
  }
  return joined;
}

namespace {

// Drops a directive whose name and value keys both equal those of an earlier one, and keeps the
// order of the rest. Parameters that are not directives all stay, even when they repeat.
template <class Rows>
DesignResult<Rows> dedupe_directives(Rows parameters, std::uint64_t key_byte_limit) {
  Rows kept;
  if (auto reserved = reserve_items(kept, parameters.size(), kCollapsePhase, "component_deduplicated_parameters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // Most lists hold no directive: the index gets its room at the first one, before any key.
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> seen;
  bool indexed = false;
  for (auto& parameter : parameters) {
    if (is_directive_parameter_name(parameter.name)) {
      if (!indexed) {
        if (auto reserved = reserve_items(seen, parameters.size(), kCollapsePhase, "component_directive_index");
            !reserved) {
          return platform::forward_error(reserved);
        }
        indexed = true;
      }
      auto name = naming::make_name_key(parameter.name, key_byte_limit, "component_directive_name_key");
      if (!name) return platform::forward_error(name);
      auto value = naming::make_name_key(parameter.value, key_byte_limit, "component_directive_value_key");
      if (!value) return platform::forward_error(value);
      std::string pair = std::move(*name);
      // Separates name from value, so that two different pairs cannot run together into the same
      // key.
      pair.push_back('\0');
      pair.append(*value);
      // The insert reports false for a pair already seen, and the parameter is then skipped before
      // it reaches the kept list.
      if (!seen.insert(std::move(pair)).second) continue;
    }
    kept.push_back(std::move(parameter));
  }
  return kept;
}

}  // namespace

DesignResult<ComponentParameters> dedupe_component_directives(ComponentParameters parameters,
                                                              std::uint64_t key_byte_limit) {
  return dedupe_directives(std::move(parameters), key_byte_limit);
}

// Same pass over views: only the pairs move, not the texts, so the result must not outlive the
// texts it points to.
DesignResult<BorrowedParameterRows> dedupe_component_directives(BorrowedParameterRows parameters,
                                                                std::uint64_t key_byte_limit) {
  return dedupe_directives(std::move(parameters), key_byte_limit);
}

// Takes the rows by value because it empties them as it goes; a caller that still needs its rows
// has to pass a copy.
DesignResult<ComponentCollapse> collapse_component_parts(std::vector<ComponentPartRow> rows,
                                                         const project::DesignLimits& limits,
                                                         InterfaceTexts interface_texts) {
  std::vector<ComponentGroupSource> bodies;
  if (auto reserved = reserve_items(bodies, rows.size(), kComponentsPhase, "component_body_evidence"); !reserved) {
    return platform::forward_error(reserved);
  }
  // One body per row, in the same order, so a single index serves both lists. Grouping, selection
  // and the interfaces all rely on this.
  for (const ComponentPartRow& row : rows) {
    bodies.push_back({row.designator, row.design_item_id, row.footprint, row.parameters,
                      components_parts::kBuiltinParameterNames, row.current_part_id});
  }
  if (bodies.size() > limits.component_body_evidence) {
    return std::unexpected(
        limit_exceeded(kComponentsPhase, "component_body_evidence", bodies.size(), limits.component_body_evidence));
  }
  auto groups = group_component_parts(rows, bodies, limits);
  if (!groups) return platform::forward_error(groups);
  // A count equal to the limit is allowed, as with the body evidence above.
  if (groups->size() > limits.components) {
    return std::unexpected(limit_exceeded(kComponentsPhase, "components", groups->size(), limits.components));
  }
  // What was decided for the group at the same index: its representative row and its parameter
  // selectors.
  struct GroupRow {
    std::size_t representative = 0;
    std::vector<std::pair<std::size_t, std::size_t>> selectors;
  };
  std::vector<GroupRow> group_rows;
  if (auto reserved = reserve_items(group_rows, groups->size(), kComponentsPhase, "component_groups_output");
      !reserved) {
    return platform::forward_error(reserved);
  }
  std::uint64_t selected = 0;
  for (const ComponentGroup& group : *groups) {
    // Done for all groups before any row is emptied, as both calls read the bodies.
    auto representative = components_parts::choose_group_representative(group.sources, bodies);
    if (!representative) return platform::forward_error(representative);
    auto selection = components_parts::collect_group_parameters(group.sources, bodies, limits.total_source_field_pairs,
                                                                limits.generated_string_bytes);
    if (!selection) return platform::forward_error(selection);
    // The sum runs over all groups, so the limit bounds their total and not just each one. With a
    // limit of 10 and two groups of 6, the first passes and the second is refused at 12. The wrap
    // check comes first, since a wrapped sum could look small enough to pass.
    if (core::add_wraps(selected, selection->pairs.size(), &selected)) {
      return std::unexpected(arithmetic_overflow(kComponentsPhase, "component_parameters", "count"));
    }
    if (selected > limits.total_source_field_pairs) {
      return std::unexpected(
          limit_exceeded(kComponentsPhase, "component_parameters", selected, limits.total_source_field_pairs));
    }
    group_rows.push_back({*representative, std::move(selection->pairs)});
  }

  ComponentCollapse out;
  // The row count is an upper bound: every interface has at least one member, and a row belongs to
  // one group and one document.
  if (auto reserved = reserve_items(out.physical_component_interfaces, std::max<std::uint64_t>(rows.size(), 4),
                                    kCollapsePhase, "physical_component_interfaces", rows.size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(out.collapsed_component_rows, std::max<std::uint64_t>(groups->size(), 4),
                                    kCollapsePhase, "collapsed_component_rows", groups->size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(out.collapsed_component_pin_rows, std::max<std::uint64_t>(groups->size(), 4),
                                    kCollapsePhase, "collapsed_component_pin_rows", groups->size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  // Declared outside the loop so that the interfaces of all groups draw on one ceiling. Only
  // build_interface charges it; the collapsed rows' own texts do not.
  RunningCount texts{{kCollapsePhase, "total_generated_string_bytes", "total_generated_string_bytes",
                      limits.total_generated_string_bytes}};
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const ComponentGroup& group = (*groups)[g];
    const GroupRow& group_row = group_rows[g];
    // These four references can name the same row, and in a group of one they always do. A field
    // moved through one of them is then gone for the others too, so each must be taken only once
    // and after its last use.
    ComponentPartRow& first = rows.at(group.first);
    ComponentPartRow& lowest = rows.at(group.lowest.first);
    ComponentPartRow& highest = rows.at(group.highest.first);
    ComponentPartRow& representative = rows.at(group_row.representative);
    // Every row belongs to one group and is read for the last time here, so the collapsed row
    // takes its texts from the members: those the group's interfaces and body evidence do not
    // read at once, the others once the interfaces are built. The collapsed row is made in its
    // place in the reserved list, since a row is many texts to move.
    ComponentPartRow& collapsed = out.collapsed_component_rows.emplace_back();
    collapsed.component_id = std::move(first.component_id);
    collapsed.source_designator = std::move(first.source_designator);
    // Copied rather than moved, because the bodies were made from the rows' designators and are
    // read again while the interfaces are built.
    collapsed.designator = std::string(first.designator);
    collapsed.second_designator = std::move(first.second_designator);
    // The uid keeps the lowest part's path and ends in the highest part's unique id: "A\B\C" with
    // unique id "D" becomes "A\B\D". Without a backslash in the lowest uid there is no path, and
    // "C" with "D" becomes "\D".
    const std::size_t cut = lowest.local_uid.rfind('\\');
    collapsed.local_uid = join_with_backslash(
        cut == std::string::npos ? std::string_view() : std::string_view(lowest.local_uid).substr(0, cut),
        highest.unique_id);
    if (collapsed.local_uid.empty() && !highest.unique_id.empty()) collapsed.local_uid = "\\" + highest.unique_id;
    // Has to follow the uid above, which still reads this text.
    collapsed.unique_id = std::move(highest.unique_id);
    collapsed.logical_document_id = std::move(lowest.logical_document_id);
    collapsed.kind_name = std::move(lowest.kind_name);
    collapsed.kind_code = lowest.kind_code;
    collapsed.pin_count_bound = lowest.pin_count_bound;
    collapsed.all_pin_count = lowest.all_pin_count;
    collapsed.part_count = lowest.part_count;
    collapsed.current_part_id = lowest.current_part_id;
    collapsed.flag_a = lowest.flag_a;
    collapsed.flag_b = lowest.flag_b;
    // The same sort, filter and sort as for an interface, but over the whole group's selection and
    // without charging the running count.
    auto parameters = selected_parameters(group_row.selectors, bodies);
    if (!parameters) return platform::forward_error(parameters);
    if (auto sorted = sort_parameters_by_name(*parameters); !sorted) return platform::forward_error(sorted);
    auto deduplicated = dedupe_component_directives(std::move(*parameters), limits.generated_string_bytes);
    if (!deduplicated) return platform::forward_error(deduplicated);
    if (auto sorted = sort_parameters_by_name_and_value(*deduplicated); !sorted) return platform::forward_error(sorted);
    collapsed.parameters = std::move(*deduplicated);
    collapsed.pin_count = collapsed.pin_count_bound;
    // A multipart component is shown as part 1 whichever parts are present: a group holding only
    // parts 2 and 3 took 2 from its lowest row and is set to 1 here. A row without a part count
    // keeps the id it has.
    if (collapsed.part_count && *collapsed.part_count >= 2) collapsed.current_part_id = 1;
    collapsed.designator_source = first.designator_source;
    collapsed.annotation_locked = first.annotation_locked;
    std::uint64_t diagnostics = 0;
    std::uint64_t sources = 0;
    // Both totals are needed before the reservations below, and each addition is checked so that a
    // wrapped sum cannot lead to a list that is too small.
    for (const std::size_t member : group.sources) {
      if (core::add_wraps(diagnostics, rows[member].diagnostics.size(), &diagnostics)) {
        return std::unexpected(collapse_invariant("component diagnostic count overflow"));
      }
      if (core::add_wraps(sources, rows[member].sources.size(), &sources)) {
        return std::unexpected(collapse_invariant("component pin part count overflow"));
      }
    }
    // Both lists stand with the collapsed rows to the end of the compile, most with no
    // diagnostic and one source: each is made at its length, without room to spare.
    if (auto reserved = reserve_items(collapsed.diagnostics, diagnostics, kCollapsePhase, "component_diagnostics");
        !reserved) {
      return platform::forward_error(reserved);
    }
    components_parts::CollapsedComponentPinRow pin_row;
    if (auto reserved = reserve_items(pin_row.sources, sources, kCollapsePhase, "collapsed_component_pin_parts");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const std::size_t member : group.sources) {
      auto& given = rows[member].diagnostics;
      // Diagnostics may leave the rows already, as the interfaces do not read them; the sources
      // have to wait until after the interface loop.
      collapsed.diagnostics.insert(collapsed.diagnostics.end(), std::make_move_iterator(given.begin()),
                                   std::make_move_iterator(given.end()));
    }
    pin_row.primary_source = std::move(lowest.primary_source);

    // The group's parts by physical document, documents in byte order.
    std::map<std::string_view, std::vector<std::size_t>> subsets;
    // The map's keys are views into the rows' document ids, so those ids must stay where they are
    // until the loop over the map is done. That is one reason the lowest row's id is moved only
    // further down.
    for (const std::size_t member : group.sources) subsets[rows[member].physical_document_id].push_back(member);
    // With parts 1 and 3 on document "B" and part 2 on "A", the group yields two interfaces, first
    // "A" with part 2, then "B" with parts 1 and 3.
    for (const auto& [document, members] : subsets) {
      auto interface =
          build_interface(members, group.sources.size(), rows, bodies, group_row.selectors, collapsed, limits,
                          interface_texts, texts);
      if (!interface) return platform::forward_error(interface);
      out.physical_component_interfaces.push_back(std::move(*interface));
    }
    // The interfaces have made their own copies by now, so the sources can be moved out of the
    // rows.
    for (const std::size_t member : group.sources) {
      pin_row.sources.insert(pin_row.sources.end(), std::make_move_iterator(rows[member].sources.begin()),
                             std::make_move_iterator(rows[member].sources.end()));
    }
    // Index of the row added at the top of this pass. One row and one pin row are added per group,
    // so the two lists run in step.
    pin_row.collapsed_row = out.collapsed_component_rows.size() - 1;
    out.collapsed_component_pin_rows.push_back(std::move(pin_row));
    // From here on the texts that build_interface read are taken, so no call that reads this
    // group's rows or bodies may be added below.
    collapsed.physical_document_id = std::move(lowest.physical_document_id);
    collapsed.library_reference = std::move(lowest.library_reference);
    collapsed.design_item_id = std::move(lowest.design_item_id);
    collapsed.value = take_tight(lowest.value);
    collapsed.description = take_tight(lowest.description);
    // Taken from the group's representative, which need not be the lowest part that supplies the
    // value and description.
    collapsed.footprint = std::move(representative.footprint);
  }
  return out;
}

}  // namespace norvex::design::internal::assembly_parts
