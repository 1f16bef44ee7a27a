#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/internal/physical_local/component_bindings.hpp"
#include "design/internal/physical_local/name_sources.hpp"

namespace norvex::design::internal::physical_local {

// The steps around the physical-local net compiler: checks and tables made once before the
// first net, and the keep-name flag of each net.

// Every binding must name an occurrence of its logical document whose physical document is the
// binding's (identifiers compared byte for byte).
DesignResult<void> check_physical_component_owner(std::span<const PhysicalComponentBinding> bindings,
                                                  const physical_hierarchy::PhysicalHierarchy& hierarchy);

// The first child document of every sheet symbol: of the symbol's links that are not cut, the
// child whose document sorts first (the earlier link on equal keys).
DesignResult<FirstChildDocuments> project_physical_rows(const logical_hierarchy::LogicalHierarchy& hierarchy);

DesignResult<std::vector<compiled_net::CompiledNet>> new_physical_local_net_list(std::uint64_t count);

// A logical local net of the compilation and the index of its logical document.
struct PhysicalLocalNetEntry {
  const compiled_net::CompiledNet* net = nullptr;
  std::uint64_t logical_document_index = 0;
};

// A power object's name on a net that carries a port; the name is borrowed from the endpoint.
struct LocalPowerName {
  std::uint64_t logical_document_index = 0;
  std::string_view name;
};

// The names of the power ports and harness power objects of every net that has a port, in net
// order and then endpoint order; at most `ceiling` of them.
DesignResult<std::vector<LocalPowerName>> collect_local_power_names(std::span<const PhysicalLocalNetEntry> nets,
                                                                    std::uint64_t ceiling);

// The power names of each document by name, without regard to case, each with its position
// among its document's names: a net asks once where the first equal name of its document
// stands instead of comparing with every name.
class LocalPowerNameIndex {
 public:
  explicit LocalPowerNameIndex(std::span<const LocalPowerName> names);
  struct Answer {
    bool found = false;
    std::uint64_t comparisons = 0;  // the names of the document up to and with the first equal one
  };
  Answer first_equal(std::uint64_t document, std::string_view name) const;

 private:
  struct Entry {
    std::uint64_t document = 0;
    std::string_view name;
    std::uint64_t position = 0;  // among the names of its document
  };
  std::vector<Entry> sorted_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> counts_;  // (document, number of names), sorted
};

// The keep-name flag of a net: in the hierarchical scope, a net named by a source of kind 1 or 3
// keeps its logical name in every occurrence unless a power object of its document carries the
// same name. The comparisons a walk over the document's names would make are counted.
DesignResult<bool> name_absent_ignore_case(const compiled_net::CompiledNet& net, std::uint64_t logical_document_index,
                                           const LocalPowerNameIndex& power_names, std::uint32_t scope,
                                           std::uint64_t ceiling, std::uint64_t& candidate_tests);

}  // namespace norvex::design::internal::physical_local
