#pragma once

// The inter-sheet scalar stage, in two halves. The hierarchy extraction checks the ports of every
// sheet against the sheet entries of the symbols that place it and resolves the effective net
// identifier scope; once the physical-local nets exist, the integration finds the nets that
// join across sheets (ports, sheet entries and, by the scope, labels and power objects) and
// gives the links between them with the merge relations the flattening reads.

#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_candidates.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/parent_linking.hpp"
#include "design/internal/net_scope.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"
