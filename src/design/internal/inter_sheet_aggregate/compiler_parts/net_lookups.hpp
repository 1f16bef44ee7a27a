#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// The lookups that take a relation to the nets of one physical document: the nets that hold a
// harness entry of an occurrence, a bus member at a position, the ports of an occurrence, and
// the wide rows of a bus link. Each document's endpoints are indexed once, the first time a
// relation asks, so that a relation looks at the endpoints it can match instead of every
// endpoint of the document.

struct EndpointRef {
  std::uint32_t net;  // position in the document's net list
  const compiled_net::CompiledEndpoint* endpoint;
};
using EndpointRefs = std::vector<EndpointRef>;

class DocumentNets {
 public:
  std::vector<const compiled_net::CompiledNet*> nets;

  // "harness_entry" endpoints of an occurrence.
  const EndpointRefs& harness_entries(std::string_view occurrence);
  // "port", "harness_port" and "harness_entry" endpoints of an occurrence.
  const EndpointRefs& interfaces(std::string_view occurrence);
  // "bus_member" endpoints of an occurrence at a member position.
  const EndpointRefs& bus_members(std::string_view occurrence, std::uint64_t position);
  // Physical-local nets of one document marked as wide rows, by their name-source link.
  const std::vector<std::uint32_t>& wide_rows(std::string_view link_id);

  DesignResult<void> index();

 private:
  struct MemberKey {
    std::string_view occurrence;
    std::uint64_t position;
    bool operator==(const MemberKey&) const = default;
  };
  struct MemberKeyHash {
    std::size_t operator()(const MemberKey& key) const;
  };
  bool indexed_ = false;
  std::unordered_map<std::string_view, EndpointRefs> harness_entries_;
  std::unordered_map<std::string_view, EndpointRefs> interfaces_;
  std::unordered_map<MemberKey, EndpointRefs, MemberKeyHash> bus_members_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> wide_rows_;
};

// The harness relations of each (symbol, child document), in model order.
using HarnessRelationIndex =
    std::map<std::pair<std::string_view, std::string_view>, std::vector<const builder_parts::HarnessRelation*>>;
DesignResult<HarnessRelationIndex> build_harness_relation_index(
    const std::vector<builder_parts::HarnessRelation>& relations);

// A name test of the compiler: one more on `count`, against `limit`.
DesignResult<void> aggregate_name_test(std::uint64_t& count, std::uint64_t limit);

// The one net holding a harness entry endpoint of the occurrence for the leaf (its index, the
// second index, the entries path compared ignoring case, each comparison one name test);
// none when no net or more than one does.
DesignResult<const compiled_net::CompiledNet*> find_matching_harness_net(DocumentNets& nets,
                                                                         std::string_view occurrence,
                                                                         const std::vector<std::string>& entries_path,
                                                                         std::optional<std::uint64_t> leaf_index,
                                                                         std::optional<std::uint64_t> second_index,
                                                                         std::uint64_t limit, std::uint64_t& count);

// The child nets a relation's occurrences reach, each with the occurrences that reached it.
struct HarnessNetMatch {
  const compiled_net::CompiledNet* net;
  std::vector<const builder_parts::HarnessInterfaceOccurrence*> occurrences;
};
DesignResult<std::vector<HarnessNetMatch>> find_matching_harness_interfaces(
    DocumentNets& child_nets, const builder_parts::HarnessRelation& relation, std::uint64_t limit,
    std::uint64_t& count);

// The wide rows of a document for a bus link, in net order; one name test per row found (one
// when there is none).
DesignResult<std::vector<const compiled_net::CompiledNet*>> find_matched_physical_wide_rows(DocumentNets& nets,
                                                                                            std::string_view link_id,
                                                                                            std::uint64_t limit,
                                                                                            std::uint64_t& count);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
