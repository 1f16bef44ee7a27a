/*
 * Turns the documents and sheet symbols of a physical hierarchy into the compiled design's rows,
 * as owned copies of their texts. Both builders work the same way: they reserve the vector, then
 * fill one row per source record through a fresh Copier and append it only if no field failed. The
 * first failure ends the build and no rows come back. The budget belongs to the caller and its
 * total runs on across rows, so the order in which fields are copied decides which text is the
 * first to pass a ceiling.
 */
#include "design/internal/assembly_parts/public_physical_rows.hpp"

#include <algorithm>
#include <limits>

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kPublicPhase = "compiler_assembly";

// The comparison is made unsigned, before the cast, so a large count is refused instead of turning
// negative. 9223372036854775807 still passes; one more is an invariant failure.
DesignResult<std::int64_t> signed_count(std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kPublicPhase, "compiled count is outside Int64"));
  }
  return static_cast<std::int64_t>(value);
}

// The row's texts through the one budget of the public rows, and its counts as signed numbers;
// the first failure is kept and every later field is skipped.
class Copier {
 public:
  explicit Copier(StringBudget& budget) : texts_{budget} {}
  void text(std::string& target, const std::string& text, std::string_view resource) { texts_(target, text, resource); }
  void optional(std::optional<std::string>& target, const std::optional<std::string>& text, std::string_view resource) {
    texts_.take(target, text, resource);
  }
  void list(std::vector<std::string>& target, const std::vector<std::string>& texts, std::string_view resource) {
    texts_.take(target, texts, resource);
  }
  void count(std::int64_t& target, std::uint64_t value) {
    // Counts share the error slot of the texts. Without this test a count out of range could
    // replace the error of a text refused earlier in the row.
    if (!texts_.result) return;
    auto number = signed_count(value);
    if (!number) {
      texts_.result = platform::forward_error(number);
      return;
    }
    // Written only on success, so a refused count leaves the target as it was.
    target = *number;
  }
  const DesignResult<void>& result() const { return texts_.result; }

 private:
  // Holds the row's first failure. It lasts for one row, while the bytes charged stay in the
  // budget it was given.
  public_rows::BudgetTexts texts_;
};

// The index of the last level of the path a document's occurrence names, when not negative.
std::optional<std::int64_t> last_level_index(const physical_hierarchy::PhysicalHierarchy& hierarchy,
                                             std::uint64_t ordinal) {
  // The ordinal serves as an index into the occurrences. One past their end gives an absent index,
  // not a failure, and the same holds for each lookup below.
  if (ordinal >= hierarchy.occurrences.size()) return std::nullopt;
  const physical_hierarchy::PhysicalOccurrenceRow& occurrence = hierarchy.occurrences[ordinal];
  if (occurrence.logical_document >= hierarchy.document_paths.size()) return std::nullopt;
  const auto& paths = hierarchy.document_paths[occurrence.logical_document];
  // The test for an empty path must come before back(), which is undefined on an empty vector.
  if (occurrence.path_index >= paths.size() || paths[occurrence.path_index].empty()) return std::nullopt;
  const std::int64_t index = paths[occurrence.path_index].back().channel_value;
  // A negative value reads as no index, while 0 is kept as a real one.
  if (index < 0) return std::nullopt;
  return index;
}

}  // namespace

DesignResult<std::vector<PublicPhysicalDocumentRow>> build_public_physical_documents(
    const physical_hierarchy::PhysicalHierarchy& hierarchy, StringBudget& budget) {
  const auto& documents = hierarchy.rows.documents;
  std::vector<PublicPhysicalDocumentRow> rows;
  if (!documents.empty()) {
    // Room is asked for at least 4 rows, so a single document asks for 4, while the real number is
    // passed last. An empty list skips this and gives an empty vector.
    if (auto r = reserve_items(rows, std::max<std::size_t>(documents.size(), 4), kPublicPhase,
                               "public_physical_documents", documents.size());
        !r) {
      return platform::forward_error(r);
    }
  }
  for (const physical_hierarchy::PhysicalDocument& document : documents) {
    PublicPhysicalDocumentRow row;
    Copier copy(budget);
    copy.text(row.id, document.id, "public_physical_document_id");
    copy.text(row.logical_document_id, document.logical_document_id, "public_physical_logical_id");
    copy.text(row.source_path, document.source_path, "public_physical_source_path");
    copy.text(row.file_name, document.file_name, "public_physical_file_name");
    // A failure here also stops the texts that follow from being charged, since they test the same
    // result first.
    copy.count(row.ordinal, document.ordinal);
    copy.text(row.physical_instance_path, document.instance_path, "public_physical_instance_path");
    copy.text(row.physical_instance_unique_id, document.instance_unique_id, "public_physical_instance_uid");
    row.channel_index = document.channel_index;
    copy.optional(row.channel_prefix, document.channel_prefix, "public_channel_prefix");
    copy.optional(row.channel_alpha, document.channel_alpha, "public_channel_alpha");
    // The two room names cross over: this one comes from the document's room_name_source, while
    // its room_name goes to physical_room_name further down.
    copy.text(row.room_name, document.room_name_source, "public_room_name");
    // The repeat value is the document's own channel value, while the last level index is looked
    // up in the hierarchy's paths. The two can differ, as with 2 and 3 in the test.
    row.repeat_value = document.channel_value;
    row.last_level_index = last_level_index(hierarchy, document.ordinal);
    copy.optional(row.parent_id, document.parent_id, "public_physical_parent_id");
    copy.optional(row.parent_sheet_symbol_id, document.parent_sheet_symbol_id, "public_physical_parent_symbol_id");
    copy.list(row.child_ids, document.child_ids, "public_physical_child_ids");
    copy.optional(row.sheet_number, document.sheet_number, "public_sheet_number");
    copy.optional(row.document_number, document.document_number, "public_document_number");
    copy.text(row.physical_room_name, document.room_name, "public_physical_room_name");
    // One check per row is enough because the copier keeps its first failure. It must come before
    // the append, as a failed row has fields that were never filled.
    if (!copy.result()) return platform::forward_error(copy.result());
    rows.push_back(std::move(row));
  }
  return rows;
}

// Needs only the symbols, not the whole hierarchy, since each value is read straight from its
// symbol. Charges add to whatever the budget already holds.
DesignResult<std::vector<PublicPhysicalSheetSymbolRow>> build_public_physical_sheet_symbols(
    const std::vector<physical_hierarchy::PhysicalSheetSymbol>& symbols, StringBudget& budget) {
  std::vector<PublicPhysicalSheetSymbolRow> rows;
  if (!symbols.empty()) {
    if (auto r = reserve_items(rows, std::max<std::size_t>(symbols.size(), 4), kPublicPhase,
                               "public_physical_sheet_symbols", symbols.size());
        !r) {
      return platform::forward_error(r);
    }
  }
  for (const physical_hierarchy::PhysicalSheetSymbol& symbol : symbols) {
    PublicPhysicalSheetSymbolRow row;
    Copier copy(budget);
    copy.text(row.id, symbol.id, "public_physical_symbol_id");
    copy.text(row.logical_sheet_symbol_id, symbol.logical_sheet_symbol_id, "public_physical_symbol_logical_id");
    copy.text(row.owner_logical_document_id, symbol.owner_logical_document_id,
              "public_physical_symbol_owner_logical_id");
    copy.text(row.owner_physical_document_id, symbol.owner_physical_document_id,
              "public_physical_symbol_owner_physical_id");
    copy.text(row.source_object_id, symbol.source_object_id, "public_physical_symbol_source_id");
    copy.text(row.logical_designator, symbol.logical_designator, "public_physical_symbol_logical_designator");
    copy.text(row.physical_designator, symbol.physical_designator, "public_physical_symbol_physical_designator");
    copy.text(row.sheet_symbol_file_name, symbol.sheet_symbol_file_name, "public_physical_symbol_file_name");
    // The hierarchy holds an empty child text as absent; an empty text charged nothing here.
    copy.optional(row.child_logical_document_id, symbol.child_logical_document_id,
                  "public_physical_symbol_child_logical_id");
    copy.optional(row.child_source_path, symbol.child_source_path, "public_physical_symbol_child_path");
    // The physical child texts are plain strings, so unlike the two optionals above they cannot be
    // absent: an empty one is copied as empty.
    copy.text(row.child_physical_document_id, symbol.child_physical_document_id,
              "public_physical_symbol_child_physical_id");
    copy.text(row.child_physical_instance_path, symbol.child_physical_instance_path,
              "public_physical_symbol_child_instance_path");
    copy.text(row.child_physical_instance_unique_id, symbol.child_physical_instance_unique_id,
              "public_physical_symbol_child_instance_uid");
    // These two are assigned directly, so they cost no budget and get no range check here.
    row.child_channel_index = symbol.child_channel_index;
    row.entry_count = symbol.entry_count;
    // As for the documents, the row is checked whole before it is appended, and a failure drops
    // the rows built so far.
    if (!copy.result()) return platform::forward_error(copy.result());
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace norvex::design::internal::assembly_parts
