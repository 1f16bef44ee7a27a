#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_local {

using assembly_parts::rows::HarnessRepeatBinding;

// The Repeat values of the harness entries of channels, by (physical document, entry
// occurrence). It borrows the bindings.
class HarnessRepeatIndex {
 public:
  const std::vector<std::uint64_t>* find(std::string_view physical_document_id,
                                         std::string_view entry_occurrence_id) const;
  std::size_t size() const { return sorted_.size(); }

 private:
  friend DesignResult<HarnessRepeatIndex> bind_harness_repeats(std::span<const HarnessRepeatBinding> bindings,
                                                              std::span<const physical_hierarchy::PhysicalDocument>,
                                                              const project::DesignLimits& limits);
  std::vector<const HarnessRepeatBinding*> sorted_;
};

// Checks every binding against the physical documents and the limits, in list order, and
// indexes them.
DesignResult<HarnessRepeatIndex> bind_harness_repeats(std::span<const HarnessRepeatBinding> bindings,
                                                     std::span<const physical_hierarchy::PhysicalDocument> documents,
                                                     const project::DesignLimits& limits);

// The values a harness entry endpoint stands for in one occurrence; none for every other role
// and for an entry without binding there.
const std::vector<std::uint64_t>* lookup_harness_repeat_values(const compiled_net::CompiledEndpoint& endpoint,
                                                               std::string_view physical_document_id,
                                                               const HarnessRepeatIndex& index);

}  // namespace norvex::design::internal::physical_local
