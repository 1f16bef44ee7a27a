#pragma once

// The raw rows of the system net graph drawn from the system document: one link per pin pair
// of a physical connection, the coverage of each connection's entries by its links, and one row
// per pin of every owner with the net name the document stores for it, followed through
// harness far-end chains. Chains that return to themselves are reported once per pin.
// Takes: the system document. Gives: NetGraphPins.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "multiboard/project/object_id_table.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

using EntriesConnectionMap =
    std::unordered_map<mbsdoc::ObjectId, const mbsdoc::LogicalEntriesConnection*, mbsdoc::ObjectIdHash>;

// The stored name of a pin through harness far ends and the links that lead to them; every
// pin a walk passes is remembered with the walk's answer.
class SnapshotNameResolver {
 public:
  SnapshotNameResolver(const mbsdoc::MbsDocument& document, const EntriesConnectionMap& entries_connections);
  // `entry`, when given, is the pin's entry already looked up (none: the pin has no entry).
  std::optional<std::string> resolve(const mbsdoc::LogicalPin& pin,
                                     std::optional<const mbsdoc::LogicalEntry*> entry = std::nullopt);
  // The pins whose chain loops, in the order they were first resolved.
  const std::vector<mbsdoc::ObjectId>& report_list() const { return report_list_; }
  // The document's pin and the entry of the pin with this id's key text, each looked up once
  // per id: a linked pin is asked for by both its links, its walk and its own row.
  const mbsdoc::LogicalPin* pin_record(const mbsdoc::ObjectId& pin) { return record_at(state_of(pin), pin); }
  const mbsdoc::LogicalEntry* pin_entry(const mbsdoc::ObjectId& pin) { return entry_at(state_of(pin), pin); }
  // Pins known to be the ones their key texts find (mbsdoc::pins_of_unique_keys), entered up
  // front so that none of them is looked up by its text.
  void know_records(std::span<const mbsdoc::LogicalPin* const> pins);
  // Entries known to be the ones their listed pins find (mbsdoc::entries_of_unique_keys),
  // entered up front so that none of those pins is looked up by its text.
  void know_entries(std::span<const mbsdoc::LogicalEntry* const> entries);

 private:
  using IdMap = std::unordered_map<mbsdoc::ObjectId, mbsdoc::ObjectId, mbsdoc::ObjectIdHash>;
  const IdMap& far_ends_of(const mbsdoc::LogicalConnection& connection);
  // The far pin, kept in far_ends_, or none.
  const mbsdoc::ObjectId* harness_far_end(const mbsdoc::LogicalEntry& entry, const mbsdoc::ObjectId& pin);
  const mbsdoc::LogicalPin* next_pin(const mbsdoc::LogicalPin& pin, std::size_t at, bool& routed);
  const mbsdoc::LogicalPin* record_at(std::size_t position, const mbsdoc::ObjectId& pin);
  const mbsdoc::LogicalEntry* entry_at(std::size_t position, const mbsdoc::ObjectId& pin);

  const mbsdoc::MbsDocument& document_;
  const EntriesConnectionMap& entries_connections_;
  std::unordered_map<mbsdoc::ObjectId, IdMap, mbsdoc::ObjectIdHash> far_ends_;
  // What is known of each pin a walk passed, by the pin's position in pins_: every system pin
  // has one, and a node map per pin cost a node and a copy of its id.
  struct PinState {
    std::optional<std::string> name;
    std::size_t walk = 0;   // the last walk that passed it
    bool known = false;     // the walk's answer is in name
    bool cycle = false;     // its chain returns to itself
    bool reported = false;  // in the report list
    bool record_known = false;
    bool entry_known = false;
    const mbsdoc::LogicalPin* record = nullptr;
    const mbsdoc::LogicalEntry* entry = nullptr;
  };
  std::size_t state_of(const mbsdoc::ObjectId& pin);
  project::ObjectIdTable pins_;
  std::vector<PinState> states_;
  // The positions the current walk passed, and the walk's number (walks count from 1).
  std::vector<std::size_t> chain_;
  std::size_t walks_ = 0;
  std::vector<mbsdoc::ObjectId> report_list_;
};

// The value of the pin's first parameter named exactly ExternalNetName.
std::optional<std::string> stored_pin_name(const mbsdoc::LogicalPin& pin);

struct NetGraphPins {
  std::vector<project::NetGraphLink> links;
  std::vector<project::NetGraphPin> pins;
  // For each pin row, the document's pin its id's key text finds (what the join reads).
  std::vector<const mbsdoc::LogicalPin*> records;
  std::vector<project::ConnectionCoverage> connections;
  std::vector<MultiboardDiagnostic> diagnostics;
};

NetGraphPins build_net_graph_pins(const mbsdoc::MbsDocument& document);

}  // namespace norvex::multiboard::netlist
