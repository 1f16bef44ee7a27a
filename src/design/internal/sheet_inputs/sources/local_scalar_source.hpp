#pragma once

#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/budgets.hpp"
#include "design/internal/source/extraction_context.hpp"

namespace norvex::design::internal::assembly_parts::sources {

// The scalar sources of one document: its components and pins, wires, junctions, compile masks
// and one named item per net label, power port, cross-sheet connector, port and sheet entry
// that takes part in scalar connectivity. Objects whose names hold ".." or that sit on a signal
// harness or at a harness connector's attach point are aggregate objects: power ports,
// connectors and ports of that kind are left out, labels and sheet entries are kept as virtual
// items placed far from every drawing (x -2000000000, y their number in the document from 1),
// so the scalar compile never joins them to wires.
DesignResult<local_scalar::LocalScalarSources> extract_local_scalar_source(
    const source::SourceExtractionContext& context, const project::DesignLimits& limits);

}  // namespace norvex::design::internal::assembly_parts::sources
