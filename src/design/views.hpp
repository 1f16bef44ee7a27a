#pragma once

// The front door of the compiled design and its views, for the libraries above design.
//
// Takes: what the compile (compile.hpp) or the preparation (prepared.hpp) made, or a view's JSON
// read back. Gives:
// - the `CompiledDesign` model and its rows (components, nets, documents, sheet symbols), the
//   headline counts (`CompiledDesignSummary`) and which components the listing products list
//   (`listing_designator`, `unlisted_component_warnings`);
// - the structural graph of a prepared design (`StructuralGraphC0`, `IndexedStructuralGraph`) and
//   the terminals of its nets in every instance (`collect_instantiated_net_terminals`);
// - the compiled view (`CompiledViewC0`), admitted as a `ValidatedCompiledView`
//   (`render_compiled_view_c0_json`, `parse_compiled_view_c0_json`, `readmit_compiled_view_sources`)
//   and looked up by exact reference (`find_instance_by_exact_ref`, `find_terminal_by_exact_ref`);
// - the queries over views (`QueryIndexes`): `explain_net`, `explain_field`,
//   `explain_authored_field`, `select_source`, with the rows they answer in.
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
