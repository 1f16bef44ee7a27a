#pragma once

// Members of numbered groups laid out group after group in one list, each group's members in
// the order they were given: two passes over the rows' group numbers instead of a list per
// group, so a system of hundreds of thousands of small groups costs two arrays, not a heap
// object per group.

#include <cstddef>
#include <span>
#include <vector>

namespace norvex::multiboard::netlist {

class GroupedMembers {
 public:
  static constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

  // Row m belongs to group group_of_row[m], or to none when that is kNoGroup.
  GroupedMembers(std::span<const std::size_t> group_of_row, std::size_t groups) : start_(groups + 1, 0) {
    for (const std::size_t g : group_of_row) {
      if (g != kNoGroup) ++start_[g + 1];
    }
    for (std::size_t g = 0; g < groups; ++g) start_[g + 1] += start_[g];
    rows_.resize(start_[groups]);
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t m = 0; m < group_of_row.size(); ++m) {
      if (group_of_row[m] != kNoGroup) rows_[next[group_of_row[m]]++] = m;
    }
  }

  // The rows of group g, in row order.
  std::span<const std::size_t> of(std::size_t g) const { return {rows_.data() + start_[g], start_[g + 1] - start_[g]}; }

 private:
  std::vector<std::size_t> start_;  // group g's rows are rows_[start_[g], start_[g + 1])
  std::vector<std::size_t> rows_;
};

}  // namespace norvex::multiboard::netlist
