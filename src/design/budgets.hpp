#pragma once

// The front door of design's limits and budgets, for the libraries above design.
//
// Takes: the ceilings a caller sets. Gives:
// - `DesignLimits`, the ceilings of a compile and of every product made from it, which every
//   road checks once before it uses them;
// - `ContractLimits`, the ceilings of the JSON documents the program reads in its own
//   formats, `validate_contract_limits`, and `validate_strict_json`, the one strict reader's
//   check;
// - the allocation helpers every step that builds design rows reserves through
//   (`reserve_items`, `reserve_more`, `push_item`, `reserve_text`, `try_copy_string`), which turn
//   a refused allocation into AllocationFailed {phase, resource, requested}.
// A road's own narrowed limits stay with that road's door.

#include "design/budget.hpp"
#include "design/limits.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design {

using project::ContractLimits;
using project::DesignLimits;
using project::SchematicContractError;
using project::validate_contract_limits;
using project::validate_strict_json;

}  // namespace norvex::design
