#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/internal/id_index.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::stage_rules {

// Tests the later stages ask of the published compiled design's nets and sheet symbols. A net
// is found by id as the first net of that id in list order; the indexes below are built once
// per design so that each question costs a look-up, not a walk over every net.

class NetIndex {
 public:
  explicit NetIndex(const std::vector<compiled_design::CompiledNetRow>& nets);

  // The first net with this id, or none.
  const compiled_design::CompiledNetRow* find(std::string_view id) const;

  // How many nets of scope "compiled_flat" with at least one terminal hold both net ids among
  // their source nets and the link id among their link ids.
  std::uint64_t count_flat_nets_with_members(std::string_view first_net_id, std::string_view second_net_id,
                                             std::string_view link_id) const;

 private:
  const std::vector<compiled_design::CompiledNetRow>* nets_;
  FirstIdIndex first_by_id_;
  // Link id to the flat nets with terminals that list it, each once, in net order.
  std::map<std::string_view, std::vector<std::size_t>, std::less<>> flat_by_link_;
};

// Whether the net carries harness-name evidence (a hierarchy link matched by harness name)
// that lists the text.
bool has_harness_name_evidence(std::string_view text, const compiled_design::CompiledNetRow& net);

// One link of a harness interface between a parent and a child physical document.
struct HarnessLinkRow {
  std::string_view parent_net_id;
  std::string_view child_net_id;
  std::string_view link_id;
  std::string_view child_entry_object_id;  // the harness entry on the child's side
};

// Whether every link row of an interface is backed by the compiled nets: the link net joins
// the parent-side and the child-side physical-local nets by harness name, each side net lies on
// its one document with the interface's harness entry, and exactly one flat net with terminals
// joins both through the link. No rows: true.
bool linked_harness_entries(const NetIndex& nets, std::string_view parent_document_id,
                            std::string_view child_document_id, std::string_view parent_entry_object_id,
                            std::span<const HarnessLinkRow> rows);

// Whether some net confirms a link row: the net of the link id is an inter-sheet link between
// the two nets whose harness-name evidence lists the harness text.
bool confirming_link_net(const NetIndex& nets, std::string_view link_id, std::string_view parent_net_id,
                         std::string_view child_net_id, std::string_view harness_text);

// The net of a flat net's first source net id (asked of a net with exactly one), or none.
const compiled_design::CompiledNetRow* source_net_of_flat_net(const NetIndex& nets,
                                                              const compiled_design::CompiledNetRow& net);

// The physical sheet symbols by (owner physical document, child physical document, source
// object id), the first of equal keys.
class PhysicalSheetSymbolIndex {
 public:
  explicit PhysicalSheetSymbolIndex(const std::vector<compiled_design::CompiledPhysicalSheetSymbolRow>& symbols);
  // The sheet symbol that places an interface's child: the first with these three ids.
  const compiled_design::CompiledPhysicalSheetSymbolRow* interface_sheet_symbol(std::string_view parent_document_id,
                                                                                std::string_view child_document_id,
                                                                                std::string_view sheet_symbol_object_id) const;

 private:
  const std::vector<compiled_design::CompiledPhysicalSheetSymbolRow>* symbols_;
  std::map<std::tuple<std::string_view, std::string_view, std::string_view>, std::size_t> first_;
};

using ObjectIdSet = std::set<std::string, std::less<>>;

// Every item is a removed sheet entry whose object id the set holds; a net without items: true.
bool removed_sheet_entry_items(const compiled_design::CompiledNetRow& net, const ObjectIdSet& object_ids);

// Some endpoint is not a sheet entry whose object id the set holds; a net without endpoints: false.
bool foreign_endpoints(const compiled_design::CompiledNetRow& net, const ObjectIdSet& object_ids);

// Some item is not a removed sheet entry published from the removed items, with an object id, on
// the given physical document; a net without items: false.
bool foreign_items(const compiled_design::CompiledNetRow& net, std::string_view physical_document_id);

// Whether some entry of an interface map holds an empty list, two lists of different lengths or
// an empty text in either list. The map's values are pairs of text lists.
template <class Map>
bool malformed_interface_entry(const Map& entries) {
  const auto has_empty = [](const auto& texts) {
    for (const auto& text : texts) {
      if (text.empty()) return true;
    }
    return false;
  };
  for (const auto& entry : entries) {
    const auto& [first, second] = entry.second;
    if (first.empty() || second.empty() || first.size() != second.size() || has_empty(first) || has_empty(second)) {
      return true;
    }
  }
  return false;
}

}  // namespace norvex::design::internal::stage_rules
