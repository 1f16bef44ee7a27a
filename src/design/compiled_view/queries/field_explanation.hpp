#pragma once

// Where one authored Name or Text field shows up: every net occurrence of the hierarchy on which
// the field has a context, with the value it has there and whether it was removed. A field is
// recognised in every definition by where its document lies, so definitions whose project paths
// lead to the same document share its impacts.

#include <string_view>
#include <vector>

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compiled_view/view_document/view_lookups.hpp"
#include "design/errors.hpp"
#include "design/compiled_view/queries/query_indexes.hpp"
#include "design/compiled_view/queries/query_rows.hpp"

namespace norvex::design::compiled_view {

// Every impact costs one against the caller's budget, a duplicate too.
compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, const FieldKey& key,
    compilation::DerivedRelationshipBudget& budget);
compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, const FieldKey& key, compilation::DerivedRelationshipBudget& budget);

compile_errors::GraphContractResult<FieldExplanation> explain_authored_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, std::string_view definition_id,
    std::string_view project_path, const json_output::AuthoredField& field,
    compilation::DerivedRelationshipBudget& budget);

}  // namespace norvex::design::compiled_view
