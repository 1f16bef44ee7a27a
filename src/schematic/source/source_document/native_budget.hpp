#pragma once

// The native allocation budget: every per-slot table of one import is charged to a running byte
// total before it is allocated, so that a document with very many records fails with an
// ordinary Limit instead of exhausting memory. The charge per entry is the table's fixed weight,
// not the size of the C++ entry, so the limit means the same on every build.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/running_count.hpp"
#include "platform/fallible_alloc.hpp"
#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::source_document {

inline constexpr std::uint64_t kNativeBudgetCeiling = 134217728;  // 0x8000000

// The weights of the tables, in bytes per entry.
inline constexpr std::uint64_t kFlagWeight = 1;
inline constexpr std::uint64_t kU16Weight = 2;
inline constexpr std::uint64_t kWordWeight = 8;
inline constexpr std::uint64_t kTable12Weight = 12;
inline constexpr std::uint64_t kTable16Weight = 16;
inline constexpr std::uint64_t kChildListWeight = 24;
inline constexpr std::uint64_t kTable48Weight = 48;
inline constexpr std::uint64_t kIdentityWeight = 192;
inline constexpr std::uint64_t kRecordWeight = 904;

// A running total of charged bytes, at most the ceiling.
class NativeBudget {
 public:
  NativeBudget() = default;
  explicit NativeBudget(std::uint64_t total) : total_(total) {}
  std::uint64_t total() const { return total_; }
  // Adds n entries of `weight` bytes; an overflow or a total past the ceiling fails with Limit
  // "native_document_allocation_limit" and leaves the total as it was.
  NativeImportResult<> charge(std::uint64_t n, std::uint64_t weight) {
    const auto next = charged_total(n, weight);
    if (!next) return std::unexpected(NativeImportError::limit(kAllocationLimit));
    total_ = *next;
    return {};
  }
  // The total after such a charge, or none when it would fail.
  std::optional<std::uint64_t> charged_total(std::uint64_t n, std::uint64_t weight) const {
    const core::CountAfter after = core::count_after(total_, n, weight, kNativeBudgetCeiling);
    if (!after.within()) return std::nullopt;
    return after.total;
  }

 private:
  std::uint64_t total_ = 0;
};

// A table of n copies of `fill`, charged n * weight first; nothing is charged when the
// allocation is refused.
template <class T>
NativeImportResult<std::vector<T>> alloc_table(std::uint64_t n, std::uint64_t weight, NativeBudget& budget,
                                               const T& fill = T{}) {
  const auto next = budget.charged_total(n, weight);
  if (!next) return std::unexpected(NativeImportError::limit(kAllocationLimit));
  std::vector<T> table;
  if (!platform::try_reserve(table, n)) return std::unexpected(NativeImportError::limit(kAllocationLimit));
  table.assign(static_cast<std::size_t>(n), fill);
  budget = NativeBudget(*next);
  return table;
}

// An empty list with room for n entries, charged n * weight first.
template <class T>
NativeImportResult<std::vector<T>> reserve_list(std::uint64_t n, std::uint64_t weight, NativeBudget& budget) {
  const auto next = budget.charged_total(n, weight);
  if (!next) return std::unexpected(NativeImportError::limit(kAllocationLimit));
  std::vector<T> list;
  if (!platform::try_reserve(list, n)) return std::unexpected(NativeImportError::limit(kAllocationLimit));
  budget = NativeBudget(*next);
  return list;
}

// The named tables of the import.
inline NativeImportResult<std::vector<std::uint8_t>> alloc_flag_table(std::uint64_t n, NativeBudget& budget) {
  return alloc_table<std::uint8_t>(n, kFlagWeight, budget, 0);
}
template <class T>
NativeImportResult<std::vector<T>> alloc_empty_table_16(std::uint64_t n, NativeBudget& budget) {
  return alloc_table<T>(n, kTable16Weight, budget);
}
inline NativeImportResult<std::vector<std::uint64_t>> reserve_word_list(std::uint64_t n, NativeBudget& budget) {
  return reserve_list<std::uint64_t>(n, kWordWeight, budget);
}

}  // namespace norvex::schematic::source_document
