#pragma once

#include "design/compilation/compilation_c0.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design::prepared_design {

// Member by member the smaller of the limits something was checked under and those a caller asks.
project::ContractLimits smaller_contract_limits(const project::ContractLimits& held,
                                                const project::ContractLimits& requested);

// The limits a later stage works under: member by member the smaller of what the caller asks
// and what the compilation was validated under, so that no stage ever widens a ceiling.
project::ContractLimits min_contract_limits(const compilation::ValidatedCompilation& compilation,
                                            const project::ContractLimits& requested);

// An independent copy of a validated compilation for a stage that goes on under `requested`:
// its limits and its view's limits narrowed (never widened) to them, its indexes rebuilt over
// its own rows, and the retained sources shared with the original rather than copied.
compilation::ValidatedCompilation clone_validated_compilation(const compilation::ValidatedCompilation& compilation,
                                                              const project::ContractLimits& requested);

}  // namespace norvex::design::prepared_design
