#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"

namespace norvex::design::internal::prepared_design {

// The nets of a prepared design's compilation: one per compiled net that has a net identity,
// in compiled order, identified by it, named by the compiled net and holding the terminal
// identities of its pins in the order of their keys. The naming facts come later. The
// identities and the partition must be of one build: a net identity whose pins have none is a
// broken invariant of the program.
std::vector<json_output::CompilationNet> next_identified_net(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partition);

// The net naming rows of the prepared compiled view, one per compiled net with a net identity.
// The compile does not keep the provider that chose a name, so each origin says so.
std::vector<json_output::DesignNetNaming> retain_selected_naming_provider(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities);

// The prepared design's structural graph: one definition under `label` with an instance per
// identified component, a terminal per identified pin and a net per identified compiled net
// (in compiled order, its members the terminals of its partition in key order). Each net also
// gets its trace row, and the trace's gaps become the merged gap list of the trace, the
// partitions and the identities, each text once at its first place; the graph carries a copy.
// The identities and the partitions must be of one build: a pin or a net they do not both
// know is a broken invariant of the program.
compiled_graph::StructuralGraphC0 build_prepared_structural_graph(
    std::string_view label, const std::vector<compiled_design::CompiledNetRow>& nets,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partitions, prepared_source_trace::PreparedSourceTrace& trace);
// The same, the terminals found through an index over the same identities that the caller built
// once for this step and the compiled view. Without `net_rows` the nets get no trace rows, for a
// design that nothing reads them of (one prepared for its native compilation alone).
// `net_identities`: an index of the same identities' nets that the caller built for the trace,
// handed on rather than made again (none: one is made here). `identified`: the positions in
// `nets`, in their order, of the nets that have an identity, as the trace found them, so that
// the rows of the others are not read (none: every net is looked up).
compiled_graph::StructuralGraphC0 build_prepared_structural_graph(
    std::string_view label, const std::vector<compiled_design::CompiledNetRow>& nets,
    const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_identity::TerminalIdentityIndex& terminal_identities,
    const prepared_parent_interface::TerminalPartitions& partitions, prepared_source_trace::PreparedSourceTrace& trace,
    bool net_rows = true,
    const prepared_identity::KeyedEntryIndex<decltype(prepared_identity::PreparedSourceIdentities::nets)>*
        net_identities = nullptr,
    const std::vector<std::size_t>* identified = nullptr);

}  // namespace norvex::design::internal::prepared_design
