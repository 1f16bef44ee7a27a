#pragma once

#include <cstdint>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_local/harness_repeats.hpp"
#include "design/internal/physical_local/name_sources.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local {

// The running counters of the stage, carried from call to call, and the net's keep-name flag.
struct PhysicalLocalCounters {
  std::uint64_t total_generated_string_bytes_used = 0;
  std::uint64_t name_resolution_candidate_tests_used = 0;
  bool keep_name = false;
};

struct PhysicalLocalNet {
  compiled_net::CompiledNet net;
  PhysicalLocalCounters counters;
};

// The copy of one logical local net in one physical occurrence of its document: identifiers
// rooted under the occurrence's physical document, the occurrence's designators, names and name
// sources, and a harness entry bound to Repeat values made into one endpoint per value. The
// logical net is only read.
DesignResult<PhysicalLocalNet> compile_physical_local_nets(const compiled_net::CompiledNet& net,
                                                           const PhysicalOccurrenceContext& context,
                                                           const NameSourceHierarchy& hierarchy,
                                                           const HarnessRepeatIndex& repeats,
                                                           const PhysicalLocalCounters& counters);
// The same, written into `out`, a net made empty in its place in the caller's list; the counters
// after the net. A failure leaves `out` unfinished, for the caller to give up with its list.
DesignResult<PhysicalLocalCounters> compile_physical_local_net_into(compiled_net::CompiledNet& out,
                                                                    const compiled_net::CompiledNet& net,
                                                                    const PhysicalOccurrenceContext& context,
                                                                    const NameSourceHierarchy& hierarchy,
                                                                    const HarnessRepeatIndex& repeats,
                                                                    const PhysicalLocalCounters& counters);

}  // namespace norvex::design::internal::physical_local
