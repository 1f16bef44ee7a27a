/*
 * Builds per-slot lookup tables for a document: its records, owners, keys and child lists, all
 * indexed by the same slot number. The inputs are first checked against each other, then children
 * are counted per owner so that each child list is reserved once, at its final size, from the
 * caller's budget. A failed check or reservation returns an error and no partial index.
 */
#include "schematic/source_index/source_index.hpp"

#include <utility>
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_index {

namespace {

using source_document::NativeImportError;

constexpr std::string_view kProjectionDiffers = "document projection differs from actual source";
constexpr std::string_view kProjectedOwnerInvalid = "document projected owner is invalid";

}  // namespace

NativeImportResult<DocumentSourceIndex> build_document_source_index(
    const std::vector<const sch::SchRecord*>& records, std::uint64_t slot_count, std::vector<OptionalSlot>&& owners_in,
    std::vector<std::optional<std::string_view>>&& keys_in, NativeBudget& budget) {
  std::vector<OptionalSlot> owners = std::move(owners_in);
  std::vector<std::optional<std::string_view>> keys = std::move(keys_in);
  const std::uint64_t n = slot_count;
  // The order of these tests matters: records[0] and owners[0] are read after n is known to be
  // nonzero and within both lists. Records past slot_count are allowed and ignored. Slot 0 must be
  // a sheet without an owner.
  if (n != owners.size() || n != keys.size() || n > records.size() || n == 0 || records[0] == nullptr ||
      records[0]->variant() != sch::SchRecordVariant::Sheet || owners[0].present) {
    return std::unexpected(NativeImportError::invalid_source(kProjectionDiffers));
  }
  auto table = source_document::reserve_list<const sch::SchRecord*>(n, source_document::kWordWeight, budget);
  if (!table) return platform::forward_error(table);
  table->assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));

  auto counts = source_document::reserve_word_list(n, budget);
  if (!counts) return platform::forward_error(counts);
  counts->assign(n, 0);
  for (std::uint64_t j = 0; j < n; ++j) {
    if (!owners[j].present) continue;
    const std::uint64_t o = owners[j].slot;
    // This bound lets the owner slot index counts here and children below without another test.
    if (o >= n || o == j) return std::unexpected(NativeImportError::invalid_source(kProjectedOwnerInvalid));
    ++(*counts)[o];  // at most n - 1, so never past 64 bits
  }

  auto children = source_document::reserve_list<std::vector<source_document::Slot>>(
      n, source_document::kChildListWeight, budget);
  if (!children) return platform::forward_error(children);
  for (std::uint64_t j = 0; j < n; ++j) {
    auto list = source_document::reserve_word_list((*counts)[j], budget);
    if (!list) return platform::forward_error(list);
    children->push_back(std::move(*list));
  }
  // Walking slots upwards leaves each child list in ascending order. Owners {none, 0, 0, 1} give
  // counts {2, 1, 0, 0} and children {1, 2}, {3}, {}, {}.
  for (std::uint64_t l = 0; l < n; ++l) {
    if (owners[l].present) (*children)[owners[l].slot].push_back(l);
  }
  return DocumentSourceIndex{std::move(*table), std::move(owners), std::move(keys), std::move(*children)};
}

}  // namespace norvex::schematic::source_index
