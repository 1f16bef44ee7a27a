#pragma once

// The compiled view of a prepared design: its one structural definition together with where
// every authored name field, naming gap, component, pin and drawn wire came from in the
// sources, ready to be rendered and admitted.

#include <functional>
#include <span>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_compiled_view {

inline constexpr std::string_view kNamingProviderNotRetained = "selected naming provider not retained";

// `views`: the loaded sources in the compiler's order (a logical document's ordinal is its
// position here). The root definition's rows move into the view. Fails only when the owned
// source records cannot be collected; every source that cannot be tied to one record becomes a
// naming gap or a local issue instead.
// The owned source records of the design's logical documents among `views`: those the view
// ties its products to.
DesignResult<std::vector<OwnedSourceRecord>> collect_design_source_records(const compiled_design::CompiledDesign& design,
                                                                           std::span<const source::SourceView> views);

// As below, over the records `collect_design_source_records` gave for the same design and views.
// `fields_made`, when given, runs once the authored fields and naming gaps are made: from then on
// the build reads neither the carrier fields nor the naming gaps, so a caller that owns them may
// let them go there. `bindings_made`, when given, runs once the source bindings are made: from
// then on the build reads no net's items nor its pages, so a caller that owns the design may let
// them go there.
// The root definition's rows are copied into the view, the caller keeping its own. The pins are
// found through `terminal_identities`, an index over `identities`.
compilation::CompiledViewC0 build_prepared_compiled_view(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    std::span<const OwnedSourceRecord> records, std::span<const prepared_source_trace::TracedCarrierField> carrier_fields,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_identity::TerminalIdentityIndex& terminal_identities,
    const prepared_parent_interface::TerminalPartitions& partitions, const compiled_graph::StructuralDefinition& root,
    std::span<const prepared_source_trace::TracedNamingGap> naming_gaps,
    const std::function<void()>& fields_made = {}, const std::function<void()>& bindings_made = {});

DesignResult<compilation::CompiledViewC0> build_prepared_compiled_view(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    std::span<const prepared_source_trace::TracedCarrierField> carrier_fields,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partitions, compiled_graph::StructuralDefinition root,
    std::span<const prepared_source_trace::TracedNamingGap> naming_gaps);

}  // namespace norvex::design::internal::prepared_compiled_view
