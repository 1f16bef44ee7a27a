/*
 * Pairs each link of the net graph with the connection and physical connection that own it, by
 * looking up the link's id in the system document's pin pair index and following the positions
 * found there.
 */
#include "refactor/system/retained_system.hpp"

#include "core/checked_reserve.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::refactor::system {

namespace mb = multiboard;

// The pins pointers refer to members inside the given system, so the result must not outlive it or
// be used after its links change.
std::vector<RetainedLink> retained_native_links(const mb::project::PreparedSystem& system) {
  const auto& links = system.net_graph.links;
  std::vector<RetainedLink> out;
  core::reserve_bounded(out, links.size());
  const mb::mbsdoc::LogicalGraph* graph =
      system.project.system_document ? &system.project.system_document->graph : nullptr;
  for (const mb::project::NetGraphLink& link : links) {
    RetainedLink retained{link.id, std::nullopt, std::nullopt, &link.members};
    if (graph != nullptr) {
      const auto place = graph->pin_pair_index.find(mb::mbsdoc::format_object_id(link.id));
      // Positions from the index are checked against the vector they select from before use, here
      // and at the two steps below. A failed check leaves the remaining owner fields empty.
      if (place != graph->pin_pair_index.end() && place->second.connection < graph->connections.size()) {
        const mb::mbsdoc::LogicalConnection& connection = graph->connections[place->second.connection];
        retained.owner_connection = connection.id;
        const auto chain = mb::mbsdoc::all_entries_connections(connection);
        if (place->second.entries_connection < chain.size()) {
          const auto& physicals = chain[place->second.entries_connection]->physical_connections;
          if (place->second.physical_connection < physicals.size()) {
            retained.physical_connection_path = physicals[place->second.physical_connection].id.id_path.to_vector();
          }
        }
      }
    }
    // A link is added even when no owner was found, so the result has the size and order of the
    // net graph's links, and the caller decides what a missing owner means.
    out.push_back(std::move(retained));
  }
  return out;
}

}  // namespace norvex::refactor::system
