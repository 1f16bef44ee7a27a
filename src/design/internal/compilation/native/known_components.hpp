#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/compilation/native/native_context.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation {

using compile_errors::NativeCompilationResult;

// A failed result carrying the message as a selection failure of the preparation.
compile_errors::NativeCompilationError selection_failure(std::string_view text);

// The known component of one public component row: its fields, its parameters by name (a
// repeated name keeps the later value), fitted, and its native attributes; the kind value must
// fit 32 bits.
NativeCompilationResult<json_output::KnownComponent> build_known_component(const PublicComponentRow& row);
// The same, written into `component`, for a caller that makes its row in place; on a refusal the
// component is left as it was.
NativeCompilationResult<void> build_known_component_into(const PublicComponentRow& row,
                                                         json_output::KnownComponent& component);

// The Design definition's instances, each with the known component its canonical proof names.
// `proven_rows`, when given, is set to say for each public component row whether its key has a
// canonical proof (not to be read after a refusal).
NativeCompilationResult<std::vector<json_output::CompilationInstance>> build_known_instances(
    const NativeCompilationContext& context, std::vector<bool>* proven_rows = nullptr);

// The records of a logical document's source view.
NativeCompilationResult<const SourceViewRecords*> source_view_of_document(const NativeCompilationContext& context,
                                                                           std::string_view document_path);

// For every logical document row in order, the records source_view_of_document gives for its
// path (that of the first row of the path), found through one index; the first row that does not
// resolve ends it with that failure.
NativeCompilationResult<std::vector<const SourceViewRecords*>> source_views_of_documents(
    const NativeCompilationContext& context);

// One admission entry per compiled component without a canonical proof, listing the drawn
// bodies its retained evidence ties to it with the most exact selector that can be proven.
// `proven_rows`, when given with one mark per row (as build_known_instances sets it), says which
// rows have a proof, instead of looking every key up among the proofs.
NativeCompilationResult<std::vector<json_output::ComponentAdmissionIssue>> admit_components(
    const NativeCompilationContext& context, const std::vector<bool>* proven_rows = nullptr);

}  // namespace norvex::design::internal::compilation
