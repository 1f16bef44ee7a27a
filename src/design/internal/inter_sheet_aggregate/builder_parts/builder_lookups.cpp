/*
 * Builds and serves the hash indexes through which the builder finds ports, sheet entries,
 * definitions and port type rows by key. The charged functions get a sheet's index from
 * BuilderLookups, which builds it on first use, then look up the list and charge for its length.
 * The sheet and definition indexes refer into the caller's data, which must therefore stay alive
 * and unchanged while they are in use; PortTypeRows owns its keys.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_lookups.hpp"

#include <new>

#include "design/internal/allocation_site.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

// A lookup that misses returns this list by reference, and the charged functions pass its address
// on, so it must outlive every call.
const ItemPositions kNone;

DesignError lookup_allocation(std::string_view resource) { return allocation_failed(kBuilderPhase, resource, 1); }

}  // namespace

// The zero byte after each part keeps the borders visible: {"ab", "c"} and {"a", "bc"} would
// otherwise both give "abc". This holds as long as no part contains a zero byte itself.
std::string joined_key(std::initializer_list<std::string_view> parts) {
  std::string key;
  for (const std::string_view part : parts) key.append(part).push_back('\0');
  return key;
}

DesignResult<std::unique_ptr<SheetItemIndex>> SheetItemIndex::build(const local_aggregate::AggregateSource& sheet) {
  return allocating_step(
      [&]() -> DesignResult<std::unique_ptr<SheetItemIndex>> {
        auto index = std::make_unique<SheetItemIndex>();
        for (std::uint32_t i = 0; i < sheet.items.size(); ++i) {
          const local_aggregate::AggregateItem& item = sheet.items[i];
          // Items of other kinds enter neither map. The rising loop is what keeps each list in
          // item order.
          if (item.kind == local_aggregate::AggregateItemKind::Port) index->ports_[item.name].push_back(i);
          if (item.kind == local_aggregate::AggregateItemKind::SheetEntry) index->entries_[item.parent].push_back(i);
        }
        return index;
      },
      [&] { return lookup_allocation("aggregate_sheet_item_index"); });
}

const ItemPositions& SheetItemIndex::ports_named(std::string_view name) const {
  const auto found = ports_.find(name);
  return found == ports_.end() ? kNone : found->second;
}

const ItemPositions& SheetItemIndex::entries_owned_by(std::string_view owner_key) const {
  const auto found = entries_.find(owner_key);
  return found == entries_.end() ? kNone : found->second;
}

// Sheets are told apart by address, so an equal copy would be indexed anew. Each index is held
// through its own pointer, so the results handed out stay valid while further sheets are added.
DesignResult<const SheetItemIndex*> BuilderLookups::of(const local_aggregate::AggregateSource& sheet) {
  std::unique_ptr<SheetItemIndex>* slot = nullptr;
  if (!platform::try_allocating([&] {
    slot = &sheets_[&sheet];
  })) {
    return std::unexpected(lookup_allocation("aggregate_sheet_item_index"));
  }
  // The slot is filled only by a finished index. After a failed build it is still empty, and the
  // next call tries again.
  if (!*slot) {
    auto built = SheetItemIndex::build(sheet);
    if (!built) return platform::forward_error(built);
    *slot = std::move(*built);
  }
  return slot->get();
}

DesignResult<const ItemPositions*> charged_ports_named(AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                       const local_aggregate::AggregateSource& sheet,
                                                       std::string_view name) {
  auto index = lookups.of(sheet);
  if (!index) return platform::forward_error(index);
  const ItemPositions& ports = (*index)->ports_named(name);
  // Three ports cost 3 and a miss costs 1, so a long run of misses still uses up the budget. If
  // the second charge below is refused, the first one stays counted.
  const std::uint64_t charged = std::max<std::uint64_t>(ports.size(), 1);
  if (auto r = charge_cross_references(budget, charged); !r) return platform::forward_error(r);
  if (auto r = charge_name_tests(budget, charged); !r) return platform::forward_error(r);
  return &ports;
}

DesignResult<const ItemPositions*> charged_entries_owned_by(AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                            const local_aggregate::AggregateSource& sheet,
                                                            std::string_view owner_key) {
  auto index = lookups.of(sheet);
  if (!index) return platform::forward_error(index);
  const ItemPositions& entries = (*index)->entries_owned_by(owner_key);
  // Finding entries by owner costs cross references alone, no name tests.
  if (auto r = charge_cross_references(budget, std::max<std::uint64_t>(entries.size(), 1)); !r) {
    return platform::forward_error(r);
  }
  return &entries;
}

DesignResult<DefinitionTypeIndex> DefinitionTypeIndex::build(
    const std::vector<local_aggregate::ResolvedHarnessDefinition>& list) {
  DefinitionTypeIndex index;
  index.list_ = &list;
  if (!platform::try_allocating([&] {
    // try_emplace leaves an existing key as it is, so the first definition wins: with Power at 0
    // and POWER at 3, both spellings find position 0.
    for (std::size_t i = 0; i < list.size(); ++i) index.first_.try_emplace(list[i].type_name, i);
  })) {
    return std::unexpected(lookup_allocation("harness_definition_type_index"));
  }
  return index;
}

// A default-constructed index has a null list_ but also an empty map, so it returns null before
// the list is read.
const local_aggregate::ResolvedHarnessDefinition* DefinitionTypeIndex::find(std::string_view type) const {
  const auto found = first_.find(type);
  return found == first_.end() ? nullptr : &(*list_)[found->second];
}

DesignResult<void> PortTypeRows::add(const PortHarnessTypeRecord& row, std::uint32_t position) {
  if (!platform::try_allocating([&] {
    rows_[joined_key({row.document, row.port})].push_back(position);
  })) {
    return std::unexpected(lookup_allocation("port_harness_type_index"));
  }
  return {};
}

// Document and port must match byte for byte, unlike the port names of a sheet, which ignore case.
const ItemPositions& PortTypeRows::rows_of(std::string_view document, std::string_view port) const {
  const auto found = rows_.find(joined_key({document, port}));
  return found == rows_.end() ? kNone : found->second;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
