#pragma once

#include <cstdint>

#include "sch/components/harness_bundle.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/harness_layout_label.hpp"
#include "sch/components/harness_splice.hpp"
#include "sch/components/implementation_records.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {

// New records of the implementation, map-definer and harness kinds with the system's defaults,
// drawing their identities from `state`.

// The common values of a record that draws no identity (the lists, map definers and their
// parameters); `with_owner_part` gives it an OwnerPartId of -1.
RecordCommon common_without_identity(bool with_owner_part);
Implementation new_implementation(std::uint64_t& state);
HarnessSplice new_harness_splice(std::uint64_t& state);
HarnessLayoutLabel new_harness_layout_label(std::uint64_t& state);
HarnessBundle new_harness_bundle(std::uint64_t& state);
HarnessConnector new_harness_connector(std::uint64_t& state);
HarnessEntry new_harness_entry(std::uint64_t& state);
SignalHarness new_signal_harness(std::uint64_t& state);

}  // namespace norvex::sch
