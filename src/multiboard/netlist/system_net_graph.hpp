#pragma once

// The system net graph: every pin of the system document with its stored and resolved names,
// every link, the coverage of each connection, the join of every module pin to the net of its
// board, the board nets reached, the diagnostics on the way and the closed system nets. Never
// fails: every problem is a diagnostic or an unresolved join.
// Takes: the system document, the module resolutions and the compile lookup. Gives: the graph.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "multiboard/netlist/child_compile_lookup.hpp"
#include "multiboard/netlist/child_join_index.hpp"
#include "multiboard/netlist/closure_steps.hpp"
#include "multiboard/project/position_slots.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

// What the joins of one net graph share: each board compiled once, each module paired once,
// each board pin claimed by one system pin, each board net listed once.
class ChildJoinContext {
 public:
  ChildJoinContext(const mbsdoc::MbsDocument& document, ChildCompileLookup& lookup,
                   std::span<const ChildProjectRef> children);
  project::ChildNetJoin join(const project::NetGraphPin& pin);
  // The same with the document's pin for the pin's key text already looked up.
  project::ChildNetJoin join(const project::NetGraphPin& pin, const mbsdoc::LogicalPin* record);

  std::vector<project::ChildNetFacts> child_nets;
  std::vector<MultiboardDiagnostic> diagnostics;

 private:
  const ChildJoinIndex* compiled(const ChildProjectRef& child);
  project::ChildNetJoin unresolved_pin(project::ChildNetJoin join, project::ChildJoinReason reason);

  const mbsdoc::MbsDocument& document_;
  ChildCompileLookup& lookup_;
  std::unordered_map<ObjectId, const ChildProjectRef*, mbsdoc::ObjectIdHash> children_;
  std::unordered_map<std::string, std::optional<ChildJoinIndex>> compile_cache_;
  std::unordered_map<ObjectId, ConnectorPairing, mbsdoc::ObjectIdHash> pairings_;
  // Pairs of addresses kept once: a board pin claimed is its module's pairing and its row in the
  // board's pin index, a board net listed is its facts; no key text is built per system pin.
  class AddressPairs {
   public:
    bool insert(const void* first, const void* second);

   private:
    std::vector<std::pair<const void*, const void*>> keys_;
    project::PositionSlots slots_;
  };
  AddressPairs claimed_;
  AddressPairs seen_nets_;
  // Pins come module by module and connector by connector: what was looked up for the last
  // module and connector serves the next pin of the same one. Each part is filled when a pin
  // first needs it, as the lookups were.
  struct LastModule {
    bool valid = false;
    ObjectId owner;
    const ChildProjectRef* child = nullptr;
    bool compiled = false;
    const ChildJoinIndex* index = nullptr;
    bool found = false;
    const mbsdoc::LogicalModule* module = nullptr;
  };
  struct LastConnector {
    bool valid = false;
    ObjectId id;
    const mbsdoc::LogicalComponent* connector = nullptr;
  };
  LastModule last_module_;
  LastConnector last_connector_;
  const mbsdoc::LogicalComponent* connector_of(const ObjectId& pin);
};

project::SystemNetGraph build_system_net_graph(const mbsdoc::MbsDocument* document,
                                               std::span<const project::ModuleResolution> resolutions,
                                               ChildCompileLookup& lookup);

}  // namespace norvex::multiboard::netlist
