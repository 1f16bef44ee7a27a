#include "design/internal/prepared_compiled_view/source_bindings.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/invariant.hpp"

namespace norvex::design::internal::prepared_compiled_view {

namespace {

namespace jo = json_output;

// A binding's identity: its source key and its page, texts by bytes and the locator member by
// member.
struct BindingKey {
  std::string_view document_path;
  std::size_t locator_form = 0;
  std::optional<std::string_view> owner_source_key;
  jo::SchematicObjectKind record_kind = jo::SchematicObjectKind::Line;
  std::string_view unique_id;
  std::int64_t source_ordinal = 0;
  std::string_view page;
  auto operator<=>(const BindingKey&) const = default;
};

BindingKey binding_key(const jo::SchematicSourceKey& key, std::string_view page) {
  BindingKey out;
  out.document_path = key.document_path;
  out.locator_form = key.locator.index();
  out.page = page;
  std::visit(
      [&](const auto& locator) {
        if (locator.owner_source_key) out.owner_source_key = *locator.owner_source_key;
        out.record_kind = locator.record_kind;
        if constexpr (std::is_same_v<std::decay_t<decltype(locator)>, jo::PersistedUidLocator>) {
          out.unique_id = locator.unique_id;
        } else {
          out.source_ordinal = locator.source_ordinal;
        }
      },
      key.locator);
  return out;
}

bool same_target(const jo::LocalElectricalTarget& a, const jo::LocalElectricalTarget& b) { return a == b; }

class Binder {
 public:
  explicit Binder(core::SharedTextTable& texts) : pages_(texts) {}

  // The binding of a record on a page, made on first use; a target it already lists is not
  // added again. Without a record, the issue names the fallback's key when there is one.
  void add(const OwnedSourceRecord* record, std::string_view page, jo::LocalElectricalTarget target,
           const OwnedSourceRecord* fallback) {
    if (record == nullptr) {
      if (fallback != nullptr) {
        out_.issues.push_back({jo::CompiledSourceKey{fallback->source_key}, std::string(kChildSourceLocatorUnavailable)});
      } else {
        out_.issues.push_back({std::nullopt, std::string(kSourceLocatorUnavailable)});
      }
      return;
    }
    const BindingKey key = binding_key(record->source_key, page);
    // A binding's key is made again from its own source key and page.
    const auto [position, added] = positions_.insert(
        key_hash(key), out_.bindings.size(),
        [&](std::size_t p) { return binding_key(out_.bindings[p].source_key, out_.bindings[p].physical_document_key) == key; });
    if (added) {
      // Made in its place: the room for every binding is reserved up front.
      jo::SourceBinding& binding = out_.bindings.emplace_back();
      binding.source_key = record->source_key;
      binding.physical_document_key = pages_.share(page);
      if (!page.empty()) binding.page_ref = binding.physical_document_key;
      binding.targets.push_back(std::move(target));
      return;
    }
    auto& targets = out_.bindings[position].targets;
    if (std::none_of(targets.begin(), targets.end(), [&](const auto& t) { return same_target(t, target); })) {
      targets.push_back(std::move(target));
    }
  }

  // Room for `count` bindings, so that the list is not moved as it grows; refused memory leaves
  // the list to grow as it would.
  void reserve(std::size_t count) {
    (void)platform::try_reserve(out_.bindings, count);
    (void)platform::try_allocating([&] { positions_.reserve(count); });
  }

  void issue(const jo::SchematicSourceKey* key, std::string_view reason) {
    std::optional<jo::CompiledSourceKey> source_key;
    if (key != nullptr) source_key = jo::CompiledSourceKey{*key};
    out_.issues.push_back({std::move(source_key), std::string(reason)});
  }

  SourceBindings take() { return std::move(out_); }

 private:
  std::uint64_t key_hash(const BindingKey& key) {
    core::WordHasher hasher;
    hasher.add(document_path_hash_.of(key.document_path, [](std::string_view text) { return core::hash_bytes(text); }));
    hasher.add(key.locator_form);
    hasher.add(key.owner_source_key.has_value());
    hasher.add(key.owner_source_key ? core::hash_bytes(*key.owner_source_key) : 0);
    hasher.add(static_cast<std::uint64_t>(key.record_kind));
    hasher.add(core::hash_bytes(key.unique_id));
    hasher.add(static_cast<std::uint64_t>(key.source_ordinal));
    hasher.add(page_hash_.of(key.page, [](std::string_view text) { return core::hash_bytes(text); }));
    return core::spread_hash(hasher.finish());
  }

  // The bindings come page by page, so the copy of the last page is handed to the next binding
  // on it without a look-up in the table, which holds that very copy.
  LastSharedText pages_;
  // The records of a document share one copy of its path, and the bindings come page by page.
  LastCopyMemo<std::uint64_t> document_path_hash_;
  LastCopyMemo<std::uint64_t> page_hash_;
  SourceBindings out_;
  // The bindings' places by key.
  core::PositionSlots positions_;
};

// The record kind a drawn item of a net stands for; none for the kinds that are not bound here.
// Every item of an identified net is asked; the bound kinds differ in length, so one comparison of
// the texts decides, and the first letters tell most other kinds of that length apart first.
std::optional<jo::SchematicObjectKind> drawn_item_kind(std::string_view kind) {
  const auto if_kind = [&](std::string_view name, jo::SchematicObjectKind bound) {
    return kind.front() == name.front() && kind == name ? std::optional(bound) : std::nullopt;
  };
  switch (kind.size()) {
    case 3: return if_kind("bus", jo::SchematicObjectKind::Bus);
    case 4: return if_kind("wire", jo::SchematicObjectKind::Wire);
    case 8: return if_kind("junction", jo::SchematicObjectKind::Junction);
    case 14: return if_kind("signal_harness", jo::SchematicObjectKind::SignalHarness);
    default: return std::nullopt;
  }
}

}  // namespace

SourceBindings bind_sources(const OwnedSourceIndex& owned, const prepared_identity::PreparedSourceIdentities& identities,
                            const NetIdentityIndex& net_identities,
                            const prepared_identity::TerminalIdentityIndex& terminal_identities,
                            std::span<const std::uint32_t> member_terminals,
                            const prepared_parent_interface::TerminalPartitions& partitions,
                            const compiled_design::CompiledDesign& design,
                            std::span<const std::string* const> net_refs, core::SharedTextTable& texts) {
  Binder binder(texts);
  // The drawn items of the identified nets that are bound, in net and item order, gathered by
  // the one walk of the nets' long item lists that counts them: the bindings below read these
  // items alone. At most one binding for each instance row, member row and drawn item.
  // Positions are below 2^32 - 1, as every list of rows is: a row takes two words.
  struct DrawnItem {
    const compiled_design::CompiledNetItem* item;
    std::uint32_t net;
    jo::SchematicObjectKind kind;
  };
  std::vector<DrawnItem> drawn;
  for (std::size_t n = 0; n < design.nets.size(); ++n) {
    if (net_refs[n] == nullptr) continue;
    for (const auto& item : design.nets[n].items) {
      if (item.removed) continue;
      if (const auto kind = drawn_item_kind(item.kind)) drawn.push_back({&item, static_cast<std::uint32_t>(n), *kind});
    }
  }
  core::reserve_bounded(binder,
                        partitions.component_sources.size() + partitions.terminal_members.size() + drawn.size());

  // The identities' maps are read through hashed indexes (their keys share long prefixes), each
  // let go once its rows are bound, before the bindings grow further.
  {
    const prepared_identity::KeyedEntryIndex component_identities(identities.components);
    for (const auto& row : partitions.component_sources) {
      const auto* instance = component_identities.find(row.component_key);
      if (instance == nullptr) continue;
      binder.add(owned.by_handle(row.logical_document_id, row.handle), row.physical_document_id,
                 jo::LocalInstanceTarget{instance->second}, nullptr);
    }
  }

  // The rows of one net stand together and share its id's copy, so the net is looked up once
  // for its run of rows, through the hashed index: the identities' tree would compare the long
  // net ids at every level.
  const core::SharedText* last_net = nullptr;
  bool last_net_identified = false;
  platform::check_invariant(member_terminals.size() == partitions.terminal_members.size(),
                            "a member row has no terminal position");
  for (std::size_t at = 0; at < partitions.terminal_members.size(); ++at) {
    const auto& row = partitions.terminal_members[at];
    if (last_net == nullptr || !last_net->shares_copy_with(row.net_id)) {
      last_net = &row.net_id;
      last_net_identified = net_identities.find(row.net_id) != nullptr;
    }
    if (!last_net_identified) continue;
    const auto& member = row.member;
    platform::check_invariant(member_terminals[at] != kNoTerminal, "an identified net's terminal has no identity");
    const std::string* terminal = &terminal_identities.entry(member_terminals[at]).second;
    // The component is looked up only for the issue of a pin that has no record.
    const OwnedSourceRecord* pin = owned.by_handle(member.logical_document_id, row.pin_handle);
    binder.add(pin, member.physical_document_id, jo::LocalTerminalTarget{*terminal},
               pin != nullptr ? nullptr : owned.by_handle(member.logical_document_id, member.component_handle));
  }

  // The logical document of each page, the first physical document of an id deciding.
  const FirstIdIndex page_documents(design.physical_documents, [](const auto& row) -> std::string_view { return row.id; });

  // Each net's target is made once, for its run of drawn items.
  std::optional<jo::LocalNetTarget> target;
  std::uint32_t target_net = 0;
  for (const DrawnItem& drawn_item : drawn) {
    const auto& net = design.nets[drawn_item.net];
    if (!target || target_net != drawn_item.net) {
      target = jo::LocalNetTarget{texts.share(std::string_view(*net_refs[drawn_item.net]))};
      target_net = drawn_item.net;
    }
    const compiled_design::CompiledNetItem& item = *drawn_item.item;
    std::string_view page = item.physical_document_id;
    if (page.empty() && net.physical_document_ids.size() == 1) page = net.physical_document_ids.front();
    const auto document = page_documents.find(page);
    const std::string_view logical =
        document ? std::string_view(design.physical_documents[*document].logical_document_id) : std::string_view();
    const std::string_view unique_id = item.element_id.empty() ? item.object_id : item.element_id;
    const auto candidates = owned.by_unique_id(logical, drawn_item.kind, unique_id);
    if (candidates.empty()) {
      binder.issue(nullptr, kGraphicalSourceUnavailable);
    } else if (candidates.size() > 1) {
      for (const std::size_t candidate : candidates) binder.issue(&owned.record(candidate).source_key, kGraphicalSourceAmbiguous);
    } else {
      binder.add(&owned.record(candidates.front()), page, *target, nullptr);
    }
  }
  return binder.take();
}

}  // namespace norvex::design::internal::prepared_compiled_view
