#pragma once

// The inter-sheet aggregate stage, in two halves. The hierarchy extraction builds the aggregate
// model from the hierarchies and the local aggregates before any net exists; once the
// physical-local nets exist, the integration links buses and harnesses across the sheet
// hierarchy from that model and gives the links it appends to its nets.

#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_compiler.hpp"
