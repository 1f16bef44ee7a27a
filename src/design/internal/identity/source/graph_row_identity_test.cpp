/*
 * Checks how graph rows get their ids: how source identities are built from pairs, which members
 * govern the id for a type of row, how owner references are trimmed and charged, and what is
 * refused. The longer tests run two roads side by side, one writing the identity text directly and
 * one going through a JSON value, and expect the same id or refusal, charge and count under limits
 * lowered one at a time. An allocation leaves its mark in the GraphIdentityState it is given, so
 * tests take a new state where earlier ids or charges would disturb the answer.
 */
#include "design/internal/identity/source/graph_row_identity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/identity/source/graph_source_identity.hpp"

namespace norvex::design::internal::identity::source {
namespace {

using core::JsonValue;

// The registry is created under the same limits as the state, so a test that lowers a ceiling
// lowers it for both. value() is taken without a check: limits under which the registry cannot be
// created stop the test here instead of showing up as an outcome to compare.
GraphIdentityState identity_state(project::DesignLimits limits = {}) {
  auto registry = StableIdentityRegistry::create(core::parse_json_strict(R"({"project":"p"})").value(), limits).value();
  return GraphIdentityState(limits, std::move(registry), 0);
}

// Folds a result into one string, so that a single comparison covers success and refusal. Any
// well-formed id becomes "id", which keeps the tests independent of the exact digits; an id with
// another prefix or length comes back as "bad id" with its text, so the failure message shows it.
// Refusals keep their full structured text.
std::string outcome(const DesignResult<GraphRowId>& id) {
  if (!id) return id.error().structured();
  return id->starts_with("019fd985-0000-7") && id->size() == 36 ? "id" : "bad id " + std::string(*id);
}

// For pairs that are expected to be accepted; a refusal would stop the test at value() before any
// allocation is tried.
GraphSourceIdentity identity_of(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return source_identity_from_pairs(pairs).value();
}

TEST(GraphRowIdentity, SourceIdentitiesFromPairsAreSortedWithoutEmptyTexts) {
  const GraphSourceIdentity built = identity_of({{kSourceUuidKey, "U1"},
                                                 {kSourcePathKey, "top.SchDoc"},
                                                 {kSourceRecordKey, ""},
                                                 {kSourceUuidKey, "U2"}});
  // Four pairs leave two members: the record goes because its text is empty, and the two uuid
  // pairs share one member.
  ASSERT_EQ(built.size(), 2u);
  // The path was given second but comes first, so the order is by key and not by arrival.
  EXPECT_EQ(built.entries()[0].first, kSourcePathKey);
  EXPECT_EQ(built.entries()[1].first, kSourceUuidKey);
  // Of two pairs with the same key, the later one wins.
  EXPECT_EQ(std::get<std::string>(built.entries()[1].second), "U2");
  // Dropping the only member leaves an empty identity, not a refusal.
  EXPECT_TRUE(identity_of({{kSourcePathKey, ""}}).empty());
}

TEST(GraphRowIdentity, AnIdentityMadeInPlaceIsTheOneMadeFromThePairs) {
  using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
  // The lists cover one member, a text too long for the usual small-string buffer, keys out of
  // order, a repeated key, and a pair whose empty text leaves nothing. No list is itself empty,
  // because the failure message below reads pairs.front().
  for (const Pairs& pairs : std::initializer_list<Pairs>{
           {{kArtifactElementKey, "P1"}},
           {{"user.key", "a value longer than a short string holds"}},
           {{kSourceUuidKey, "U1"}, {kSourcePathKey, "top.SchDoc"}},
           {{kSourceUuidKey, "U1"}, {kSourceUuidKey, "U2"}},
           {{kSourcePathKey, ""}},
       }) {
    // Whatever the row held before is let go.
    GraphSourceIdentity in_place = identity_of({{kSourceRecordKey, "R9"}, {kSourceSubobjectKey, "S9"}});
    // ASSERT rather than EXPECT, since after a refused assignment the comparison that follows
    // would say nothing useful. In the last list the result is empty, so a leftover R9 or S9 from
    // the old content would show at once.
    ASSERT_TRUE(assign_source_identity_from_pairs(in_place, pairs));
    EXPECT_TRUE(in_place == source_identity_from_pairs(pairs).value()) << pairs.size() << " " << pairs.front().first;
  }
}

TEST(GraphRowIdentity, EachObjectTypeIsGovernedByItsOwnMembers) {
  // Appended to a row type to form the reason given when an identity holds no member that governs
  // that type, so one suffix serves the terminal and the local net cases.
  const std::string no_member = " requires governed source identity for stable allocation";
  // One row type with two identities offered in turn. The first is expected to get an id in each
  // case; second_outcome tells whether the second names the same row (the duplicate text), another
  // row ("id") or nothing that can be governed.
  struct Case {
    StableIdentityKind kind;
    const char* type;
    GraphSourceIdentity first;
    GraphSourceIdentity second;  // allocated after `first`: a duplicate when the governed members agree
    std::string second_outcome;
  };
  // The refusal for an address already handed out. It names neither the row type nor the members,
  // so one text serves all the duplicate cases.
  const std::string duplicate =
      R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "duplicate stable schematic identity address" })";
  // Pairs that differ in one member show whether that member counts. With path "a" and uuids U1
  // and U2, a unit occurrence is a duplicate because only the path is read, while a unit
  // definition gets a second id because the uuid is read as well.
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
  // A new state for each case means that a duplicate can only come from that case's own first
  // identity, not from an earlier row of the table with the same texts.
  for (const Case& c : cases) {
    GraphIdentityState state = identity_state();
    // No owner references are passed, so the governed members alone decide whether the two
    // addresses agree.
    EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, c.kind, c.type, c.first, {})), "id") << c.type;
    EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, c.kind, c.type, c.second, {})), c.second_outcome) << c.type;
  }
  GraphIdentityState state = identity_state();
  // A compiled net key does not govern a local net occurrence, even though it is the only member
  // there is: the row is refused instead of falling back on it.
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::LocalNetOccurrence,
                                                   "sch.local_net_occurrence", identity_of({{kCompiledNetKey, "N"}}), {})),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "sch.local_net_occurrence)" + no_member + R"(" })");
  // A zero number is not truthy: the source record governs.
  GraphSourceIdentity numbered = GraphSourceIdentity::from_entries(
      {{std::string(kCompiledNetKey), GraphSourceIdentityValue(std::int64_t{0})},
       {std::string(kSourceRecordKey), GraphSourceIdentityValue(std::string("rec"))}});
  const std::vector<std::string_view> refs = {"page"};
  // The compiled net key is present but holds the number 0, so it is passed over and "rec"
  // governs. The next call shows this by leaving the net key out and meeting the same address.
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::ComponentOccurrence,
                                                   "sch.component_occurrence", numbered, refs)),
            "id");
  // Duplicate of the row above although the references are written differently: " page " is
  // trimmed to "page" and the blank one is dropped, so both calls have the single owner "page".
  EXPECT_EQ(outcome(allocate_governed_graph_row_id(state, StableIdentityKind::ComponentOccurrence,
                                                   "sch.component_occurrence", identity_of({{kSourceRecordKey, "rec"}}),
                                                   std::vector<std::string_view>{" page ", "  "})),
            duplicate);
}

TEST(GraphRowIdentity, OwnerReferencesAreHeldToTheTextCeilings) {
  // Both ceilings are set low enough to be reached by hand-counted texts. The other limits keep
  // their defaults, so a refusal can be traced to one of these two.
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 100;
  limits.total_cross_references = 2;
  const GraphSourceIdentity path = identity_of({{kSourcePathKey, "a"}});
  // The references are held as std::string because some are built at run time; the views passed to
  // the allocation are made from them inside the loop.
  struct Case {
    std::vector<std::string> refs;
    std::string result;
  };
  // In the first case " " + 60 b + " " is 62 bytes, but it is trimmed before it is charged: 40 +
  // 60 = 100 just fits. One more b gives 101 and is refused. In the last case the blank reference
  // adds no text but still counts, so three references meet a limit of two.
  for (const Case& c : std::vector<Case>{
           {{std::string(40, 'a'), " " + std::string(60, 'b') + " "}, "ok"},
           {{std::string(40, 'a'), std::string(61, 'b')},
            R"(LimitExceeded { phase: "graph_identity", resource: "total_generated_string_bytes", actual: 101, limit: 100, source_identity: None })"},
           {{"a", " ", "b"},
            R"(LimitExceeded { phase: "graph_identity", resource: "total_cross_references", actual: 3, limit: 2, source_identity: None })"},
       }) {
    // A new state per case, because the same path identity is offered each time and a second offer
    // with equal references would be a duplicate.
    GraphIdentityState state = identity_state(limits);
    // The stable text itself is charged to a budget of its own here: only the references count.
    state.string_budget.rule.limit = UINT64_MAX;
    // The views point into c.refs, which stays alive for the whole loop body and so outlasts the
    // allocation.
    const std::vector<std::string_view> refs(c.refs.begin(), c.refs.end());
    const auto id = allocate_governed_graph_row_id(state, StableIdentityKind::UnitDefinition, "sch.unit_definition", path,
                                                   refs);
    // Reaching exactly 100 bytes also shows that the one-byte path text is not added to the
    // references' total.
    EXPECT_EQ(id ? "ok" : id.error().structured(), c.result);
  }
}

TEST(GraphRowIdentity, DerivedIdsNeedATopologyThatKeepsAMember) {
  // One state serves the whole test: the first two derivations are refused, so the address of the
  // third is still free.
  GraphIdentityState state = identity_state();
  // Both members are there but hold only white space or nothing, so normalisation drops them and
  // no member is left to derive an id from. The refusal names the row type.
  const JsonValue blank = core::parse_json_strict(R"({"page_occurrence_ref":"  ","element_id":""})").value();
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        blank)),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "sch.graphical_artifact_link derived identity must not be empty" })");
  // An array is refused for its shape before its emptiness matters, hence the other reason text.
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        JsonValue::array())),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "compiled schematic source identity must be an object" })");
  // " E " keeps a text once it is trimmed, so padding alone does not make a topology unusable.
  const JsonValue topology = core::parse_json_strict(R"({"page_occurrence_ref":"P","element_id":" E "})").value();
  EXPECT_EQ(outcome(derive_graph_row_id(state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
                                        topology)),
            "id");
  // Deriving an id charges the state's string budget, so later ids on the same state have less of
  // it left.
  EXPECT_GT(state.string_budget.used, 0u);
}

TEST(GraphRowIdentity, JsonCopiesAreDeep) {
  // The sample puts arrays and objects inside each other and holds null, bools, a fraction and
  // texts, so a copy that loses or flattens a nested value compares unequal.
  const JsonValue value = core::parse_json_strict(R"([null,"ab",{"k":"vvv","k2":[true,1.5]},[true]])").value();
  EXPECT_EQ(try_clone_json_value(value).value(), value);
}

// The limits under which a written road and the value's road are compared: every ceiling on one
// text, on the total of texts and on the output from 0 to just past `length`, the cross
// references from 0 to 6, and every depth from 0 to 4.
struct ComparedLimits {
  project::DesignLimits limits;
  std::string where;
};
// For a length of 64 this gives 214 sets of limits: the defaults, 67 ceilings (0 to 66) for each
// of three fields, 7 reference limits and 5 depths. Callers allocate several times per set, so the
// cost grows with the length passed in.
std::vector<ComparedLimits> limits_around(std::uint64_t length) {
  std::vector<ComparedLimits> all;
  // The defaults come first, so the plain case is compared before any ceiling is lowered.
  all.push_back({{}, "default limits"});
  for (std::uint64_t ceiling = 0; ceiling <= length + 2; ++ceiling) {
    // Pointers to members let one loop body set a different field each time; the name beside it
    // goes into the failure message.
    for (const auto& [field, name] : std::initializer_list<std::pair<std::uint64_t project::DesignLimits::*, const char*>>{
             {&project::DesignLimits::generated_string_bytes, "generated_string_bytes"},
             {&project::DesignLimits::total_generated_string_bytes, "total_generated_string_bytes"},
             {&project::DesignLimits::json_output_bytes, "json_output_bytes"}}) {
      // Starts again from the default limits, so one field differs at a time and a mismatch points
      // at the ceiling that caused it.
      ComparedLimits compared;
      compared.limits.*field = ceiling;
      compared.where = std::string(name) + " " + std::to_string(ceiling);
      all.push_back(compared);
    }
  }
  for (std::uint64_t references = 0; references <= 6; ++references) {
    ComparedLimits compared;
    compared.limits.total_cross_references = references;
    compared.where = "total_cross_references " + std::to_string(references);
    all.push_back(compared);
  }
  for (std::uint64_t depth = 0; depth <= 4; ++depth) {
    ComparedLimits compared;
    compared.limits.json_recursion_depth = depth;
    compared.where = "json_recursion_depth " + std::to_string(depth);
    all.push_back(compared);
  }
  return all;
}

// What an id allocation left: the id or refusal, the charge, the count of its kind.
std::string allocation_trace(const DesignResult<GraphRowId>& id, const GraphIdentityState& state,
                             StableIdentityKind kind) {
  // Keeps the exact id text, unlike outcome, since the two roads must agree on every digit. The
  // charge and count are included even after a refusal, because a road that refuses with the right
  // words but has charged too much would shift the answers of later ids.
  return (id ? std::string(*id) : id.error().structured()) + " used " + std::to_string(state.string_budget.used) + " count " +
         std::to_string(state.identity_allocator.count(kind));
}

// The value road serves as the reference here: nothing is compared with a fixed id, only the two
// roads with each other.
TEST(GraphRowIdentity, AGovernedIdWrittenStraightIsTheValueRoadsId) {
  struct Case {
    StableIdentityKind kind;
    const char* type;
    GraphSourceIdentity identity;
    std::vector<std::string_view> refs;
  };
  // Forty bytes in a member that does not govern the unit occurrence, so low ceilings are met by
  // text that never reaches the governed members.
  const std::string long_text(40, 'x');
  // White space around a key, which normalisation has to trim before the key can be recognised as
  // the uuid.
  const std::string padded_key = " " + std::string(kSourceUuidKey) + " ";
  // Among the references, "\xc3\xa9" and "f" are separate literals on purpose: written together,
  // the hex escape would take in the f as a further digit. Identities must keep at least one
  // member, because the failure message reads entries().front().
  const std::vector<Case> cases = {
      {StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", identity_of({{kSourceUuidKey, "U1"}}),
       {"019fd985-0000-7000-8000-000000000001"}},
      {StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
       identity_of({{kSourceUuidKey, "C1"}, {kSourceSubobjectKey, R"(["pin",1,"1","VCC"])"}}), {"P1", "C"}},
      // Only some members govern; the others still count and charge in the normalisation.
      {StableIdentityKind::UnitOccurrence, "sch.unit_occurrence",
       identity_of({{kSourcePathKey, "top/a.SchDoc"}, {kSourceUuidKey, long_text}, {kSourceRecordKey, "r"}}), {}},
      {StableIdentityKind::UnitDefinition, "sch.unit_definition",
       identity_of({{kSourcePathKey, "a"}, {kSourceUuidKey, "U1"}}), {" padded ", "", "  ", "R\xc3\xa9" "f \"q\" \\"}},
      // As many references as are trimmed once for both passes, and more, blank ones among them.
      {StableIdentityKind::UnitDefinition, "sch.unit_definition", identity_of({{kSourcePathKey, "b"}}),
       {"R1", " R2", "", "R3", "R4 "}},
      {StableIdentityKind::UnitDefinition, "sch.unit_definition", identity_of({{kSourcePathKey, "c"}}),
       {"R1", " R2", "", "R3", "R4 ", "R5", "  ", "R\"6"}},
      // Texts the normalisation rewrites, and texts it keeps that need escaping.
      {StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", identity_of({{kSourceUuidKey, " U1\t"}}),
       {"P"}},
      {StableIdentityKind::ComponentOccurrence, "sch.component_occurrence",
       identity_of({{kSourceUuidKey, "line\nbreak \x01 \xf0\x9f\x98\x80 \xff"}}), {"P"}},
      {StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", identity_of({{padded_key, "U1"}}), {"P"}},
      // No governing member; a member that is not a text.
      {StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence", identity_of({{kSourcePathKey, "a"}}), {"P"}},
      {StableIdentityKind::ComponentOccurrence, "sch.component_occurrence",
       GraphSourceIdentity::from_entries({{std::string(kCompiledNetKey), GraphSourceIdentityValue(std::int64_t{7})},
                                          {std::string(kSourceUuidKey), GraphSourceIdentityValue(std::string("U"))}}),
       {"P"}},
  };
  // A first run under default limits measures what the case charges, and the sweep then goes from
  // 0 to just past that figure, so ceilings both below and above the need are tried.
  for (const Case& c : cases) {
    GraphIdentityState probe = identity_state();
    (void)allocate_governed_graph_row_id_through_value(probe, c.kind, c.type, c.identity, c.refs);
    // At least 64, so that a case refused before charging anything still gets a useful range of
    // ceilings.
    for (const ComparedLimits& compared : limits_around(std::max<std::uint64_t>(probe.string_budget.used, 64))) {
      // Each road has its own state. On a shared one, the second road would meet the address the
      // first had just taken and report a duplicate.
      GraphIdentityState written = identity_state(compared.limits);
      GraphIdentityState by_value = identity_state(compared.limits);
      // The second offer meets the identity handed out already.
      for (int offer = 0; offer < 2; ++offer) {
        // Both roads get the same arguments in the same order, so any difference in the trace
        // comes from the road itself, including what a refused first offer leaves behind for the
        // second.
        const auto written_id = allocate_governed_graph_row_id(written, c.kind, c.type, c.identity, c.refs);
        const auto value_id = allocate_governed_graph_row_id_through_value(by_value, c.kind, c.type, c.identity, c.refs);
        EXPECT_EQ(allocation_trace(written_id, written, c.kind), allocation_trace(value_id, by_value, c.kind))
            << c.type << " " << c.identity.entries().front().first.view() << " at " << compared.where << ", offer " << offer;
      }
    }
  }
}

TEST(GraphRowIdentity, ATopologyOfMembersDerivesTheIdOfItsObject) {
  // The members and the JSON text are kept in step by hand; a case proves something only if both
  // describe the same topology, down to the padding.
  struct Case {
    std::vector<TopologyMember> members;
    const char* object;  // the same topology as the value the other road takes
  };
  const std::vector<std::string_view> refs = {"019fd985-0000-7000-8000-000000000001", "T2", "T3"};
  const std::vector<std::string_view> padded = {"T1", " T2"};
  const std::vector<std::string_view> none;
  const std::vector<Case> cases = {
      {{topology_text("artifact_key", "sch.dwg_scene"), topology_text("element_id", "E1"),
        topology_text("page_occurrence_ref", "P1"), topology_text("target_ref", "T1"),
        topology_text("target_type", "sch.terminal_occurrence")},
       R"({"artifact_key":"sch.dwg_scene","element_id":"E1","page_occurrence_ref":"P1","target_ref":"T1","target_type":"sch.terminal_occurrence"})"},
      {{topology_text("page_occurrence_ref", "P1"), topology_list("terminal_occurrence_refs", refs)},
       R"({"page_occurrence_ref":"P1","terminal_occurrence_refs":["019fd985-0000-7000-8000-000000000001","T2","T3"]})"},
      {{topology_list("graphical_selectors", none), topology_text("page_occurrence_ref", "P1")},
       R"({"graphical_selectors":[],"page_occurrence_ref":"P1"})"},
      {{topology_text("a", "sch.dwg_scene\x1f" "E1"), topology_text("b", "\xc3\xa9 \"q\" \\")},
       R"({"a":"sch.dwg_scene\u001fE1","b":"\u00e9 \"q\" \\"})"},
      // Texts the normalisation trims or drops, and keys out of order.
      {{topology_text("element_id", ""), topology_text("page_occurrence_ref", " P1 ")},
       R"({"element_id":"","page_occurrence_ref":" P1 "})"},
      {{topology_text("page_occurrence_ref", "P1"), topology_list("terminal_occurrence_refs", padded)},
       R"({"page_occurrence_ref":"P1","terminal_occurrence_refs":["T1"," T2"]})"},
      {{topology_text("b", "2"), topology_text("a", "1")}, R"({"b":"2","a":"1"})"},
      {{topology_text("target_type", "sch.terminal_occurrence"), topology_text("target_ref", "T1")},
       R"({"target_type":"sch.terminal_occurrence","target_ref":"T1"})"},
      {{topology_text("a", "  ")}, R"({"a":"  "})"},
  };
  // The object is parsed once per case and only read afterwards, so the sweep compares the roads
  // and not the parsing.
  for (const Case& c : cases) {
    const JsonValue object = core::parse_json_strict(c.object).value();
    GraphIdentityState probe = identity_state();
    (void)derive_graph_row_id(probe, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link", object);
    for (const ComparedLimits& compared : limits_around(std::max<std::uint64_t>(probe.string_budget.used, 64))) {
      GraphIdentityState written = identity_state(compared.limits);
      GraphIdentityState by_value = identity_state(compared.limits);
      // Where the first offer is refused for its limits, the second shows whether both roads left
      // the same charge behind.
      for (int offer = 0; offer < 2; ++offer) {
        const auto written_id = derive_graph_row_id_from_members(written, StableIdentityKind::GraphicalArtifactLink,
                                                                 "sch.graphical_artifact_link", c.members);
        const auto value_id =
            derive_graph_row_id(by_value, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link", object);
        EXPECT_EQ(allocation_trace(written_id, written, StableIdentityKind::GraphicalArtifactLink),
                  allocation_trace(value_id, by_value, StableIdentityKind::GraphicalArtifactLink))
            << c.object << " at " << compared.where << ", offer " << offer;
      }
    }
  }
}

// The written road keeps the limits it found valid; limits changed between two ids of one state
// are the ones the next id is made under, on either road, as a state given them from the start.
TEST(GraphRowIdentity, LimitsChangedBetweenIdsGovernTheNextId) {
  // change is a plain function pointer, which the lambdas below can become because they capture
  // nothing.
  struct Case {
    const char* where;
    void (*change)(project::DesignLimits&);
    bool refused;  // whether a governed id is refused under the changed limits
  };
  // Each change touches a single field. The depth of 2 is the one that still yields a governed id;
  // there the two states must agree on success, and in the other three on the text of the refusal.
  const std::vector<Case> cases = {
      {"above a ceiling", [](project::DesignLimits& l) { l.components = project::DesignLimits{}.components + 1; }, true},
      {"too shallow to write", [](project::DesignLimits& l) { l.json_recursion_depth = 2; }, false},
      {"no references", [](project::DesignLimits& l) { l.total_cross_references = 0; }, true},
      {"no text", [](project::DesignLimits& l) { l.generated_string_bytes = 3; }, true},
  };
  const std::vector<std::string_view> owners = {"P1"};
  // The uid is the only part that varies, so a new uid means a new address and a repeated one
  // would be a duplicate.
  const auto governed = [&](GraphIdentityState& state, std::string_view uid) {
    const GraphSourceIdentity identity = identity_of({{kSourceUuidKey, uid}});
    return outcome(allocate_governed_graph_row_id(state, StableIdentityKind::TerminalOccurrence,
                                                  "sch.terminal_occurrence", identity, owners));
  };
  const auto derived = [](GraphIdentityState& state, std::string_view element) {
    return outcome(derive_graph_row_id_from_members(
        state, StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link",
        {topology_text("element_id", element), topology_text("page_occurrence_ref", "P1")}));
  };
  for (const Case& c : cases) {
    // Two ids are made under the default limits first, so the state has already found those limits
    // valid by the time they are changed.
    GraphIdentityState changed = identity_state();
    ASSERT_EQ(governed(changed, "U0"), "id") << c.where;
    ASSERT_EQ(derived(changed, "E0"), "id") << c.where;
    c.change(changed.limits);
    // Given its limits before its first id, so it holds no earlier verdict on them. Its registry
    // is still created under the defaults, like that of the changed state, which leaves the
    // earlier ids as the difference between the two.
    GraphIdentityState fresh = identity_state();
    c.change(fresh.limits);
    // outcome folds successes into "id", so two ids need not match digit for digit here, while
    // refusals are compared word for word.
    EXPECT_EQ(governed(changed, "U1"), governed(fresh, "U1")) << c.where;
    EXPECT_EQ(derived(changed, "E1"), derived(fresh, "E1")) << c.where;
    // U2 and not U1, because U1 may already have its id on this state: a duplicate would then be
    // taken for a refusal by the limits.
    EXPECT_EQ(governed(fresh, "U2") != "id", c.refused) << c.where;
    // Going back to the defaults must lift the refusal too. U3 and E3 were not offered before, so
    // a leftover verdict is what this would catch.
    changed.limits = {};
    EXPECT_EQ(governed(changed, "U3"), "id") << c.where;
    EXPECT_EQ(derived(changed, "E3"), "id") << c.where;
  }
}

}  // namespace
}  // namespace norvex::design::internal::identity::source
