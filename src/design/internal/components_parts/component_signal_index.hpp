#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"
#include "design/internal/sheet_inputs/rows/local_net_rows.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::components_parts {

// The tables through which every placed pin finds its local signal, global signal, owner net and
// room. They are only looked up, never walked. Every key and value is a view into the rows they
// were built from (the compiled nets, the flattened groups, the removed pin signals and the
// physical documents): a table is read only while those rows stand unchanged.

// A table that is only looked up, held flat: its entries in one list and an open table of their
// positions, so that it costs a few lists where a hash map spends a node on every entry. Lookups
// give the entry or end(); a key entered twice keeps its first value unless it is assigned.
template <class Key, class Value, class Hash>
class FlatLookup {
 public:
  using size_type = std::size_t;
  using value_type = std::pair<Key, Value>;

  const value_type* find(const Key& key) const { return find(key, Hash{}(key)); }
  // The same with the key's Hash given, for a caller whose keys share a text it hashed once.
  const value_type* find(const Key& key, std::uint64_t key_hash) const {
    const auto entry =
        slots_.find(core::spread_hash(key_hash), [&](std::size_t e) { return entries_[e].first == key; });
    return entry ? &entries_[*entry] : nullptr;
  }
  const value_type* end() const { return nullptr; }
  bool contains(const Key& key) const { return find(key) != nullptr; }
  const Value& at(const Key& key) const {
    const value_type* found = find(key);
    if (found == nullptr) throw std::out_of_range("key not in the table");
    return found->second;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // The entries in the order they were entered.
  std::span<const value_type> entries() const { return entries_; }
  // The value of the entry at `position` in that order, changed in place; its key stays.
  Value& value_at(std::size_t position) { return entries_[position].second; }
  std::size_t max_size() const { return entries_.max_size(); }
  void reserve(std::size_t keys) {
    core::reserve_bounded(entries_, keys);
    core::reserve_bounded(slots_, keys);
  }
  // Enters the key with `value` unless it is there: whether it was entered now.
  bool try_emplace(const Key& key, Value value) { return place(key, Hash{}(key), std::move(value)).second; }
  // The same with the key's Hash given.
  bool try_emplace(const Key& key, std::uint64_t key_hash, Value value) {
    return place(key, key_hash, std::move(value)).second;
  }
  void insert_or_assign(const Key& key, Value value) {
    const auto [entry, entered] = place(key, Hash{}(key), value);
    if (!entered) entries_[entry].second = std::move(value);
  }

 private:
  std::pair<std::size_t, bool> place(const Key& key, std::uint64_t key_hash, Value value) {
    const std::uint64_t hash = core::spread_hash(key_hash);
    const auto is_key = [&](std::size_t e) { return entries_[e].first == key; };
    if (const auto found = slots_.find(hash, is_key)) return {*found, false};
    entries_.emplace_back(key, std::move(value));
    slots_.insert(hash, entries_.size() - 1, is_key);
    return {entries_.size() - 1, true};
  }

  std::vector<value_type> entries_;
  core::PositionSlots slots_;
};

// A text and a number as one key.
struct TextNumberKey {
  std::string_view text;
  std::uint64_t number = 0;
  bool operator==(const TextNumberKey&) const = default;
};
struct TextNumberKeyHash {
  std::size_t operator()(const TextNumberKey& key) const { return of(core::hash_bytes(key.text), key.number); }
  // The hash of a key from the hash_bytes of its text.
  static std::size_t of(std::uint64_t text_hash, std::uint64_t number) {
    core::WordHasher hasher;
    hasher.add(text_hash);
    hasher.add(number);
    return hasher.finish();
  }
};

using TextTable = FlatLookup<std::string_view, std::string_view, core::StringHash>;

// What a placed pin finds through its physical-local net: the net, the net that represents its
// signal (the net itself when no flat signal takes it) and the owner net, which is that flat
// signal's net.
struct PhysicalPinSignal {
  std::string_view net;
  std::string_view representative;
  std::optional<std::string_view> owner;
  bool operator==(const PhysicalPinSignal&) const = default;
};

struct ComponentSignalIndexes {
  // Each physical-local net id to its place among the distinct ids, in the order of the nets.
  FlatLookup<std::string_view, std::uint64_t, core::StringHash> component_physical_net_ids;
  // By the place of each physical-local net id: the net that represents its flat signal, if one
  // takes it. A pin's owner net is read from its physical signal, so no lookup hashes a net id
  // again once the index is built.
  std::vector<std::optional<std::string_view>> component_flat_signals;
  // (physical document, pin object) to its physical-local net and what the net leads to.
  FlatLookup<TextNumberKey, PhysicalPinSignal, TextNumberKeyHash> component_physical_signal_index;
  // (logical document index, pin object) to the local signal name.
  FlatLookup<std::pair<std::uint64_t, std::uint64_t>, std::string_view, core::WordHash> component_local_signal_index;
  TextTable component_physical_room_index;
  // By entry of the physical signal index, in its order: the place of the entry's net among the
  // distinct ids, through which the entry's flat signal is found again when it is taken anew.
  std::vector<std::uint64_t> physical_signal_net_places;

  // The net that represents the flat signal of a physical-local net; none for a net no flat
  // signal takes, or an id that is no physical-local net.
  std::optional<std::string_view> flat_signal_of(std::string_view net_id) const {
    const auto* entry = component_physical_net_ids.find(net_id);
    if (entry == nullptr || entry->second >= component_flat_signals.size()) return std::nullopt;
    return component_flat_signals[entry->second];
  }
};

struct ComponentSignalInput {
  std::span<const compiled_net::CompiledNet> physical_local_nets;
  std::span<const compiled_net::CompiledNet> inter_sheet_nets;
  // The logical local nets, each with the index of its logical document.
  std::span<const compiled_net::CompiledNet> logical_local_nets;
  std::span<const std::uint64_t> logical_local_net_documents;
  std::span<const assembly_parts::rows::RemovedPinSignal> extra_local_signals;
  std::span<const physical_hierarchy::PhysicalDocument> physical_documents;
  // With the groups, when the caller has them: the position among the physical-local nets of
  // every group's every source, group after group in the order of their sources.
  std::span<const std::uint64_t> group_source_positions;
};

// The flattened signal groups, when the caller has them: each a list of source net ids, the first
// the group's representative; each a view of the group's own list.
using ComponentSignalGroups = std::vector<std::span<const std::string>>;

DesignResult<ComponentSignalIndexes> index_component_flat_signals(const ComponentSignalInput& input,
                                                                   const ComponentSignalGroups* groups = nullptr);

// The flat signals of built indexes taken anew from the inter-sheet nets, as the indexes built
// from the same physical-local nets without groups take them; the net ids, the pins' nets, the
// local signals and the rooms are kept as they stand, so that no net or terminal is read again.
// InvariantFailed when the indexes do not know the net of every pin entry.
DesignResult<void> retake_inter_sheet_flat_signals(ComponentSignalIndexes& indexes,
                                                   std::span<const compiled_net::CompiledNet> inter_sheet_nets);

}  // namespace norvex::design::internal::components_parts
