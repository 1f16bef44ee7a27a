#include "design/prepared_compiled_view/owned_source_records.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/design_error.hpp"
#include "design/prepared_compiled_view/source_locator_key.hpp"
#include "design/source/source_ignore.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::prepared_compiled_view {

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
  std::uint64_t source_ordinal = 0;
  bool duplicate_unique_id = false;
  bool is_owner = false;  // some record of the document names it as its owner
};

using Located = std::optional<OwnedSourceLocator>;

// The locator of a record other records are owned by, and the source key text its children's
// locators name, made the first time a child asks.
struct OwnerLocator {
  Located located;
  std::optional<std::string> key;
};

// The records of one document and the locators found so far.
class DocumentLocators {
 public:
  explicit DocumentLocators(const SchDocument& document);

  const std::vector<ObjectHandle>& order() const { return order_; }
  const SourceRecord* find(const ObjectHandle& handle) const {
    auto it = table_.find(handle);
    return it == table_.end() ? nullptr : &it->second;
  }
  DesignResult<Located> resolve(const ObjectHandle& handle);

 private:
  // The locator of a record: one at the top level has no owner; an owned one has its owner's
  // source key text, or none when its owner has no locator.
  DesignResult<Located> own_locator(const SourceRecord& entry, SchematicObjectKind kind, bool owned,
                                    std::optional<std::string_view> owner_key) const;

  std::unordered_map<ObjectHandle, SourceRecord, ObjectHandleHash> table_;
  std::vector<ObjectHandle> order_;  // each handle once, where it first stood
  // Only owners are kept: every other record is resolved once, when its turn in the order comes.
  std::unordered_map<ObjectHandle, OwnerLocator, ObjectHandleHash> owners_;
};

DocumentLocators::DocumentLocators(const SchDocument& document) {
  std::optional<ObjectHandle> root;
  std::uint64_t top_level_count = 0;
  std::unordered_map<ObjectHandle, std::uint64_t, ObjectHandleHash> child_counts;
  // Sized once for every record, so that the tables do not grow step by step on a large sheet;
  // the tables are built inside the caller's checked step, which reports a refusal.
  const std::size_t records = document.in(Warehouse::FileHeader).records.size() + document.in(Warehouse::Additional).records.size();
  table_.reserve(records);
  order_.reserve(records);
  for (Warehouse warehouse : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& list = document.in(warehouse);
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    if (warehouse == Warehouse::FileHeader && length > 0) root = list.handles[0];
    for (std::size_t i = 0; i < length; ++i) {
      std::optional<ObjectHandle> owner = list.owners[i];
      // A record owned by the sheet itself stands at the top level.
      if (owner && root && *owner == *root) owner.reset();
      std::uint64_t& counter = owner ? child_counts[*owner] : top_level_count;
      const ObjectHandle handle = list.handles[i];
      auto [it, inserted] = table_.insert_or_assign(handle, SourceRecord{owner, &list.records[i], counter++, false});
      if (inserted) order_.push_back(handle);
    }
  }
  // Copies of one object under one owner share their UniqueID; none of them can be told apart
  // by it.
  using Key = std::tuple<bool, std::uint64_t, std::uint64_t, std::uint8_t, std::string_view>;
  std::map<Key, std::uint64_t> counts;
  auto key_of = [](const SourceRecord& entry) {
    return Key{entry.owner.has_value(), entry.owner ? entry.owner->document_id : 0, entry.owner ? entry.owner->serial : 0,
               entry.record->record_number(), record_unique_id(*entry.record)};
  };
  for (const auto& handle : order_) {
    const SourceRecord& entry = table_.at(handle);
    if (!record_unique_id(*entry.record).empty()) ++counts[key_of(entry)];
  }
  for (auto& [handle, entry] : table_) {
    if (!record_unique_id(*entry.record).empty()) entry.duplicate_unique_id = counts[key_of(entry)] > 1;
  }
  std::size_t owners = 0;
  for (const auto& [handle, entry] : table_) {
    if (!entry.owner) continue;
    if (auto owner = table_.find(*entry.owner); owner != table_.end() && !owner->second.is_owner) {
      owner->second.is_owner = true;
      ++owners;
    }
  }
  owners_.reserve(owners);
}

DesignResult<Located> DocumentLocators::own_locator(const SourceRecord& entry, SchematicObjectKind kind, bool owned,
                                                    std::optional<std::string_view> owner_key_text) const {
  std::optional<std::string> owner_key;
  if (owned) {
    if (!owner_key_text) return Located{};
    owner_key.emplace(*owner_key_text);
  }
  const std::string_view common_id = record_unique_id(*entry.record);
  const auto& kept = entry.record->common().kept_fields;
  const auto stored_id = kept.get("UniqueID");
  if (!common_id.empty() && stored_id && *stored_id == common_id) {
    if (entry.duplicate_unique_id) return Located{};
    return Located{json_output::PersistedUidLocator{std::move(owner_key), kind, std::string(common_id)}};
  }
  if (common_id.empty() && !stored_id) {
    // Only a record read from the file has a position there; one the program made has none.
    if (!kept.get("RECORD")) return Located{};
    if (entry.source_ordinal > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(DesignError{DesignError::InvalidSourceBundle{"source_ordinal", "ordinal overflow"}});
    }
    return Located{json_output::SourceOrdinalLocator{std::move(owner_key), kind,
                                                     static_cast<std::int64_t>(entry.source_ordinal)}};
  }
  return Located{};
}

// The owner chain is walked upwards in a loop and the locators are then made from the top
// down, so that however deep a file nests its owners, the stack does not grow with it.
DesignResult<Located> DocumentLocators::resolve(const ObjectHandle& handle) {
  std::vector<std::pair<ObjectHandle, SchematicObjectKind>> chain;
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
  // The locator at the top of the walk: kept among the owners when it is one, else in `top`.
  Located top;
  OwnerLocator* kept = nullptr;
  const auto settle = [&](const ObjectHandle& h, const SourceRecord* entry, Located located) {
    if (entry != nullptr && entry->is_owner) {
      kept = &owners_.insert_or_assign(h, OwnerLocator{std::move(located), std::nullopt}).first->second;
    } else {
      kept = nullptr;
      top = std::move(located);
    }
  };
  ObjectHandle current = handle;
  for (;;) {
    if (auto known = owners_.find(current); known != owners_.end()) {
      kept = &known->second;
      break;
    }
    if (met_before(current)) break;  // an ownership cycle: nothing on it can be located
    const SourceRecord* entry = find(current);
    const auto kind = entry ? locatable_kind(entry->record->variant()) : std::nullopt;
    if (!kind) {
      settle(current, entry, Located{});
      break;
    }
    if (!entry->owner) {
      auto located = own_locator(*entry, *kind, false, std::nullopt);
      if (!located) return platform::forward_error(located);
      settle(current, entry, std::move(*located));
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
    const SourceRecord* entry = find(it->first);
    auto located = own_locator(*entry, it->second, true, owner_key);
    if (!located) return platform::forward_error(located);
    settle(it->first, entry, std::move(*located));
  }
  if (kept != nullptr) return kept->located;
  return top;
}

}  // namespace

std::string_view record_unique_id(const sch::SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

DesignResult<std::vector<OwnedSourceRecord>> collect_owned_source_records(std::span<const LogicalSourceDocument> documents,
                                                                          std::span<const source::SourceView> views) {
  std::vector<OwnedSourceRecord> records;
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
    for (const ObjectHandle& handle : locators.order()) {
      if (view.source_ignore != nullptr && view.source_ignore->excludes(handle)) continue;
      auto located = locators.resolve(handle);
      if (!located) return platform::forward_error(located);
      if (!located->has_value()) continue;
      const SourceRecord& entry = *locators.find(handle);
      const SourceRecord* owner = entry.owner ? locators.find(*entry.owner) : nullptr;
      const auto kind = std::visit([](const auto& l) { return l.record_kind; }, **located);
      records.push_back(OwnedSourceRecord{
          logical.id, std::string(record_unique_id(*entry.record)),
          owner ? std::string(record_unique_id(*owner->record)) : std::string(),
          json_output::SchematicSourceKey{*view.source_identity, std::move(**located)}, handle, kind});
    }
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

}  // namespace norvex::design::prepared_compiled_view
