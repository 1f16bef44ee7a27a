/*
 * Groups entries with a counting sort: one pass counts per document, a running sum turns the
 * counts into offsets, and a second pass places the entry numbers.
 */
#include "design/physical_hierarchy/entry_index.hpp"

#include "platform/fallible_alloc.hpp"

namespace norvex::design::physical_hierarchy {

DesignResult<DocumentEntryIndex> index_entries(const std::vector<HierarchyEntry>& entries,
                                               std::uint64_t document_count, EntryEnd end,
                                               std::string_view resource) {
  DocumentEntryIndex index;
  // At UINT64_MAX the extra offset would wrap the size to 0.
  if (document_count == UINT64_MAX || !platform::try_reserve(index.offsets, document_count + 1) ||
      !platform::try_reserve(index.entries, entries.size())) {
    return std::unexpected(allocation_failed(kPhysicalPhase, resource, entries.size()));
  }
  const auto document_of = [end](const HierarchyEntry& entry) {
    return end == EntryEnd::Parent ? entry.parent_document : entry.child_document;
  };
  index.offsets.assign(document_count + 1, 0);
  for (const auto& entry : entries) {
    // Counting one slot further makes the sum give group starts: parents 0, 2, 0 among three
    // documents give offsets 0, 2, 2, 3 and entries 0, 2, 1.
    if (document_of(entry) < document_count) ++index.offsets[document_of(entry) + 1];
  }
  for (std::uint64_t d = 0; d < document_count; ++d) index.offsets[d + 1] += index.offsets[d];
  index.entries.assign(index.offsets[document_count], 0);
  std::vector<std::uint64_t> next(index.offsets.begin(), index.offsets.end() - 1);
  for (std::uint64_t e = 0; e < entries.size(); ++e) {
    const std::uint64_t d = document_of(entries[e]);
    // Ascending e keeps each group in entry order.
    if (d < document_count) index.entries[next[d]++] = e;
  }
  return index;
}

}  // namespace norvex::design::physical_hierarchy
