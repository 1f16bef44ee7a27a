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

#include "core/position_slots.hpp"
#include "design/annotation/annotation_file.hpp"
#include "design/design_error.hpp"
#include "design/netlist/support/component_formula.hpp"
#include "design/project/design_limits.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::assembly_parts {

// A component's parameters resolved to their final texts: a value that begins with "=" is a
// formula over the component's other parameters, each of which is resolved first (a parameter
// met again while it is being resolved stands for its authored text), so formulas that chain
// deeper than the hierarchy depth fail instead of recursing without bound.

using ParameterRows = std::vector<std::pair<std::string, std::string>>;

struct ExpressionState {
  std::vector<std::optional<std::string>> resolved;  // parallel to the rows, absent until resolved
  std::vector<bool> in_progress;
};
ExpressionState new_expression_state(std::size_t parameter_count);

// The resolved text, a view of the state's value or of the row; it lasts while both do.
DesignResult<std::string_view> resolve_component_expression(std::size_t position, const ParameterRows& rows,
                                                            ExpressionState& state, std::uint64_t depth,
                                                            const project::DesignLimits& limits);

// The (name, value) pairs formulas are evaluated against: each parameter's resolved value, or
// its authored one; `leave_out` skips one position.
DesignResult<std::vector<netlist::support::ParameterRow>> build_component_expression_context(
    const ParameterRows& rows, const std::vector<std::optional<std::string>>& resolved,
    std::optional<std::size_t> leave_out = std::nullopt);

// Case-folded parameter names to positions, held flat: the keys' texts back to back in one
// buffer and an open table of their entries, so a component's names cost a few lists rather than
// a node and a text each. Never walked, so nothing depends on its order.
class ParameterKeyMap {
 public:
  using size_type = std::size_t;

  // The position stored for the key, or none.
  std::optional<std::size_t> find(std::string_view key) const;
  // Stores `position` for the key unless one is stored already: whether it was stored now.
  bool insert(std::string_view key, std::size_t position);
  // Stores `position` for the key, in place of one stored before.
  void insert_or_assign(std::string_view key, std::size_t position);
  // Room for this many keys, their texts at a short name's length each.
  void reserve(std::size_t keys);
  std::size_t size() const { return entries_.size(); }
  std::size_t max_size() const { return entries_.max_size(); }

 private:
  struct Entry {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t position = 0;
    std::uint64_t hash = 0;
  };
  std::string_view key_at(std::size_t entry) const {
    return std::string_view(texts_).substr(entries_[entry].offset, entries_[entry].length);
  }
  // The entry of the key, entered now with `position` when it has none: (entry, entered now).
  std::pair<std::size_t, bool> place(std::string_view key, std::size_t position);

  std::string texts_;
  std::vector<Entry> entries_;
  core::PositionSlots slots_;
};

// A copy of the resolved value of the parameter of that name (case folded), none when it has
// none.
DesignResult<std::optional<std::string>> lookup_component_parameter_value(
    std::string_view name, const ParameterKeyMap& keys, const std::vector<std::optional<std::string>>& resolved,
    std::uint64_t key_byte_limit);

// A list of values by name: a name met again (case folded) replaces its row, name and value.
DesignResult<void> upsert_component_expression_value(ParameterRows& list, ParameterKeyMap& keys, std::string_view name,
                                                     std::string_view value, std::uint64_t key_byte_limit);

// Stable insertion sorts in natural order of the names, then of the values.
DesignResult<void> sort_parameters_by_name(ParameterRows& rows);
DesignResult<void> sort_parameters_by_name_and_value(ParameterRows& rows);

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

}  // namespace norvex::design::assembly_parts
