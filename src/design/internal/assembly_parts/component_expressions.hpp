#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/project_file.hpp"
#include "design/internal/components_parts/parameter_key_map.hpp"
#include "design/errors.hpp"
#include "design/internal/netlist/support/component_formula.hpp"
#include "design/budgets.hpp"
#include "design/model_parts.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts {

// A component's parameters resolved to their final texts: a value that begins with "=" is a
// formula over the component's other parameters, each of which is resolved first (a parameter
// met again while it is being resolved stands for its authored text), so formulas that chain
// deeper than the hierarchy depth fail instead of recursing without bound.

using ParameterRows = std::vector<std::pair<std::string, std::string>>;

// Where each row stands, parallel to the rows. A row resolved as written is read from the row
// itself, so only a formula's result is held here.
struct ExpressionState {
  enum class Mark : std::uint8_t { Unresolved, InProgress, AsWritten, Evaluated };
  std::vector<Mark> marks;
  std::vector<std::string> evaluated;  // a formula's result, at its row's position; empty until the first

  // The row's resolved text, a view of this state or of the row; none until it is resolved.
  std::optional<std::string_view> value(std::size_t position, const ParameterRows& rows) const;
};
ExpressionState new_expression_state(std::size_t parameter_count);

// The resolved text, a view of the state's value or of the row; it lasts while both do.
DesignResult<std::string_view> resolve_component_expression(std::size_t position, const ParameterRows& rows,
                                                            ExpressionState& state, std::uint64_t depth,
                                                            const project::DesignLimits& limits);

// The (name, value) pairs formulas are evaluated against: each parameter's resolved value, or
// its authored one; `leave_out` skips one position.
DesignResult<std::vector<netlist::support::ParameterRow>> build_component_expression_context(
    const ParameterRows& rows, const ExpressionState& state, std::optional<std::size_t> leave_out = std::nullopt);

using components_parts::ParameterKeyMap;

// The resolved value of the parameter of that name (case folded), a view of the state or of its
// row; none when it has none.
DesignResult<std::optional<std::string_view>> lookup_component_parameter_value(std::string_view name,
                                                                              const ParameterKeyMap& keys,
                                                                              const ParameterRows& rows,
                                                                              const ExpressionState& state,
                                                                              std::uint64_t key_byte_limit);
// The same for a name whose key the caller made beforehand, once for every component it looks
// up (a fixed name): the name is held to the key ceiling and refused as making its key here
// would refuse it.
DesignResult<std::optional<std::string_view>> lookup_component_parameter_value_with_key(
    std::string_view name, std::string_view key, const ParameterKeyMap& keys, const ParameterRows& rows,
    const ExpressionState& state, std::uint64_t key_byte_limit);

// A list of values by name: a name met again (case folded) replaces its row, name and value.
DesignResult<void> upsert_component_expression_value(ParameterRows& list, ParameterKeyMap& keys, std::string_view name,
                                                     std::string_view value, std::uint64_t key_byte_limit);
// The same for a name whose key the caller made beforehand, once for every list it fills (a fixed
// name): the name is held to the key ceiling and refused as making its key here would refuse it.
DesignResult<void> upsert_component_expression_value_with_key(ParameterRows& list, ParameterKeyMap& keys,
                                                              std::string_view name, std::string_view key,
                                                              std::string_view value, std::uint64_t key_byte_limit);

// Stable insertion sorts of a component's parameters in natural order of the names, then of the
// values, owned or borrowed alike.
using ComponentParameterRows = std::vector<compiled_design::ComponentParameter>;
using BorrowedParameterRows = std::vector<compiled_design::ParameterPair>;
DesignResult<void> sort_parameters_by_name(ComponentParameterRows& rows);
DesignResult<void> sort_parameters_by_name(BorrowedParameterRows& rows);
DesignResult<void> sort_parameters_by_name_and_value(ComponentParameterRows& rows);
DesignResult<void> sort_parameters_by_name_and_value(BorrowedParameterRows& rows);

// How a component's designator was chosen.
struct DesignatorAssignment {
  std::string designator;
  std::string source;  // the caller's kind, "annotation_exact" or "annotation_suffix"
  std::vector<std::string> notes;
  bool annotation_locked = false;
  bool from_annotation = false;
  bool operator==(const DesignatorAssignment&) const = default;
};

DesignResult<DesignatorAssignment> new_designator_assignment(std::string_view designator, std::string_view source);

// The row numbers of the annotation designator records given to components so far.
using UsedAnnotationRows = std::set<std::uint64_t>;

DesignResult<DesignatorAssignment> take_annotation_designator(UsedAnnotationRows& used,
                                                              const annotation::AnnotationDesignatorRecord& record,
                                                              std::string_view source);

}  // namespace norvex::design::internal::assembly_parts
