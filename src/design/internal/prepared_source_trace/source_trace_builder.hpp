#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_source_trace {

// The net identities of a prepared design: compiled net id to its net reference.
using NetReferenceTable = std::map<std::string, std::string, std::less<>>;

// Traces every name field of the carriers the compile used back to its authored record. Each
// logical document reads the source view at its ordinal; a carrier without UniqueID or without
// its field is left out, and every use that does not lead to exactly one authored field becomes
// a naming gap. Only the record writer can fail the trace.
DesignResult<PreparedSourceTrace> build_prepared_source_trace(const compiled_design::CompiledDesign& design,
                                                              std::span<const source::SourceView> views,
                                                              const NetReferenceTable& net_refs);
// The same with the table indexed by the caller, who reads the index again after the trace.
// `unreferenced`, when given, is handed the position of every net without a reference, in
// design order, once the trace reads nothing more of that net's row, so that a caller owning
// the design may cut the row. `referenced`, when given, gets the position of every net with a
// reference, in design order, found in the walk that reads the nets' rows: a later step that
// wants those nets alone reads their rows and no other.
DesignResult<PreparedSourceTrace> build_prepared_source_trace_indexed(
    const compiled_design::CompiledDesign& design, std::span<const source::SourceView> views,
    const prepared_identity::KeyedEntryIndex<NetReferenceTable>& net_refs,
    const std::function<void(std::size_t)>& unreferenced = {}, std::vector<std::size_t>* referenced = nullptr);

}  // namespace norvex::design::internal::prepared_source_trace
