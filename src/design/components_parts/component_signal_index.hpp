#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
// room. They are only looked up, never walked. Every key and value is a view into the rows they
// were built from (the compiled nets, the flattened groups, the removed pin signals and the
// physical documents): a table is read only while those rows stand unchanged.

// A text and a number as one key.
struct TextNumberKey {
  std::string_view text;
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

using TextTable = std::unordered_map<std::string_view, std::string_view, StringHash, std::equal_to<>>;

struct ComponentSignalIndexes {
  std::unordered_set<std::string_view, StringHash, std::equal_to<>> component_physical_net_ids;
  // Physical-local net to the net that represents its flat signal.
  TextTable component_flat_signal_index;
  // (physical document, pin object) to (its physical-local net, that net's representative).
  std::unordered_map<TextNumberKey, std::pair<std::string_view, std::string_view>, TextNumberKeyHash>
      component_physical_signal_index;
  // (logical document index, pin object) to the local signal name.
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::string_view, WordHash> component_local_signal_index;
  TextTable component_physical_room_index;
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
// the group's representative; each a view of the group's own list.
using ComponentSignalGroups = std::vector<std::span<const std::string>>;

DesignResult<ComponentSignalIndexes> index_component_flat_signals(const ComponentSignalInput& input,
                                                                   const ComponentSignalGroups* groups = nullptr);

}  // namespace norvex::design::components_parts
