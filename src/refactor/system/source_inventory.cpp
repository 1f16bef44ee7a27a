/*
 * Decides whether a prepared system accounts for its sources fully enough to be refactored. It
 * compares three things: the net graph of the prepared system, the rows of the compiled root's
 * System source, and the system document opened again from the project. Gaps in the boards are
 * refused first, then keys outside the declared document, then incomplete counts, links and
 * endpoint bindings. Last, remaining gaps and issues are refused unless their text matches a
 * tolerated diagnostic. The order matters, because the link and binding checks look rows up by
 * owner path and rely on the document check before them.
 */
#include "refactor/system/source_inventory.hpp"

#include <map>
#include <unordered_map>

#include "core/checked_reserve.hpp"
#include "design/sources.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/system_records.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/system/membership.hpp"
#include "refactor/system/retained_system.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace jo = design::json_output;
namespace mb = multiboard;
using mb::mbsdoc::ObjectId;
using OwnerPath = std::vector<std::int32_t>;

namespace {

// What a board's sources lost, each line after the board project's path, as compile tells it.
void add_board_losses(const mb::project::PreparedChildDefinition& child, std::vector<std::string>& losses) {
  // The board path goes in front because losses from several boards can end up in one list.
  for (std::string& loss : design::source::source_loss_warnings(child.design.compiled_design.diagnostics)) {
    losses.push_back(child.project_path.string() + ": " + loss);
  }
}

// A refusal of the system's coverage, with what the boards' sources lost: a pin lost from a
// board's sheet leaves the system's structure without it, and the loss names the sheet.
std::unexpected<RefactorError> coverage_refusal(std::string_view message, const mb::project::PreparedSystem& system) {
  // Losses are gathered from the boards only once a refusal is certain, so a successful check does
  // not pay for it.
  std::vector<std::string> losses;
  for (const mb::project::PreparedChildDefinition& child : system.children) add_board_losses(child, losses);
  return refusal(with_source_losses(message, losses));
}

// The document is not compared here, only the kind and the owner path.
bool is_kind(const jo::SystemSourceKey& key, jo::SystemObjectKind kind, const OwnerPath& path) {
  return key.object_kind == kind && key.owner_path == path;
}

template <class Row>
void add_document_paths(std::set<std::string, std::less<>>& out, const std::vector<Row>& rows) {
  for (const Row& row : rows) out.insert(row.source_key.document_path);
}

// Rows of one kind by owner path, the first of each kept: a lookup per item instead of a scan.
template <class Row>
std::map<OwnerPath, const Row*> index_by_owner_path(const std::vector<Row>& rows, jo::SystemObjectKind kind) {
  // The map holds pointers into rows, so it must not outlive them. The document is left out of the
  // key, which is sound only while the rows belong to one document.
  std::map<OwnerPath, const Row*> out;
  for (const Row& row : rows) {
    if (row.source_key.object_kind == kind) out.emplace(row.source_key.owner_path, &row);
  }
  return out;
}

// Works for maps whose values are pointers. A missing key gives null, which the callers turn into
// a refusal of their own.
template <class Map>
auto found_or_null(const Map& map, const typename Map::key_type& key) -> typename Map::mapped_type {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

// Orders keys by document, then kind, then owner path. Two keys equal in these three fields count
// as one key in the maps that use it.
struct SourceKeyLess {
  bool operator()(const jo::SystemSourceKey& a, const jo::SystemSourceKey& b) const {
    return std::tie(a.document_path, a.object_kind, a.owner_path) < std::tie(b.document_path, b.object_kind, b.owner_path);
  }
};

template <class Row>
std::map<jo::SystemSourceKey, const Row*, SourceKeyLess> index_by_source_key(const std::vector<Row>& rows) {
  // Holds pointers into rows, as above, but with the document in the key. When keys repeat, the
  // first row is kept.
  std::map<jo::SystemSourceKey, const Row*, SourceKeyLess> out;
  for (const Row& row : rows) out.emplace(row.source_key, &row);
  return out;
}

// Returns a pointer to the net reference inside the binding, or null when the binding is of
// another form, so one call both tests for an exact net and reads it.
const std::string* exact_net(const jo::NetBinding& binding) {
  const auto* net = std::get_if<jo::ExactNet>(&binding);
  return net == nullptr ? nullptr : &net->net_ref;
}

// The first terminal of each pin key.
std::unordered_map<std::string, const mb::project::NetGraphPin*> terminals_by_key(const mb::project::PreparedSystem& system) {
  // The values point into the system's net graph, which has to stay in place while the map is
  // used.
  std::unordered_map<std::string, const mb::project::NetGraphPin*> out;
  core::reserve_bounded(out, system.net_graph.pins.size());
  for (const auto& pin : system.net_graph.pins) out.emplace(mb::mbsdoc::format_object_id(pin.pin_id), &pin);
  return out;
}

bool terminal_lists_link(const mb::project::NetGraphPin& terminal, const ObjectId& link) {
  for (const ObjectId& id : terminal.links) {
    if (id == link) return true;
  }
  return false;
}

// Follows each endpoint from its pin key to the native terminal, then to the compiled pin row,
// then to the terminal's owner in the document. The owner decides the rule: a pin owned by a
// connection must have no child binding, and a pin owned by a module must have a full one.
std::expected<void, RefactorError> check_endpoint_bindings(const mb::project::PreparedSystem& system,
                                                           const jo::SystemSource& source,
                                                           const mb::mbsdoc::MbsDocument& document) {
  const auto terminals = terminals_by_key(system);
  const auto pins = index_by_owner_path(source.pins, jo::SystemObjectKind::Pin);
  for (const mb::project::SystemEndpoint& endpoint : system.endpoints) {
    const auto terminal_entry = terminals.find(endpoint.pin_key);
    if (terminal_entry == terminals.end()) return refusal(kMissingNativeTerminal);
    const mb::project::NetGraphPin& terminal = *terminal_entry->second;
    // The terminal's owner path is enough to find the row because the caller has already confirmed
    // that the rows name the declared document.
    const jo::SystemPin* pin = found_or_null(pins, terminal.pin_id.id_path.to_vector());
    if (pin == nullptr) return refusal(kMissingSystemPin);
    const std::string owner_key = mb::mbsdoc::format_object_id(terminal.owner_id);
    const auto* connection = mb::mbsdoc::find_connection_by_key(document.graph, owner_key);
    // The object is found by the text of its id, and the id itself is then compared, so a match on
    // text alone is not accepted. The same is done for modules and in the link check.
    if (connection != nullptr && connection->id == terminal.owner_id) {
      // A connection's own pin stands between modules. Any trace of a child board on it is
      // refused, yet it must still have an exact System net and take part in at least one link.
      const bool unbound = !endpoint.instance_id && !endpoint.definition_id && !endpoint.project_path && !endpoint.join &&
                           !terminal.child_join && std::holds_alternative<jo::NotApplicable>(pin->child_binding) &&
                           exact_net(pin->system_net_binding) != nullptr && !terminal.links.empty();
      if (!unbound) return refusal(kInvalidIntermediary);
      continue;
    }
    const auto* module = mb::mbsdoc::find_module_by_key(document.graph, owner_key);
    if (module == nullptr || module->id != terminal.owner_id) return refusal(kIncompleteChildBindings);
    // A module's pin needs its instance, definition and project, an exact child terminal, and a
    // join that is exact and names both a terminal and a net. One missing part is enough for
    // refusal.
    const bool bound = endpoint.instance_id && endpoint.definition_id && endpoint.project_path &&
                       std::holds_alternative<jo::ExactChildTerminal>(pin->child_binding) && endpoint.join &&
                       mb::project::endpoint_candidate_state(endpoint) == kExactAssociation &&
                       endpoint.join->terminal_identity && endpoint.join->net_identity;
    if (!bound) return refusal(kIncompleteChildBindings);
  }
  return {};
}

}  // namespace

// The result is a set, so a document named by many rows is made canonical only once by the caller.
std::set<std::string, std::less<>> collect_source_document_paths(const jo::SystemSource& source) {
  std::set<std::string, std::less<>> out;
  add_document_paths(out, source.modules);
  add_document_paths(out, source.entries);
  add_document_paths(out, source.pins);
  add_document_paths(out, source.connections);
  add_document_paths(out, source.physical_connections);
  add_document_paths(out, source.links);
  return out;
}

std::set<std::string, std::less<>> collect_tolerated_issue_texts(std::span<const mb::MultiboardDiagnostic> diagnostics) {
  std::set<std::string, std::less<>> out;
  for (const mb::MultiboardDiagnostic& diagnostic : diagnostics) {
    // Only these two codes are tolerated. What is kept is the diagnostic's full line, so a gap or
    // issue has to repeat that text exactly to be let through.
    if (diagnostic.code == mb::MultiboardCode::id_shared_across_kinds ||
        diagnostic.code == mb::MultiboardCode::child_net_name_changed) {
      out.insert(diagnostic.line());
    }
  }
  return out;
}

std::set<std::string, std::less<>> collect_row_name_set(std::span<const std::string> leading_names) {
  return {leading_names.begin(), leading_names.end()};
}

// Checks that each native link has a compiled row, that the row's physical connection and
// connection are the ones owning it in the document, and that its two ends are the same pins on
// the same net.
std::expected<void, RefactorError> check_retained_physical_links(const mb::project::PreparedSystem& system,
                                                                const jo::SystemSource& source,
                                                                const mb::mbsdoc::MbsDocument& document) {
  const std::vector<RetainedLink> links = retained_native_links(system);
  // Counts are compared first, since the loop below starts from the native links and would not
  // notice surplus rows.
  if (source.links.size() != links.size() || source.pins.size() != system.net_graph.pins.size()) {
    return refusal(kIncompletePhysicalInventory);
  }
  // With no links there is nothing to compare, so the indexes are not built. The pins are still
  // examined by the endpoint check.
  if (links.empty()) return {};
  const auto link_rows = index_by_owner_path(source.links, jo::SystemObjectKind::PinPair);
  const auto physical_rows = index_by_source_key(source.physical_connections);
  const auto connection_rows = index_by_source_key(source.connections);
  const auto pin_rows = index_by_source_key(source.pins);
  const auto terminals = terminals_by_key(system);
  for (const RetainedLink& link : links) {
    const jo::SystemLink* row = found_or_null(link_rows, link.id.id_path.to_vector());
    if (row == nullptr) return refusal(kMissingRetainedLink);
    const jo::PhysicalConnection* physical = found_or_null(physical_rows, row->physical_connection_source_key);
    if (physical == nullptr) return refusal(kMissingConnectionOwner);
    const std::string link_key = mb::mbsdoc::format_object_id(link.id);
    // The sizes are part of ownership because the loop over the two sides reads positions 0 and 1
    // of both lists without checking again. The two optionals are read below only when this holds.
    bool owned = link.owner_connection && link.physical_connection_path && link.pins->size() == 2 &&
                 row->endpoints.size() == 2;
    if (owned) {
      const auto* connection =
          mb::mbsdoc::find_connection_by_key(document.graph, mb::mbsdoc::format_object_id(*link.owner_connection));
      const auto* target = mb::mbsdoc::find_connection_pin_target(document.graph, link_key);
      // Ownership is confirmed from both directions: the document must know the connection and the
      // pin pair by these ids, and the compiled rows must lead from the physical connection to
      // that same connection, which needs a row of its own.
      owned = connection != nullptr && connection->id == *link.owner_connection && target != nullptr &&
              target->id == link.id &&
              is_kind(physical->source_key, jo::SystemObjectKind::PhysicalConnection, *link.physical_connection_path) &&
              is_kind(physical->connection_source_key, jo::SystemObjectKind::Connection, link.owner_connection->id_path.to_vector()) &&
              connection_rows.contains(physical->connection_source_key);
    }
    if (!owned) return refusal(kIncompleteLinkOwnership);
    const std::string* link_net = exact_net(row->system_net_binding);
    if (link_net == nullptr) return refusal(kLinkWithoutNet);
    // Ends are compared by position. If the native pins have owner paths [1, 4] and [2, 7] but the
    // row lists [2, 7] first, side 0 compares [2, 7] with [1, 4] and the link is refused as
    // changed.
    for (std::size_t side = 0; side < 2; ++side) {
      const auto* present = std::get_if<jo::PresentEndpoint>(&row->endpoints[side]);
      if (present == nullptr) return refusal(kLinkNeedsTwoPresentPins);
      const jo::SystemPin* pin_row = found_or_null(pin_rows, present->source_key);
      if (pin_row == nullptr) return refusal(kLinkPinUnavailable);
      const ObjectId& pin_id = (*link.pins)[side];
      const std::string pin_key = mb::mbsdoc::format_object_id(pin_id);
      const auto* pin = mb::mbsdoc::find_pin_by_key(document.graph, pin_key);
      const std::string* pin_net = exact_net(pin_row->system_net_binding);
      const auto terminal = terminals.find(pin_key);
      // The pin must exist in the document with this id, be the one the row names, be on the
      // link's net, and have a terminal that lists the link in return. As both sides are compared
      // with the link's net, they are also on one net with each other.
      const bool same = pin != nullptr && pin->id == pin_id &&
                        is_kind(present->source_key, jo::SystemObjectKind::Pin, pin_id.id_path.to_vector()) && pin_net != nullptr &&
                        *pin_net == *link_net && terminal != terminals.end() &&
                        terminal_lists_link(*terminal->second, link.id);
      if (!same) return refusal(kLinkEndpointChanged);
    }
  }
  return {};
}

std::expected<void, RefactorError> admit_system_source_inventory(const mb::project::PreparedSystem& system) {
  auto children = collect_child_project_definitions(system);
  if (!children) return platform::forward_error(children);
  // Boards come before the system's own checks, so a gap in a board is reported against that
  // board's project file instead of as a general System refusal.
  for (const auto& [path, child] : *children) {
    if (child->design.source_trace.gap_texts.empty()) continue;
    std::vector<std::string> losses;
    add_board_losses(*child, losses);
    // The board whose compile misses what its sources hold is refused by its project file.
    if (auto covered = incomplete_coverage_error(child->design.source_trace.gap_texts, losses); !covered) {
      return std::unexpected(std::move(covered.error()).about(path));
    }
  }
  const auto& view = system.compiled_view.view;
  const jo::CompiledDefinition* root = system.compiled_view.find_definition(view.root_definition_ref);
  // A missing root, a root without a source and a source of another kind all end as a null pointer
  // here and share one refusal.
  const auto* source = root != nullptr && root->source ? std::get_if<jo::SystemSource>(&*root->source) : nullptr;
  if (source == nullptr) return refusal(kMissingAdmittedSystemSource);

  // The recorded project path may use backslashes, so it is converted before it becomes a path.
  auto reopened = mb::project::open_multiboard_project(fs::path(forward_slashes(source->project_path)));
  if (!reopened) return std::unexpected(RefactorError::from_io_error(reopened.error()));
  if (!reopened->system_document) return refusal(kMissingTypedSystemDocument);
  const mb::prjmbd::PrjMbdMember* declared_member = nullptr;
  for (const auto& member : reopened->prjmbd.members) {
    // The first visible System design member is taken as the declared document, and the search
    // stops there.
    if (member.visible && member.kind == mb::prjmbd::PrjMbdMemberKind::system_design) {
      declared_member = &member;
      break;
    }
  }
  if (declared_member == nullptr || !declared_member->resolved_path) return refusal(kMissingDeclaredDocumentPath);
  auto declared = platform::canonical_path(*declared_member->resolved_path);
  if (!declared) return std::unexpected(RefactorError::from_io_error(declared.error()));
  for (const std::string& document_path : collect_source_document_paths(*source)) {
    auto canonical = canonicalize_recorded_path(document_path);
    if (!canonical) return platform::forward_error(canonical);
    // Both sides are canonical, so different spellings of the declared document pass and only
    // another file is refused.
    if (*canonical != *declared) return refusal(kKeyOutsideDeclaredDocument);
  }

  // Both graphs must be complete, and there must be one endpoint per pin by count. With 10 pins
  // and 9 endpoints the system is refused here, before the loop over endpoints, which could not
  // notice the missing one.
  if (!system.net_graph.complete || !reopened->system_document->graph.complete ||
      system.endpoints.size() != system.net_graph.pins.size()) {
    return coverage_refusal(kIncompleteChildBindings, system);
  }
  // Links are checked before bindings, so a system with faults in both is refused for its links.
  if (auto links = check_retained_physical_links(system, *source, *reopened->system_document); !links) return links;
  if (auto bindings = check_endpoint_bindings(system, *source, *reopened->system_document); !bindings) return bindings;

  // The tolerated texts come from the net graph's diagnostics alone and are used for the three
  // kinds of finding below: structural gaps, issues of the view, and issues of System sources.
  const auto tolerated = collect_tolerated_issue_texts(system.net_graph.diagnostics);
  for (const std::string& gap : system.structural_graph.graph().gaps) {
    if (!tolerated.contains(gap)) return coverage_refusal(kIncompleteStructuralCoverage, system);
  }
  for (const jo::QueryIssue& issue : view.issues) {
    if (!tolerated.contains(issue.reason)) return coverage_refusal(kIncompleteSourceRelationships, system);
  }
  // The issues are read from each definition with a System source, not only from the root examined
  // above. Other definitions are skipped, as the gaps of boards were handled at the start.
  for (const jo::CompiledDefinition& definition : view.definitions) {
    const auto* system_source = definition.source ? std::get_if<jo::SystemSource>(&*definition.source) : nullptr;
    if (system_source == nullptr) continue;
    for (const jo::LocalIssue& issue : system_source->issues) {
      if (!tolerated.contains(issue.reason)) return coverage_refusal(kIncompleteSourceRelationships, system);
    }
  }
  return {};
}

}  // namespace norvex::refactor::system
