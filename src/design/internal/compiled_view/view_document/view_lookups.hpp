#pragma once

// Small operations the compiled view's validation and queries share: exact look-ups of an
// instance or terminal, derived rows added under one count limit for a whole query, and the
// joining of a document path onto a project path.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kDerivedRelationshipLimit = "derived relationship count exceeds limit";

compile_errors::GraphContractResult<const json_output::StructuralInstance*> find_instance_by_exact_ref(
    std::span<const json_output::StructuralInstance> instances, std::string_view ref);
compile_errors::GraphContractResult<const json_output::StructuralTerminal*> find_terminal_by_exact_ref(
    std::span<const json_output::StructuralTerminal> terminals, std::string_view ref);

// A list of derived rows in first-insertion order, each row once; a set of their texts beside
// it answers "already listed" without a scan.
template <class Row>
class CountedRows {
 public:
  // A row already listed is dropped without cost; a new one costs one against the budget and is
  // appended unless that passes the limit.
  compile_errors::GraphContractResult<void> insert(Row row, DerivedRelationshipBudget& budget) {
    std::string key = row_key_text(row);
    if (seen_.contains(key)) return {};
    if (auto charged = budget.charge(); !charged) return charged;
    seen_.insert(key);
    rows_.push_back(std::move(row));
    return {};
  }
  // Appends without cost unless already listed (rows counted elsewhere).
  void merge(const Row& row) {
    if (seen_.insert(row_key_text(row))) rows_.push_back(row);
  }
  bool contains(const Row& row) const { return seen_.contains(row_key_text(row)); }
  const std::vector<Row>& rows() const { return rows_; }
  std::vector<Row> take() { return std::move(rows_); }

 private:
  std::vector<Row> rows_;
  SeenTexts seen_;
};

using CountedNetOccurrences = CountedRows<json_output::NetOccurrence>;
using CountedQueryIssues = CountedRows<json_output::QueryIssue>;

// The relative path joined onto the folder of the base path, with "/" separators, "." and ".."
// resolved and empty parts dropped; an absolute relative path ("/..." or "X:...") stands alone.
std::string join_portable_path(std::string_view base, std::string_view relative);

}  // namespace norvex::design::internal::compilation
