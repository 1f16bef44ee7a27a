#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "sch/schdoc/object_handle.hpp"

namespace norvex::design::internal::assembly_parts::evidence {

// Where the record of every active pin sits: (document ordinal, pin ordinal) to the pin's record.
// The pairs stand in one list in their order, so that a look-up reads a few neighbouring rows of
// one array, and letting the list go frees one block, where a tree would hold a node for each pin,
// spread over the heap.
class ActiveSourcePins {
 public:
  struct Row {
    std::uint64_t document = 0;
    std::uint64_t pin = 0;
    sch::schdoc::ObjectHandle record;
    bool operator==(const Row&) const = default;
  };

  ActiveSourcePins() = default;
  // `rows` in the order of their pairs, no pair twice.
  static ActiveSourcePins from_ordered(std::vector<Row> rows) {
    ActiveSourcePins pins;
    pins.rows_ = std::move(rows);
    return pins;
  }

  // The record of the pin, or none.
  const sch::schdoc::ObjectHandle* find(std::uint64_t document, std::uint64_t pin) const {
    const auto found = std::ranges::lower_bound(rows_, std::pair(document, pin), {},
                                                [](const Row& row) { return std::pair(row.document, row.pin); });
    if (found == rows_.end() || found->document != document || found->pin != pin) return nullptr;
    return &found->record;
  }

  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }

 private:
  std::vector<Row> rows_;
};

}  // namespace norvex::design::internal::assembly_parts::evidence
