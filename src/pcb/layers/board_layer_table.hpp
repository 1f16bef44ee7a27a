#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pcb/layers/layer_stack.hpp"

namespace norvex::pcb {

// The distinct board layers a layer stack names (from its stack layers, then its V9 cache
// layers) and its sub-stack records grouped by a normalised ID, built once per document.

struct BoardLayer {
  std::optional<std::uint64_t> ordinal;  // the stack layer's position; absent for a cache layer
  LayerReference layer;
  std::optional<std::uint32_t> layer_id;  // absent for a legacy copper layer
  std::optional<std::string_view> name;   // raw NAME value
  std::optional<std::string_view> id;     // raw ID value
  std::uint32_t index = 0;
  std::optional<bool> used_by_primitives;
  std::uint8_t origin = 0;  // the StackLayerKind code, or 4 for a V9 cache layer
  StackLayerRole role = StackLayerRole::Unclassified;
};
inline constexpr std::uint8_t kCacheLayerOrigin = 4;

// The parts of a reference that say which board layer it is: family, name and, for the
// Unknown family only, the saved identity.
struct BoardLayerKey {
  LayerFamily family = LayerFamily::None;
  V7LayerName name;
  std::optional<std::uint32_t> unknown_identity;
  bool operator==(const BoardLayerKey&) const = default;
};
struct BoardLayerKeyHash {
  std::size_t operator()(const BoardLayerKey& key) const noexcept;
};
BoardLayerKey board_layer_key(const LayerReference& reference);

struct BoardLayerTable {
  std::vector<BoardLayer> layers;
  std::unordered_map<BoardLayerKey, std::size_t, BoardLayerKeyHash> index;
};

// Appends the record unless a record of the same board layer is present (the first wins).
void insert_board_layer(BoardLayerTable& table, BoardLayer record);
BoardLayerTable build_board_layer_table(const LayerStack& stack);

// Normalised sub-stack ID to the positions of the records that carry it, in record order.
using SubstackGroups = std::map<std::string, std::vector<std::optional<std::uint64_t>>>;
// Wide blanks, then every brace, removed from both ends; ASCII letters upper-cased; nothing for
// an empty result.
std::optional<std::string> normalise_substack_id(std::string_view id);
SubstackGroups group_substack_records(const std::vector<SubstackRecord>& records);

// A document's layer stack with the two structures built from it.
struct BoardLayerStack {
  LayerStack stack;
  BoardLayerTable board_layers;
  SubstackGroups substack_groups;
};

}  // namespace norvex::pcb
