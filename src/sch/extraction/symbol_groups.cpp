/*
 * Sorts the components of a document into groups that share a symbol key. Groups stand in the
 * order their keys first appear, with the FileHeader records walked before the Additional ones.
 * Members point into the document, so it must outlive the groups and keep its records in place.
 */
#include "sch/extraction/symbol_groups.hpp"

#include <string_view>
#include <unordered_map>

#include "platform/invariant.hpp"

namespace norvex::sch::extraction {

std::string symbol_key(const SchRecord& record) {
  const ComponentRecord* component = record.get_if<SchRecordVariant::Component>();
  if (component == nullptr) return {};
  const RawFields& stored = record.common().kept_fields;
  const auto dynamic = [&](ComponentLibraryField field) -> std::string_view {
    return component->library_field(field).value;
  };
  // The first candidate that is not empty wins: with an empty DesignItemId in both places and
  // LibReference=P, the key is P.
  for (const std::string_view candidate :
       {stored.get("DesignItemId").value_or(std::string_view{}), dynamic(ComponentLibraryField::DesignItemId),
        stored.get("LibReference").value_or(std::string_view{}), dynamic(ComponentLibraryField::LibReference)}) {
    if (!candidate.empty()) return std::string(candidate);
  }
  return {};
}

std::vector<SymbolGroup> group_components_by_symbol(const schdoc::SchDocument& document) {
  std::vector<SymbolGroup> groups;
  std::unordered_map<std::string, std::size_t> position_of_key;
  for (const schdoc::Warehouse w : {schdoc::Warehouse::FileHeader, schdoc::Warehouse::Additional}) {
    const schdoc::WarehouseRecords& records = document.in(w);
    platform::check_invariant(records.handles.size() == records.records.size(), "every record has a handle");
    for (std::size_t i = 0; i < records.records.size(); ++i) {
      const SchRecord& record = records.records[i];
      if (record.variant() != SchRecordVariant::Component) continue;
      std::string key = symbol_key(record);
      if (key.empty() || key == "*") continue;
      // groups.size() is the index the new group is about to get; for a known key the old index
      // stays. The map copies the key, so it can be moved into the group afterwards.
      auto [it, inserted] = position_of_key.try_emplace(key, groups.size());
      if (inserted) groups.push_back(SymbolGroup{std::move(key), {}});
      groups[it->second].members.push_back(SymbolMember{records.handles[i], &record});
    }
  }
  return groups;
}

}  // namespace norvex::sch::extraction
