#pragma once

#include <cstdint>
#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// The final order of the published nets: by net sort key, greatest first, then the greater
// strict power depth, then the fewer link ids, then the order they had (a bottom-up merge sort,
// one name test per comparison). A design of one physical document without link nets is then
// regrouped, stably, into output buckets: labels and power, ports (when ports may name nets),
// sheet entries (when they may), other ports and sheet entries, the rest. Rows move in place.
struct PublishedOrderOptions {
  std::uint64_t physical_document_count = 0;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = false;
  bool no_link_nets = false;
};
DesignResult<void> order_published_nets(std::vector<CompiledNet>& published, std::vector<std::uint64_t>& depths,
                                        const PublishedOrderOptions& options, PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
