#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_hierarchy {

// One number written as ASCII decimal digits or as capital letters, held in a fixed buffer
// (the largest 64-bit number needs 20 digits or 14 letters).
class FormattedIndex {
 public:
  static FormattedIndex decimal(std::uint64_t value);
  // The decimal digits with a leading "-" for a negative value.
  static FormattedIndex signed_decimal(std::int64_t value);
  // Bijective base-26: 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA; 0 gives the empty text.
  static FormattedIndex letters(std::uint64_t value);
  // The letters of a positive value; the empty text for every value below 1.
  static FormattedIndex letters_signed(std::int64_t value);

  std::string_view view() const { return {buffer_.data() + first_, buffer_.size() - first_}; }
  void append_to(std::string& out) const { out.append(view()); }

 private:
  void push_front(char ch) { buffer_[--first_] = ch; }
  std::array<char, 32> buffer_{};
  std::size_t first_ = 32;
};

// The text without its trailing run of decimal digits.
std::string_view trim_trailing_digits(std::string_view text);

// The room details of every path of every document, in path order: room name, channel prefix,
// channel index and letters, and sheet designator, each charged to the budget; the numbering
// fields are left empty. `document_paths` holds one path list per logical document. The budget
// restarts from the logical hierarchy's total plus the texts the stage holds so far.
DesignResult<std::vector<std::vector<RoomDetails>>> build_document_rooms(
    const logical_hierarchy::LogicalHierarchy& hierarchy, const std::vector<HierarchyEntry>& entries,
    const std::vector<std::vector<HierarchyPath>>& document_paths, const project::ProjectOptions& options,
    const project::DesignLimits& limits, RunningCount& budget);

}  // namespace norvex::design::internal::physical_hierarchy
