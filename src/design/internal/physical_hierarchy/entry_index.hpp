#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::physical_hierarchy {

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

// The parent document and the placing sheet symbol of each child physical document, found by
// identity: a document by its id, a sheet symbol by its owner document, its child document and
// either its own id or its logical symbol's. The index views the rows it is given; filling it
// may throw std::bad_alloc, which its callers turn into their own failure.
class ParentOccurrenceIndex {
 public:
  struct Parent {
    const PhysicalDocument* document = nullptr;
    const PhysicalSheetSymbol* symbol = nullptr;
  };
  // Why a child's parent is not found: the child names no sheet symbol, an unknown parent
  // document or an unknown symbol, or a symbol that places another document.
  enum class Fault : std::uint8_t { NoSymbol, UnknownDocument, UnknownSymbol, Inconsistent };

  // False at the first document whose id is taken already.
  bool add_documents(std::span<const PhysicalDocument> documents);
  // False at the first symbol one of whose keys stands for another symbol already.
  bool add_sheet_symbols(std::span<const PhysicalSheetSymbol> symbols);
  // None for a document without a parent.
  std::expected<std::optional<Parent>, Fault> parent_of(const PhysicalDocument& child) const;

 private:
  std::map<std::string_view, const PhysicalDocument*> documents_;
  std::map<std::tuple<std::string_view, std::string_view, std::string_view>, const PhysicalSheetSymbol*> symbols_;
};

}  // namespace norvex::design::internal::physical_hierarchy
