#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/net_scope.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// Nets on different sheets that carry the same global name are one signal. Which names are
// global depends on the scope: ports and off-sheet connectors in FLAT and GLOBAL, power ports
// everywhere but STRICT_HIERARCHICAL (and not on a net with a port in HIERARCHICAL), net
// labels in GLOBAL, and the net names hidden pins carry. Each such name of a net is filed
// under its upper-cased key, one entry per key, the least by name, parent, kind and designator.

enum class RelativeNameKind : std::uint8_t { NetLabel = 54, PowerPort = 55, OffSheetConnector = 56, Port = 57 };

struct PortRelativeEntry {
  std::string key;
  std::string name;
  std::string parent;
  std::string designator;
  bool off_sheet = false;
  RelativeNameKind kind = RelativeNameKind::Port;
};

// Name, then parent, ignoring case; then kind; then designator ignoring case.
bool relative_entry_less(const PortRelativeEntry& a, const PortRelativeEntry& b);

// The port and off-sheet connector names of one net. Every endpoint costs one name test in
// each of the two passes, whatever its role.
DesignResult<std::vector<PortRelativeEntry>> collect_port_relative_entries(const compiled_net::CompiledNet& net,
                                                                           const project::DesignLimits& limits,
                                                                           std::uint64_t& name_tests,
                                                                           std::uint64_t& generated_total);

// The first net of each power key with the name it carries there.
struct RelativeAnchor {
  std::string_view net_id;
  std::string name;
};
using RelativeAnchorMap = std::map<std::string, RelativeAnchor>;

// One relative name of one net.
struct ScalarMergeCandidate {
  const compiled_net::CompiledNet* net;
  PortRelativeEntry entry;
};

// Sorts the candidates by entry (stably: equal entries keep net order) and joins each net to
// the anchor of its key, the net of the first candidate with that key, recording `kind`.
DesignResult<void> join_to_anchors(std::vector<ScalarMergeCandidate>& candidates, MergeRelationKind kind,
                                   RelativeAnchorMap& anchors, std::string_view anchor_resource,
                                   InterSheetScalarContext& context);

// Joins the nets of each power key to the net whose entry sorts first (relations of the power
// kind) and returns those anchors.
DesignResult<RelativeAnchorMap> merge_power_relative_names(const std::vector<compiled_net::CompiledNet>& nets,
                                                           const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                                           InterSheetScalarContext& context);

// Joins the nets whose hidden pins carry one name: to the power anchor of the name when there
// is one, else to the first such net when they lie on at least two logical documents.
DesignResult<void> merge_hidden_pin_names(const std::vector<compiled_net::CompiledNet>& nets,
                                          const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                          const RelativeAnchorMap& power_anchors, InterSheetScalarContext& context);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
