/*
 * Flattens the three lists of links in a connection into one sequence of pointers, and from that
 * sequence collects the physical connections link by link.
 */
#include "multiboard/mbsdoc/logical_model.hpp"

#include "core/checked_reserve.hpp"

namespace norvex::multiboard::mbsdoc {

std::vector<const LogicalEntriesConnection*> all_entries_connections(const LogicalConnection& connection) {
  std::vector<const LogicalEntriesConnection*> chain;
  core::reserve_bounded(chain, connection.entries_connections.size() +
                                   connection.inter_connected_entries_connections.size() +
                                   connection.connection_entries_connections.size());
  // This order fixes the positions: with two, one and three links in the lists, position 2 is the
  // inter-connected one.
  for (const auto* list : {&connection.entries_connections, &connection.inter_connected_entries_connections,
                           &connection.connection_entries_connections}) {
    // The pointers refer into the connection, so they dangle once it is destroyed or its lists
    // reallocate.
    for (const LogicalEntriesConnection& link : *list) chain.push_back(&link);
  }
  return chain;
}

std::vector<const LogicalPhysicalConnection*> all_physical_connections(const LogicalConnection& connection) {
  std::vector<const LogicalPhysicalConnection*> out;
  for (const LogicalEntriesConnection* link : all_entries_connections(connection)) {
    for (const LogicalPhysicalConnection& physical : link->physical_connections) out.push_back(&physical);
  }
  return out;
}

}  // namespace norvex::multiboard::mbsdoc
