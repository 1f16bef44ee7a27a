#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/json.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// The string accounting of the compiled schematic graph. Every row is charged, when it is
// built, the bytes of its type tag, its texts and its source identity, against the compile's
// ceiling on generated text and into the graph's own total; the finished graph is recounted by
// the same rule and must give that total. Sizes come from the lengths the rows hold: nothing is
// rendered to measure it.

inline constexpr std::uint64_t kGraphHeaderStringBytes = 100;

// ArithmeticOverflow {projection phase, "projection_count", "checked_add"}.
DesignError projection_count_overflow();

// A size added up with checked additions; the first overflow is kept and reported once, as the
// projection's count overflow.
class ProjectionSize {
 public:
  explicit ProjectionSize(std::uint64_t start = 0) : sum_(start) {}
  ProjectionSize& add(std::uint64_t n) {
    sum_.add(n);
    return *this;
  }
  ProjectionSize& text(std::string_view t) { return add(t.size()); }
  ProjectionSize& texts(std::span<const std::string> list) {
    for (const std::string& t : list) text(t);
    return *this;
  }
  ProjectionSize& texts(std::span<const json_output::GraphText> list) {
    for (const json_output::GraphText& t : list) text(t);
    return *this;
  }
  template <class Text>
  ProjectionSize& optional_text(const std::optional<Text>& t) {
    return t ? text(*t) : *this;
  }
  bool overflowed() const { return sum_.wrapped(); }
  // Inline: every row and every text charged takes one, and nearly all of them pass.
  DesignResult<std::uint64_t> result() const {
    if (sum_.wrapped()) [[unlikely]] return std::unexpected(projection_count_overflow());
    return sum_.value();
  }

 private:
  core::CheckedSum sum_;
};

// AllocationFailed {projection phase, resource, requested}.
DesignError projection_allocation(std::string_view resource, std::uint64_t requested);

// The separator of the parts of the projection's composite keys.
inline constexpr std::string_view kUnitSeparator = "\x1f";

// The JSON size of a value: the bytes of its texts and member names at any depth.
DesignResult<std::uint64_t> json_value_projection_size(const core::JsonValue& value);
// Adds the size of a source identity (its member names and values) to `size`.
DesignResult<void> add_source_identity_projection_size(std::uint64_t& size,
                                                       const json_output::GraphSourceIdentity& source_identity);

// Adds to `size` a row's members (their size added up in `members`), then its source identity.
DesignResult<void> add_projection_row(std::uint64_t& size, const ProjectionSize& members,
                                      const json_output::GraphSourceIdentity& source_identity);

// The size of one member of a graph row's JSON form: a constant's text, a text, each text of a
// list, a present optional text. Numbers add nothing; the source identity is added after all.
template <class Row, class Owner, class T>
void add_member_size(ProjectionSize& size, const Row& row, const json_output::Field<Owner, T>& f) {
  const T& value = row.*f.member;
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    size.text(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>> ||
                       std::is_same_v<T, std::vector<json_output::GraphText>>) {
    size.texts(value);
  } else {
    static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, json_output::GraphSourceIdentity>);
  }
}
template <class Row, class Owner, class T>
void add_member_size(ProjectionSize& size, const Row& row, const json_output::OptionalField<Owner, T>& f) {
  static_assert(std::is_convertible_v<const T&, std::string_view>);
  size.optional_text(row.*f.member);
}
template <class Row>
void add_member_size(ProjectionSize& size, const Row&, const json_output::ConstantField& f) {
  size.text(f.text);
}

// The graph string size of a row, walked off the members its JSON form writes, added to `size`.
template <json_output::DescribedRow Row>
DesignResult<void> add_projection_size(std::uint64_t& size, const Row& row) {
  ProjectionSize members;
  json_output::all_fields(json_output::kRowFields<Row>.fields, [&](const auto& f) {
    add_member_size(members, row, f);
    return true;
  });
  return add_projection_row(size, members, row.source_identity);
}

// The graph string bytes recounted from the header on, one row after another in the graph's
// order; the first row whose size overflows ends the count with its error.
class GraphStringRecount {
 public:
  template <json_output::DescribedRow Row>
  void add(const Row& row) {
    if (!status_) return;
    // Only a failure is kept: the result of every row that passes is dropped where it is made.
    if (auto added = add_projection_size(size_, row); !added) [[unlikely]] status_ = std::move(added);
  }
  template <json_output::DescribedRow Row>
  void add(std::span<const Row> rows) {
    for (const Row& row : rows) add(row);
  }
  DesignResult<std::uint64_t> result() const {
    if (!status_) return platform::forward_error(status_);
    return size_;
  }

 private:
  std::uint64_t size_ = kGraphHeaderStringBytes;
  DesignResult<void> status_;
};

// The graph string bytes of a whole graph: the header and every row.
DesignResult<std::uint64_t> recount_graph_string_bytes(const CompiledSchematicGraph& graph);

// Charges `size` to the compile's generated text (against its ceiling) and to the graph's
// total; both are written only when every check passes. The header and every row go through it.
DesignResult<void> charge_graph_strings(GraphProjectionState& state, std::uint64_t size);
// The same for a size not yet added up: its overflow is reported first.
DesignResult<void> charge_graph_strings(GraphProjectionState& state, const ProjectionSize& size);
// The charge of a new row: the sizes of its tag and texts, then of its source identity.
DesignResult<void> charge_graph_row(GraphProjectionState& state, const ProjectionSize& members,
                                    const json_output::GraphSourceIdentity& source_identity);

// Adds a warning {code, message, source} once per (code, source) under the diagnostics count,
// diagnostic bytes and generated text ceilings; a repeated pair changes nothing.
DesignResult<void> add_projection_diagnostic(GraphProjectionState& state, std::string_view code,
                                             std::string_view message, std::string_view source);

// Owned copies for the projection's keys; a failed copy names the caller's resource.
DesignResult<TextPair> try_copy_string_pair(std::string_view first, std::string_view second,
                                            std::string_view resource);
struct TextTriple {
  std::string first;
  std::string second;
  std::string third;
};
DesignResult<TextTriple> try_copy_string_triple(std::string_view first, std::string_view second,
                                                std::string_view third, std::string_view resource);
DesignResult<std::vector<std::string>> try_copy_string_list(std::span<const std::string> texts,
                                                            std::string_view resource);
// A list of one copied text, with room for four.
DesignResult<std::vector<std::string>> try_single_string_list(std::string_view text, std::string_view resource);

// Joins parts into one generated text, held to the ceiling on one text and charged to the
// compile's generated text (not to the graph's total); backslashes become "/" when asked.
DesignResult<std::string> join_projection_string(GraphProjectionState& state,
                                                 std::initializer_list<std::string_view> parts,
                                                 bool convert_backslashes, std::string_view resource);

// The checks and charge of such a text where the caller reads the parts in place instead.
DesignResult<void> charge_projection_string(GraphProjectionState& state, std::initializer_list<std::string_view> parts);

// Appends a terminal occurrence row made already, as emplace_graph_terminal_occurrence below
// does; the row is moved into the list once, and left as it was when room is refused.
DesignResult<void> push_graph_terminal_occurrence(std::vector<json_output::GraphTerminalOccurrence>& terminals,
                                                  std::vector<std::uint64_t>& positions,
                                                  json_output::GraphTerminalOccurrence&& row);
// Room for one more entry in a terminal's resolution diagnostics.
DesignResult<void> reserve_terminal_resolution_diagnostic(std::vector<json_output::GraphText>& list);

// Room for one more element, growing by doubling with a minimum of four.
template <class Container>
DesignResult<void> reserve_one_more(Container& container, std::string_view resource) {
  if (container.size() < container.capacity()) return {};
  const std::size_t want = std::max<std::size_t>(container.size() * 2, 4);
  if (!platform::try_reserve(container, want)) return std::unexpected(allocation_failed(kGraphProjectionPhase, resource, 1));
  return {};
}

// Appends a terminal occurrence row and its position to the caller's positions: the room for
// both is taken first, then `fill(row)` makes the row where it stays in the list. A refused
// room or a failed fill leaves both lists as they were.
template <class Fill>
DesignResult<void> emplace_graph_terminal_occurrence(std::vector<json_output::GraphTerminalOccurrence>& terminals,
                                                     std::vector<std::uint64_t>& positions, Fill&& fill) {
  if (auto room = reserve_one_more(terminals, "graph_terminal_occurrences"); !room) return room;
  if (auto room = reserve_one_more(positions, "terminal_net_page_index"); !room) return room;
  if (auto filled = fill(terminals.emplace_back()); !filled) {
    terminals.pop_back();
    return filled;
  }
  positions.push_back(terminals.size() - 1);
  return {};
}

// The walk from a physical document that no sheet placement reaches. Root documents that share
// an occurrence path are told apart by prefixing every occurrence after the first with the
// document's own identifier. `build_paths(document)` gives the document's occurrence path (its
// charges made); `walk(document_id, prefix)` projects its page occurrences.
template <class Document, class BuildPaths, class Walk>
DesignResult<void> project_root_physical_document(const Document& document, std::string_view document_id,
                                                  TextMap<std::uint64_t>& root_occurrence_counts,
                                                  BuildPaths&& build_paths, Walk&& walk) {
  DesignResult<std::string> occurrence_path = build_paths(document);
  if (!occurrence_path) return platform::forward_error(occurrence_path);
  std::uint64_t* count = nullptr;
  if (!platform::try_allocating(
          [&] { count = &root_occurrence_counts.try_emplace(std::move(*occurrence_path), 0).first->second; })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "root_occurrence_counts", 1));
  }
  if (*count == UINT64_MAX) return std::unexpected(projection_count_overflow());
  const std::uint64_t seen = (*count)++;
  return walk(document_id, seen == 0 ? std::string_view() : document_id);
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
