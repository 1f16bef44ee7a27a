#include "design/internal/components_parts/component_signal_index.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {

namespace {

constexpr std::string_view kSignalPhase = "compiler_assembly";

// The first flat signal to name a net takes it.
void take_flat_signal(ComponentSignalIndexes& out, const std::string& source, std::string_view representative) {
  const auto* entry = out.component_physical_net_ids.find(source);
  if (entry == nullptr) return;
  std::optional<std::string_view>& flat = out.component_flat_signals[entry->second];
  if (!flat) flat = representative;
}

void take_inter_sheet_flat_signals(ComponentSignalIndexes& out,
                                   std::span<const compiled_net::CompiledNet> inter_sheet_nets) {
  if (out.component_physical_net_ids.empty()) return;
  for (const compiled_net::CompiledNet& net : inter_sheet_nets) {
    for (const std::string& source : net.source_net_ids) take_flat_signal(out, source, net.net_id);
  }
}

PhysicalPinSignal physical_signal(std::string_view net, std::optional<std::string_view> flat) {
  return {net, flat ? *flat : net, flat};
}

}  // namespace

DesignResult<ComponentSignalIndexes> index_component_flat_signals(const ComponentSignalInput& input,
                                                                   const ComponentSignalGroups* groups) {
  ComponentSignalIndexes out;
  const std::uint64_t nets = input.physical_local_nets.size();
  if (auto r = reserve_items(out.component_physical_net_ids, nets, kSignalPhase, "component_physical_net_ids"); !r) {
    return platform::forward_error(r);
  }
  // The terminals are counted on the same walk; an overflow is refused where the count is used.
  core::CheckedSum members;
  for (const compiled_net::CompiledNet& net : input.physical_local_nets) {
    out.component_physical_net_ids.try_emplace(net.net_id, out.component_physical_net_ids.size());
    members.add(net.terminals.size());
  }
  if (auto r = reserve_items(out.component_flat_signals, nets, kSignalPhase, "component_flat_signal_index"); !r) {
    return platform::forward_error(r);
  }
  out.component_flat_signals.resize(out.component_physical_net_ids.size());
  if (groups != nullptr) {
    // A source whose net's position is given has that position for its place, the net ids being
    // distinct, so its id is neither hashed nor read again.
    const std::span<const std::uint64_t> positions = input.group_source_positions;
    std::uint64_t sources = 0;
    for (const std::span<const std::string> group : *groups) sources += group.size();
    const bool placed = out.component_physical_net_ids.size() == nets && positions.size() == sources;
    std::size_t at = 0;
    for (const std::span<const std::string> group : *groups) {
      if (group.empty()) {
        return std::unexpected(invariant_failed(kSignalPhase, "flattened component signal group has no source"));
      }
      for (const std::string& source : group) {
        const std::uint64_t position = placed ? positions[at++] : nets;
        if (position >= nets) {
          take_flat_signal(out, source, group.front());
          continue;
        }
        std::optional<std::string_view>& flat = out.component_flat_signals[position];
        if (!flat) flat = group.front();
      }
    }
  } else {
    take_inter_sheet_flat_signals(out, input.inter_sheet_nets);
  }
  if (members.wrapped()) {
    return std::unexpected(invariant_failed(kSignalPhase, "component physical-signal index size overflow"));
  }
  if (auto r = reserve_items(out.component_physical_signal_index, members.value(), kSignalPhase,
                             "component_physical_signal_index");
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(out.physical_signal_net_places, members.value(), kSignalPhase,
                             "component_physical_signal_places");
      !r) {
    return platform::forward_error(r);
  }
  // Each net's place among the distinct ids is its position unless an id repeats.
  const bool distinct = out.component_physical_net_ids.size() == nets;
  // The nets of one document come in runs, each net with its own copy of the document's id: the
  // keys of a run all view the copy of its first net, hashed once, so that a pin's look-up reads
  // one copy of the id per run rather than the copy of every net.
  struct KeyText {
    std::string_view text;
    std::uint64_t hash = 0;
  };
  LastCopyMemo<KeyText> document_keys;
  for (std::size_t i = 0; i < input.physical_local_nets.size(); ++i) {
    const compiled_net::CompiledNet& net = input.physical_local_nets[i];
    if (net.physical_documents.empty()) continue;
    const std::uint64_t place = distinct ? i : out.component_physical_net_ids.find(net.net_id)->second;
    const PhysicalPinSignal signal = physical_signal(net.net_id, out.component_flat_signals[place]);
    // Every key of the net is keyed by its first document.
    const auto [document, document_hash] = document_keys.of_bytes(
        net.physical_documents.front(), [](std::string_view text) { return KeyText{text, core::hash_bytes(text)}; });
    for (const compiled_net::CompiledTerminal& terminal : net.terminals) {
      if (terminal.object_key == 0) continue;
      if (out.component_physical_signal_index.try_emplace(TextNumberKey{document, terminal.object_key},
                                                          TextNumberKeyHash::of(document_hash, terminal.object_key),
                                                          signal)) {
        out.physical_signal_net_places.push_back(place);
      }
    }
  }
  std::uint64_t local = input.extra_local_signals.size();
  for (const compiled_net::CompiledNet& net : input.logical_local_nets) {
    if (core::add_wraps(local, net.terminals.size(), &local)) {
      return std::unexpected(invariant_failed(kSignalPhase, "component local-signal index size overflow"));
    }
  }
  if (auto r = reserve_items(out.component_local_signal_index, local, kSignalPhase, "component_local_signal_index"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < input.logical_local_nets.size(); ++i) {
    const compiled_net::CompiledNet& net = input.logical_local_nets[i];
    const std::uint64_t document = i < input.logical_local_net_documents.size() ? input.logical_local_net_documents[i] : 0;
    for (const compiled_net::CompiledTerminal& terminal : net.terminals) {
      if (terminal.object_key == 0) continue;
      out.component_local_signal_index.try_emplace({document, terminal.object_key}, net.net_name);
    }
  }
  for (const assembly_parts::rows::RemovedPinSignal& extra : input.extra_local_signals) {
    out.component_local_signal_index.try_emplace({extra.document, extra.signal}, extra.signal_identity);
  }
  if (auto r = reserve_items(out.component_physical_room_index, input.physical_documents.size(), kSignalPhase,
                             "component_physical_room_index");
      !r) {
    return platform::forward_error(r);
  }
  for (const physical_hierarchy::PhysicalDocument& document : input.physical_documents) {
    out.component_physical_room_index.insert_or_assign(document.id, document.room_name);
  }
  return out;
}

DesignResult<void> retake_inter_sheet_flat_signals(ComponentSignalIndexes& indexes,
                                                   std::span<const compiled_net::CompiledNet> inter_sheet_nets) {
  const std::vector<std::uint64_t>& places = indexes.physical_signal_net_places;
  auto& pins = indexes.component_physical_signal_index;
  if (places.size() != pins.size()) {
    return std::unexpected(invariant_failed(kSignalPhase, "component physical-signal places are not aligned"));
  }
  std::vector<std::optional<std::string_view>>& flat = indexes.component_flat_signals;
  std::fill(flat.begin(), flat.end(), std::nullopt);
  take_inter_sheet_flat_signals(indexes, inter_sheet_nets);
  // The entries are rewritten in their own order: one walk over the table, beside the list of
  // flat signals, instead of one over every net and terminal.
  for (std::size_t e = 0; e < places.size(); ++e) {
    if (places[e] >= flat.size()) {
      return std::unexpected(invariant_failed(kSignalPhase, "component physical-signal place is out of range"));
    }
    PhysicalPinSignal& signal = pins.value_at(e);
    signal = physical_signal(signal.net, flat[places[e]]);
  }
  return {};
}

}  // namespace norvex::design::internal::components_parts
