#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "design/json_rows.hpp"
#include "design/internal/json_output/graph_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::compiled_graph {

// Counts without a limit and takes the writer's pieces joined, so a text costs one addition
// rather than one call per piece: a quick first count, whose total alone tells whether a
// counter that stops at a limit would stop at all. It keeps the text of its first failure; a
// total that would wrap is refused and leaves the count as it was.
class JoinedGraphByteCounter : public json_output::UnlimitedByteCounter {
 public:
  static constexpr bool kJoinsPieces = true;
  static constexpr std::string_view kOverflow = "compiled-graph JSON length overflow";

  JoinedGraphByteCounter() : UnlimitedByteCounter(kOverflow) {}
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    return count_bytes((std::uint64_t{0} + ... + pieces.size()));
  }
};

// The graph as one compact object, as json_rows.hpp lists its members, each row
// as its writer makes it. One writer runs on every sink, so the design b0 output's count of the
// graph is the length of the text written afterwards. The sink keeps its own type (a counter
// that checks what it counts sees every piece), and the sinks most sources write the graph
// to are built once, in graph_a0_json.cpp.
template <class Sink>
bool write_compiled_schematic_graph(Sink& sink, const CompiledSchematicGraph& graph) {
  return json_output::write_json(sink, graph);
}
extern template bool write_compiled_schematic_graph(json_output::JsonByteVec&, const CompiledSchematicGraph&);
extern template bool write_compiled_schematic_graph(json_output::DesignB0ByteCounter&, const CompiledSchematicGraph&);
extern template bool write_compiled_schematic_graph(json_output::CompiledGraphByteCounter&,
                                                    const CompiledSchematicGraph&);
extern template bool write_compiled_schematic_graph(JoinedGraphByteCounter&, const CompiledSchematicGraph&);

// Appends the graph to a buffer; a buffer that grows cannot fail.
bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer);

// Counts the same bytes against the design b0 output limit; the first refused piece ends the
// count with the counter's failure and its exceeded flag set.
bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter);

// A length the graph's text and the physical page metadata written after it cannot pass, from
// the lengths of their texts alone (none is read): every text six bytes for each of its bytes
// (the longest escape) and its quotation marks, every number the longest number text, every
// name, separator and bracket. The writer of these rows refuses nothing but a count that passes
// a limit or would wrap, so a bound within a limit tells that both the quick count and the one
// that stops at the limit would pass; the bound stops at the largest value instead of wrapping.
std::uint64_t json_length_bound(const CompiledSchematicGraph& graph,
                                std::span<const json_output::PhysicalPageMetadata> metadata);

// The part of that bound that the graph's rows take, added up run after run by a walk that
// reads the rows for a check of its own.
class GraphRowsLengthBound {
 public:
  void add(std::span<const GraphUnitDefinition> rows);
  void add(std::span<const GraphPageDefinition> rows);
  void add(std::span<const GraphUnitOccurrence> rows);
  void add(std::span<const GraphPageOccurrence> rows);
  void add(std::span<const GraphHierarchyOccurrence> rows);
  void add(std::span<const GraphComponentOccurrence> rows);
  void add(std::span<const GraphLocalNetOccurrence> rows);
  void add(std::span<const GraphTerminalOccurrence> rows);
  void add(std::span<const GraphHierarchyTerminalBinding> rows);
  void add(std::span<const GraphGraphicalArtifactLink> rows);

 private:
  friend std::uint64_t json_length_bound(const CompiledSchematicGraph&, const GraphRowsLengthBound&,
                                         std::span<const json_output::PhysicalPageMetadata>);
  template <class Row>
  void add_rows(std::span<const Row> rows);
  unsigned __int128 total_ = 0;
};

// The same bound, where `rows` holds every row of the graph, each once: the rest is the graph's
// frame (its constants, names and separators) and the metadata.
std::uint64_t json_length_bound(const CompiledSchematicGraph& graph, const GraphRowsLengthBound& rows,
                                std::span<const json_output::PhysicalPageMetadata> metadata);

}  // namespace norvex::design::internal::compiled_graph
