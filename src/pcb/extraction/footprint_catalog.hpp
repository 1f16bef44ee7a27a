#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norvex::pcb {
class PcbDocument;
}

namespace norvex::pcb::extraction {

// The placed components that share one footprint (PATTERN) from one source library. The
// first member is the representative the footprint is taken from; a variant above 1 names
// the footprint "{name}_{variant}" so that names stay unique ignoring case.
struct FootprintGroup {
  std::string name;
  std::vector<std::uint64_t> members;  // positions among the board's component records
  std::string source_library;
  std::uint64_t variant = 1;

  std::string footprint_name() const;
};

// The groups in the order of their first members; components without PATTERN join none.
std::vector<FootprintGroup> build_footprint_catalog(const PcbDocument& board);

}  // namespace norvex::pcb::extraction
