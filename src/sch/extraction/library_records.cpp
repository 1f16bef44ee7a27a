#include "sch/extraction/library_records.hpp"

#include <unordered_set>

#include "sch/record_identity.hpp"

namespace norvex::sch::extraction {

SchResult<void> ensure_unique_record_id(const schlib::SchLibrary& library, SchRecord& record) {
  std::unordered_set<std::string> used;
  for (const schlib::SchLibSymbol& symbol : library.symbols) {
    for (const SchRecord& member : symbol.records.records()) {
      if (member.common().unique_id) used.insert(*member.common().unique_id);
    }
  }
  const std::optional<std::string>& id = record.common().unique_id;
  if (id && !id->empty() && *id != "$$$" && !used.contains(*id)) return {};
  auto seed = next_identity_seed();
  if (!seed) return std::unexpected(std::move(seed.error()));
  std::uint64_t state = *seed;
  for (std::uint64_t attempt = 0; attempt < kUniqueIdAttempts; ++attempt) {
    std::string candidate = next_unique_id(state);
    if (!used.contains(candidate)) {
      record.common_mut().set_unique_id(std::move(candidate));
      return {};
    }
  }
  return std::unexpected(limit_exceeded_error("unique_id_attempts", kUniqueIdAttempts, kUniqueIdAttempts));
}

SchResult<void> add_symbol_record(schlib::SchLibrary& library, std::size_t symbol_position, SchRecord record) {
  if (record.kind() == SchRecordKind::Component) {
    return std::unexpected(invalid_value_error("edit SchLib symbol", "record", "a symbol already has its component root"));
  }
  if (auto unique = ensure_unique_record_id(library, record); !unique) return unique;
  schlib::SchLibSymbol& symbol = library.symbols.at(symbol_position);
  if (auto added = symbol.records.add_record(std::move(record)); !added) return added;
  symbol.owner_indices.resize(symbol.records.size(), 0);
  return {};
}

}  // namespace norvex::sch::extraction
