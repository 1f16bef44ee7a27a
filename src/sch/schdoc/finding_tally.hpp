#pragma once

// A count of like objects a finding of the sheet reader tells of, with the first few named, so
// that the finding can say how many there are and where to start looking without growing with
// the sheet.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvex::sch::schdoc {

struct FindingTally {
  std::uint64_t count = 0;
  std::array<std::string, 3> first;  // the names of the first ones counted

  void add(std::string_view name);
  // Counts one named by a number, such as its object record index.
  void add(std::uint64_t number);
  // "3", "3 and 5", "3, 5 and 9", "3, 5, 9 and 4 more".
  std::string named() const;
};

}  // namespace norvex::sch::schdoc
