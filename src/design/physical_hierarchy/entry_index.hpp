#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/design_error.hpp"
#include "design/physical_hierarchy/physical_records.hpp"

namespace norvex::design::physical_hierarchy {

// The hierarchy entries grouped by one of their documents, each group in entry order, so that
// the stages that look at the entries of one document find them without scanning all entries.
struct DocumentEntryIndex {
  std::vector<std::uint64_t> offsets;  // one more than the number of documents
  std::vector<std::uint64_t> entries;

  std::span<const std::uint64_t> of(std::uint64_t document) const {
    if (document + 1 >= offsets.size()) return {};
    return std::span<const std::uint64_t>(entries).subspan(offsets[document], offsets[document + 1] - offsets[document]);
  }
};

enum class EntryEnd : std::uint8_t { Parent, Child };

// Groups the entries by their parent or child document; entries naming a document at or
// beyond `document_count` are in no group. A failed allocation gives AllocationFailed with
// `resource` and the number of entries.
DesignResult<DocumentEntryIndex> index_entries(const std::vector<HierarchyEntry>& entries,
                                               std::uint64_t document_count, EntryEnd end,
                                               std::string_view resource);

}  // namespace norvex::design::physical_hierarchy
