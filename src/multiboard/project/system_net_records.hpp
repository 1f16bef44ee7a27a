#pragma once

// The records of a multi-board system that hold no prepared board: how each module found its
// board project, the system net graph with its pins, links, joins and closed nets, the
// endpoints and the instances. The records that own prepared boards, their composition and the
// prepared system are in system_records.hpp; a header that only names them by reference can
// include this one and the declarations below.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/source_names.hpp"
#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "multiboard/mbsdoc/object_id.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/project/object_id_table.hpp"

namespace norvex::multiboard::project {

// Held by value in system_records.hpp.
struct PreparedChildDefinition;
struct SystemComposition;
struct PreparedSystem;

using mbsdoc::ObjectId;
using prjmbd::PrjMbdMember;

// An opened multi-board project: the system document when it has one, the PrjMbd, and the
// diagnostics of the opening itself.
struct MultiboardProject {
  // The PrjMbd's absolute path, links not resolved.
  std::filesystem::path path;
  std::optional<mbsdoc::MbsDocument> system_document;
  prjmbd::PrjMbdProject prjmbd;
  std::vector<MultiboardDiagnostic> diagnostics;
};

enum class ResolutionOutcome : std::uint8_t { resolved, unresolved, ambiguous, no_source };
enum class ResolutionMethod : std::uint8_t { source_project, project_name_stem, source_empty, unmatched };
enum class Examined : std::uint8_t { no, yes, not_examined };

// How one module of the system document found its board project, and every doubt on the way.
struct ModuleResolution {
  ObjectId module_id;
  std::vector<std::string> stem_keys;
  std::vector<PrjMbdMember> stem_candidates;
  std::vector<PrjMbdMember> guid_candidates;
  std::optional<std::string> source_project_path;
  std::optional<PrjMbdMember> source_project_member;
  std::optional<std::string> board_file_path;
  Examined source_project_on_disk = Examined::not_examined;
  Examined board_file_in_child_folder = Examined::not_examined;
  Examined board_file_on_disk = Examined::not_examined;
  std::optional<prjmbd::MemberResolution> source_project_disk_state;
  std::optional<prjmbd::MemberResolution> board_file_disk_state;
  std::optional<prjmbd::MemberPathKind> source_project_path_form;
  std::vector<MultiboardDiagnostic> diagnostics;
  // The chosen board project, always a .PrjPcb member.
  std::optional<PrjMbdMember> resolved;
  std::optional<std::string> source_project;
  ResolutionOutcome outcome = ResolutionOutcome::unresolved;
  ResolutionMethod method = ResolutionMethod::unmatched;
};

// How a system pin joins the net of its module's board.
enum class ChildJoinReason : std::uint8_t {
  module_unresolved = 0,
  child_compile_failed = 1,
  component_not_found = 2,
  pin_not_found = 3,
  joined = 4,
};

struct ChildNetJoin {
  ObjectId pin_id;
  ObjectId module_id;
  std::optional<std::string> member_path;
  std::optional<std::string> component_source_id;
  std::optional<std::string> pin_source_id;
  std::optional<std::string> net_key;
  std::optional<std::string> net_name;
  bool unresolved = true;
  ChildJoinReason reason = ChildJoinReason::module_unresolved;
  bool operator==(const ChildNetJoin&) const = default;
};

struct NetGraphPin {
  ObjectId pin_id;
  ObjectId owner_id;
  std::vector<ObjectId> links;
  std::optional<ObjectId> entry_id;
  std::optional<std::string> pin_number;
  std::optional<std::string> pin_name;
  std::optional<std::string> snapshot_name;
  std::optional<std::string> resolved_snapshot_name;
  std::optional<ChildNetJoin> child_join;
};

// A pin pair of a physical connection and the pins it joins electrically.
struct NetGraphLink {
  ObjectId id;
  std::vector<ObjectId> members;
  std::optional<std::string> name;
  // 0 when the name is the physical connection's own, 1 when it is composed.
  std::uint8_t name_flag = 1;
  std::optional<std::string> defined_name;
  std::optional<std::string> derived_name;
  // The logical connection the physical connection belongs to, and the physical connection's kind.
  ObjectId connection_id;
  mbsdoc::PhysicalConnectionKind kind = mbsdoc::PhysicalConnectionKind::pin_to_pin;
};

struct EntryCoverage {
  ObjectId entry_id;
  std::uint64_t linked_pins = 0;
  std::uint64_t pins = 0;
};

struct ConnectionCoverage {
  ObjectId connection_id;
  std::vector<EntryCoverage> entries;
};

struct ModuleChildRow {
  ObjectId module_id;
  std::optional<std::string> designator;
  std::optional<std::string> member_path;
};

enum class NameSourceKind : std::uint8_t { net_label = 0, port = 1, power_port = 2 };

struct NetNameSource {
  std::string name;
  std::string document;
  std::string object_id;
  NameSourceKind kind = NameSourceKind::net_label;
  bool operator==(const NetNameSource&) const = default;
};

// One flat compiled net of a board, reached by a join.
struct ChildNetFacts {
  std::string label;
  std::string net_key;
  std::string net_name;
  std::vector<NetNameSource> name_sources;
  std::uint64_t pin_count = 0;
  std::uint64_t item_count = 0;
  bool unnamed = true;
};

// A board net a system net passes through: the module, the board project's member path and
// the net's key within that project.
struct ChildNetKey {
  ObjectId module_id;
  std::string project;
  std::string net_key;
  bool operator==(const ChildNetKey&) const = default;
};

struct NetNameCandidate {
  struct Link {
    ObjectId id;
    std::uint8_t name_flag = 0;
    bool operator==(const Link&) const = default;
  };
  struct Pin {
    ObjectId id;
    bool operator==(const Pin&) const = default;
  };
  struct ChildNet {
    std::string label;
    std::string net_key;
    bool operator==(const ChildNet&) const = default;
  };
  struct NameSource {
    std::string label;
    std::string document;
    std::string object_id;
    NameSourceKind kind = NameSourceKind::net_label;
    bool operator==(const NameSource&) const = default;
  };
  std::string name;
  std::variant<Link, Pin, ChildNet, NameSource> origin;
  bool operator==(const NetNameCandidate&) const = default;
};

// One system net of the netlist closure.
struct ClosedNet {
  std::vector<ObjectId> pins;
  std::vector<ObjectId> links;
  std::vector<ChildNetKey> child_net_keys;
  std::vector<NetNameCandidate> names;
  std::uint64_t index = 0;
};

struct SystemNetGraph {
  std::vector<ClosedNet> nets;
  std::vector<NetGraphLink> links;
  std::vector<ConnectionCoverage> connections;
  std::vector<NetGraphPin> pins;
  std::vector<ModuleChildRow> modules;
  std::vector<ChildNetFacts> child_nets;
  std::vector<MultiboardDiagnostic> diagnostics;
  bool complete = true;
};

// The association of one system pin with its board: the instance and prepared board of its
// module, and the join to one terminal and net of that board (the board's own endpoint row).
struct SystemEndpoint {
  std::string pin_key;
  std::string module_key;
  std::optional<std::string> instance_id;
  std::optional<std::string> definition_id;
  std::optional<std::filesystem::path> project_path;
  std::optional<design::EndpointResolution> join;
};

// The terminal and the net of the board the endpoint joined, why it did not, and whether its
// board side is unique (0), ambiguous (2) or unavailable (1).
const std::optional<std::string>* endpoint_child_terminal(const SystemEndpoint& endpoint);
const std::optional<std::string>* endpoint_child_net(const SystemEndpoint& endpoint);
const std::optional<std::string>* endpoint_reason(const SystemEndpoint& endpoint);
std::uint8_t endpoint_candidate_state(const SystemEndpoint& endpoint);

// One use of a prepared board by a module.
struct SystemInstance {
  std::string id;
  std::string module_key;
  std::size_t child_index = 0;
  bool operator==(const SystemInstance&) const = default;
};

// A disjoint-set structure over object ids: positions in the order ids are first entered,
// parents without rank, roots found with path halving.
class ObjectIdUnionFind {
 public:
  // The id's position; an unknown id takes the next one and is its own parent.
  std::size_t position_of(const ObjectId& id);
  std::optional<std::size_t> find_position(const ObjectId& id) const;
  std::size_t root(std::size_t position);
  // Enters both, then hangs the root of the first under the root of the second.
  void join(const ObjectId& a, const ObjectId& b);
  // The same over positions already entered.
  void join_positions(std::size_t first, std::size_t second);
  std::size_t size() const { return parent_.size(); }
  void reserve(std::size_t ids) {
    core::reserve_bounded(index_, ids);
    core::reserve_bounded(parent_, ids);
  }
  const std::vector<std::size_t>& parents() const { return parent_; }

 private:
  ObjectIdTable index_;
  std::vector<std::size_t> parent_;
};

}  // namespace norvex::multiboard::project
