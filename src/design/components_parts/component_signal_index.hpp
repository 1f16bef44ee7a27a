#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "design/sheet_inputs/rows/local_net_rows.hpp"
#include "design/compiled_net/compiled_net.hpp"
#include "design/design_error.hpp"
#include "design/physical_hierarchy/physical_records.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::components_parts {

// The tables through which every placed pin finds its local signal, global signal, owner net and
// room. They are only looked up, never walked.

// A text and a number as one key.
struct TextNumberKey {
  std::string text;
  std::uint64_t number = 0;
  bool operator==(const TextNumberKey&) const = default;
};
struct TextNumberKeyHash {
  std::size_t operator()(const TextNumberKey& key) const {
    WordHasher hasher;
    hasher.add(hash_bytes(key.text));
    hasher.add(key.number);
    return hasher.finish();
  }
};

struct ComponentSignalIndexes {
  std::unordered_set<std::string, StringHash, std::equal_to<>> component_physical_net_ids;
  // Physical-local net to the net that represents its flat signal.
  std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> component_flat_signal_index;
  // (physical document, pin object) to (its physical-local net, that net's representative).
  std::unordered_map<TextNumberKey, std::pair<std::string, std::string>, TextNumberKeyHash>
      component_physical_signal_index;
  // (logical document index, pin object) to the local signal name.
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::string, WordHash> component_local_signal_index;
  std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> component_physical_room_index;
};

struct ComponentSignalInput {
  std::span<const compiled_net::CompiledNet> physical_local_nets;
  std::span<const compiled_net::CompiledNet> inter_sheet_nets;
  // The logical local nets, each with the index of its logical document.
  std::span<const compiled_net::CompiledNet> logical_local_nets;
  std::span<const std::uint64_t> logical_local_net_documents;
  std::span<const assembly_parts::rows::RemovedPinSignal> extra_local_signals;
  std::span<const physical_hierarchy::PhysicalDocument> physical_documents;
};

// The flattened signal groups, when the caller has them: each a list of source net ids, the first
// the group's representative.
using ComponentSignalGroups = std::vector<std::vector<std::string>>;

DesignResult<ComponentSignalIndexes> index_component_flat_signals(const ComponentSignalInput& input,
                                                                   const ComponentSignalGroups* groups = nullptr);

}  // namespace norvex::design::components_parts
