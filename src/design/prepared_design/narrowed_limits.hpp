#pragma once

#include <memory>
#include <vector>

#include "design/compilation/validated_compilation.hpp"
#include "design/budgets.hpp"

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

// A validated compilation as a stage that goes on under `requested` sees it, without copying it:
// the rows, the view and its indexes are one compilation shared by every holder and changed by
// none, and beside them sit the limits and the view's limits narrowed exactly as
// `clone_validated_compilation` narrows its copy's. Every read gives what that copy gives, so a
// product that must hold "its own" narrowed compilation can hold this instead at the cost of a
// pointer and two limit records.
class NarrowedCompilation {
 public:
  NarrowedCompilation(std::shared_ptr<const compilation::ValidatedCompilation> shared,
                      const project::ContractLimits& requested);

  const compilation::CompilationC0& compilation() const { return shared_->compilation; }
  const compilation::CompiledViewC0& view() const { return shared_->view.view; }
  const compiled_graph::IndexedStructuralGraph& structural_graph() const { return shared_->view.structural_graph; }
  const std::vector<compilation::DefinitionNetIndex>& net_index() const { return shared_->view.net_index; }
  const project::ContractLimits& limits() const { return limits_; }
  const project::ContractLimits& view_limits() const { return view_limits_; }
  const std::shared_ptr<const compilation::RetainedSources>& retained_sources() const {
    return shared_->retained_sources;
  }

 private:
  std::shared_ptr<const compilation::ValidatedCompilation> shared_;
  project::ContractLimits limits_;
  project::ContractLimits view_limits_;
};

}  // namespace norvex::design::prepared_design
