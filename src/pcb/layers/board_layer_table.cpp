/*
 * Turns a parsed layer stack into a list of distinct board layers plus a key-to-position index,
 * and groups sub-stack records by normalised ID. Stack layers go in before cache layers, and
 * insertion keeps the first record for a key, so a stack layer takes precedence over a cache layer
 * naming the same board layer. Names and IDs are held as views, so the characters behind them must
 * outlive the table.
 */
#include "pcb/layers/board_layer_table.hpp"

#include "core/seeded_hash.hpp"

namespace norvex::pcb {
namespace {

std::optional<std::string_view> raw_value(const std::vector<StackProperty>& properties, std::string_view field) {
  const StackProperty* p = find_stack_property(properties, field);
  if (p == nullptr) return std::nullopt;
  return p->value;
}

// The upper 16 bits of an ID are its group. An absent ID, zero and anything in the dielectric
// group are refused.
bool usable_layer_id(std::optional<std::uint32_t> id) { return id && *id != 0 && (*id >> 16) != kDielectricGroup; }

}  // namespace

std::size_t BoardLayerKeyHash::operator()(const BoardLayerKey& key) const noexcept {
  const std::uint64_t words[] = {static_cast<std::uint64_t>(key.family), static_cast<std::uint64_t>(key.name.kind),
                                 static_cast<std::uint64_t>(key.name.value), key.unknown_identity.has_value(),
                                 key.unknown_identity.value_or(0)};
  return core::hash_words(words);
}

BoardLayerKey board_layer_key(const LayerReference& reference) {
  BoardLayerKey key{reference.family, reference.name, std::nullopt};
  // Identity joins the key only for the Unknown family, so a legacy reference and a saved ID that
  // resolve to the same family and name share one key.
  if (reference.family == LayerFamily::Unknown) key.unknown_identity = reference.v7_identity;
  return key;
}

void insert_board_layer(BoardLayerTable& table, BoardLayer record) {
  // The size is read before the append, so the stored index is exactly where the record lands. A
  // duplicate changes neither container.
  const auto [it, inserted] = table.index.try_emplace(board_layer_key(record.layer), table.layers.size());
  if (inserted) table.layers.push_back(std::move(record));
}

BoardLayerTable build_board_layer_table(const LayerStack& stack) {
  BoardLayerTable table;
  for (const StackLayer& layer : stack.layers) {
    BoardLayer record;
    // Each continue below abandons the whole stack layer, not just the switch, so nothing is
    // inserted for it.
    switch (layer.kind) {
      case StackLayerKind::V9Layer:
      case StackLayerKind::V8Layer: {
        const auto id = stack_layer_layer_id(layer);
        if (!usable_layer_id(id)) continue;
        record.layer = layer_reference_from_v7(*id);
        record.layer_id = id;
        break;
      }
      case StackLayerKind::LegacyCopper: {
        const auto reference = stack_layer_reference(layer);
        if (!reference) continue;
        record.layer = *reference;
        break;
      }
      case StackLayerKind::LegacyDielectric: continue;
    }
    record.role = stack_layer_role(layer);
    record.name = raw_value(layer.properties, "NAME");
    record.id = raw_value(layer.properties, "ID");
    record.used_by_primitives = stack_layer_used_by_primitives(layer);
    record.ordinal = layer.ordinal;
    record.index = layer.index;
    record.origin = static_cast<std::uint8_t>(layer.kind);
    insert_board_layer(table, std::move(record));
  }
  for (std::size_t p = 0; p < stack.cache_layers.size(); ++p) {
    const CacheLayer& cache = stack.cache_layers[p];
    const auto id = layer_id_of(cache.properties);
    if (!usable_layer_id(id)) continue;
    const auto kept = stack.cache_index.find(*id);
    // Of several cache layers with one ID, only the position recorded in cache_index passes.
    // Without this check, first-wins insertion would keep the earliest instead.
    if (kept == stack.cache_index.end() || kept->second != p) continue;
    BoardLayer record;
    record.layer = layer_reference_from_v7(*id);
    record.layer_id = id;
    record.role = role_of_layer_reference(record.layer);
    record.name = raw_value(cache.properties, "NAME");
    record.id = raw_value(cache.properties, "ID");
    record.used_by_primitives = used_by_primitives_of(cache.properties);
    record.index = cache.index;
    record.origin = kCacheLayerOrigin;
    insert_board_layer(table, std::move(record));
  }
  return table;
}

std::optional<std::string> normalise_substack_id(std::string_view id) {
  // Blanks go before braces and are not trimmed again, so "{ x }" becomes " X " with its inner
  // blanks intact.
  id = trim_wide_blanks(id);
  while (!id.empty() && (id.front() == '{' || id.front() == '}')) id.remove_prefix(1);
  while (!id.empty() && (id.back() == '{' || id.back() == '}')) id.remove_suffix(1);
  if (id.empty()) return std::nullopt;
  std::string out(id);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

SubstackGroups group_substack_records(const std::vector<SubstackRecord>& records) {
  SubstackGroups groups;
  for (const SubstackRecord& record : records) {
    auto key = normalise_substack_id(record.id);
    // IDs that normalise to nothing join no group.
    if (!key) continue;
    groups[std::move(*key)].push_back(record.position);
  }
  return groups;
}

}  // namespace norvex::pcb
