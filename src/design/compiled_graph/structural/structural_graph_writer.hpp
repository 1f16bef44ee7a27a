#pragma once

// The c0 form of a structural graph, written through the products' member writers; apart from
// the graph's types, which most of its users only build or query.

#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::compiled_graph {

template <class Sink>
bool write_json(Sink& sink, const StructuralDefinition& d) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", d.id) && o.list("instances", d.instances) && o.list("terminals", d.terminals) &&
         o.list("nets", d.nets) && o.close();
}

// The compact c0 text of a graph, into any sink.
template <class Sink>
bool write_structural_graph_c0(Sink& sink, const StructuralGraphC0& graph) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kStructuralGraphSchema) && o.str("root_definition_ref", graph.root_definition_ref) &&
         o.list("definitions", graph.definitions) && o.str_array("gaps", graph.gaps) && o.close();
}

}  // namespace norvex::design::compiled_graph
