/*
 * Drives adapt_logical_compiled_nets with small hand-built local nets and compares the ids, order,
 * flags and running totals of the result with literal values. Adaptation owns the data that the
 * adapter's input merely borrows, so a test edits its fields, calls run() and may edit and run
 * again, since run() is const and leaves the fixture as it was. With the default document D and
 * ordinal 3, the ids begin with D:local_net:3: and the net's name. LabelFixture extends this with
 * a harness entry and a net label whose keys agree with two name candidates.
 */
#include "design/internal/compiled_net/adapter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::design::internal::compiled_net {
namespace {

// The object id, source sheet and other fields keep their defaults; a test that needs them sets
// them on the result. The key becomes the last part of the compiled id, like the A in
// D:local_net:3:N:endpoint:2:A.
local_scalar::LocalEndpoint local_endpoint(std::string key, std::string role, std::string element_id,
                                           std::string name = "") {
  local_scalar::LocalEndpoint e;
  e.endpoint_id = std::move(key);
  e.endpoint_role = std::move(role);
  e.endpoint_element_id = std::move(element_id);
  e.endpoint_name = std::move(name);
  return e;
}

// The two keys differ so that a test can tell which one is carried over: the terminal's item
// reports owner key 12, the object key, not 11. Terminals made here share both keys and differ by
// designator and pin.
local_scalar::LocalTerminal local_terminal(std::string designator, std::string pin) {
  local_scalar::LocalTerminal t;
  t.terminal_designator = std::move(designator);
  t.terminal_pin = std::move(pin);
  t.component_key = 11;
  t.object_key = 12;
  return t;
}

// The views and spans of the adapter's input point into these members, so the fixture must stay
// alive and unchanged during a call. The text table is not owned: it stays null unless a test
// lends one.
struct Adaptation {
  LogicalLocalNet net;
  std::vector<HarnessNameCandidate> candidates;
  std::vector<RemovedSourceObject> removed;
  std::vector<std::string> removed_entry_keys;
  std::uint64_t ordinal = 3;
  CompiledNetTotals totals;
  project::DesignLimits limits;
  core::SharedTextTable* texts = nullptr;

  // The braces fill LocalNetAdaptationInput by position, so they must follow the order of its
  // fields. The last field, spent_name_source, is left out and stays null, which means that the
  // net's naming record is copied.
  DesignResult<AdaptedNet> run(std::string_view document = "D") const {
    return adapt_logical_compiled_nets(
        {document, "SCH", net, candidates, removed, removed_entry_keys, ordinal, totals, texts}, limits);
  }
};

// Reduces the items to their ids in list order, so that one comparison checks count, order and
// content together.
std::vector<std::string> ids(const std::vector<CompiledNetItem>& items) {
  std::vector<std::string> out;
  for (const CompiledNetItem& item : items) out.push_back(item.item_id);
  return out;
}

TEST(LogicalAdaptation, IdentifiesTheNetAndItsTerminalsAndCountsTheTotals) {
  Adaptation a;
  a.net.name = "GND";
  a.net.identity = "local-000000000003";
  a.net.terminals = {local_terminal("R1", "2")};
  // Starting from non-zero totals shows that the adapter adds to what earlier nets left: 5
  // compiled nets become 6, and the 100 bytes stay in the sum.
  a.totals.compiled_nets = 5;
  a.totals.total_generated_string_bytes = 100;
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value()) << adapted.error().structured();
  const CompiledNet& net = adapted->net;
  EXPECT_EQ(net.net_id, "D:local_net:3:GND");
  ASSERT_EQ(net.terminals.size(), 1u);
  EXPECT_EQ(net.terminals[0].terminal_id, "D:local_net:3:GND:terminal:0:R1:2");
  EXPECT_EQ(ids(net.active_items), std::vector<std::string>{"D:local_net:3:GND:terminal:0:R1:2"});
  EXPECT_EQ(net.active_items[0].item_kind, "terminal");
  EXPECT_EQ(net.active_items[0].owner_key, 12u);
  EXPECT_TRUE(net.single_pin);
  EXPECT_EQ(net.scope, "logical_local");
  EXPECT_EQ(net.original_name, std::optional<std::string>("GND"));
  EXPECT_FALSE(net.override_name().has_value());
  EXPECT_EQ(net.logical_document_id, std::optional<std::string>("D"));
  EXPECT_EQ(net.source_local_net_uid, "local-000000000003");
  EXPECT_EQ(adapted->totals.compiled_nets, 6u);
  EXPECT_EQ(adapted->totals.terminals, 1u);
  EXPECT_EQ(adapted->totals.net_items, 1u);
  // The net id has 17 bytes and the terminal id 33, which gives 150. The terminal's item reuses
  // the terminal's id and is not charged a second time.
  EXPECT_EQ(adapted->totals.total_generated_string_bytes,
            100 + net.net_id.size() + net.terminals[0].terminal_id.size());

  // One terminal made the net single-pin above; a second one is enough to clear the flag.
  a.net.terminals.push_back(local_terminal("R2", "1"));
  EXPECT_FALSE(a.run()->net.single_pin);
}

// Net labels move behind the other endpoints while both groups keep their own list order, so A, B,
// C, D come out as B, D, A, C. The number in each id is the position after this move, not the one
// in the source list.
TEST(LogicalAdaptation, NetLabelsComeLastUnlessTheNetHasABusRange) {
  Adaptation a;
  a.net.name = "N";
  a.net.endpoints = {local_endpoint("A", "net_label", "a"), local_endpoint("B", "pin", "b"),
                     local_endpoint("C", "net_label", "c"), local_endpoint("D", "port", "d")};
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value());
  std::vector<std::string> endpoint_ids;
  for (const CompiledEndpoint& e : adapted->net.endpoints) endpoint_ids.push_back(e.endpoint_id);
  EXPECT_EQ(endpoint_ids, (std::vector<std::string>{"D:local_net:3:N:endpoint:0:B", "D:local_net:3:N:endpoint:1:D",
                                                    "D:local_net:3:N:endpoint:2:A", "D:local_net:3:N:endpoint:3:C"}));
  // A member count gives the net a bus range, which switches the move off: A is back at position 0
  // and D at position 3.
  a.net.bus_member_count = 8;
  adapted = a.run();
  ASSERT_TRUE(adapted.has_value());
  EXPECT_EQ(adapted->net.endpoints[0].endpoint_id, "D:local_net:3:N:endpoint:0:A");
  EXPECT_EQ(adapted->net.endpoints[3].endpoint_id, "D:local_net:3:N:endpoint:3:D");
}

TEST(LogicalAdaptation, EndpointParentsFollowTheirRole) {
  Adaptation a;
  a.net.name = "N";
  // The parent of a harness entry is the part of its name before the dot, in braces. Bundle.Signal
  // gives {Bundle}, a name without a dot is taken whole, and .Signal has nothing before the dot
  // and gives an empty parent. The port takes the document's schematic id, SCH.
  a.net.endpoints = {local_endpoint("1", "harness_entry", "h1", "Bundle.Signal"),
                     local_endpoint("2", "harness_entry", "h2", "Plain"),
                     local_endpoint("3", "harness_entry", "h3", ".Signal"), local_endpoint("4", "port", "p"),
                     local_endpoint("5", "pin", "q"), local_endpoint("6", "pin", "r")};
  // The net items run parallel to the endpoints, so item 5 belongs to the sixth endpoint, the pin
  // r, and lends it the parent Owner. The pin q has an item without a parent and gets an empty
  // one. With no net label present, the expected parents stand in list order.
  a.net.net_items.resize(6);
  a.net.net_items[5].parent_id = "Owner";
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value());
  std::vector<std::string> parents;
  for (const CompiledEndpoint& e : adapted->net.endpoints) parents.push_back(e.endpoint_parent_id);
  // The pins are emitted first, then the harness entries and the port in list order.
  EXPECT_EQ(parents, (std::vector<std::string>{"{Bundle}", "{Plain}", "", "SCH", "", "Owner"}));
}

TEST(LogicalAdaptation, DrawnObjectsAreLinkedOnceAndNeverBesideTheirEndpoint) {
  Adaptation a;
  a.net.name = "N";
  // Ids are trimmed before they are compared, blank ones are skipped and the first of equal ones
  // is kept, so the two spellings of L1 give one link. The number in a link id is the place in
  // this list, which is why L2 carries 3 and not 1.
  a.net.net_label_ids = {" L1", "", "L1 ", "L2"};
  a.net.port_ids = {"P1"};
  a.net.wire_uids = {"P1", " W1 ", "W1"};
  a.net.power_port_ids = {"V1"};
  // These endpoints already stand for the port P1 and the power port V1, so neither gets a
  // graphical link. The wire that also bears the id P1 keeps its link, because a port endpoint
  // does not replace a wire.
  a.net.endpoints = {local_endpoint("e1", "port", "P1"), local_endpoint("e2", "harness_power", "V1")};
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value());
  EXPECT_EQ(ids(adapted->net.lines), (std::vector<std::string>{"D:local_net:3:N:graphical:wire:0:P1",
                                                               "D:local_net:3:N:graphical:wire:1:W1"}));
  EXPECT_EQ(ids(adapted->net.graphical_artifacts()),
            (std::vector<std::string>{"D:local_net:3:N:graphical:net_label:0:L1",
                                      "D:local_net:3:N:graphical:net_label:3:L2"}));
  EXPECT_EQ(adapted->net.graphical_artifacts()[1].item_element_id, "L2");
  // Wires and other drawn objects share one count: two wires and two net labels.
  EXPECT_EQ(adapted->totals.graphical_artifact_links, 4u);
}

TEST(LogicalAdaptation, RemovedObjectsOfTheNetAndVisitedInterfaces) {
  Adaptation a;
  a.net.name = "N";
  a.net.identity = "local-1";
  a.net.aggregate_member = true;
  a.net.endpoints = {local_endpoint("e1", "port", "p"), local_endpoint("e2", "power_port", "v"),
                     local_endpoint("e3", "pin", "x")};
  a.net.net_items.resize(1);
  a.net.net_items[0].object_id = 44;
  // The component and the pin ids are separate parameters because they reach different fields of
  // the compiled item; the designators are the same for every object made here.
  const auto removed_object = [](std::string element, std::string net, std::string_view kind,
                                  std::optional<std::uint64_t> component, std::uint64_t pin) {
    RemovedSourceObject object;
    object.element_id = std::move(element);
    object.component_designator = "U1";
    object.pin_designator = "3";
    object.source_net_uid = std::move(net);
    object.kind = kind;
    object.source_component_object_id = component;
    object.source_pin_object_id = pin;
    return object;
  };
  // An object belongs to the net when its source net uid equals the net's identity, so X is passed
  // over. Y then gets number 1, counted among this net's removed objects rather than by its place
  // in the list. Element ids are taken as they stand here: the spaces around U1 survive in the
  // compiled id.
  a.removed = {removed_object(" U1 ", "local-1", "harness_entry", 9, 2), removed_object("X", "local-2", "pin", {}, 0),
               removed_object("Y", "local-1", "harness", {}, 0)};
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value());
  const auto& removed = adapted->net.removed_items;
  EXPECT_EQ(ids(removed), (std::vector<std::string>{"D:local_net:3:N:removed:0:harness_entry: U1 ",
                                                    "D:local_net:3:N:removed:1:harness:Y"}));
  EXPECT_TRUE(removed[0].in_harness);
  EXPECT_FALSE(removed[1].in_harness);
  EXPECT_TRUE(removed[0].removed);
  // The component's object id, 9, becomes the removed key, while the pin's object id, 2, becomes
  // the owner key.
  EXPECT_EQ(removed[0].removed_key(), std::optional<std::uint64_t>(9));
  EXPECT_EQ(removed[0].item_object_id, " U1 ");
  EXPECT_EQ(removed[0].owner_key, 2u);
  // The port's object id 44 comes from the net item at the same index. The power port has no item,
  // as the list holds just one, and is recorded with 0.
  const std::vector<VisitedObject> visited{{"D", 44, kPortInterface}, {"D", 0, kPowerPortInterface},
                                           {"D", 0, kBusEntryInterface}};
  EXPECT_EQ(adapted->net.visited_objects, visited);

  // Both uids are now empty and would compare equal, so this shows that a net without an identity
  // claims no removed object.
  a.net.identity.clear();
  a.removed[0].source_net_uid.clear();
  EXPECT_TRUE(a.run()->net.removed_items.empty());
}

TEST(LogicalAdaptation, NetsAdaptedThroughOneTableShareTheTextsTheyRepeat) {
  // Texts longer than a short string holds, so that a copy of its own would be a copy indeed.
  const std::string uid = "PIN-UNIQUE-ID-0001";
  const std::string sheet = "Sheet-Of-The-Board.SchDoc";
  Adaptation a;
  a.net.name = "N1";
  local_scalar::LocalTerminal terminal = local_terminal("R1", "1");
  terminal.terminal_pin_uid = uid;
  // The uid appears three times in this net: as the terminal's pin uid and as the endpoint's
  // element and object ids. That lets the test look for sharing inside one net as well as between
  // two.
  a.net.terminals = {terminal};
  local_scalar::LocalEndpoint pin = local_endpoint("pin:R1:1", "pin", uid, "A");
  pin.endpoint_object_id = uid;
  pin.endpoint_source_sheet = sheet;
  a.net.endpoints = {pin};
  // The pin's occurrence names the terminal's pin, so that the endpoint meets its terminal.
  a.net.net_items.resize(1);
  a.net.net_items[0].pin_object_id = terminal.object_key;
  a.net.net_items[0].parent_id = "PARENT-COMPONENT-UNIQUE-ID";
  // The second net keeps the object id, sheet and parent of the first, which are the texts the two
  // can share, and differs in net name and element id.
  Adaptation b = a;
  b.net.name = "N2";
  b.net.endpoints[0].endpoint_element_id = "OTHER";

  const auto plain_a = a.run();
  const auto plain_b = b.run();
  ASSERT_TRUE(plain_a.has_value() && plain_b.has_value());
  // Both runs get the same table; sharing between nets depends on that, since each run only meets
  // the texts of its own net.
  core::SharedTextTable table;
  a.texts = &table;
  b.texts = &table;
  const auto shared_a = a.run();
  const auto shared_b = b.run();
  ASSERT_TRUE(shared_a.has_value() && shared_b.has_value());
  // The rows read the same either way; through the table each text has one copy.
  EXPECT_EQ(shared_a->net, plain_a->net);
  EXPECT_EQ(shared_b->net, plain_b->net);
  const CompiledNet& net = shared_a->net;
  EXPECT_TRUE(net.terminals[0].terminal_pin_uid.shares_copy_with(net.endpoints[0].endpoint_element_id));
  EXPECT_TRUE(net.endpoints[0].endpoint_object_id.shares_copy_with(net.endpoints[0].endpoint_element_id));
  EXPECT_TRUE(net.endpoints[0].endpoint_source_sheet.shares_copy_with(shared_b->net.endpoints[0].endpoint_source_sheet));
  EXPECT_TRUE(net.endpoints[0].endpoint_object_id.shares_copy_with(shared_b->net.endpoints[0].endpoint_object_id));
  EXPECT_EQ(net.endpoints[0].endpoint_parent_id, "PARENT-COMPONENT-UNIQUE-ID");
  EXPECT_TRUE(net.endpoints[0].endpoint_parent_id.shares_copy_with(shared_b->net.endpoints[0].endpoint_parent_id));
  // Without a table equal texts are held as separate copies, which proves that the sharing above
  // comes from the table and not from the copying of the fixture.
  EXPECT_FALSE(
      plain_a->net.endpoints[0].endpoint_source_sheet.shares_copy_with(plain_b->net.endpoints[0].endpoint_source_sheet));
  EXPECT_FALSE(plain_a->net.endpoints[0].endpoint_parent_id.shares_copy_with(plain_b->net.endpoints[0].endpoint_parent_id));
  // A text that differs keeps its own value even when its neighbours are shared.
  EXPECT_EQ(shared_b->net.endpoints[0].endpoint_element_id, "OTHER");
}

TEST(LogicalAdaptation, ANamingRecordHandedOverMakesTheNetItsCopyMakes) {
  Adaptation a;
  a.net.name = "DATA_P";
  a.net.terminals = {local_terminal("U1", "7")};
  local_scalar::NetNameSource source;
  source.name_source_raw = "DATA_P";
  source.name_source_element_id = "LABEL-ELEMENT-UNIQUE-ID";
  source.name_source_hierarchy_path = {"TOP", "CHILD-SHEET-SYMBOL"};
  source.name_source_base = "DATA";
  source.name_source_diff = "_P";
  source.name_source_bus_prefix = "";
  source.rank = 3;
  source.source_kind = 2;
  a.net.name_source = source;
  const auto copied = a.run();
  ASSERT_TRUE(copied.has_value()) << copied.error().structured();
  // The adapter may empty the record it is handed, so it gets a copy of its own and source stays
  // intact for the last comparison.
  local_scalar::NetNameSource spent = source;
  // The input is spelled out here because run() cannot pass a spent record. The net still holds
  // its own naming record, so the handover is the one thing that differs between the two calls.
  const auto handed = adapt_logical_compiled_nets(
      {"D", "SCH", a.net, {}, {}, {}, a.ordinal, a.totals, nullptr, &spent}, a.limits);
  ASSERT_TRUE(handed.has_value()) << handed.error().structured();
  EXPECT_EQ(handed->net, copied->net);
  EXPECT_EQ(handed->totals, copied->totals);
  ASSERT_TRUE(handed->net.name_source.has_value());
  EXPECT_EQ(*handed->net.name_source, source);
}

TEST(LogicalAdaptation, RefusesBeforeBuildingAnything) {
  Adaptation a;
  a.net.name = "N";
  // A missing document identity is reported as a broken invariant, not as an exceeded limit like
  // the cases below.
  auto no_document = a.run("");
  ASSERT_FALSE(no_document.has_value());
  EXPECT_EQ(no_document.error().structured(),
            "Invariant { phase: \"compiled_net_adapter\", reason: \"logical compiled-net adaptation requires a "
            "document identity\" }");

  struct Case {
    const char* resource;
    std::uint64_t actual;
  };
  Adaptation b = a;
  // The harness candidates are held against the ceiling for endpoints, yet the error names the
  // candidates as the resource: 2 against 1.
  b.limits.endpoints = 1;
  b.candidates.resize(2);
  Adaptation c = a;
  // A total that arrives above its ceiling is refused even though this net has no candidates to
  // test.
  c.totals.name_resolution_candidate_tests = c.limits.name_resolution_candidate_tests + 1;
  Adaptation d = a;
  // A total equal to the ceiling leaves no room for another net; the error reports the count this
  // net would have brought, 5.
  d.limits.compiled_nets = 4;
  d.totals.compiled_nets = 4;
  for (auto [adaptation, expected] : {std::pair{&b, Case{"signal_harness_name_candidates", 2}},
                                      std::pair{&c, Case{"name_resolution_candidate_tests", 16000001}},
                                      std::pair{&d, Case{"compiled_nets", 5}}}) {
    auto result = adaptation->run();
    ASSERT_FALSE(result.has_value());
    const auto& exceeded = std::get<DesignError::LimitExceeded>(result.error().kind);
    EXPECT_EQ(exceeded.resource, expected.resource);
    EXPECT_EQ(exceeded.actual, expected.actual);
  }
}

// ---- Endpoint items

struct LabelFixture {
  Adaptation a;
  // The label and the candidates agree on several keys at once: obj, SCH and the path B on both
  // sides, and 7 as the label's object id and the candidate's position. The link id link-1 ties
  // the candidates to the harness entry's item instead. A test breaks one of these to change the
  // outcome.
  LabelFixture() {
    a.net.name = "N";
    auto label = local_endpoint("L", "net_label", "l", "SIG");
    label.endpoint_object_id = "obj";
    label.endpoint_source_sheet = "SCH";
    auto entry = local_endpoint("H", "harness_entry", "h", "B.SIG");
    entry.endpoint_source_sheet = "SCH";
    a.net.endpoints = {entry, label};
    a.net.net_items.resize(2);
    a.net.net_items[0].occurrence_id = "link-1";
    a.net.net_items[0].harness_entries_path = {"B"};
    a.net.net_items[1].occurrence_id = "occ";
    a.net.net_items[1].harness_entries_path = {"B"};
    a.net.net_items[1].object_id = 7;
    HarnessNameCandidate candidate;
    candidate.harness_candidate_value = "SIG";
    // The authored text differs from the value in case alone, so the label's item shows which of
    // the two was used.
    candidate.harness_candidate_source_value = "Sig";
    candidate.harness_candidate_path = {"B"};
    candidate.name_source.source_kind = 2;
    candidate.name_source.name_source_link_id = "link-1";
    candidate.name_source.name_source_schematic_id = "SCH";
    candidate.name_source.name_source_element_id = "obj";
    candidate.name_source.position = 7;
    // Two equal candidates for one label are accepted; a test makes them disagree by editing the
    // second.
    a.candidates = {candidate, candidate};
  }
  // The result points into the given net, which must outlive it, and is null when no active item
  // is a net label.
  const CompiledNetItem* label_item(const CompiledNet& net) const {
    for (const CompiledNetItem& item : net.active_items) {
      if (item.item_kind == "net_label") return &item;
    }
    return nullptr;
  }
};

TEST(EndpointItems, HarnessLabelTakesTheAuthoredTextOfItsCandidates) {
  LabelFixture f;
  auto adapted = f.a.run();
  ASSERT_TRUE(adapted.has_value()) << adapted.error().structured();
  const CompiledNetItem* label = f.label_item(adapted->net);
  ASSERT_NE(label, nullptr);
  // The endpoint itself is named SIG, so this spelling can only come from the candidates.
  EXPECT_EQ(label->item_name, "Sig");
  EXPECT_TRUE(label->in_harness);
  ASSERT_EQ(adapted->net.removed_harness_entries().size(), 1u);
  EXPECT_TRUE(adapted->net.removed_harness_entries()[0].removed);
  EXPECT_TRUE(adapted->net.removed_harness_entries()[0].in_harness);
  // Two candidates, each with a path of one text and a scan that finds the entry first.
  EXPECT_EQ(adapted->totals.name_resolution_candidate_tests, 2u * (1 + 1 + 1 + 1));

  // The same label now has Sig from one candidate and SIG from the other. The adapter fails rather
  // than choose between them.
  f.a.candidates[1].harness_candidate_source_value = "SIG";
  auto conflict = f.a.run();
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().structured(),
            "Invariant { phase: \"compiled_net_adapter\", reason: \"one source label occurrence has conflicting "
            "authored text\" }");

  // Outside any harness the label keeps its own name and costs no test.
  f.a.net.net_items[1].harness_entries_path.clear();
  // The candidates still disagree, and the run succeeds because a label without a harness path
  // does not consult them.
  adapted = f.a.run();
  ASSERT_TRUE(adapted.has_value());
  EXPECT_EQ(f.label_item(adapted->net)->item_name, "SIG");
  EXPECT_FALSE(f.label_item(adapted->net)->in_harness);
  EXPECT_EQ(adapted->totals.name_resolution_candidate_tests, 0u);
}

TEST(EndpointItems, WhichEndpointsBecomeItemsAndWhere) {
  Adaptation a;
  a.net.name = "N";
  a.net.bus_member_count = 8;
  // 0: a net label carrying member 2; 1: a bus member repeating it; 2: a bus member of another
  // member; 3: a bus member without index; 4, 5: bus entry members; 6, 7, 8: sheet entries.
  a.net.endpoints = {local_endpoint("0", "net_label", "E"),        local_endpoint("1", "bus_member", "E"),
                     local_endpoint("2", "bus_member", "E"),       local_endpoint("3", "bus_member", "E"),
                     local_endpoint("4", "bus_entry_member", "x"), local_endpoint("5", "bus_entry_member", "y"),
                     local_endpoint("6", "sheet_entry", "S1:duplicate:2"), local_endpoint("7", "sheet_entry", "S2"),
                     local_endpoint("8", "sheet_entry", ""),       local_endpoint("9", "harness_power", "")};
  // With one object id and one element id, these four endpoints differ only in role and member
  // index. Endpoint 1 repeats index 2 of endpoint 0 and gets no item, while index 3 and the
  // missing index each count as different and keep theirs.
  for (auto* e : {&a.net.endpoints[0], &a.net.endpoints[1], &a.net.endpoints[2], &a.net.endpoints[3]}) {
    e->endpoint_object_id = "O";
  }
  a.net.endpoints[7].endpoint_object_id = "s2obj";
  a.net.net_items.resize(10);
  a.net.net_items[0].member_index = 2;
  a.net.net_items[1].member_index = 2;
  a.net.net_items[2].member_index = 3;
  // Both bus entry members have an occurrence, but endpoint 5 has no member index and therefore
  // yields no item.
  a.net.net_items[4].occurrence_id = "o4";
  a.net.net_items[4].member_index = 1;
  a.net.net_items[5].occurrence_id = "o5";
  // S1 matches endpoint 6 once its :duplicate:2 suffix is disregarded. S2OBJ matches endpoint 7
  // through its object id, without regard to case. Endpoint 8 has an empty element id, matches
  // neither and stays active.
  a.removed_entry_keys = {"S1", "S2OBJ"};
  auto adapted = a.run();
  ASSERT_TRUE(adapted.has_value()) << adapted.error().structured();
  const std::string p = "D:local_net:3:N:endpoint:";
  // An item keeps the position of its endpoint, so the numbers show gaps where an endpoint gave no
  // item or a removed one.
  EXPECT_EQ(ids(adapted->net.active_items),
            (std::vector<std::string>{p + "0:0", p + "2:2", p + "3:3", p + "4:4", p + "8:8", p + "9:9"}));
  EXPECT_EQ(ids(adapted->net.removed_items), (std::vector<std::string>{p + "6:6", p + "7:7"}));
  // The item kind is not the role unchanged: harness_power becomes power_port, and the harness
  // flag keeps the difference.
  EXPECT_EQ(adapted->net.active_items.back().item_kind, "power_port");
  EXPECT_TRUE(adapted->net.active_items.back().in_harness);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_net
