#include "design/internal/assembly_parts/component_expressions.hpp"

#include <algorithm>
#include <compare>
#include <new>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kExpressionPhase = "compiler_assembly";

constexpr std::string_view kValueKeyResource = "component_expression_value_key";

DesignResult<void> upsert_keyed_value(ParameterRows& list, ParameterKeyMap& keys, std::string_view name,
                                      std::string_view key, std::string_view value) {
  return allocating_step(
      [&]() -> DesignResult<void> {
        const auto [found, entered] = keys.find_or_insert(key, list.size());
        if (!entered) {
          // A later source overrides the value under its own spelling of the name, in the row's own buffers.
          auto& [row_name, row_value] = list[found];
          row_name.assign(name);
          row_value.assign(value);
          return {};
        }
        // Each text made in its place in the pair, not made and moved there.
        list.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(value));
        return {};
      },
      [&] { return allocation_failed(kExpressionPhase, kValueKeyResource, name.size()); });
}

constexpr std::string_view kLookupKeyResource = "component_expression_lookup";

// The resolved value stored under a name's key, or none.
std::optional<std::string_view> keyed_value(std::string_view key, const ParameterKeyMap& keys,
                                            const ParameterRows& rows, const ExpressionState& state) {
  const auto found = keys.find(key);
  if (!found || *found >= state.marks.size() || *found >= rows.size()) return std::nullopt;
  return state.value(*found, rows);
}

// Whether every row's name, and with `values` every row's value, is ASCII: the natural order of
// two ASCII texts never fails, for it encodes nothing.
template <class Rows>
bool all_ascii(const Rows& rows, bool values) {
  return std::ranges::all_of(rows, [&](const auto& row) {
    return core::is_ascii_text(row.name) && (!values || core::is_ascii_text(row.value));
  });
}

// The order of two ASCII texts, which the natural order gives without fail.
std::weak_ordering ascii_order(std::string_view a, std::string_view b) { return *naming::compare_alpha_numeric(a, b); }

// Rows in order stay as they are, read once as the insertion sort would read them; others are
// merged in n log n comparisons rather than the insertion sort's n squared.
template <class Rows, class Less>
void stable_sort_rows(Rows& rows, Less less) {
  if (!std::ranges::is_sorted(rows, less)) std::ranges::stable_sort(rows, less);
}

}  // namespace

ExpressionState new_expression_state(std::size_t parameter_count) {
  ExpressionState state;
  state.marks.assign(parameter_count, ExpressionState::Mark::Unresolved);
  return state;
}

std::optional<std::string_view> ExpressionState::value(std::size_t position, const ParameterRows& rows) const {
  switch (marks[position]) {
    case Mark::AsWritten:
      return std::string_view(rows[position].second);
    case Mark::Evaluated:
      return std::string_view(evaluated[position]);
    default:
      return std::nullopt;
  }
}

DesignResult<std::vector<netlist::support::ParameterRow>> build_component_expression_context(
    const ParameterRows& rows, const ExpressionState& state, std::optional<std::size_t> leave_out) {
  const std::size_t count = std::min(rows.size(), state.marks.size());
  std::vector<netlist::support::ParameterRow> context;
  if (auto r = reserve_items(context, count, kExpressionPhase, "component_expression_context", rows.size()); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (leave_out && *leave_out == i) continue;
    const bool evaluated = state.marks[i] == ExpressionState::Mark::Evaluated;
    context.push_back({rows[i].first, evaluated ? std::string_view(state.evaluated[i]) : std::string_view(rows[i].second)});
  }
  return context;
}

DesignResult<std::string_view> resolve_component_expression(std::size_t position, const ParameterRows& rows,
                                                            ExpressionState& state, std::uint64_t depth,
                                                            const project::DesignLimits& limits) {
  using Mark = ExpressionState::Mark;
  if (const auto resolved = state.value(position, rows)) return *resolved;
  const std::string& raw = rows[position].second;
  if (state.marks[position] == Mark::InProgress) return std::string_view(raw);
  if (raw.empty() || raw.front() != '=') {
    state.marks[position] = Mark::AsWritten;
    return std::string_view(raw);
  }
  const std::uint64_t deeper = depth + 1;
  if (deeper > limits.hierarchy_depth) {
    return std::unexpected(
        limit_exceeded(kExpressionPhase, "component_expression_depth", deeper, limits.hierarchy_depth));
  }
  state.marks[position] = Mark::InProgress;
  for (std::size_t other = 0; other < rows.size(); ++other) {
    if (other == position) continue;
    if (auto r = resolve_component_expression(other, rows, state, deeper, limits); !r) return r;
  }
  auto context = build_component_expression_context(rows, state, position);
  state.marks[position] = Mark::Unresolved;
  if (!context) return platform::forward_error(context);
  auto value = netlist::support::evaluate_component_formula(raw, *context, limits);
  if (!value) return platform::forward_error(value);
  // Most components evaluate no formula, so the results' list is made with the first; no view
  // of a result is taken before it.
  if (state.evaluated.size() < state.marks.size()) state.evaluated.resize(state.marks.size());
  state.evaluated[position] = std::move(*value);
  state.marks[position] = Mark::Evaluated;
  return std::string_view(state.evaluated[position]);
}

DesignResult<std::optional<std::string_view>> lookup_component_parameter_value(std::string_view name,
                                                                              const ParameterKeyMap& keys,
                                                                              const ParameterRows& rows,
                                                                              const ExpressionState& state,
                                                                              std::uint64_t key_byte_limit) {
  auto key = naming::make_name_key(name, key_byte_limit, kLookupKeyResource);
  if (!key) return platform::forward_error(key);
  return keyed_value(*key, keys, rows, state);
}

DesignResult<std::optional<std::string_view>> lookup_component_parameter_value_with_key(
    std::string_view name, std::string_view key, const ParameterKeyMap& keys, const ParameterRows& rows,
    const ExpressionState& state, std::uint64_t key_byte_limit) {
  if (key.size() > key_byte_limit) {
    auto refused = naming::make_name_key(name, key_byte_limit, kLookupKeyResource);
    if (!refused) return platform::forward_error(refused);
  }
  return keyed_value(key, keys, rows, state);
}

DesignResult<void> upsert_component_expression_value(ParameterRows& list, ParameterKeyMap& keys, std::string_view name,
                                                     std::string_view value, std::uint64_t key_byte_limit) {
  auto key = naming::make_name_key(name, key_byte_limit, kValueKeyResource);
  if (!key) return platform::forward_error(key);
  return upsert_keyed_value(list, keys, name, *key, value);
}

DesignResult<void> upsert_component_expression_value_with_key(ParameterRows& list, ParameterKeyMap& keys,
                                                              std::string_view name, std::string_view key,
                                                              std::string_view value, std::uint64_t key_byte_limit) {
  if (key.size() > key_byte_limit) {
    auto refused = naming::make_name_key(name, key_byte_limit, kValueKeyResource);
    if (!refused) return platform::forward_error(refused);
  }
  return upsert_keyed_value(list, keys, name, key, value);
}
          // A later source overrides the value under its own spelling of the name, in the row's own buffers.

namespace {

// A component's tens of parameters reach the first sort in the order they were authored. Rows
// whose texts cannot fail to compare are sorted by a stable merge sort instead of the insertion
// sort: both keep equal rows in the order they came, and the natural order is a strict weak
// order, so they leave the rows alike.
template <class Rows>
DesignResult<void> sort_by_name(Rows& rows) {
  if (all_ascii(rows, false)) {
    stable_sort_rows(rows, [](const auto& a, const auto& b) { return ascii_order(a.name, b.name) < 0; });
    return {};
  }
  return fallible_insertion_sort(rows, [](const auto& a, const auto& b) -> DesignResult<bool> {
    auto order = naming::compare_alpha_numeric(a.name, b.name);
    if (!order) return platform::forward_error(order);
    return *order > 0;
  });
}

template <class Rows>
DesignResult<void> sort_by_name_and_value(Rows& rows) {
  if (all_ascii(rows, true)) {
    stable_sort_rows(rows, [](const auto& a, const auto& b) {
      const std::weak_ordering names = ascii_order(a.name, b.name);
      return names != 0 ? names < 0 : ascii_order(a.value, b.value) < 0;
    });
    return {};
  }
  return fallible_insertion_sort(rows, [](const auto& a, const auto& b) -> DesignResult<bool> {
    auto order = naming::compare_alpha_numeric(a.name, b.name);
    if (!order) return platform::forward_error(order);
    if (*order != 0) return *order > 0;
    auto values = naming::compare_alpha_numeric(a.value, b.value);
    if (!values) return platform::forward_error(values);
    return *values > 0;
  });
}

}  // namespace

DesignResult<void> sort_parameters_by_name(ComponentParameterRows& rows) { return sort_by_name(rows); }
DesignResult<void> sort_parameters_by_name(BorrowedParameterRows& rows) { return sort_by_name(rows); }
DesignResult<void> sort_parameters_by_name_and_value(ComponentParameterRows& rows) { return sort_by_name_and_value(rows); }
DesignResult<void> sort_parameters_by_name_and_value(BorrowedParameterRows& rows) { return sort_by_name_and_value(rows); }

DesignResult<DesignatorAssignment> new_designator_assignment(std::string_view designator, std::string_view source) {
  DesignatorAssignment assignment;
  FieldCopier copy(kExpressionPhase);
  copy(assignment.designator, designator, "designator_assignment");
  copy(assignment.source, source, "designator_assignment_source");
  if (!copy.result()) return platform::forward_error(copy.result());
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
    used.insert(record.row);
  })) {
    return std::unexpected(allocation_failed(kExpressionPhase, "used_annotation_indices", 1));
  }
  return assignment;
}

}  // namespace norvex::design::internal::assembly_parts
