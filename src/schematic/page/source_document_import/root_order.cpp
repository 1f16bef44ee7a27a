/*
 * Computes the order in which the sheet's roots are drawn, in two passes over the root list. The
 * first gives each moved Additional record a target position and marks its old place; the second
 * fills the positions, taking the moved record where one is set and the next unmarked root
 * elsewhere. With four FileHeader slots, roots 1 to 5 and indices 1 and 3 for slots 4 and 5, the
 * result is 1, 4, 2, 5, 3.
 */
#include "schematic/page/source_document_import/root_order.hpp"

#include <algorithm>

#include "platform/fallible_alloc.hpp"
#include "schematic/source/source_document/native_budget.hpp"

namespace norvex::schematic::source_document_import {

namespace {

using source_document::NativeImportError;
using source_document::OptionalSlot;
using source_document::Slot;

constexpr std::string_view kTopology = "unqualified_additional_root_move_topology";

}  // namespace

source_document::NativeImportResult<std::vector<Slot>> native_root_order(
    std::span<const Slot> roots, std::span<const OptionalSlot> owners, std::uint64_t file_header_count,
    std::uint64_t slot_count, std::span<const AdditionalRoot> additional, std::uint64_t warehouse_name_count) {
  if (file_header_count + additional.size() != slot_count || warehouse_name_count != additional.size()) {
    return std::unexpected(NativeImportError::invalid_source("native document warehouse membership differs"));
  }
  const std::uint64_t r = roots.size();
  // The division comes first so that 25 * r cannot wrap around.
  if (r > UINT64_MAX / 25 || 25 * r > source_document::kNativeBudgetCeiling) {
    return std::unexpected(NativeImportError::limit("canonical_byte_limit"));
  }
  std::vector<OptionalSlot> moves;
  std::vector<std::uint8_t> moved;
  std::vector<Slot> order;
  if (!platform::try_reserve(moves, r) || !platform::try_reserve(moved, r) || !platform::try_reserve(order, r)) {
    return std::unexpected(NativeImportError::limit("canonical_byte_limit"));
  }
  moves.assign(r, OptionalSlot{});
  moved.assign(r, 0);

  std::uint64_t j = 0;
  std::optional<std::uint64_t> last_target;
  for (std::uint64_t i = 0; i < additional.size(); ++i) {
    const Slot s = file_header_count + i;
    if (additional[i].warehouse != "FileHeader" || s >= owners.size() || !owners[s].is(0)) continue;
    if (!additional[i].index_in_sheet) {
      return std::unexpected(NativeImportError::unsupported(s, "unqualified_additional_root_move_index"));
    }
    const std::int64_t index = *additional[i].index_in_sheet;
    // Minus one leaves the record at its item place; a missing index was refused above.
    if (index == -1) continue;
    while (j < r && roots[j] < s) ++j;
    if (j >= r || roots[j] != s) {
      return std::unexpected(NativeImportError::invalid_source("Additional root is absent from its owner"));
    }
    // Clamps the index into the list: with five roots 9 becomes 4 and -3 becomes 0. r is at least
    // 1 here, so r - 1 cannot wrap.
    const std::uint64_t t = std::min<std::uint64_t>(r - 1, static_cast<std::uint64_t>(std::max<std::int64_t>(index, 0)));
    // Targets must strictly rise, and a record may only stay or move forward.
    if ((last_target && *last_target >= t) || t > j) return std::unexpected(NativeImportError::unsupported(s, kTopology));
    moves[t] = OptionalSlot::of(s);
    moved[j] = 1;
    ++j;
    last_target = t;
  }

  std::uint64_t next = 0;
  for (std::uint64_t t = 0; t < r; ++t) {
    if (moves[t].present) {
      order.push_back(moves[t].slot);
      continue;
    }
    while (next < r && moved[next] != 0) ++next;
    if (next >= r) return std::unexpected(NativeImportError::invalid_source("native root move permutation differs"));
    order.push_back(roots[next++]);
  }
  return order;
}

}  // namespace norvex::schematic::source_document_import
