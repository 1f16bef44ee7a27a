#pragma once

// What one source object touches, at one instance path of an admitted compiled view: the
// authored fields of a schematic record, the System pins and links of a System object (and,
// for an item of a System drawing, of the logical objects behind it), every net occurrence
// reached and the issues met. Every derived row counts against the caller's budget.

#include <optional>
#include <span>
#include <string>

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compiled_view/view_document/view_lookups.hpp"
#include "design/errors.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::compiled_view {

class QueryIndexes;

compile_errors::GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view,
                                                                   const json_output::CompiledSourceKey& key,
                                                                   std::span<const std::string> instance_path,
                                                                   const std::optional<std::string>& page_ref,
                                                                   compilation::DerivedRelationshipBudget& budget);

// The same, with the per-definition indexes of `indexes` (built over `view`) kept between
// queries, so that selecting many sources of one view builds each index once.
compile_errors::GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view,
                                                                   QueryIndexes& indexes,
                                                                   const json_output::CompiledSourceKey& key,
                                                                   std::span<const std::string> instance_path,
                                                                   const std::optional<std::string>& page_ref,
                                                                   compilation::DerivedRelationshipBudget& budget);

// The first association of the drawing item, if any.
const json_output::SystemDrawingAssociation* find_drawing_association(
    const std::vector<json_output::SystemDrawingAssociation>& associations, const json_output::SystemDrawingSourceKey& key);

}  // namespace norvex::design::compiled_view
