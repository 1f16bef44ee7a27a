/*
 * Turns a prepared System into two outputs: a rename template grouped by System net, and a flat
 * list of rows that can be written as a new CSV file. Both start from prepare_template_context,
 * then index_shared_sources, and get their board-net rows from the same two helpers, so naming
 * objects and review reasons come from one place. The grouped form also indexes the System
 * endpoints by pin key, hangs them on board nets as connector pins, and uses their System nets to
 * place connections. Lookups borrow pointers and text views from the prepared System, which must
 * outlive the build. The first failure ends a build and is returned instead of partial rows.
 */
#include "refactor/template/grouped_system_nets.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "multiboard/system/system_errors.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/system/source_inventory.hpp"
#include "refactor/template/board_naming_index.hpp"
#include "refactor/template/module_labels.hpp"
#include "refactor/template/naming_rows.hpp"
#include "refactor/template/template_csv.hpp"
#include "refactor/template/template_paths.hpp"
#include "system_nets/system_net_views.hpp"

namespace norvex::refactor::template_output {

namespace fs = std::filesystem;
namespace mb = multiboard;
namespace rd = review_documents;
using mb::mbsdoc::LogicalGraph;
using mb::mbsdoc::ObjectId;
using mb::project::PreparedChildDefinition;
using mb::project::PreparedSystem;
using mb::project::SystemEndpoint;

namespace {

// Indexed by the numeric value of the logical connection kind, so the order here must follow that
// enumeration. A value past the end is never looked up; the connection then keeps the kind
// "unknown".
constexpr std::string_view kConnectionKindNames[] = {"direct", "wire", "wire_group", "cable", "harness"};

rd::InspectionEndpoint unresolved_endpoint(std::string_view reason) {
  return {.binding = rd::InspectionBinding::Unresolved, .reason = std::string(reason)};
}

// No default case, so a compiler can warn when an enumerator is added. A value outside the
// enumeration falls through to "unknown".
std::string_view signal_kind_name(mb::mbsdoc::PhysicalConnectionKind kind) {
  switch (kind) {
    case mb::mbsdoc::PhysicalConnectionKind::pin_to_pin: return "pin_to_pin";
    case mb::mbsdoc::PhysicalConnectionKind::wire: return "wire";
    case mb::mbsdoc::PhysicalConnectionKind::internal: return "internal";
  }
  return "unknown";
}

// Wraps a plain text as a selection failure of the System commands, so that it travels as an
// upstream error rather than as a refusal raised here.
RefactorError system_error(std::string_view text) {
  return RefactorError::upstream(multiboard::system::SystemCommandError{
      multiboard::system::SystemCommandError::Selection{std::string(text)}});
}

// One System endpoint prepared for lookup. The two pointers are borrowed and are dereferenced
// without a null check, so they must be set whenever an entry is stored; the absence of an id is
// expressed by the optional behind the pointer. The System net is a copy.
struct EndpointEntry {
  const std::optional<std::string>* instance_id = nullptr;
  const std::optional<std::string>* child_net = nullptr;
  std::optional<std::string> system_net;
  rd::InspectionEndpoint endpoint;
};
using EndpointIndex = std::map<std::string, EndpointEntry, std::less<>>;

// Resolves each System endpoint once, keyed by its pin key, for the connector pins, the
// connections and the unresolved list. Without a graph the module, connector and port stay absent
// and the rest is still filled in. The map is ordered because callers walk it and their output
// order follows the key.
std::expected<EndpointIndex, RefactorError> build_endpoint_index(const PreparedSystem& system, const LogicalGraph* graph,
                                                                const std::set<std::string, std::less<>>& owned) {
  // Looked up only, never walked: hashed, so a lookup costs no string compares along a tree path
  // that deepens with the System.
  std::unordered_map<std::string, const mb::project::NetGraphPin*> pins;
  core::reserve_bounded(pins, system.net_graph.pins.size());
  for (const auto& pin : system.net_graph.pins) {
    // The key is the formatted pin id, the same form that endpoints carry: scope S with path 1, 5,
    // 1 becomes S\1\5\1. If an id repeats, the last pin row wins.
    pins.insert_or_assign(mb::mbsdoc::format_object_id(pin.pin_id), &pin);
  }
  // The first net of each reference, per child: one lookup per endpoint instead of a scan.
  std::map<const PreparedChildDefinition*, std::map<std::string_view, std::string_view>> child_net_names;
  EndpointIndex index;
  for (const SystemEndpoint& endpoint : system.endpoints) {
    const auto pin = pins.find(endpoint.pin_key);
    // An endpoint without its pin row would have no pin number or name to show, so the whole build
    // is refused instead of dropping the endpoint.
    if (pin == pins.end()) return refusal("System endpoint source pin unavailable");
    // Starts out unresolved. The branches below only replace the binding or reason when they have
    // grounds to, so an endpoint without a join that no Connection owns keeps exactly this state.
    EndpointEntry entry{.instance_id = &endpoint.instance_id,
                        .child_net = mb::project::endpoint_child_net(endpoint),
                        .system_net = std::nullopt,
                        .endpoint = unresolved_endpoint("Child endpoint unavailable")};
    rd::InspectionEndpoint& e = entry.endpoint;
    if (graph != nullptr) {
      if (const auto* module = mb::mbsdoc::find_module_by_key(*graph, endpoint.module_key)) e.module = module->designator;
      if (const auto* component = system_nets::owning_connector(*graph, pin->second->pin_id)) {
        e.connector = component->designator;
      }
      if (const auto* entry_of_pin = mb::mbsdoc::find_entry_of_pin(*graph, endpoint.pin_key)) {
        // A designator that was set wins over the calculated one, but an empty one counts as not
        // set.
        if (entry_of_pin->defined_designator && !entry_of_pin->defined_designator->empty()) {
          e.port = entry_of_pin->defined_designator;
        } else {
          e.port = entry_of_pin->calculated_designator;
        }
      }
    }
    if (endpoint.project_path) e.board = board_file_stem(*endpoint.project_path);
    e.pin = pin->second->pin_number;
    e.pin_name = pin->second->pin_name;
    // Without a join there are two outcomes: a pin owned by a Connection has no board to point to
    // and is marked not applicable, while other pins remain unresolved with the initial reason.
    if (!endpoint.join) {
      if (owned.contains(endpoint.pin_key)) {
        e.binding = rd::InspectionBinding::NotApplicable;
        e.reason = "Native Connection-owned System pin has no child board";
      }
    } else {
      // Replaces the initial reason even when the join has none to report, so an exact join ends
      // with an absent reason. A join that is not exact keeps the unresolved binding.
      e.reason = *mb::project::endpoint_reason(endpoint);
      if (system_nets::is_exact_join(endpoint)) e.binding = rd::InspectionBinding::Exact;
      const auto& child_net = *entry.child_net;
      if (child_net && endpoint.definition_id) {
        const PreparedChildDefinition* child = system_nets::prepared_board(system.children, *endpoint.definition_id);
        if (child == nullptr) return std::unexpected(system_error(mb::system::kPreparedDefinitionUnavailable));
        // The name table of a child is filled when its first endpoint arrives and reused by later
        // ones. Its views point into the net rows of the prepared child, so those rows must not
        // change while the index is built.
        auto [names, fresh] = child_net_names.try_emplace(child);
        if (fresh) {
          // try_emplace keeps the name already stored, so when a net reference has several rows
          // the earliest one decides.
          for (const auto& net : child->design.source_trace.net_rows) names->second.try_emplace(net.net_ref, net.name);
        }
        // An empty name is treated like a missing one: the endpoint then carries no board net
        // instead of an empty text.
        if (const auto name = names->second.find(*child_net); name != names->second.end() && !name->second.empty()) {
          e.board_net = std::string(name->second);
        }
      }
    }
    // Taken from the composition and independent of the join, so an unresolved endpoint can still
    // have a System net and an exact one can lack it.
    if (const std::string* net = system.composition.pin_nets.find(endpoint.pin_key)) entry.system_net = *net;
    index.insert_or_assign(endpoint.pin_key, std::move(entry));
  }
  return index;
}

// (System net, connection scope, connection path): absent nets first, paths by their numbers.
using ConnectionGroupKey = std::tuple<std::optional<std::string>, std::string, std::vector<std::int32_t>>;

// Groups the links by the System net they run on and by their connection. One connection can
// therefore appear in several groups: if one of its signals lies on s1 and another touches s1 and
// a pin without a net, it gets a group under s1 and another under no net. The nets map must be
// complete before the call, since it decides which net ids are accepted.
std::map<ConnectionGroupKey, rd::InspectionConnection> build_connection_groups(
    const PreparedSystem& system, const LogicalGraph* graph, const EndpointIndex& index,
    const std::map<std::string, rd::RenameTemplateSystemNet, std::less<>>& nets) {
  std::map<ConnectionGroupKey, rd::InspectionConnection> groups;
  for (const auto& link : system.net_graph.links) {
    std::vector<std::string> keys;
    core::reserve_bounded(keys, link.members.size());
    std::set<std::optional<std::string>> pin_nets;
    for (const ObjectId& pin : link.members) {
      keys.push_back(mb::mbsdoc::format_object_id(pin));
      const auto entry = index.find(keys.back());
      // A pin that is not in the index counts as a pin without a System net. It must go into the
      // set, or a link with one known and one unknown pin would look as if it ran wholly on the
      // known net.
      pin_nets.insert(entry == index.end() ? std::nullopt : entry->second.system_net);
    }
    std::optional<std::string> group_net;
    // A signal belongs to a net only if its pins agree on one that is present and listed. The pins
    // {s1, s1} give s1; {s1, none}, {s1, s2}, an empty member list or an id missing from nets give
    // no net.
    if (pin_nets.size() == 1 && *pin_nets.begin() && nets.contains(**pin_nets.begin())) group_net = *pin_nets.begin();
    // Comparing paths as number lists puts 2 before 10, which a comparison of the formatted ids
    // would reverse.
    auto [group, fresh] =
        groups.try_emplace(ConnectionGroupKey{std::move(group_net), link.connection_id.scope, link.connection_id.id_path.to_vector()});
    rd::InspectionConnection& connection = group->second;
    // Designator and kind belong to the connection, so they are looked up for the first link of a
    // group only; later links just add their signal.
    if (fresh) {
      connection.kind = "unknown";
      if (graph != nullptr) {
        if (const auto* logical = mb::mbsdoc::find_connection_by_key(*graph, mb::mbsdoc::format_object_id(link.connection_id))) {
          connection.designator = logical->designator;
          const auto code = static_cast<std::size_t>(logical->kind);
          // The bounds check comes before the table access, and a kind that does not fit leaves
          // "unknown" in place.
          if (code < std::size(kConnectionKindNames)) connection.kind = kConnectionKindNames[code];
        }
      }
    }
    rd::InspectionSignal& signal = connection.signals.emplace_back();
    signal.kind = signal_kind_name(link.kind);
    signal.name = link.name;
    signal.name_origin = link.name_flag == 0 ? rd::SignalNameOrigin::Defined : rd::SignalNameOrigin::Derived;
    core::reserve_bounded(signal.endpoints, keys.size());
    for (const std::string& key : keys) {
      const auto entry = index.find(key);
      // A pin that is not indexed still gets an entry, so the endpoints stay as many as the link's
      // members and in the same order.
      signal.endpoints.push_back(entry == index.end() ? unresolved_endpoint("Recorded System pin unavailable")
                                                      : entry->second.endpoint);
    }
  }
  return groups;
}

// The result is sorted and free of duplicates because the set already is.
std::vector<std::string> as_list(const std::set<std::string, std::less<>>& texts) {
  return {texts.begin(), texts.end()};
}

// Turns an empty text into an absent value, so that a record without a UID is told apart from one
// that has a UID.
std::optional<std::string> present(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// What both template builders read for every board net: the resolved output folder, the System
// root with its module labels and instances, one naming index per board and the shared sources.
struct TemplateContext {
  // Project paths in the rows are made relative to this folder.
  fs::path folder;
  // Points into the compiled view of the prepared System, so the context must not outlive it.
  const design::CompiledDefinition* root = nullptr;
  ModuleLabels labels;
  InstanceDefinitions instances;
  BoardIndexes boards;
  // Empty until index_shared_sources has run; prepare_template_context does not fill it.
  SharedSourceIndex shared;
};

// Gathers what depends only on the System and the output path. It fails if the root is not among
// the definitions, or if any definition with a design source has no prepared child, even one that
// no System net uses.
std::expected<TemplateContext, RefactorError> prepare_template_context(const PreparedSystem& system,
                                                                       const fs::path& output_path) {
  TemplateContext context;
  auto folder = resolve_template_folder(output_folder_of(output_path));
  if (!folder) return platform::forward_error(folder);
  context.folder = std::move(*folder);
  const auto& view = system.compiled_view.view;
  const auto root = std::ranges::find(view.definitions, view.root_definition_ref, &design::CompiledDefinition::id);
  if (root == view.definitions.end()) return refusal("System root definition unavailable");
  context.root = &*root;
  context.labels = module_labels(*root);
  // Several instances may name the same definition. Going from instance to definition to naming
  // index lets them share one index per board.
  for (const auto& instance : root->instances) context.instances.insert_or_assign(instance.id, instance.definition_ref);
  for (const design::CompiledDefinition& definition : view.definitions) {
    const auto* design_source = definition.source ? std::get_if<design::DesignSource>(&*definition.source) : nullptr;
    // Definitions with another kind of source, such as the System root itself, have no board nets
    // to index and are skipped.
    if (design_source == nullptr) continue;
    const PreparedChildDefinition* child = system_nets::prepared_board(system.children, definition.id);
    if (child == nullptr) return std::unexpected(system_error(mb::system::kPreparedDefinitionUnavailable));
    auto index = build_board_naming_index(*child, *design_source);
    if (!index) return platform::forward_error(index);
    context.boards.insert_or_assign(definition.id, std::move(*index));
  }
  return context;
}

// Needs the root, instances and boards of a prepared context. As a separate step it lets
// build_rename_template_rows report an endpoint failure before a shared-source failure.
std::expected<void, RefactorError> index_shared_sources(TemplateContext& context) {
  auto shared = build_shared_source_index(context.root->nets, context.instances, context.boards);
  if (!shared) return platform::forward_error(shared);
  context.shared = std::move(*shared);
  return {};
}

}  // namespace

// Works in stages that depend on each other: context, endpoint index, shared sources, System nets
// with their board nets, then the connections placed on those nets, and last the sorting. The
// inputs are taken by value because the issues are moved into the result.
std::expected<rd::SystemRenameTemplate, RefactorError> build_rename_template_rows(TemplateRowInputs in) {
  const PreparedSystem& system = in.system;
  auto context = prepare_template_context(system, in.output_path);
  if (!context) return platform::forward_error(context);
  const design::CompiledDefinition* root = context->root;
  const auto* system_source = root->source ? std::get_if<design::SystemSource>(&*root->source) : nullptr;
  // The source is needed for the project path at the end. Checking it here refuses early, before
  // the endpoints and board nets are built.
  if (system_source == nullptr) return refusal("System source unavailable");
  const fs::path& folder = context->folder;
  const ModuleLabels& labels = context->labels;
  const InstanceDefinitions& instances = context->instances;
  const BoardIndexes& boards = context->boards;

  auto endpoints = build_endpoint_index(system, in.graph, in.connection_owned_pin_keys);
  if (!endpoints) return platform::forward_error(endpoints);
  if (auto shared = index_shared_sources(*context); !shared) return platform::forward_error(shared);
  const SharedSourceIndex* shared = &context->shared;
  const bool partial = !in.sources_admitted;

  // The connector pins of each board net, in key order: one pass instead of one per board net.
  std::unordered_map<core::TextViewPair, std::vector<const rd::InspectionEndpoint*>, core::TextViewPairHash> pins_by_net;
  // Keys and values borrow: the ids point at texts reached through the entries, the pins at
  // endpoints inside the index. The index must therefore stay in place and unchanged until the
  // board nets have copied their pins.
  for (const auto& [key, entry] : *endpoints) {
    // An endpoint that lacks either id cannot be matched to a board net. It is left out here and
    // can still show up in the unresolved list.
    if (*entry.instance_id && *entry.child_net) {
      pins_by_net[{**entry.instance_id, **entry.child_net}].push_back(&entry.endpoint);
    }
  }
  const system_nets::SystemNetNames system_net_names(system);

  std::map<std::string, rd::RenameTemplateSystemNet, std::less<>> nets;
  for (const design::StructuralNet& net : root->nets) {
    std::vector<rd::RenameTemplateBoardNet> board_nets;
    core::reserve_bounded(board_nets, net.members.size());
    for (const design::StructuralMember& member : net.members) {
      const auto* child_net = std::get_if<design::StructuralChildNetMember>(&member);
      // Refuses the whole template, since a net with a skipped member would look complete.
      if (child_net == nullptr) return refusal("System membership is not a child net");
      auto board = find_prepared_child_source_facts(child_net->instance_ref, instances, boards);
      if (!board) return platform::forward_error(board);
      const BoardNamingIndex& index = **board;
      auto net_row = board_net_template_row(index, child_net->net_ref, folder, labels, child_net->instance_ref);
      if (!net_row) return platform::forward_error(net_row);
      rd::RenameTemplateBoardNet& board_net = board_nets.emplace_back();
      // Project and name are taken before net_row is moved into build_board_net_rows below;
      // reading them afterwards would find moved-from texts.
      board_net.project = net_row->project;
      board_net.net_name = net_row->resolved_name;
      auto rows = build_board_net_rows(std::move(*net_row), index, child_net->net_ref, partial, shared);
      if (!rows) return platform::forward_error(rows);
      // Collects the reasons of the rows, so the board net shows each reason once however many of
      // its objects carry it.
      std::set<std::string, std::less<>> review;
      for (FieldMapRow& row : *rows) {
        auto reasons = split_review_reasons(row.review);
        review.insert(reasons.begin(), reasons.end());
        // A row without an object kind is the board net's own row. Its reasons have already been
        // added to the review above, but it must not become a naming object: an auto-named net can
        // thus have reasons and an empty object list.
        if (row.object_kind.empty()) continue;
        // The texts are moved out of the row, which is not read again after this statement.
        board_net.naming_objects.push_back({.sheet = std::move(row.source_file),
                                            .kind = std::move(row.object_kind),
                                            .field = std::move(row.field),
                                            .value = std::move(row.old_value),
                                            .object_uid = present(row.object_uid),
                                            .owner_uid = present(row.owner_uid),
                                            .review = as_list(reasons),
                                            .new_value = ""});
      }
      board_net.review = as_list(review);
      // Found by the pair of instance and net, so two placements of one board keep their pins
      // apart. The pins are copied, in pin key order.
      if (const auto pins = pins_by_net.find({child_net->instance_ref, child_net->net_ref}); pins != pins_by_net.end()) {
        core::reserve_bounded(board_net.connector_pins, pins->second.size());
        for (const rd::InspectionEndpoint* pin : pins->second) board_net.connector_pins.push_back(*pin);
      }
      // Aliases are taken over as recorded, repeats included. A net without a naming record keeps
      // the default values.
      if (const auto naming = index.net_naming_by_net.find(child_net->net_ref); naming != index.net_naming_by_net.end()) {
        board_net.aliases = naming->second->aliases;
        board_net.auto_named = naming->second->auto_named;
      }
      if (const auto label = labels.find(child_net->instance_ref); label != labels.end()) board_net.module = label->second;
      board_net.board = board_file_stem(index.project_path).value_or("");
      board_net.instance_id = child_net->instance_ref;
      board_net.net_id = child_net->net_ref;
    }
    sort_board_nets(board_nets);
    // A System net that the name lookup does not know ends the build, even though its board nets
    // were built without trouble.
    auto names = system_net_names.of(net.id);
    if (!names) return std::unexpected(RefactorError::upstream(names.error()));
    const std::vector<std::string> leading_names(names->begin(), names->end());
    // The names pass through a set here, so they come out sorted, unlike the object template,
    // which keeps the order of the lookup.
    nets.insert_or_assign(net.id, rd::RenameTemplateSystemNet{.system_net_id = net.id,
                                                              .names = as_list(refactor::system::collect_row_name_set(leading_names)),
                                                              .connections = {},
                                                              .board_nets = std::move(board_nets)});
  }

  rd::SystemRenameTemplate rows;
  // Runs after the loop above because both the grouping and this lookup need the finished nets.
  // The groups arrive ordered by net and then by connection path, so the connections of one net
  // keep that path order.
  for (auto& [key, connection] : build_connection_groups(system, in.graph, *endpoints, nets)) {
    const auto& group_net = std::get<0>(key);
    const auto net = group_net ? nets.find(*group_net) : nets.end();
    if (net != nets.end()) {
      net->second.connections.push_back(std::move(connection));
    } else {
      rows.unresolved_connections.push_back(std::move(connection));
    }
  }
  for (const auto& [key, entry] : *endpoints) {
    // Two separate grounds: no System net, or an unresolved binding. A pin with a System net can
    // therefore be listed here and also be a connector pin of its board net, while a
    // Connection-owned pin is listed only if it has no System net.
    if (!entry.system_net || entry.endpoint.binding == rd::InspectionBinding::Unresolved) {
      rows.unresolved_endpoints.push_back(entry.endpoint);
    }
  }
  core::reserve_bounded(rows.system_nets, nets.size());
  // Empties the map's values, so this has to follow the placing of the connections. The map's
  // order by id is then replaced by the sort.
  for (auto& [id, net] : nets) rows.system_nets.push_back(std::move(net));
  sort_system_nets(rows.system_nets);

  // The canonical form is used so that the relative path is computed from the resolved location.
  // An output in a folder "out" beside the project gives ../System.PrjMbd.
  auto project = platform::canonical_path(system_source->project_path);
  if (!project) return std::unexpected(RefactorError::from_io_error(project.error()));
  auto relative = relative_template_path(*project, folder);
  if (!relative) return platform::forward_error(relative);
  rows.project = std::move(*relative);
  rows.complete = in.complete;
  rows.issues = std::move(in.issues);
  return rows;
}

// The flat counterpart of the grouped template. It reads neither endpoints nor connections, and it
// does not need a System source on the root. The template path only supplies the output folder;
// nothing is written or checked at that path here.
std::expected<std::vector<FieldMapRow>, RefactorError> build_object_template_rows(
    const PreparedSystem& system, const fs::path& template_path, bool sources_admitted) {
  auto context = prepare_template_context(system, template_path);
  if (!context) return platform::forward_error(context);
  if (auto shared = index_shared_sources(*context); !shared) return platform::forward_error(shared);
  const system_nets::SystemNetNames system_net_names(system);
  std::vector<FieldMapRow> rows;
  for (const design::StructuralNet& net : context->root->nets) {
    auto names = system_net_names.of(net.id);
    if (!names) return std::unexpected(RefactorError::upstream(names.error()));
    // Two names A and B become "A | B", in lookup order. The text is built once per System net and
    // copied into each of its board nets.
    std::string system_names;
    for (const std::string_view name : *names) {
      if (!system_names.empty()) system_names.append(" | ");
      system_names.append(name);
    }
    for (const design::StructuralMember& member : net.members) {
      const auto* child_net = std::get_if<design::StructuralChildNetMember>(&member);
      if (child_net == nullptr) return refusal("System template requires admitted child-net membership");
      auto board = find_prepared_child_source_facts(child_net->instance_ref, context->instances, context->boards);
      if (!board) return platform::forward_error(board);
      auto net_row =
          board_net_template_row(**board, child_net->net_ref, context->folder, context->labels, child_net->instance_ref);
      if (!net_row) return platform::forward_error(net_row);
      // Both fields must be set before net_row is handed over, since the rows built from it carry
      // them.
      net_row->system_names = system_names;
      net_row->system_net_id = net.id;
      auto board_rows =
          build_board_net_rows(std::move(*net_row), **board, child_net->net_ref, !sources_admitted, &context->shared);
      if (!board_rows) return platform::forward_error(board_rows);
      rows.insert(rows.end(), std::make_move_iterator(board_rows->begin()), std::make_move_iterator(board_rows->end()));
    }
  }
  // Sorted over the whole list, so rows of different System nets that share the same names can end
  // up next to each other.
  sort_template_rows(rows);
  return rows;
}

// Returns the row count on success. The path check, the row building and the writing run in that
// order, so a failed build leaves no file behind.
std::expected<std::size_t, RefactorError> write_rename_template_csv(const PreparedSystem& system,
                                                                    const fs::path& template_path,
                                                                    bool sources_admitted) {
  // Checked before the costly build, so that a path already in use is refused at once.
  if (platform::status_following_links(template_path)) {
    return refusal("Object template file already exists; choose a new CSV path");
  }
  auto rows = build_object_template_rows(system, template_path, sources_admitted);
  if (!rows) return platform::forward_error(rows);
  return write_template_csv_file(template_path, *rows);
}

}  // namespace norvex::refactor::template_output
