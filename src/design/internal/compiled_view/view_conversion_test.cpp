/*
 * Builds small compilation definitions by hand, converts them and compares the resulting views row
 * by row with literal expected values. The match tests then take such a converted view, change one
 * thing in a copy and ask match_view_definitions whether it still equals the conversion. The
 * conversion is therefore the reference for the match: expected answers come from comparing the
 * changed copy with the converted one, or from the place in the walk where a difference or a
 * refusal is met. Pages are the one list whose order may vary, and take_order is run after a match
 * to settle it.
 */
#include "design/internal/compiled_view/view_conversion.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "design/json_documents.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

using namespace json_output;

// The document name is fixed, so two keys differ only by their uid, and a field and a binding
// given the same uid name the same source object.
SchematicSourceKey key(std::string uid) {
  return SchematicSourceKey{"A.SchDoc", PersistedUidLocator{std::nullopt, SchematicObjectKind::NetLabel, std::move(uid)}};
}

// Every net made here lists the same member T1, which lets a test hold several nets without adding
// terminals. The name follows the id, so n1 is named N-n1, while the naming facts are alike for
// every id.
CompilationNet named_net(std::string id) {
  return CompilationNet{id, "N-" + id, {StructuralTerminalMember{"T1"}},
                        CompilationNetNaming{true, {"alias"}, std::nullopt, "over", KnownNamingOrigin{}}};
}

SchematicPage page(std::string id, std::string path, std::string key) {
  SchematicPage p;
  p.id = std::move(id);
  p.document_path = std::move(path);
  p.physical_document_key = std::move(key);
  return p;
}

// Each list mixes full and bare rows: I1 has a component and I2 has none, T1 has an owner and a
// pin and T2 has neither. No schematic is set; the tests that need pages add one.
CompilationDefinition design_definition() {
  CompilationDefinition d;
  d.id = "root";
  d.instances = {{"I1", std::nullopt, KnownComponent{KnownComponentBase{"R1", "R1"}}}, {"I2", "child", std::nullopt}};
  d.terminals = {{"T1", "I1", CompilationPin{"1", "A", "Passive"}}, {"T2", std::nullopt, std::nullopt}};
  d.nets = {named_net("n1")};
  CompilationDesignSource source;
  source.entry_path = "Board.PrjPcb";
  source.compile_context = UnavailableCompileContext{"no options"};
  // The two contexts name different physical documents and differ in value and in the removed
  // flag, so an expected row shows which context it came from.
  source.fields = {{key("L1"), SourceFieldName::Text, "VCC", {{"doc-1", "n1", "VCC", false}, {"doc-2", "n1", "VCC2", true}}}};
  source.source_bindings = {{key("L1"), "doc-1", {LocalNetTarget{"n1"}, LocalTerminalTarget{"T1"}}, {}}};
  source.naming_gaps = {{"n1", std::nullopt, "gap"}};
  // This diagnostic belongs to the source and not to the schematic. The tests below expect it
  // nowhere among the issues of the view's graph, which hold only the schematic's own.
  source.diagnostics = {{"warning", "c", "m", "k", std::nullopt, std::nullopt}};
  d.source = source;
  return d;
}

TEST(ViewConversion, DesignSourceBecomesTheViewsDesignSource) {
  CompilationDefinition d = design_definition();
  CompilationSchematic schematic;
  // p1 and p2 share the key doc-1, so three pages must become two: A.SchDoc stands for doc-1
  // because it comes first, B.SchDoc is dropped, and C.SchDoc stands for doc-2.
  schematic.pages = {page("p1", "A.SchDoc", "doc-1"), page("p2", "B.SchDoc", "doc-1"), page("p3", "C.SchDoc", "doc-2")};
  schematic.issues = {{std::nullopt, "schematic issue"}};
  d.schematic = schematic;

  const CompiledDefinition view = view_definition_from_compilation(d).value();
  EXPECT_EQ(view.instances, (std::vector<StructuralInstance>{{"I1", std::nullopt}, {"I2", "child"}}));
  EXPECT_EQ(view.terminals, (std::vector<StructuralTerminal>{{"T1", "I1"}, {"T2", std::nullopt}}));
  EXPECT_EQ(view.nets, (std::vector<StructuralNet>{{"n1", "N-n1", {StructuralTerminalMember{"T1"}}}}));
  const auto& source = std::get<DesignSource>(*view.source);
  EXPECT_EQ(source.project_path, "Board.PrjPcb");
  // I2 has no component and T2 no pin, so neither gets a row here, though both stay in the
  // structural lists above.
  EXPECT_EQ(source.components, (std::vector<ComponentInfo>{{"I1", "R1"}}));
  EXPECT_EQ(source.terminals, (std::vector<TerminalInfo>{{"T1", "1", "A"}}));
  EXPECT_EQ(source.compile_context, CompileContext{UnavailableCompileContext{"no options"}});
  EXPECT_EQ(source.net_naming,
            (std::vector<DesignNetNaming>{{"n1", true, {"alias"}, std::nullopt, "over", KnownNamingOrigin{}}}));
  const CompiledSchematicGraphB0& graph = source.schematic_graph;
  // The first page of each physical document, under its key.
  EXPECT_EQ(graph.pages, (std::vector<PageOccurrence>{{"doc-1", "A.SchDoc", "doc-1"}, {"doc-2", "C.SchDoc", "doc-2"}}));
  ASSERT_EQ(graph.fields.size(), 1u);
  // The page reference of a context is the id of the view's page, which is the physical document
  // key and not the compilation's page id such as p1.
  EXPECT_EQ(graph.fields[0].contexts, (std::vector<FieldContext>{{"doc-1", "doc-1", "n1", "VCC", false},
                                                                 {"doc-2", "doc-2", "n1", "VCC2", true}}));
  EXPECT_EQ(graph.source_bindings,
            (std::vector<SourceBinding>{{key("L1"), "doc-1", "doc-1", {LocalNetTarget{"n1"}, LocalTerminalTarget{"T1"}}, {}}}));
  EXPECT_EQ(graph.naming_gaps, (std::vector<NamingGap>{{"n1", std::nullopt, "gap"}}));
  EXPECT_EQ(graph.issues, (std::vector<LocalIssue>{{std::nullopt, "schematic issue"}}));
}

// Fields, bindings and naming gaps come from the design source, so they survive when the schematic
// is absent. Issues are empty even though the source carries a diagnostic.
TEST(ViewConversion, WithoutSchematicThereAreNoPagesNorIssues) {
  const CompiledDefinition view = view_definition_from_compilation(design_definition()).value();
  const CompiledSchematicGraphB0& graph = std::get<DesignSource>(*view.source).schematic_graph;
  EXPECT_TRUE(graph.pages.empty());
  EXPECT_TRUE(graph.issues.empty());
  EXPECT_EQ(graph.fields.size(), 1u);
  EXPECT_EQ(graph.source_bindings.size(), 1u);
  EXPECT_EQ(graph.naming_gaps.size(), 1u);
}

TEST(ViewConversion, ASourcelessDefinitionHasFourMembers) {
  CompilationDefinition d;
  d.id = "D";
  // The net has no naming facts, yet the conversion succeeds, because there is no design source
  // that would need them.
  d.nets = {CompilationNet{"n", std::nullopt, {}, std::nullopt}};
  const CompiledDefinition view = view_definition_from_compilation(d).value();
  EXPECT_FALSE(view.source.has_value());
  auto buffer = JsonByteVec::growable();
  ASSERT_TRUE(write_json(buffer, view));
  // An absent optional is left out of the text altogether, here the source and the net's name,
  // while an empty list is still written as [].
  EXPECT_EQ(buffer.bytes(), R"({"id":"D","instances":[],"terminals":[],"nets":[{"id":"n","members":[]}]})");
}

TEST(ViewConversion, OnlyDesignSourcesNeedNamingFacts) {
  CompilationDefinition system;
  system.id = "sys";
  system.system = true;
  system.nets = {CompilationNet{"n", std::nullopt, {}, std::nullopt}};
  system.source = SystemSource{};

  CompilationDefinition design = design_definition();
  // The unnamed net stands between two named ones, so the refusal can't depend on it being the
  // first or the last.
  design.nets.push_back(CompilationNet{"n2", std::nullopt, {}, std::nullopt});
  design.nets.push_back(named_net("n3"));

  const auto converted = view_definitions_from_compilation({system, design_definition()});
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(std::get<SystemSource>(*(*converted)[0].source), SystemSource{});

  // The system definition in front converts without trouble, but the error of the second one
  // replaces the whole result; no partial list comes back.
  const auto refused = view_definitions_from_compilation({system, design});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "source-bearing net lacks naming facts");
  EXPECT_TRUE(std::holds_alternative<compile_errors::GraphContractError::Relationship>(refused.error().kind));
}

// Its three pages convert to two, the fewest with which a held page list can stand in another
// order.
CompilationDefinition paged_definition() {
  CompilationDefinition d = design_definition();
  CompilationSchematic schematic;
  schematic.pages = {page("p1", "A.SchDoc", "doc-1"), page("p2", "B.SchDoc", "doc-1"), page("p3", "C.SchDoc", "doc-2")};
  schematic.issues = {{std::nullopt, "schematic issue"}};
  d.schematic = schematic;
  return d;
}

// The definition must have a source: the optional is dereferenced unchecked, and std::get throws
// if it holds a system source.
DesignSource& design_of(CompiledDefinition& d) { return std::get<DesignSource>(*d.source); }

// A held view is the converted one only when every member is equal; one member otherwise, a row
// too many or too few, or another source makes it differ, and nothing of it is taken.
TEST(ViewConversion, AHeldViewMatchesOnlyWhenEveryMemberIsTheConvertedOne) {
  const CompilationDefinition d = paged_definition();
  const CompiledDefinition converted = view_definition_from_compilation(d).value();
  struct Case {
    const char* name;
    std::function<void(CompiledDefinition&)> change;
  };
  // Apart from the first, each change leaves the held view unequal to the converted one. Reordered
  // rows of instances or terminals count as a difference, since only pages are free in their
  // order.
  const std::vector<Case> cases = {
      {"unchanged", [](auto&) {}},
      {"id", [](auto& v) { v.id = "other"; }},
      {"instance definition ref", [](auto& v) { v.instances[0].definition_ref = "child"; }},
      {"an instance too many", [](auto& v) { v.instances.push_back({"I3", std::nullopt}); }},
      {"an instance too few", [](auto& v) { v.instances.pop_back(); }},
      {"terminal owner", [](auto& v) { v.terminals[1].instance_ref = "I1"; }},
      {"instances in another order", [](auto& v) { std::swap(v.instances[0], v.instances[1]); }},
      {"terminals in another order", [](auto& v) { std::swap(v.terminals[0], v.terminals[1]); }},
      {"every longer list in another order",
       [](auto& v) {
         // Both lists are swapped at once, so that two reordered lists together are refused just
         // as one alone is.
         std::swap(v.instances[0], v.instances[1]);
         std::swap(v.terminals[0], v.terminals[1]);
       }},
      {"net members", [](auto& v) { v.nets[0].members.clear(); }},
      {"no source", [](auto& v) { v.source.reset(); }},
      {"a system source", [](auto& v) { v.source = SystemSource{}; }},
      {"project path", [](auto& v) { design_of(v).project_path = "Other.PrjPcb"; }},
      {"component designator", [](auto& v) { design_of(v).components[0].designator = "R2"; }},
      {"a component too many", [](auto& v) { design_of(v).components.push_back({"I2", "X1"}); }},
      {"pin name", [](auto& v) { design_of(v).terminals[0].pin_name.reset(); }},
      {"compile context", [](auto& v) { design_of(v).compile_context = UnavailableCompileContext{"other"}; }},
      {"net aliases", [](auto& v) { design_of(v).net_naming[0].aliases.clear(); }},
      {"net origin", [](auto& v) { design_of(v).net_naming[0].origin = UnavailableNamingOrigin{"none"}; }},
      {"a page of another document", [](auto& v) { design_of(v).schematic_graph.pages[1].document_path = "D.SchDoc"; }},
      {"a page too many", [](auto& v) { design_of(v).schematic_graph.pages.push_back({"doc-3", "D.SchDoc", "doc-3"}); }},
      {"field context removed", [](auto& v) { design_of(v).schematic_graph.fields[0].contexts[1].removed = false; }},
      {"field context page", [](auto& v) { design_of(v).schematic_graph.fields[0].contexts[0].page_ref.reset(); }},
      {"binding page", [](auto& v) { design_of(v).schematic_graph.source_bindings[0].page_ref = "doc-2"; }},
      {"binding targets", [](auto& v) { design_of(v).schematic_graph.source_bindings[0].targets.pop_back(); }},
      {"naming gaps", [](auto& v) { design_of(v).schematic_graph.naming_gaps.clear(); }},
      {"schematic issues", [](auto& v) { design_of(v).schematic_graph.issues[0].reason = "other"; }},
  };
  for (const Case& c : cases) {
    CompiledDefinition held = converted;
    c.change(held);
    // The match gets pointers to non-const definitions, so this copy is what shows that the walk
    // itself wrote nothing.
    const CompiledDefinition before = held;
    CompiledDefinition* const views[] = {&held};
    const HeldViewMatch match = match_view_definitions(std::span(&d, 1), views).value();
    // The expected answer is computed by full equality instead of being listed per case, so the
    // match is held to the same verdict as operator==. No case merely reorders pages, hence the
    // empty list below.
    EXPECT_EQ(match.same, held == converted) << c.name;
    EXPECT_TRUE(match.reordered.empty()) << c.name;
    EXPECT_EQ(held, before) << c.name;
  }
}

// Pages held in another order still match; taking the order makes the held view the converted
// one exactly.
TEST(ViewConversion, AHeldViewMayListItsPagesInAnotherOrder) {
  const CompilationDefinition d = paged_definition();
  const CompiledDefinition converted = view_definition_from_compilation(d).value();
  CompiledDefinition held = converted;
  auto& pages = design_of(held).schematic_graph.pages;
  ASSERT_EQ(pages.size(), 2u);
  // The held list becomes doc-2, doc-1 while the conversion gives doc-1, doc-2.
  std::swap(pages[0], pages[1]);
  CompiledDefinition* const views[] = {&held};
  HeldViewMatch match = match_view_definitions(std::span(&d, 1), views).value();
  EXPECT_TRUE(match.same);
  // Finding the match must not reorder anything by itself; the held view stays unequal until
  // take_order runs.
  EXPECT_NE(held, converted);
  // The match keeps a pointer to the held page list, so `held` must stay alive and in place
  // between the match and this call.
  match.take_order();
  EXPECT_EQ(held, converted);
}

// A refusal met before any difference is the conversion's; after one, the walk has stopped.
TEST(ViewConversion, AMatchRefusesAsTheConversionDoesUntilTheViewsDiffer) {
  CompilationDefinition d = paged_definition();
  CompiledDefinition held = view_definition_from_compilation(d).value();
  // The naming is removed only after `held` was converted, so all that the walk compares before
  // the net's naming is equal and the refusal is the first thing it meets.
  d.nets[0].naming.reset();
  CompiledDefinition* const views[] = {&held};
  const auto refused = match_view_definitions(std::span(&d, 1), views);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), view_definition_from_compilation(d).error().message());
  // The id is compared before any naming, so the walk now ends at this difference and never
  // reaches the net that would be refused.
  held.id = "other";
  const auto differs = match_view_definitions(std::span(&d, 1), views);
  ASSERT_TRUE(differs.has_value());
  EXPECT_FALSE(differs->same);
}

// With several nets, whichever of a refusal and a difference comes first in the view's order
// decides, wherever else the other stands.
TEST(ViewConversion, AMatchAnswersWhatComesFirstInTheViewsOrder) {
  CompilationDefinition d = paged_definition();
  // Three nets give the walk a first, a middle and a last naming row, so a refusal and a
  // difference can be placed on either side of each other.
  d.nets = {named_net("n1"), named_net("n2"), named_net("n3")};
  const CompiledDefinition converted = view_definition_from_compilation(d).value();
  struct Case {
    const char* name;
    std::size_t unnamed;  // the net that lacks naming facts
    std::function<void(CompiledDefinition&)> change;
    bool refused;
  };
  // The walk meets instances before net naming, and net naming, row by row, before the schematic
  // fields. With net 0 unnamed and row 2 changed, row 0 refuses first; with row 0 changed and net
  // 2 unnamed, the difference at row 0 ends the walk before the refusal.
  const std::vector<Case> cases = {
      {"a difference in the first instance, the last net unnamed", 2,
       [](auto& v) { v.instances[0].id = "other"; }, false},
      {"the first net unnamed, a difference in the last net's naming", 0,
       [](auto& v) { design_of(v).net_naming[2].aliases.clear(); }, true},
      {"the first net unnamed, a difference in a field", 0,
       [](auto& v) { design_of(v).schematic_graph.fields[0].raw_value = "other"; }, true},
      {"a difference in the first net's naming, the last net unnamed", 2,
       [](auto& v) { design_of(v).net_naming[0].override_name.reset(); }, false},
      {"the middle net unnamed, nothing else differs", 1, [](auto&) {}, true},
      {"net names in another order, the last net unnamed", 2,
       [](auto& v) { std::swap(design_of(v).net_naming[0], design_of(v).net_naming[1]); }, false},
  };
  for (const Case& c : cases) {
    CompilationDefinition unnamed = d;
    // Only the compilation side loses its naming. The held view keeps three naming rows, so the
    // row count gives no early difference.
    unnamed.nets[c.unnamed].naming.reset();
    CompiledDefinition held = converted;
    c.change(held);
    CompiledDefinition* const views[] = {&held};
    const auto match = match_view_definitions(std::span(&unnamed, 1), views);
    EXPECT_EQ(!match.has_value(), c.refused) << c.name;
    // Where the walk did not refuse, it must have stopped at a difference, so a result is never a
    // match in these cases.
    if (match) {
      EXPECT_FALSE(match->same) << c.name;
    }
  }
}

// Held net rows in another order, or one differing anywhere among several, make the view differ.
TEST(ViewConversion, EveryRowOfALongerListIsCompared) {
  CompilationDefinition d = paged_definition();
  // Three rows are needed so that a change can sit in the middle, and so that swapping the outer
  // two leaves the middle row equal.
  d.nets = {named_net("n1"), named_net("n2"), named_net("n3")};
  const CompiledDefinition converted = view_definition_from_compilation(d).value();
  const std::vector<std::function<void(CompiledDefinition&)>> changes = {
      [](auto& v) { std::swap(v.nets[0], v.nets[2]); },
      [](auto& v) { v.nets[1].name = "other"; },
      [](auto& v) { design_of(v).net_naming[1].net_ref = "n4"; },
      [](auto& v) { std::swap(design_of(v).net_naming[0], design_of(v).net_naming[2]); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    CompiledDefinition held = converted;
    changes[i](held);
    CompiledDefinition* const views[] = {&held};
    EXPECT_FALSE(match_view_definitions(std::span(&d, 1), views).value().same) << i;
  }
  // An unchanged copy of the same three-net view must match; otherwise the negative answers above
  // could have a cause other than the changes.
  CompiledDefinition held = converted;
  CompiledDefinition* const views[] = {&held};
  EXPECT_TRUE(match_view_definitions(std::span(&d, 1), views).value().same);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_view
