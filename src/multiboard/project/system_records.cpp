/*
 * Reads the board side of a system endpoint through its optional join, and groups object ids with
 * a union-find whose parent links are indexed by the positions the id index hands out.
 */
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::project {

namespace {
// Has static lifetime, so the accessors can return its address for an endpoint without a join and
// never return null.
const std::optional<std::string> kAbsent;
}

const std::optional<std::string>* endpoint_child_terminal(const SystemEndpoint& endpoint) {
  return endpoint.join ? &endpoint.join->terminal_identity : &kAbsent;
}

const std::optional<std::string>* endpoint_child_net(const SystemEndpoint& endpoint) {
  return endpoint.join ? &endpoint.join->net_identity : &kAbsent;
}

const std::optional<std::string>* endpoint_reason(const SystemEndpoint& endpoint) {
  return endpoint.join ? &endpoint.join->reason : &kAbsent;
}

std::uint8_t endpoint_candidate_state(const SystemEndpoint& endpoint) {
  if (!endpoint.join) return 1;
  // Tested before the terminal, so an ambiguous join gives 2 even if it carries a terminal
  // identity.
  if (endpoint.join->reason_kind == design::EndpointReasonKind::Ambiguous) return 2;
  return endpoint.join->terminal_identity ? 0 : 1;
}

std::size_t ObjectIdUnionFind::position_of(const ObjectId& id) {
  const auto [position, inserted] = index_.intern(id);
  // A new id starts as its own root; parent_ must grow with index_, since one position serves
  // both.
  if (inserted) parent_.push_back(position);
  return position;
}

std::optional<std::size_t> ObjectIdUnionFind::find_position(const ObjectId& id) const { return index_.find(id); }

std::size_t ObjectIdUnionFind::root(std::size_t position) {
  while (parent_[position] != position) {
    parent_[position] = parent_[parent_[position]];
    position = parent_[position];
  }
  return position;
}

void ObjectIdUnionFind::join(const ObjectId& a, const ObjectId& b) {
  // A separate statement, because argument evaluation order is unspecified and a must take its
  // position before b.
  const std::size_t first = position_of(a);
  join_positions(first, position_of(b));
}

void ObjectIdUnionFind::join_positions(std::size_t first, std::size_t second) {
  const std::size_t root_a = root(first);
  const std::size_t root_b = root(second);
  if (root_a != root_b) parent_[root_a] = root_b;
}

}  // namespace norvex::multiboard::project
