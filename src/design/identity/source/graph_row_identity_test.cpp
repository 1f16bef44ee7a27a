/*
 * Checks which members of a source identity govern the id of a graph row, how owner references are
 * charged to the limits, and when a derived id is refused. The tests lean on the registry inside
 * the state, which remembers what it has handed out. A second allocation that reports a duplicate
 * shows that two inputs reduce to one governed identity, and one that gives an id shows that they
 * differ. The order of allocations within one state therefore matters.
 */
#include "design/identity/source/graph_row_identity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/identity/source/graph_source_identity.hpp"

namespace norvex::design::identity::source {
namespace {

using core::JsonValue;

// Each call builds a new registry, so an id handed out in one state cannot be a duplicate in
// another. The registry and the state get the same limits, and a test that needs another ceiling
// changes the state afterwards.
GraphIdentityState identity_state(project::DesignLimits limits = {}) {
  auto registry = StableIdentityRegistry::create(core::parse_json_strict(R"({"project":"p"})").value(), limits).value();
  return GraphIdentityState(limits, std::move(registry), 0);
}

// Reduces a result to one comparable text: the structured error, "id" for a well-formed id, or the
// faulty id itself so that a failure shows it. Only the shared 15-character prefix and the length
// of 36 are tested, because the remaining digits depend on the digest.
std::string outcome(const DesignResult<std::string>& id) {
  if (!id) return id.error().structured();
  return id->starts_with("019fd985-0000-7") && id->size() == 36 ? "id" : "bad id " + *id;
}

GraphSourceIdentity identity_of(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return source_identity_from_pairs(pairs).value();
}

// Four pairs leave two entries: the empty record is dropped, and the later uuid "U2" replaces
// "U1". The path comes first in the result though it was given second. An identity whose only text
// is empty comes out empty and is not an error.
TEST(GraphRowIdentity, SourceIdentitiesFromPairsAreSortedWithoutEmptyTexts) {
  const GraphSourceIdentity built = identity_of({{kSourceUuidKey, "U1"},
                                                 {kSourcePathKey, "top.SchDoc"},
                                                 {kSourceRecordKey, ""},
                                                 {kSourceUuidKey, "U2"}});
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built.entries()[0].first, kSourcePathKey);
  EXPECT_EQ(built.entries()[1].first, kSourceUuidKey);
  EXPECT_EQ(std::get<std::string>(built.entries()[1].second), "U2");
  EXPECT_TRUE(identity_of({{kSourcePathKey, ""}}).empty());
}

TEST(GraphRowIdentity, EachObjectTypeIsGovernedByItsOwnMembers) {
  // The common tail of the refusal, put after the object type in the expected texts below.
  const std::string no_member = " requires governed source identity for stable allocation";
  struct Case {
    StableIdentityKind kind;
    const char* type;
    GraphSourceIdentity first;
    GraphSourceIdentity second;  // allocated after `first`: a duplicate when the governed members agree
    std::string second_outcome;
  };
  const std::string duplicate =
      R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "duplicate stable schematic identity address" })";
  const std::vector<Case> cases = {
      // A unit occurrence with a path is governed by the path alone.
      {StableIdentityKind::UnitOccurrence, "sch.unit_occurrence",
       identity_of({{kSourcePathKey, "a"}, {kSourceUuidKey, "U1"}}),
       identity_of({{kSourcePathKey, "a"}, {kSourceUuidKey, "U2"}}), duplicate},
      // Without one, by the first truthy member.
      {StableIdentityKind::UnitOccurrence, "sch.unit_occurrence", identity_of({{kSourceUuidKey, "U1"}}),
       identity_of({{kSourceUuidKey, "U1"}, {kSourceRecordKey, "r"}}), duplicate},
      // A definition by both path and uuid.
      {StableIdentityKind::UnitDefinition, "sch.unit_definition",
       identity_of({{kSourcePathKey, "a"}, {kSourceUuidKey, "U1"}}),
       identity_of({{kSourcePathKey, "a"}, {kSourceUuidKey, "U2"}}), "id"},
      // A terminal by uuid and sub-object: another sub-object is another terminal.
      {StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
       identity_of({{kSourceUuidKey, "U1"}, {kSourceSubobjectKey, "1"}}),
       identity_of({{kSourceUuidKey, "U1"}, {kSourceSubobjectKey, "2"}}), "id"},
      {StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
       identity_of({{kSourceUuidKey, "U1"}, {kSourceSubobjectKey, "1"}, {kSourcePathKey, "a"}}),
       identity_of({{kSourceUuidKey, "U1"}, {kSourceSubobjectKey, "1"}, {kSourcePathKey, "b"}}), duplicate},
      // A terminal by uuid and sub-object, never by its path.
      {StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
       identity_of({{kSourceUuidKey, "U1"}, {kSourceSubobjectKey, "1"}}),
       identity_of({{kSourcePathKey, "a"}}),
       R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "sch.terminal_occurrence)" + no_member +
           R"(" })"},
  };
  // A new state per case is needed because the terminal cases share the governed members U1 and
  // "1" in `first`. In one common state the second of them would already fail on its first
  // allocation.
  for (const Case& c : cases) {
    GraphIdentityState state = identity_state();
    EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, c.kind, c.type, c.first, {})), "id") << c.type;
    EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, c.kind, c.type, c.second, {})), c.second_outcome) << c.type;
  }
  // The compiled net key alone does not govern a local net, so an identity that holds nothing else
  // is refused.
  GraphIdentityState state = identity_state();
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::LocalNetOccurrence,
                                                   "sch.local_net_occurrence", identity_of({{kCompiledNetKey, "N"}}), {})),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "sch.local_net_occurrence)" + no_member + R"(" })");
  // A zero number is not truthy: the source record governs.
  GraphSourceIdentity numbered = GraphSourceIdentity::from_entries(
      {{std::string(kCompiledNetKey), GraphSourceIdentityValue(std::int64_t{0})},
       {std::string(kSourceRecordKey), GraphSourceIdentityValue(std::string("rec"))}});
  // The owner reference is part of the address, so the next two allocations are compared with
  // their references included.
  const std::vector<std::string_view> refs = {"page"};
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::ComponentOccurrence,
                                                   "sch.component_occurrence", numbered, refs)),
            "id");
  // This repeats the address just allocated: " page " is trimmed to "page", the blank reference is
  // dropped, and the zero net number above had no part in the identity. It must stay after that
  // allocation, or it would succeed.
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::ComponentOccurrence,
                                                   "sch.component_occurrence", identity_of({{kSourceRecordKey, "rec"}}),
                                                   std::vector<std::string_view>{" page ", "  "})),
            duplicate);
}

// Both ceilings are inclusive and count different things. Bytes are counted after trimming: 40 +
// 60 gives exactly 100 and passes although the second text has two spaces around it, while 40 + 61
// gives 101 and fails. References are counted before blanks are dropped, so "a", " " and "b" make
// 3 against a limit of 2.
TEST(GraphRowIdentity, OwnerReferencesAreHeldToTheTextCeilings) {
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 100;
  limits.total_cross_references = 2;
  const GraphSourceIdentity path = identity_of({{kSourcePathKey, "a"}});
  struct Case {
    std::vector<std::string> refs;
    std::string result;
  };
  for (const Case& c : std::vector<Case>{
           {{std::string(40, 'a'), " " + std::string(60, 'b') + " "}, "ok"},
           {{std::string(40, 'a'), std::string(61, 'b')},
            R"(LimitExceeded { phase: "graph_identity", resource: "total_generated_string_bytes", actual: 101, limit: 100, source_identity: None })"},
           {{"a", " ", "b"},
            R"(LimitExceeded { phase: "graph_identity", resource: "total_cross_references", actual: 3, limit: 2, source_identity: None })"},
       }) {
    GraphIdentityState state = identity_state(limits);
    // The stable text itself is charged to a budget of its own here: only the references count.
    state.string_budget.rule.limit = UINT64_MAX;
    // The views point into the strings of the case, which outlives the call.
    const std::vector<std::string_view> refs(c.refs.begin(), c.refs.end());
    const auto id = allocate_governed_graph_row_id(state, StableIdentityKind::UnitDefinition, "sch.unit_definition", path,
                                                   refs);
    EXPECT_EQ(id ? "ok" : id.error().structured(), c.result);
  }
}

// A topology must be an object and must keep at least one member once blank texts are removed.
// Here "  " and "" both go, which leaves nothing to derive from. The empty array gets the message
// about the object, not the one about emptiness, so the type is tested first.
TEST(GraphRowIdentity, DerivedIdsNeedATopologyThatKeepsAMember) {
  GraphIdentityState state = identity_state();
  const JsonValue blank = core::parse_json_strict(R"({"page_occurrence_ref":"  ","element_id":""})").value();
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        blank)),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "sch.graphical_artifact_link derived identity must not be empty" })");
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        JsonValue::array())),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "compiled schematic source identity must be an object" })");
  // One member with text is enough to differ from the blank topology above, and here both have
  // some.
  const JsonValue topology = core::parse_json_strict(R"({"page_occurrence_ref":"P","element_id":" E "})").value();
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        topology)),
            "id");
  // Deriving an id generates text too, and that text counts against the budget of the state.
  EXPECT_GT(state.string_budget.used, 0u);
}

// The value mixes null, text, a fraction, booleans, an object and arrays at two depths, so a copy
// that lost any nested part would compare unequal.
TEST(GraphRowIdentity, JsonCopiesAreDeep) {
  const JsonValue value = core::parse_json_strict(R"([null,"ab",{"k":"vvv","k2":[true,1.5]},[true]])").value();
  EXPECT_EQ(try_clone_json_value(value).value(), value);
}

}  // namespace
}  // namespace norvex::design::identity::source
