#pragma once

// What one net occurrence of an admitted compiled view is and where its name comes from: its
// name in its own definition, the System links bound to the nets it reaches, every board-design
// net it reaches with that net's naming facts, the authored fields on those nets with their
// impacts, and the issues met on the way. The same view and target always give the same rows in
// the same order; everything derived counts against one max_endpoints budget.

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::compiled_view {

class QueryIndexes;

compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                const json_output::NetOccurrence& target);

// The same, with the per-definition indexes of `indexes` (built over `view`) kept between
// queries, so that explaining many nets of one view builds each index once.
compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                QueryIndexes& indexes,
                                                                const json_output::NetOccurrence& target);

}  // namespace norvex::design::compiled_view
