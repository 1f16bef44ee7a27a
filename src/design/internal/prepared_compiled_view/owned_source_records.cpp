#include "design/internal/prepared_compiled_view/owned_source_records.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"
#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/json_documents.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design {

// Handed out by the prepared design's door, which declares it.
std::string_view record_unique_id(const sch::SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

}  // namespace norvex::design

namespace norvex::design::internal::prepared_compiled_view {

namespace {

using json_output::OwnedSourceLocator;
using json_output::SchematicObjectKind;
using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::ObjectHandleHash;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

struct SourceRecord {
  std::optional<ObjectHandle> owner;
  const sch::SchRecord* record = nullptr;
  std::string_view unique_id;  // the record's, empty when it has none
  std::uint64_t source_ordinal = 0;
  bool duplicate_unique_id = false;
  bool is_owner = false;  // some record of the document names it as its owner
  // Where its locator is kept among the owners' (an owner only).
  std::size_t owner_slot = 0;
};

using Located = std::optional<OwnedSourceLocator>;

// The locator of a record other records are owned by, and the source key text its children's
// locators name, made the first time a child asks.
struct OwnerLocator {
  Located located;
  std::optional<std::string> key;
};

std::uint64_t handle_hash(const ObjectHandle& handle) { return core::spread_hash(ObjectHandleHash{}(handle)); }

// Values by record handle, in the order their handles were first entered: one list and one
// table of positions into it rather than a node per handle.
template <class Value>
class HandleTable {
 public:
  void reserve(std::size_t count) {
    core::reserve_bounded(rows_, count);
    core::reserve_bounded(slots_, count);
  }
  // The value of the handle, entered as `fresh` the first time: (value, entered now).
  std::pair<Value*, bool> try_emplace(const ObjectHandle& handle, Value fresh) {
    const auto [position, entered] =
        slots_.insert(handle_hash(handle), rows_.size(), [&](std::size_t p) { return rows_[p].first == handle; });
    if (entered) rows_.emplace_back(handle, std::move(fresh));
    return {&rows_[position].second, entered};
  }
  Value* find(const ObjectHandle& handle) {
    const auto position = position_of(handle);
    return position ? &rows_[*position].second : nullptr;
  }
  const Value* find(const ObjectHandle& handle) const {
    const auto position = position_of(handle);
    return position ? &rows_[*position].second : nullptr;
  }
  std::vector<std::pair<ObjectHandle, Value>>& rows() { return rows_; }
  const std::vector<std::pair<ObjectHandle, Value>>& rows() const { return rows_; }

 private:
  std::optional<std::size_t> position_of(const ObjectHandle& handle) const {
    return slots_.find(handle_hash(handle), [&](std::size_t p) { return rows_[p].first == handle; });
  }

  std::vector<std::pair<ObjectHandle, Value>> rows_;
  core::PositionSlots slots_;
};

// Whether a record of this variant needs its UniqueID among the locators: one of a kind that
// can have a locator, or of a kind that shares its RECORD number with one (a cross-sheet
// connector with a power port), whose UniqueID makes a copy of such a record ambiguous. Reading
// the UniqueID of every other record (lines, texts, parameters: most of a sheet) only costs a
// visit to each.
bool needs_unique_id(SchRecordVariant variant) {
  static const auto by_number = [] {
    std::array<bool, 256> numbers{};
    for (std::size_t v = 0; v < sch::kSchRecordVariantCount; ++v) {
      if (locatable_kind(static_cast<SchRecordVariant>(v))) {
        numbers[static_cast<std::uint8_t>(sch::detail::kVariantKinds[v])] = true;
      }
    }
    return numbers;
  }();
  return by_number[static_cast<std::uint8_t>(sch::detail::kVariantKinds[static_cast<std::size_t>(variant)])];
}

// The records of one document and the locators found so far.
class DocumentLocators {
 public:
  explicit DocumentLocators(const SchDocument& document);

  // Each handle once, where it first stood.
  const std::vector<std::pair<ObjectHandle, SourceRecord>>& order() const { return table_.rows(); }
  const SourceRecord* find(const ObjectHandle& handle) const { return table_.find(handle); }
  // The record's locator, where it is kept until the next call: an owner's stays among the
  // owners' for its children to name (a caller copies it), any other's may be taken.
  DesignResult<Located*> resolve(const ObjectHandle& handle);

 private:
  // The locator of a record, made in `out` (empty): one at the top level has no owner; an owned
  // one has its owner's source key text, or none when its owner has no locator.
  DesignResult<void> own_locator(const SourceRecord& entry, SchematicObjectKind kind, bool owned,
                                 std::optional<std::string_view> owner_key, Located& out) const;

  HandleTable<SourceRecord> table_;
  // Only owners are kept, one place each, made before any is kept so that none moves: every
  // other record is resolved once, when its turn in the order comes.
  std::vector<std::optional<OwnerLocator>> owners_;
  // The owner chain of the record being resolved, kept between records for its room.
  std::vector<std::pair<ObjectHandle, SchematicObjectKind>> chain_;
  // The locator of the last record resolved that owns none.
  Located top_;
};

DocumentLocators::DocumentLocators(const SchDocument& document) {
  std::optional<ObjectHandle> root;
  std::uint64_t top_level_count = 0;
  HandleTable<std::uint64_t> child_counts;
  // Sized once for every record, so that the tables do not grow step by step on a large sheet;
  // the tables are built inside the caller's checked step, which reports a refusal.
  const std::size_t records = document.in(Warehouse::FileHeader).records.size() + document.in(Warehouse::Additional).records.size();
  core::reserve_bounded(table_, records);
  for (Warehouse warehouse : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& list = document.in(warehouse);
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    if (warehouse == Warehouse::FileHeader && length > 0) root = list.handles[0];
    for (std::size_t i = 0; i < length; ++i) {
      std::optional<ObjectHandle> owner = list.owners[i];
      // A record owned by the sheet itself stands at the top level.
      if (owner && root && *owner == *root) owner.reset();
      std::uint64_t& counter = owner ? *child_counts.try_emplace(*owner, 0).first : top_level_count;
      const ObjectHandle handle = list.handles[i];
      // A handle met again keeps its first place in the order and takes the later record.
      // A record without a locator is never compared by its UniqueID, nor is it the owner of a
      // record that has one: it is entered without it.
      const sch::SchRecord& record = list.records[i];
      const std::string_view unique_id = needs_unique_id(record.variant()) ? record_unique_id(record) : std::string_view();
      const SourceRecord entry{owner, &record, unique_id, counter++, false};
      if (auto [kept, entered] = table_.try_emplace(handle, entry); !entered) *kept = entry;
    }
  }
  // Copies of one object under one owner share their UniqueID; none of them can be told apart
  // by it. The records with a UniqueID are entered by that key, and a record whose key is
  // there already is marked with the one that has it.
  using Key = std::tuple<bool, std::uint64_t, std::uint64_t, std::uint8_t, std::string_view>;
  auto key_of = [](const SourceRecord& entry) {
    return Key{entry.owner.has_value(), entry.owner ? entry.owner->document_id : 0, entry.owner ? entry.owner->serial : 0,
               entry.record->record_number(), entry.unique_id};
  };
  const auto hash_of = [](const Key& key) {
    const auto& [owned, document, serial, number, unique_id] = key;
    core::WordHasher hasher;
    hasher.add(owned);
    hasher.add(document);
    hasher.add(serial);
    hasher.add(number);
    hasher.add(core::hash_bytes(unique_id));
    return core::spread_hash(hasher.finish());
  };
  auto& rows = table_.rows();
  std::vector<SourceRecord*> with_id;
  core::reserve_bounded(with_id, rows.size());
  for (auto& [handle, entry] : rows) {
    if (!entry.unique_id.empty()) with_id.push_back(&entry);
  }
  core::PositionSlots firsts;
  core::reserve_bounded(firsts, with_id.size());
  for (std::size_t at = 0; at < with_id.size(); ++at) {
    const Key key = key_of(*with_id[at]);
    const auto [first, entered] =
        firsts.insert(hash_of(key), at, [&](std::size_t p) { return key_of(*with_id[p]) == key; });
    if (entered) continue;
    with_id[first]->duplicate_unique_id = true;
    with_id[at]->duplicate_unique_id = true;
  }
  std::size_t owners = 0;
  for (const auto& [handle, entry] : rows) {
    if (!entry.owner) continue;
    if (auto* owner = table_.find(*entry.owner); owner != nullptr && !owner->is_owner) {
      owner->is_owner = true;
      owner->owner_slot = owners++;
    }
  }
  owners_.resize(owners);
}

DesignResult<void> DocumentLocators::own_locator(const SourceRecord& entry, SchematicObjectKind kind, bool owned,
                                                 std::optional<std::string_view> owner_key_text, Located& out) const {
  if (owned && !owner_key_text) return {};
  const auto owner_key = [&] {
    return owned ? std::optional<std::string>(std::in_place, *owner_key_text) : std::optional<std::string>();
  };
  const std::string_view common_id = entry.unique_id;
  const auto& kept = entry.record->common().kept_fields;
  const auto stored_id = kept.get("UniqueID");
  if (!common_id.empty() && stored_id && *stored_id == common_id) {
    if (entry.duplicate_unique_id) return {};
    out.emplace(std::in_place_type<json_output::PersistedUidLocator>, owner_key(), kind, std::string(common_id));
    return {};
  }
  if (common_id.empty() && !stored_id) {
    // Only a record read from the file has a position there; one the program made has none.
    if (!kept.get("RECORD")) return {};
    if (entry.source_ordinal > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(DesignError{DesignError::InvalidSourceBundle{"source_ordinal", "ordinal overflow"}});
    }
    out.emplace(std::in_place_type<json_output::SourceOrdinalLocator>, owner_key(), kind,
                static_cast<std::int64_t>(entry.source_ordinal));
  }
  return {};
}

// The owner chain is walked upwards in a loop and the locators are then made from the top
// down, so that however deep a file nests its owners, the stack does not grow with it.
DesignResult<Located*> DocumentLocators::resolve(const ObjectHandle& handle) {
  auto& chain = chain_;
  chain.clear();
  // A chain is short in real files (a pin under its component), so a cycle is first looked for
  // along it; only a long chain has its handles put in a set.
  constexpr std::size_t kChainScan = 16;
  std::unordered_set<ObjectHandle, ObjectHandleHash> on_chain;
  const auto met_before = [&](const ObjectHandle& h) {
    if (chain.size() < kChainScan) {
      return std::ranges::any_of(chain, [&](const auto& link) { return link.first == h; });
    }
    if (on_chain.empty()) {
      for (const auto& link : chain) on_chain.insert(link.first);
    }
    return !on_chain.insert(h).second;
  };
  // The locator at the top of the walk: kept among the owners when it is one, else in `top_`.
  Located& top = top_;
  top.reset();
  OwnerLocator* kept = nullptr;
  // The empty place of a record's locator, which is then made there.
  const auto settle = [&](const SourceRecord* entry) -> Located& {
    if (entry != nullptr && entry->is_owner) {
      kept = &owners_[entry->owner_slot].emplace();
      return kept->located;
    }
    kept = nullptr;
    top.reset();
    return top;
  };
  ObjectHandle current = handle;
  for (;;) {
    const SourceRecord* entry = find(current);
    if (entry != nullptr && entry->is_owner && owners_[entry->owner_slot]) {
      kept = &*owners_[entry->owner_slot];
      break;
    }
    if (met_before(current)) break;  // an ownership cycle: nothing on it can be located
    const auto kind = entry ? locatable_kind(entry->record->variant()) : std::nullopt;
    if (!kind) {
      settle(entry);
      break;
    }
    if (!entry->owner) {
      if (auto made = own_locator(*entry, *kind, false, std::nullopt, settle(entry)); !made) {
        return platform::forward_error(made);
      }
      break;
    }
    chain.emplace_back(current, *kind);
    current = *entry->owner;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    std::optional<std::string> fresh_key;
    std::optional<std::string_view> owner_key;
    if (kept != nullptr && kept->located) {
      if (!kept->key) kept->key = source_key_of_locator(*kept->located);
      owner_key = *kept->key;
    } else if (kept == nullptr && top) {
      fresh_key = source_key_of_locator(*top);
      owner_key = *fresh_key;
    }
    // The owner's key is read before the child's place is made: that place may be the one the
    // owner's locator stood in.
    const SourceRecord* entry = find(it->first);
    if (auto made = own_locator(*entry, it->second, true, owner_key, settle(entry)); !made) {
      return platform::forward_error(made);
    }
  }
  if (kept != nullptr) return &kept->located;
  return &top;
}

// How many records of the documents' sources can have a locator at most: those of a locatable
// kind the compile does not ignore, a handle met again counted each time.
std::uint64_t locatable_record_bound(std::span<const LogicalSourceDocument> documents,
                                     std::span<const source::SourceView> views) {
  std::uint64_t count = 0;
  for (const LogicalSourceDocument& logical : documents) {
    if (logical.source_view >= views.size()) continue;
    const source::SourceView& view = views[logical.source_view];
    for (Warehouse warehouse : {Warehouse::FileHeader, Warehouse::Additional}) {
      const auto& list = view.document->in(warehouse);
      const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
      for (std::size_t i = 0; i < length; ++i) {
        // The kind first: it is read off the record, where the ignored ones are looked up.
        if (!locatable_kind(list.records[i].variant())) continue;
        if (view.source_ignore == nullptr || !view.source_ignore->excludes(list.handles[i])) ++count;
      }
    }
  }
  return count;
}

}  // namespace

DesignResult<std::vector<OwnedSourceRecord>> collect_owned_source_records(std::span<const LogicalSourceDocument> documents,
                                                                          std::span<const source::SourceView> views) {
  std::vector<OwnedSourceRecord> records;
  // The list stands through the view's preparation, its admission and the native compilation:
  // it is sized once for every record that can have a locator, rather than grown by doubling
  // and shrunk, which held about twice its room for a moment.
  if (auto room = reserve_items(records, locatable_record_bound(documents, views), "prepared_design", "owned_source_records");
      !room) {
    return platform::forward_error(room);
  }
  for (const LogicalSourceDocument& logical : documents) {
    if (logical.source_view >= views.size()) continue;
    const source::SourceView& view = views[logical.source_view];
    std::optional<DocumentLocators> built;
    if (!platform::try_allocating([&] { built.emplace(*view.document); })) {
      const std::uint64_t records = view.document->in(Warehouse::FileHeader).records.size() +
                                    view.document->in(Warehouse::Additional).records.size();
      return std::unexpected(allocation_failed("prepared_design", "document_source_locators", records));
    }
    DocumentLocators& locators = *built;
    const compiled_design::SharedText document(logical.id);
    const core::SharedText path(*view.source_identity);
    for (const auto& [handle, entry] : locators.order()) {
      // A record of a kind no product points back to has no locator: it is passed over before
      // it is looked up among the ignored ones. Left unresolved, it is resolved, as having none,
      // by the first child that names it.
      if (!locatable_kind(entry.record->variant())) continue;
      if (view.source_ignore != nullptr && view.source_ignore->excludes(handle)) continue;
      auto located = locators.resolve(handle);
      if (!located) return platform::forward_error(located);
      Located& found = **located;
      if (!found.has_value()) continue;
      const SourceRecord* owner = entry.owner ? locators.find(*entry.owner) : nullptr;
      // Made in its place, the room for every record being reserved up front, and its locator
      // taken rather than copied wherever no child will name it.
      OwnedSourceRecord& record = records.emplace_back();
      record.document = document;
      record.unique_id = entry.unique_id;
      if (owner) record.owner_unique_id = owner->unique_id;
      record.source_key.document_path = path;
      if (entry.is_owner) {
        record.source_key.locator = *found;
      } else {
        record.source_key.locator = std::move(*found);
      }
      record.handle = handle;
      record.record_kind = std::visit([](const auto& l) { return l.record_kind; }, record.source_key.locator);
    }
  }
  // A record whose owner has no locator, or whose UniqueID another shares, leaves room unused:
  // where that is much of it, the list then keeps only the room its records take. A few places
  // left over are kept: making the list tight moves every record into fresh memory, which for
  // a project of many sheets is tens of MiB cleared by the system to spare a few KiB.
  if (records.capacity() - records.size() > records.size() / 8) {
    (void)platform::try_allocating([&] { records.shrink_to_fit(); });
  }
  return records;
}

std::optional<SchematicObjectKind> locatable_kind(SchRecordVariant variant) {
  switch (variant) {
    case SchRecordVariant::Component: return SchematicObjectKind::Component;
    case SchRecordVariant::Pin: return SchematicObjectKind::Pin;
    case SchRecordVariant::SheetSymbol: return SchematicObjectKind::SheetSymbol;
    case SchRecordVariant::SheetEntry: return SchematicObjectKind::SheetEntry;
    case SchRecordVariant::PowerPort: return SchematicObjectKind::PowerPort;
    case SchRecordVariant::Port: return SchematicObjectKind::Port;
    case SchRecordVariant::NetLabel: return SchematicObjectKind::NetLabel;
    case SchRecordVariant::Bus: return SchematicObjectKind::Bus;
    case SchRecordVariant::Wire: return SchematicObjectKind::Wire;
    case SchRecordVariant::Junction: return SchematicObjectKind::Junction;
    case SchRecordVariant::Sheet: return SchematicObjectKind::Sheet;
    case SchRecordVariant::HarnessConnector: return SchematicObjectKind::HarnessConnector;
    case SchRecordVariant::HarnessEntry: return SchematicObjectKind::HarnessEntry;
    case SchRecordVariant::SignalHarness: return SchematicObjectKind::SignalHarness;
    default: return std::nullopt;  // the cross-sheet connector among them
  }
}

}  // namespace norvex::design::internal::prepared_compiled_view
