#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/local_scalar/compiler_parts/final_grouping.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::assembly_parts::rows {

// The rows the local compile of one document hands to the stages after it: its local nets with
// everything that refers to them, and the counters it keeps.

// A local net as the local compile finishes it: the scalar compile builds it, the bus and
// harness stages extend it, the completion orders and renames it.
using LogicalLocalNet = local_scalar::LocalNet;

// A source object the scalar compile left out of every net, with the uid of the net it came
// from when it came from one.
using RemovedSourceObject = local_scalar::RemovedLocalItem;

// The twelve counters of one document's local connectivity, in their fixed order: the bridge
// documents, three counters of the scalar compile, the isolated power nets, the harness entry
// candidates and matches, a further harness counter, the typed harness member, harness wire and
// sheet-entry wire nets, and one last counter.
inline constexpr std::size_t kLocalConnectivityStatisticCount = 12;
using LocalConnectivityStatistics = std::array<std::uint64_t, kLocalConnectivityStatisticCount>;

// Positions of the counters the compile summary names.
inline constexpr std::size_t kEffectiveScopeBridgeDocuments = 0;
inline constexpr std::size_t kIsolatedPowerPortSyntheticNets = 3;
inline constexpr std::size_t kHarnessEntryCandidates = 4;
inline constexpr std::size_t kHarnessEntryMatched = 5;
inline constexpr std::size_t kTypedHarnessMemberSyntheticNets = 7;
inline constexpr std::size_t kHarnessWireSyntheticNets = 8;
inline constexpr std::size_t kSheetEntryWireSyntheticNets = 9;

// One document's local connectivity: its local nets, the objects removed from them, and the
// references to net positions that a reorder of the nets rewrites (the net of each wire, the
// net of each port segment).
struct DocumentLocalConnectivity {
  std::vector<LogicalLocalNet> local_nets;
  std::vector<RemovedSourceObject> removed_source_objects;
  std::vector<std::optional<std::uint64_t>> optional_local_net_positions;
  std::vector<local_scalar::compiler_parts::PortSegmentNet> local_net_position_rows;
  std::vector<local_scalar::compiler_parts::LocalComponentRow> local_components;
  LocalConnectivityStatistics statistics{};
};

// A removed pin that carried a signal: its document, the signal, and the signal identity of the
// net it came from.
struct RemovedPinSignal {
  std::uint64_t document = 0;
  std::uint64_t signal = 0;
  std::string signal_identity;
  bool operator==(const RemovedPinSignal&) const = default;
};

}  // namespace norvex::design::internal::assembly_parts::rows
