#pragma once

// What a System's nets look like from its prepared records, for everything built from them:
// the inspection's partitions and review groups as much as the grouped documents and the object
// template of the refactor. Which join of a System pin is exact, the prepared board of a
// definition, the connector that owns a System pin, and the names of each System net.
// Takes: the PreparedSystem and the System document's logical graph. Gives: lookups that only
// read them; the names hold views into the System, which must outlive them.

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/seeded_hash.hpp"
#include "design/errors.hpp"
#include "multiboard/system/system_errors.hpp"

namespace norvex::multiboard::mbsdoc {
struct LogicalComponent;
struct LogicalGraph;
struct ObjectId;
}  // namespace norvex::multiboard::mbsdoc

namespace norvex::multiboard::project {
struct PreparedChildDefinition;
struct PreparedSystem;
struct SystemEndpoint;
}  // namespace norvex::multiboard::project

namespace norvex::system_nets {

// The exact join of an endpoint: a child terminal and a child net, with a unique association.
// The one test of "exact" for the report, the coverage and the documents.
bool is_exact_join(const multiboard::project::SystemEndpoint& endpoint);

// The first prepared board whose definition identity is the one asked for; none when no board
// has it.
const multiboard::project::PreparedChildDefinition* prepared_board(
    std::span<const multiboard::project::PreparedChildDefinition> children, std::string_view definition_id);

// The component that owns a System pin in the logical document (its connector); none when the
// pin has no owner or the owner is no component.
const multiboard::mbsdoc::LogicalComponent* owning_connector(const multiboard::mbsdoc::LogicalGraph& graph,
                                                             const multiboard::mbsdoc::ObjectId& pin_id);

// The names of the System's nets as the closure names their board nets, indexed once per System
// and asked net by net.
class SystemNetNames {
 public:
  explicit SystemNetNames(const multiboard::project::PreparedSystem& system);

  // The names of the board nets of one System net, each text once, at its first place; a board
  // net the closure gives no name adds none. The failure of finding the net ("System net
  // unavailable") unchanged.
  multiboard::system::SystemCommandResult<std::vector<std::string_view>> of(std::string_view system_net_id) const;

 private:
  const multiboard::project::PreparedSystem* system_;
  // By (project member path, net key); the later of two facts of one key wins. Looked up only,
  // never walked, so its order reaches no output.
  std::unordered_map<core::TextViewPair, std::string_view, core::TextViewPairHash> names_;
};

}  // namespace norvex::system_nets
