/*
 * Reads a two-element JSON array into a GraphPair, the graph first and the page metadata second,
 * and stops at the first failure, which can leave the pair partly filled.
 */
#include "design/internal/compiled_graph/projection_parts/graph_reader.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

bool deserialize_compiled_schematic_graph(core::JsonTextReader& in, GraphPair& pair, core::json_read::ReadContext& ctx) {
  using namespace core::json_read;
  bool first = true;
  bool has = false;
  if (!in.next_element(first, has)) return false;
  if (!has) return ctx.fail([] { return invalid_length(0, "a tuple of size 2"); });
  if (!read_value(in, pair.graph, ctx)) return false;
  if (!in.next_element(first, has)) return false;
  // The length reported is the count already read, so [graph] alone fails with 1.
  if (!has) return ctx.fail([] { return invalid_length(1, "a tuple of size 2"); });
  return read_value(in, pair.physical_page_metadata, ctx);
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
