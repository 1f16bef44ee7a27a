/*
 * Tests the gate that admits structural graphs, the checks behind it, the walk that lists a net's
 * terminals, and the graph's equality. Most cases start from one small sound graph, change a
 * single thing and compare the exact refusal text, which also pins the order in which the checks
 * run. Limits are tried on both sides of their boundary where that matters. The instantiation
 * depth and the reference result for the text checks call the inner check directly, past the
 * gate's own text proof.
 */
#include "design/compilation.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/testing_value_rows.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "design/internal/compiled_graph/structural/structural_graph_writer.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compiled_graph {
namespace {

using json_output::StructuralChildNetMember;
using json_output::StructuralNet;
using json_output::StructuralTerminalMember;

// root places the child twice (I1, I2) and has one leaf part U1; the child has two terminals.
StructuralGraphC0 two_level_graph() {
  StructuralGraphC0 g;
  g.root_definition_ref = "root";
  StructuralDefinition root{"root", {{"U1", std::nullopt}, {"I1", "child"}, {"I2", "child"}}, {{"T1", "U1"}}, {}};
  // I2 stands before I1, and the child's net lists b before a, so a listing that merely followed
  // the written order would differ from the sorted one expected of the terminal walk.
  root.nets = {StructuralNet{"N", "VCC",
                             {StructuralTerminalMember{"T1"}, StructuralChildNetMember{"I2", "C"},
                              StructuralChildNetMember{"I1", "C"}}}};
  StructuralDefinition child{"child", {}, {{"b", std::nullopt}, {"a", std::nullopt}}, {}};
  child.nets = {StructuralNet{"C", std::nullopt, {StructuralTerminalMember{"b"}, StructuralTerminalMember{"a"}}}};
  g.definitions = {root, child};
  g.gaps = {"note"};
  return g;
}

// Takes the graph by value because the gate consumes it. Success becomes "ok", which lets a table
// hold accepted and refused cases in one column.
std::string message_of(StructuralGraphC0 g, const project::ContractLimits& limits = {}) {
  auto r = render_structural_graph_c0_json(std::move(g), limits);
  return r ? "ok" : r.error().message();
}

TEST(StructuralGraphGate, AcceptsAndIndexesASoundGraph) {
  auto r = render_structural_graph_c0_json(two_level_graph(), {});
  ASSERT_TRUE(r) << r.error().message();
  // The child is the second definition, so its indexed position is 1; the next line shows that the
  // gate hands back the graph with its rows unaltered.
  EXPECT_EQ(r->definition_index().at("child"), 1u);
  EXPECT_EQ(r->graph(), two_level_graph());
}

TEST(StructuralGraphGate, WritesOptionalMembersOnlyWhenPresent) {
  StructuralGraphC0 g;
  g.root_definition_ref = "r";
  // The definition reference, the instance reference and the net name are all absent and leave no
  // key in the text, while the empty lists for members and gaps are still written as [].
  g.definitions = {StructuralDefinition{"r", {{"U1", std::nullopt}}, {{"T1", std::nullopt}}, {StructuralNet{"N", std::nullopt, {}}}}};
  auto buffer = json_output::JsonByteVec::growable();
  ASSERT_TRUE(write_structural_graph_c0(buffer, g));
  EXPECT_EQ(buffer.bytes(),
            R"({"schema":"norvex_tembly.structural_graph.c0","root_definition_ref":"r","definitions":[{"id":"r",)"
            R"("instances":[{"id":"U1"}],"terminals":[{"id":"T1"}],"nets":[{"id":"N","members":[]}]}],"gaps":[]})");
}

TEST(StructuralGraphGate, RefusesEachBrokenRule) {
  struct Case {
    const char* name;
    std::function<void(StructuralGraphC0&)> mutate;
    const char* message;
  };
  // The messages must match in full, so a case also fails if another rule refuses the graph first.
  // In the mutual case the child instantiates root, which already instantiates the child, and the
  // walk meets a definition it has not finished.
  const std::vector<Case> cases = {
      {"duplicate definition", [](auto& g) { g.definitions[1].id = "root"; }, "empty or duplicate definition identity"},
      {"no root", [](auto& g) { g.root_definition_ref = "x"; }, "root definition unavailable"},
      {"duplicate terminal", [](auto& g) { g.definitions[1].terminals[1].id = "b"; },
       "empty or duplicate structural identity"},
      {"unknown child", [](auto& g) { g.definitions[0].instances[1].definition_ref = "x"; },
       "child definition unavailable"},
      {"terminal owner missing", [](auto& g) { g.definitions[0].terminals[0].instance_ref = "x"; },
       "terminal owner unavailable"},
      {"terminal on composite", [](auto& g) { g.definitions[0].terminals[0].instance_ref = "I1"; },
       "physical terminal cannot be owned by a composite instance"},
      {"self instantiation", [](auto& g) { g.definitions[1].instances = {{"X", "child"}}; },
       "recursive definition instantiation"},
      {"mutual instantiation", [](auto& g) { g.definitions[1].instances = {{"X", "root"}}; },
       "recursive definition instantiation"},
      {"member terminal", [](auto& g) { g.definitions[1].nets[0].members.push_back(StructuralTerminalMember{"z"}); },
       "member terminal unavailable"},
      {"child net through leaf",
       [](auto& g) { g.definitions[0].nets[0].members.push_back(StructuralChildNetMember{"U1", "C"}); },
       "composite instance path unavailable"},
      {"missing child net",
       [](auto& g) { g.definitions[0].nets[0].members.push_back(StructuralChildNetMember{"I1", "Z"}); },
       "member child net unavailable"},
      {"terminal twice in a net",
       [](auto& g) { g.definitions[1].nets[0].members.push_back(StructuralTerminalMember{"a"}); },
       "duplicate membership target within net"},
      {"terminal in two nets",
       [](auto& g) { g.definitions[1].nets.push_back(StructuralNet{"D", std::nullopt, {StructuralTerminalMember{"a"}}}); },
       "terminal belongs to multiple resolved nets"},
      {"child net in two nets",
       [](auto& g) {
         // Net N already holds C through I1, so M repeats the same instance and net pair; each net
         // is sound by itself and only the comparison between nets refuses it.
         g.definitions[0].nets.push_back(StructuralNet{"M", std::nullopt, {StructuralChildNetMember{"I1", "C"}}});
       },
       "terminal belongs to multiple resolved nets"},
      // A later net that shares a target is still read to its end: its own faults come first.
      {"shared terminal twice in the later net",
       [](auto& g) {
         // The first "a" is taken over from net C, which would make it a shared terminal; the
         // second finds it already counted for D, and that duplicate is reported at once.
         g.definitions[1].nets.push_back(
             StructuralNet{"D", std::nullopt, {StructuralTerminalMember{"a"}, StructuralTerminalMember{"a"}}});
       },
       "duplicate membership target within net"},
      {"shared terminal before a missing one",
       [](auto& g) {
         // Sharing "a" is only noted, and "z" fails its lookup before the end of the net, where
         // the note would be acted on.
         g.definitions[1].nets.push_back(
             StructuralNet{"D", std::nullopt, {StructuralTerminalMember{"a"}, StructuralTerminalMember{"z"}}});
       },
       "member terminal unavailable"},
      {"shared child net twice in the later net",
       [](auto& g) {
         // The same order for child nets, which have a table of their own: the pair I1 and C moves
         // from N to M, then repeats within M.
         g.definitions[0].nets.push_back(StructuralNet{
             "M", std::nullopt, {StructuralChildNetMember{"I1", "C"}, StructuralChildNetMember{"I1", "C"}}});
       },
       "duplicate membership target within net"},
      {"shared child net before a missing one",
       [](auto& g) {
         // The missing net Z is found while M is still being read, ahead of the refusal for the
         // shared pair I1 and C.
         g.definitions[0].nets.push_back(StructuralNet{
             "M", std::nullopt, {StructuralChildNetMember{"I1", "C"}, StructuralChildNetMember{"I1", "Z"}}});
       },
       "member child net unavailable"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change carries over into the next.
    StructuralGraphC0 g = two_level_graph();
    c.mutate(g);
    EXPECT_EQ(message_of(std::move(g)), c.message) << c.name;
  }
}

TEST(StructuralGraphGate, HoldsTheGraphToItsLimits) {
  const StructuralGraphC0 g = two_level_graph();
  std::string text;
  {
    // The written length gives the exact boundary: a byte limit equal to it passes, and one byte
    // less is refused.
    auto buffer = json_output::JsonByteVec::growable();
    ASSERT_TRUE(write_structural_graph_c0(buffer, g));
    text = buffer.take();
  }
  struct Case {
    std::function<void(project::ContractLimits&)> set;
    const char* message;
  };
  // The graph writes five members, three in N and two in C, so an endpoint limit of 4 is one
  // short. It writes only three terminals, so a terminal limit of 4 passes the first count and
  // fails on the expanded total of 5. A recursion depth of 129 shows that the limits themselves
  // are checked before the graph.
  const std::vector<Case> cases = {
      {[&](auto& l) { l.max_input_bytes = text.size(); }, "ok"},
      {[&](auto& l) { l.max_input_bytes = text.size() - 1; }, "input_too_large at <root>: JSON byte limit exceeded"},
      {[](auto& l) { l.max_recursion_depth = 129; }, "invalid_limits at /max_recursion_depth: limit exceeds default"},
      {[](auto& l) { l.max_hierarchy_levels = 1; },
       "collection_limit at /definitions: definition count exceeds hierarchy limit"},
      {[](auto& l) { l.max_endpoints = 4; }, "collection_limit at /definitions: members count exceeds limit"},
      // root's expanded terminals: its own 1 and 2 for each placed child.
      {[](auto& l) { l.max_terminals = 5; }, "ok"},
      {[](auto& l) { l.max_terminals = 4; }, "collection_limit at /definitions: expanded terminals count exceeds limit"},
  };
  for (const Case& c : cases) {
    project::ContractLimits limits;
    c.set(limits);
    EXPECT_EQ(message_of(g, limits), c.message);
  }
}

// The graph's text is checked as it is written and never held; every refusal must be the one a
// whole text written into a limited buffer and read back strictly gives, at every input ceiling
// too, including a UTF-8 fault the writer passes through after another ceiling was reached.
TEST(StructuralGraphGate, ChecksTheTextAsTheStrictReaderReadsItWhole) {
  // The byte C3 opens a two-byte UTF-8 sequence, and "(" cannot continue it. Gaps are written
  // last, so the value ceiling of 10 has been passed by the time the bad byte arrives.
  StructuralGraphC0 late_fault = two_level_graph();
  late_fault.gaps.push_back("bad \xC3( byte");
  StructuralGraphC0 long_id = two_level_graph();
  // 300 bytes, to stand above the string ceiling of 200 used for it below.
  long_id.definitions[0].nets[0].id = std::string(300, 'n');
  // Starts from the default limits and applies one change, so that each case differs from the
  // defaults in a single ceiling.
  const auto with = [](auto set) {
    project::ContractLimits limits;
    set(limits);
    return limits;
  };
  struct Case {
    const char* name;
    StructuralGraphC0 graph;
    project::ContractLimits limits;
    const char* refusal;  // the code the refusal starts with, or "ok"
  };
  std::vector<Case> cases = {
      {"sound", two_level_graph(), {}, "ok"},
      {"a UTF-8 fault after the value ceiling", late_fault, with([](auto& l) { l.max_json_values = 10; }),
       "invalid_utf8"},
      {"a UTF-8 fault alone", late_fault, {}, "invalid_utf8"},
      {"the value ceiling", two_level_graph(), with([](auto& l) { l.max_json_values = 10; }), "member_limit"},
      {"the string ceiling", long_id, with([](auto& l) { l.max_string_bytes = 200; }), "string_limit"},
      {"the depth ceiling", two_level_graph(), with([](auto& l) { l.max_recursion_depth = 3; }), "depth_limit"},
  };
  // The length of the sound graph's text. The lambda uses EXPECT because a gtest ASSERT returns
  // without a value and cannot stand in a function that returns one.
  const std::uint64_t whole = [] {
    auto buffer = json_output::JsonByteVec::growable();
    EXPECT_TRUE(write_structural_graph_c0(buffer, two_level_graph()));
    return buffer.bytes().size();
  }();
  // Tries each byte ceiling from 0 to the full length, so the text is cut off at every possible
  // place; only the last ceiling lets it through. The inner lambda may capture the loop variable
  // by reference because it is called before the iteration ends.
  for (std::uint64_t ceiling = 0; ceiling <= whole; ++ceiling) {
    cases.push_back({"an input ceiling", two_level_graph(), with([&](auto& l) { l.max_input_bytes = ceiling; }),
                     ceiling == whole ? "ok" : "input_too_large"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ", max_input_bytes " << c.limits.max_input_bytes);
    // The parameter is spelled out as the limited buffer, where the gate passes a lambda that
    // takes its sink generically. This run supplies the refusal the gate has to match.
    const auto held = compile_errors::prove_input_document(c.limits, [&](json_output::LimitedJsonBuffer& buffer) {
      return write_structural_graph_c0(buffer, c.graph);
    });
    const auto checked = check_structural_graph_c0(c.graph, c.limits);
    // A text refusal outranks a structural one, the same precedence the gate follows. The code in
    // the table is only a prefix; the full message is then compared with the gate's.
    const std::string expected = !held ? held.error().message() : checked ? "ok" : checked.error().message();
    EXPECT_TRUE(expected.starts_with(c.refusal)) << expected;
    EXPECT_EQ(message_of(c.graph, c.limits), expected);
  }
}

// The depth ceiling also bounds the nesting of the graph's own text, so the instantiation depth
// is shown on the checks alone.
TEST(StructuralGraphChecks, DepthCountsTheLongestChain) {
  // A chain of four definitions: D has depth 0, C 1, B 2 and A 3. A limit of 3 therefore passes
  // and 2 refuses, so the limit counts the steps between definitions and not the definitions.
  StructuralGraphC0 g;
  g.root_definition_ref = "A";
  g.definitions = {{"A", {{"i", "B"}}, {}, {}}, {"B", {{"i", "C"}}, {}, {}}, {"C", {{"i", "D"}}, {}, {}}, {"D", {}, {}, {}}};
  project::ContractLimits limits;
  limits.max_recursion_depth = 3;
  EXPECT_TRUE(check_structural_graph_c0(g, limits));
  limits.max_recursion_depth = 2;
  EXPECT_EQ(check_structural_graph_c0(g, limits).error().message(),
            "collection_limit at /definitions: definition instantiation depth exceeds limit");
}

TEST(InstantiatedNetTerminals, ListsEachPathOnceInPathOrder) {
  auto graph = render_structural_graph_c0_json(two_level_graph(), {}).value();
  const auto reached = collect_instantiated_net_terminals(graph, "root", "N").value();
  // Ordered by path first and by terminal within a path, with the empty path ahead of the rest.
  // The child's two terminals appear under both I1 and I2, because the path is part of what makes
  // an entry distinct.
  const std::vector<InstantiatedTerminal> expected = {
      {{}, "T1"}, {{"I1"}, "a"}, {{"I1"}, "b"}, {{"I2"}, "a"}, {{"I2"}, "b"}};
  EXPECT_EQ(reached, expected);
  // An unknown net and an unknown definition are told apart, and the walk returns an error for
  // them instead of an empty list.
  EXPECT_EQ(collect_instantiated_net_terminals(graph, "root", "X").error().message(),
            "net unavailable in definition scope");
  EXPECT_EQ(collect_instantiated_net_terminals(graph, "nope", "N").error().message(), "definition scope unavailable");
}

// A graph is a plain value: its copy is equal, and any one member changed, down to a net
// member's kind or an absent reference made empty, makes it another graph.
TEST(StructuralGraphValue, CopiesAreEqualAndEveryMemberCounts) {
  using Change = norvex::testing::ValueChange<StructuralGraphC0>;
  // The changes need not leave a graph the gate would admit: renaming the child to "Child" leaves
  // both of its instances without a definition. Swapping the definitions keeps the same rows, so
  // that case shows that order counts too.
  norvex::testing::expect_copies_and_member_changes<StructuralGraphC0>(
      two_level_graph,
      {Change{"root reference", [](auto& g) { g.root_definition_ref = "child"; }},
       Change{"definition order", [](auto& g) { std::swap(g.definitions[0], g.definitions[1]); }},
       Change{"definition id", [](auto& g) { g.definitions[1].id = "Child"; }},
       Change{"absent definition reference made empty", [](auto& g) { g.definitions[0].instances[0].definition_ref = ""; }},
       Change{"terminal instance", [](auto& g) { g.definitions[0].terminals[0].instance_ref = "I1"; }},
       Change{"net name absent", [](auto& g) { g.definitions[0].nets[0].name.reset(); }},
       Change{"member kind", [](auto& g) { g.definitions[1].nets[0].members[0] = StructuralChildNetMember{"b", ""}; }},
       Change{"member order", [](auto& g) {
                // The same two members in the other order, which the terminal walk would list
                // alike but equality must tell apart.
                auto& members = g.definitions[1].nets[0].members;
                std::swap(members[0], members[1]);
              }},
       Change{"gap text", [](auto& g) { g.gaps[0] = "Note"; }},
       Change{"one more gap", [](auto& g) { g.gaps.push_back("note"); }}});
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph
