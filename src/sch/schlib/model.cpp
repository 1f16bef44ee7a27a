/*
 * Checks the rules a library's symbols must keep and answers questions about a symbol's records,
 * with failures returned as SchError values. Names are compared after core::full_lowercase_system,
 * so names that differ only in case count as the same, both within a library and when a symbol is
 * to be added. Unique ids are compared with the records of the whole library, not of one symbol.
 * The library is taken as const; ensure_library_unique_id writes only to the record passed to it.
 */
#include "sch/schlib/model.hpp"

#include <unordered_set>

#include <limits>
#include <string_view>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/components/component_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_identity.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {

std::expected<void, SchError> check_library_symbols(std::span<const SchLibSymbol> symbols) {
  std::unordered_set<std::string> seen;
  if (auto room = reserve_items(seen, symbols.size(), "check_library_symbols/seen"); !room) {
    return platform::forward_error(room);
  }
  for (const SchLibSymbol& symbol : symbols) {
    // insert gives false for a key already in the set, so "Res" and "RES" both become "res" and
    // the second one fails.
    if (!seen.insert(core::full_lowercase_system(symbol.storage_name)).second) {
      return std::unexpected(schlib_edit_error("name", "symbol storage keys collide"));
    }
    const auto& records = symbol.records.records();
    // The empty test has to come first, because front() on an empty list is undefined.
    if (records.empty() || records.front().kind() != SchRecordKind::Component) {
      return std::unexpected(schlib_edit_error("record", "symbol must start with a Component root"));
    }
  }
  return {};
}

std::expected<void, SchError> check_new_symbol_names(const SchLibrary& library, std::string_view storage_name,
                                                     std::string_view library_reference) {
  // The explicit length of 5 keeps the NUL in the set of refused characters; a view built from the
  // literal alone would end before it.
  if (storage_name.empty() || storage_name.find_first_of(std::string_view("/\\:!\0", 5)) != std::string_view::npos) {
    return std::unexpected(schlib_edit_error("name", "symbol name must be a non-empty top-level OLE storage key"));
  }
  // The limit counts UTF-16 units, not bytes: 31 letters "é" are 62 UTF-8 bytes and pass, while 16
  // characters outside the BMP are 32 units and fail.
  if (core::utf16_length(storage_name) > 31) {
    return std::unexpected(schlib_edit_error("name", "symbol name exceeds the 31 UTF-16-unit OLE storage limit"));
  }
  if (library_reference.empty()) {
    return std::unexpected(schlib_edit_error("original_name", "library reference must be non-empty"));
  }
  const std::string new_storage = core::full_lowercase_system(storage_name);
  const std::string new_reference = core::full_lowercase_system(library_reference);
  for (const SchLibSymbol& symbol : library.symbols) {
    const std::string storage = core::full_lowercase_system(symbol.storage_name);
    const std::string reference = core::full_lowercase_system(symbol.library_reference);
    // Both new names are held against both names of each symbol, so a new storage name may not
    // equal another symbol's reference either. The two new names may equal each other.
    if (storage == new_storage || reference == new_storage || storage == new_reference || reference == new_reference) {
      return std::unexpected(schlib_edit_error("name", "symbol storage key or library reference already exists"));
    }
  }
  return {};
}

std::expected<void, SchError> ensure_library_unique_id(const SchLibrary& library, SchRecord& record) {
  std::size_t total = 0;
  for (const SchLibSymbol& symbol : library.symbols) total += symbol.records.size();
  // The views borrow the ids held by the library's records, so those records must stay unchanged
  // until the last lookup below.
  std::unordered_set<std::string_view> used;
  if (auto room = reserve_items(used, total, "ensure_library_unique_id/used"); !room) {
    return platform::forward_error(room);
  }
  for (const SchLibSymbol& symbol : library.symbols) {
    for (const SchRecord& member : symbol.records.records()) {
      if (member.common().unique_id) used.insert(*member.common().unique_id);
    }
  }
  const std::optional<std::string>& current = record.common().unique_id;
  // An id counts as taken even when its holder is this very record, so a record already inside the
  // library gets a new id.
  if (current && !current->empty() && *current != "$$$" && !used.contains(*current)) return {};

  auto seed = next_identity_seed();
  if (!seed) return platform::forward_error(seed);
  std::uint64_t state = *seed;
  std::string id = next_unique_id(state);
  // One id is drawn before the loop, hence draws starts at 1 and at most kUniqueIdAttempts ids are
  // tried: with a limit of 3, the third collision returns the error.
  for (std::uint64_t draws = 1; !library.symbols.empty() && used.contains(id); ++draws) {
    if (draws >= kUniqueIdAttempts) {
      return std::unexpected(limit_exceeded_error("unique_id_attempts", kUniqueIdAttempts, kUniqueIdAttempts));
    }
    id = next_unique_id(state);
  }
  record.common_mut().set_unique_id(std::move(id));
  return {};
}

std::expected<std::optional<ComponentSummary>, SchError> component_summary(std::span<const SchRecord> records) {
  if (records.empty()) return std::nullopt;
  const ComponentRecord* component = records.front().get_if<SchRecordVariant::Component>();
  if (component == nullptr) return std::nullopt;
  const std::int64_t parts = component->part_count.value;
  // The count is held as 64 bits, so the range is tested before the cast below could change its
  // value.
  if (parts < std::numeric_limits<std::int32_t>::min() || parts > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(schlib_edit_error("PartCount", "stored part count exceeds signed i32"));
  }
  return ComponentSummary{component->description.value.str(), static_cast<std::int32_t>(parts)};
}

namespace {

bool is_comment_parameter(const SchRecord& record) {
  const ParameterRecord* parameter = record.get_if<SchRecordVariant::Parameter>();
  if (parameter == nullptr) return false;
  const std::string_view name = parameter->name.value;
  constexpr std::string_view kComment = "comment";
  // Equal lengths keep kComment[i] in range in the loop, which folds ASCII letters only.
  if (name.size() != kComment.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kComment[i]) return false;
  }
  return true;
}

}  // namespace

// Under owner index 0 the order is ordinary records, then designator and comment parameter, then
// record numbers above 225, then the implementation list, which is tested first so that its number
// can't place it. Under any other owner only the 225 boundary matters: 225 gives {0, 0} and 226
// gives {1, 226}. record_index must lie within records.
std::pair<int, int> symbol_child_sort_key(std::span<const SchRecord> records, std::uint64_t owner_index,
                                          std::size_t record_index) {
  const SchRecord& record = records[record_index];
  const std::uint8_t number = record.record_number();
  if (owner_index != 0) return number > 225 ? std::pair{1, 226} : std::pair{0, 0};
  if (record.kind() == SchRecordKind::ImplementationList) return {3, 0};
  if (number > 225) return {2, 226};
  if (record.kind() == SchRecordKind::Designator || is_comment_parameter(record)) return {1, 0};
  return {0, 0};
}

}  // namespace norvex::sch::schlib
