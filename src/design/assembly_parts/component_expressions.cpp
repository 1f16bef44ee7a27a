/*
 * Resolves component parameters whose value is a formula and keeps the parameter lists that such
 * formulas read. Rows stay in a plain list, and a ParameterKeyMap beside it leads from a name's
 * key to the row's position. Resolution works on the same positions: a result is stored once in
 * the ExpressionState, and later requests and lookups read it there. Refused allocations and
 * exceeded limits are reported as errors under one phase name. The designator helpers at the end
 * build assignments and record which annotation rows were used.
 */
#include "design/assembly_parts/component_expressions.hpp"

#include <new>

#include "design/allocation_site.hpp"
#include "design/budget.hpp"
#include "design/fallible_sort.hpp"
#include "design/naming/name_key.hpp"
#include "design/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::assembly_parts {
namespace {

constexpr std::string_view kExpressionPhase = "compiler_assembly";

// The slot hash of a key text.
std::uint64_t key_hash(std::string_view key) { return core::spread_hash(hash_bytes(key)); }

// Room a short name's key takes in the key texts.
constexpr std::size_t kKeyBytesPerName = 16;

}  // namespace

// The result is the position the caller stored, not the index of the map's own entry. Equal hashes
// are not enough for a match; the key texts are compared too.
std::optional<std::size_t> ParameterKeyMap::find(std::string_view key) const {
  const auto entry = slots_.find(key_hash(key), [&](std::size_t e) { return key_at(e) == key; });
  if (!entry) return std::nullopt;
  return entries_[*entry].position;
}

// Returns the entry's index and whether it is new. A key that is already there keeps its old
// position, and the callers decide whether to change it.
std::pair<std::size_t, bool> ParameterKeyMap::place(std::string_view key, std::size_t position) {
  const std::uint64_t hash = key_hash(key);
  const auto hash_at = [this](std::size_t e) { return entries_[e].hash; };
  const auto is_key = [&](std::size_t e) { return key_at(e) == key; };
  if (const auto entry = slots_.find(hash, is_key)) return {*entry, false};
  // A refused allocation below ends the caller's step, so the map is not read again after one.
  entries_.push_back({texts_.size(), key.size(), position, hash});
  // Has to follow the push_back, which recorded texts_.size() as the start of this key: with 5
  // bytes stored, a 3-byte key starts at 5 and the texts then hold 8.
  texts_.append(key);
  slots_.insert(hash, entries_.size() - 1, is_key, hash_at);
  return {entries_.size() - 1, true};
}

// The first position wins: a second insert of the same key changes nothing and returns false.
bool ParameterKeyMap::insert(std::string_view key, std::size_t position) { return place(key, position).second; }

// The last position wins, unlike insert.
void ParameterKeyMap::insert_or_assign(std::string_view key, std::size_t position) {
  const auto [entry, entered] = place(key, position);
  if (!entered) entries_[entry].position = position;
}

void ParameterKeyMap::reserve(std::size_t keys) {
  if (keys == 0) return;
  entries_.reserve(keys);
  // An estimate rather than a limit: 10 keys reserve 160 bytes, and longer names make the text
  // grow further.
  texts_.reserve(keys * kKeyBytesPerName);
  slots_.reserve(keys, [this](std::size_t e) { return entries_[e].hash; });
}

// The count has to be that of the rows to be resolved, since resolve_component_expression indexes
// both lists by row position without a bounds check.
ExpressionState new_expression_state(std::size_t parameter_count) {
  ExpressionState state;
  state.resolved.resize(parameter_count);
  state.in_progress.assign(parameter_count, false);
  return state;
}

DesignResult<std::vector<netlist::support::ParameterRow>> build_component_expression_context(
    const ParameterRows& rows, const std::vector<std::optional<std::string>>& resolved,
    std::optional<std::size_t> leave_out) {
  // Rows beyond the end of the shorter list are left out, so neither index below can run past its
  // list.
  const std::size_t count = std::min(rows.size(), resolved.size());
  std::vector<netlist::support::ParameterRow> context;
  if (auto r = reserve_items(context, count, kExpressionPhase, "component_expression_context", rows.size()); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (leave_out && *leave_out == i) continue;
    // A row without a result yet is given with its raw text, so a formula can see another
    // formula's unevaluated source.
    context.push_back({rows[i].first, resolved[i] ? std::string_view(*resolved[i]) : std::string_view(rows[i].second)});
  }
  return context;
}

// Resolves the other rows first, whether or not the formula names them, then evaluates this one
// against their values. The returned view points into state.resolved or, for a row in progress,
// into rows, so both must outlive it unchanged. With A "=B" and B "=A", a call for A resolves B
// while A still shows its raw "=B", stores B's result and then evaluates A with it.
DesignResult<std::string_view> resolve_component_expression(std::size_t position, const ParameterRows& rows,
                                                            ExpressionState& state, std::uint64_t depth,
                                                            const project::DesignLimits& limits) {
  std::optional<std::string>& resolved = state.resolved[position];
  if (resolved) return std::string_view(*resolved);
  const std::string& raw = rows[position].second;
  // Reached when a row is asked for while its own formula is still waiting for the others;
  // returning the raw text ends the cycle.
  if (state.in_progress[position]) return std::string_view(raw);
  if (raw.empty() || raw.front() != '=') {
    resolved = raw;
    return std::string_view(*resolved);
  }
  const std::uint64_t deeper = depth + 1;
  // Depth grows with the number of formula rows, not only with real references: from depth 0,
  // three formulas reach 3 because each resolves the remaining ones first. A hierarchy_depth of 2
  // then gives this error.
  if (deeper > limits.hierarchy_depth) {
    return std::unexpected(
        limit_exceeded(kExpressionPhase, "component_expression_depth", deeper, limits.hierarchy_depth));
  }
  // Set before the loop, or two formula rows would call each other until the depth limit stops
  // them.
  state.in_progress[position] = true;
  for (std::size_t other = 0; other < rows.size(); ++other) {
    if (other == position) continue;
    if (auto r = resolve_component_expression(other, rows, state, deeper, limits); !r) return r;
  }
  // The row itself is left out, so a formula cannot read its own parameter.
  auto context = build_component_expression_context(rows, state.resolved, position);
  state.in_progress[position] = false;
  if (!context) return platform::forward_error(context);
  auto value = netlist::support::evaluate_component_formula(raw, *context, limits);
  if (!value) return platform::forward_error(value);
  resolved = std::move(*value);
  return std::string_view(*resolved);
}

// An unknown name, a position beyond the results and a row not yet resolved all give an empty
// optional; an error comes only from making the key.
DesignResult<std::optional<std::string>> lookup_component_parameter_value(
    std::string_view name, const ParameterKeyMap& keys, const std::vector<std::optional<std::string>>& resolved,
    std::uint64_t key_byte_limit) {
  auto key = naming::make_name_key(name, key_byte_limit, "component_expression_lookup");
  if (!key) return platform::forward_error(key);
  const auto found = keys.find(*key);
  if (!found || *found >= resolved.size() || !resolved[*found]) return std::optional<std::string>();
  return resolved[*found];
}

DesignResult<void> upsert_component_expression_value(ParameterRows& list, ParameterKeyMap& keys, std::string_view name,
                                                     std::string_view value, std::uint64_t key_byte_limit) {
  auto key = naming::make_name_key(name, key_byte_limit, "component_expression_value_key");
  if (!key) return platform::forward_error(key);
  return allocating_step(
      [&]() -> DesignResult<void> {
        if (const auto found = keys.find(*key)) {
          // A later source overrides the value under its own spelling of the name, in the row's own buffers.
          auto& [row_name, row_value] = list[*found];
          row_name.assign(name);
          row_value.assign(value);
          return {};
        }
        // Has to run before emplace_back, while list.size() is still the index the new row will
        // take.
        keys.insert(*key, list.size());
        list.emplace_back(std::string(name), std::string(value));
        return {};
      },
      [&] { return allocation_failed(kExpressionPhase, "component_expression_value_key", name.size()); });
}

// Moves rows without updating a ParameterKeyMap, so positions stored before the sort no longer
// lead to the right rows.
DesignResult<void> sort_parameters_by_name(ParameterRows& rows) {
  return fallible_insertion_sort(rows, [](const auto& a, const auto& b) -> DesignResult<bool> {
    auto order = naming::compare_alpha_numeric(a.first, b.first);
    if (!order) return platform::forward_error(order);
    // Equal names give false, so they do not count as out of order.
    return *order > 0;
  });
}

// The value decides only between equal names, which makes the order of repeated names independent
// of their input order unless the values compare equal too.
DesignResult<void> sort_parameters_by_name_and_value(ParameterRows& rows) {
  return fallible_insertion_sort(rows, [](const auto& a, const auto& b) -> DesignResult<bool> {
    auto order = naming::compare_alpha_numeric(a.first, b.first);
    if (!order) return platform::forward_error(order);
    if (*order != 0) return *order > 0;
    auto values = naming::compare_alpha_numeric(a.second, b.second);
    if (!values) return platform::forward_error(values);
    return *values > 0;
  });
}

DesignResult<DesignatorAssignment> new_designator_assignment(std::string_view designator, std::string_view source) {
  DesignatorAssignment assignment;
  FieldCopier copy(kExpressionPhase);
  copy(assignment.designator, designator, "designator_assignment");
  copy(assignment.source, source, "designator_assignment_source");
  if (!copy.result()) return std::unexpected(copy.result().error());
  return assignment;
}

DesignResult<DesignatorAssignment> take_annotation_designator(UsedAnnotationRows& used,
                                                              const annotation::AnnotationDesignatorRecord& record,
                                                              std::string_view source) {
  auto assignment = new_designator_assignment(record.physical_designator, source);
  if (!assignment) return assignment;
  assignment->annotation_locked = record.physical_designator_locked;
  assignment->from_annotation = true;
  if (!platform::try_allocating([&] {
    // Runs after the assignment has been built, so a failed copy of its texts does not mark the
    // row as used.
    used.insert(record.row);
  })) {
    return std::unexpected(allocation_failed(kExpressionPhase, "used_annotation_indices", 1));
  }
  return assignment;
}

}  // namespace norvex::design::assembly_parts
