#pragma once

// The c0 form of a structural graph, written by the one writer of described rows; apart from the
// graph's types, which most of its users only build or query.

#include "design/compilation.hpp"
#include "design/internal/json_output/definitions_document.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_graph {

constexpr auto describe(json_output::RowOf<StructuralDefinition>) {
  using R = StructuralDefinition;
  using json_output::field;
  return json_output::row_fields("StructuralDefinition", field("id", &R::id), field("instances", &R::instances),
                                 field("terminals", &R::terminals), field("nets", &R::nets));
}
constexpr auto describe(json_output::RowOf<StructuralGraphC0>) {
  using R = StructuralGraphC0;
  return json_output::row_fields_from("StructuralGraphC0",
                                      json_output::definitions_document_fields<R>(kStructuralGraphSchema),
                                      json_output::field_list(json_output::field("gaps", &R::gaps)));
}

// The compact c0 text of a graph, into any sink.
template <class Sink>
bool write_structural_graph_c0(Sink& sink, const StructuralGraphC0& graph) {
  return json_output::write_row(sink, graph);
}

}  // namespace norvex::design::internal::compiled_graph
