#pragma once

// The explanation of one authored field within a definition, for the queries that explain nets;
// where a field shows up across the hierarchy (`explain_field`) is views.hpp's.

#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/errors.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compiled_view {

compile_errors::GraphContractResult<FieldExplanation> explain_authored_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, std::string_view definition_id,
    std::string_view project_path, const json_output::AuthoredField& field,
    compilation::DerivedRelationshipBudget& budget);

}  // namespace norvex::design::internal::compiled_view
