#pragma once

// The front door of the compiled design and its views, for the libraries above design.
//
// Takes: what the compile (compile.hpp) or the preparation (prepared.hpp) made, or a view's JSON
// read back. Gives:
// - the `CompiledDesign` model and its rows (components, nets, documents, sheet symbols), the
//   headline counts (`CompiledDesignSummary`, `summarize_compiled_design_model`) and which
//   components the listing products leave out (`unlisted_component_warnings`);
// - the structural graph of a prepared design (`StructuralGraphC0`, `IndexedStructuralGraph`) and
//   the terminals of its nets in every instance (`collect_instantiated_net_terminals`);
// - the compiled view (`CompiledViewC0`) with the rows it is made of (json_rows.hpp), admitted as a `ValidatedCompiledView`
//   (`render_compiled_view_c0_json`, `parse_compiled_view_c0_json`, `read_compiled_view_c0`);
// - the queries over views (`QueryIndexes`, whose indexes only the queries see): `explain_net`,
//   `explain_field`, `select_source`, with the rows they answer in.
// A new query goes beside these, answering in rows of its own; a new view of the compiled design
// goes with the view it derives from.

#include "design/compiled_design/listed_components.hpp"
#include "design/compiled_design/summary.hpp"
#include "design/compiled_graph/structural/instantiated_net_terminals.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/compiled_view/queries/field_explanation.hpp"
#include "design/compiled_view/queries/net_explanation.hpp"
#include "design/compiled_view/queries/query_indexes.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/compiled_view/queries/source_selection.hpp"
#include "design/compiled_view/view_admission.hpp"
#include "design/compiled_view/view_document/compiled_view_c0.hpp"
#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compiled_view/view_document/view_lookups.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/json_rows.hpp"

namespace norvex::design {

using compilation::CompiledViewC0;
using compilation::DerivedRelationshipBudget;
using compilation::parse_compiled_view_c0_json;
using compilation::read_compiled_view_c0;
using compilation::render_compiled_view_c0_json;
using compilation::row_key_text;
using compilation::ValidatedCompiledView;
using compiled_design::CompiledDesign;
using compiled_design::CompiledDesignSummary;
using compiled_design::CompiledNetItem;
using compiled_design::ListingRule;
using compiled_design::summarize_compiled_design_model;
using compiled_design::unlisted_component_warnings;
using compiled_graph::collect_instantiated_net_terminals;
using compiled_graph::IndexedStructuralGraph;
using compiled_graph::render_structural_graph_c0_json;
using compiled_graph::StructuralDefinition;
using compiled_graph::StructuralGraphC0;
using compiled_view::ChildNetSummary;
using compiled_view::explain_field;
using compiled_view::explain_net;
using compiled_view::ExplainedLinkEndpoint;
using compiled_view::FieldExplanation;
using compiled_view::FieldImpact;
using compiled_view::FieldKey;
using compiled_view::kNetExplanationC0Schema;
using compiled_view::kSourceSelectionC0Schema;
using compiled_view::LinkExplanation;
using compiled_view::NetExplanation;
using compiled_view::PresentEndpointExplanation;
using compiled_view::QueryIndexes;
using compiled_view::QueryNetBinding;
using compiled_view::QueryTerminalBinding;
using compiled_view::select_source;
using compiled_view::SourceSelection;

}  // namespace norvex::design
