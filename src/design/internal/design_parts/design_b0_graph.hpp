#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/json.hpp"
#include "design/internal/compiled_graph/projection_parts/graph_reader.hpp"
#include "design/errors.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/budgets.hpp"
#include "design/model.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::design_parts {

// The typed schematic hierarchy from a JSON value of the document, read strictly by the reader
// of described rows: the ten members by exact name (an object) or by position (an array of
// exactly ten); "harness_bundle_links" alone may be missing from an object, and then reads as
// an empty list.
DesignResult<SchematicHierarchy> schematic_hierarchy_from_json_value(core::JsonValue value);
// The hierarchy of a compiled design under the limits, built as the typed record directly: the
// value, or the error, that reading the builder's JSON value gives.
DesignResult<SchematicHierarchy> schematic_hierarchy_from_design(const compiled_design::CompiledDesign& design,
                                                                 const project::DesignLimits& limits);

// Typed copies of a graph and its page metadata rows, exactly what their compact text would
// read back as: the pair is measured under the limit (its compact text may be no longer), and
// copied directly when every text is well-formed UTF-8 and every source identity value has the
// one form its text reads back as; otherwise the text is written and read back, for the
// reader's value or its error.
DesignResult<compiled_graph::projection_parts::GraphPair> convert_compiled_schematic_graph(
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const PhysicalPageMetadata> rows, std::uint64_t limit);

// The pair written as one compact text of the given measured length and read back.
DesignResult<compiled_graph::projection_parts::GraphPair> read_back_compiled_schematic_graph(
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const PhysicalPageMetadata> rows, std::uint64_t length);

// Reads a graph pair text; the reader's failure as its message with its place.
DesignResult<compiled_graph::projection_parts::GraphPair> read_compiled_schematic_graph_pair(std::string_view text);

}  // namespace norvex::design::internal::design_parts
