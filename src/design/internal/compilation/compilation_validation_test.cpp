/*
 * Checks validate_compilation and the functions around it by feeding them variations of one small
 * compilation from the test support. A typical test builds a fresh copy, changes it or narrows the
 * limits, and compares the outcome as plain text, so the exact message and the order in which
 * rules are tried are both fixed here. The later tests compare two routes to the same result: the
 * proved length kept or dropped, the text checked while written or read whole, an earlier view
 * taken over or derived again. The last ones work on the source index and the row indexes
 * directly, where positions and addresses show how a lookup was served.
 */
#include "design/compilation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/compilation/compilation_lookups.hpp"
#include "design/internal/compilation/compilation_test_support.hpp"
#include "design/internal/compilation/compilation_validation.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using K = jo::SchematicObjectKind;
using testing::compilation_source;
using testing::design_definition;
using testing::realized;
using testing::record_key;
using testing::small_compilation;

// Folds success and refusal into one string, so a table can list "ok" beside refusal messages. The
// compilation is taken by value: a caller may move a throwaway one in, or pass a named one and go
// on using it afterwards. The validated result is dropped, so a test that needs the view or the
// kept length calls validate_compilation itself.
std::string validate(CompilationC0 c, const project::ContractLimits& limits = {}) {
  auto r = validate_compilation(std::move(c), limits);
  return r ? "ok" : r.error().message();
}

TEST(CompilationValidation, RendersRereadsAndDerivesItsView) {
  auto validated = validate_compilation(small_compilation(), {});
  ASSERT_TRUE(validated) << validated.error().message();
  // The argument was moved into the validation, so the result is compared with a newly built
  // compilation. Equality here means that validating hands the compilation back unchanged.
  EXPECT_EQ(validated->compilation, small_compilation());
  EXPECT_FALSE(validated->retained_sources);
  const auto& view = validated->view.view;
  ASSERT_EQ(view.definitions.size(), 1u);
  EXPECT_EQ(view.definitions[0].id, "design");
  // The realized page of the issue is named by its physical document key.
  ASSERT_EQ(view.issues.size(), 1u);
  EXPECT_EQ(view.issues[0].page_ref, "PD1");

  // The text is rendered once under default limits so that its own size can serve as the ceiling
  // below; the boundary then follows the support data when that data changes.
  const std::string output = render_compilation_c0_output(validated->compilation, {}).value();
  EXPECT_TRUE(output.starts_with(R"({"schema":"norvex_tembly.compilation.c0","root_definition_ref":"design",)"));
  project::ContractLimits tight;
  // The output ceiling is inclusive: a text of exactly max_output_bytes is written, and with the
  // ceiling one byte lower the same text is refused.
  tight.max_output_bytes = output.size();
  EXPECT_EQ(render_compilation_c0_output(validated->compilation, tight).value(), output);
  tight.max_output_bytes = output.size() - 1;
  EXPECT_EQ(render_compilation_c0_output(validated->compilation, tight).error().message(),
            "output_too_large at <root>: JSON byte limit exceeded");
  // Resetting the limits takes the output ceiling out of play. The input ceiling then applies to
  // the text that the validation writes for itself, although the caller passed in a structure and
  // no text, and its refusal starts with input_too_large instead of output_too_large.
  tight = {};
  tight.max_input_bytes = output.size() - 1;
  EXPECT_EQ(validate(small_compilation(), tight), "input_too_large at <root>: JSON byte limit exceeded");
}

// Fixes what the totals count and when they are compared. A limit equal to the total passes and
// one below it refuses, and the message names /definitions whichever collection went over.
TEST(CompilationValidation, CountsCollectionsAgainstTheContract) {
  project::ContractLimits limits;
  // The terminal ceiling covers drawn contacts as well as the definitions' terminals, so it is the
  // three contacts that decide here: 3 passes, 2 is refused.
  limits.max_terminals = 3;  // three contacts
  EXPECT_EQ(validate(small_compilation(), limits), "ok");
  limits.max_terminals = 2;
  EXPECT_EQ(validate(small_compilation(), limits),
            "collection_limit at /definitions: compilation collection exceeds limit");
  // Parameter pairs are counted over every place that holds them.
  limits = {};
  limits.max_parameter_pairs = 1;
  EXPECT_EQ(validate(small_compilation(), limits), "ok");
  // One pair is added on a drawn body while the instance keeps its own, so the total goes from 1
  // to 2 and passes the ceiling of 1, although no single place holds more than one pair.
  CompilationC0 c = small_compilation();
  realized(c).bodies[0].authored.parameters = jo::StringMap::from_entries({{"A", "1"}});
  EXPECT_EQ(validate(std::move(c), limits), "collection_limit at /definitions: compilation collection exceeds limit");
  // The totals are the first of the invariants, which come after the view: a view that cannot be
  // derived is refused first, and any later invariant only after the totals.
  limits = {};
  limits.max_terminals = 2;
  // Two faults are present at once: three contacts against a ceiling of 2, and an issue that names
  // page PG1 without an owner. The message about the page shows that deriving the view comes
  // before the totals.
  c = small_compilation();
  c.issues = {{std::nullopt, std::nullopt, "PG1", "r"}};
  EXPECT_EQ(validate(std::move(c), limits), "realized issue page has no owner");
  // The same compilation is validated twice. The first call passes a copy under default limits and
  // proves that the empty designation is refused by itself; the second adds the ceiling of 2 and
  // shows the totals being reported ahead of it.
  c = small_compilation();
  design_definition(c).terminals[0].pin->hardware_designation.clear();
  EXPECT_EQ(validate(c), "empty pin hardware designation");
  EXPECT_EQ(validate(std::move(c), limits), "collection_limit at /definitions: compilation collection exceeds limit");
}

// Every place that holds parameter pairs or aliases adds to its total: one more pair or alias in
// any of them passes a ceiling the small compilation just meets. A net's aliases are counted by
// the view's admission too, which refuses them first.
TEST(CompilationValidation, CountsEveryPlaceThatHoldsParametersOrAliases) {
  // Gives a map with the single pair P=1. Assigned to a place that held no pair, it raises the
  // total by exactly one, which is enough to pass a ceiling of 1.
  const auto one_pair = [] { return jo::StringMap::from_entries({{"P", "1"}}); };
  // One place to try. The aliases flag selects which of the two ceilings is set to 1, and refusal
  // has a default because the places share one message, with the net's aliases as the exception.
  struct Case {
    const char* place;
    bool aliases;
    std::function<void(CompilationC0&)> add;
    const char* refusal = "collection_limit at /definitions: compilation collection exceeds limit";
  };
  const Case cases[] = {
      {"project", false, [&](CompilationC0& c) { design_definition(c).project->parameters = one_pair(); }},
      {"variant", false, [&](CompilationC0& c) { design_definition(c).variants[0].parameters = one_pair(); }},
      {"variant change", false,
       [&](CompilationC0& c) {
         // The change targets U1, an instance that exists, so the target lookup has nothing to
         // refuse and the pair it carries is what the case measures.
         jo::VariantChange change;
         change.instance_ref = "U1";
         change.parameters = one_pair();
         design_definition(c).variants[0].changes = {change};
       }},
      {"board placement", false,
       [&](CompilationC0& c) {
         // The placement is otherwise complete: it is bound to U1 and sits on a board with a path.
         // Assigning the list replaces the boards that were there, so the new path cannot clash
         // with an earlier one.
         jo::BoardPlacement placement;
         placement.designator = "U1";
         placement.parameters = one_pair();
         placement.instance_binding = jo::ExactInstance{"U1"};
         jo::AvailableBoard board;
         board.document_path = "x/b.PcbDoc";
         board.placements = {placement};
         design_definition(c).boards = {board};
       }},
      {"body", false, [&](CompilationC0& c) { realized(c).bodies[0].authored.parameters = one_pair(); }},
      {"instance", false,
       [&](CompilationC0& c) {
         // This assignment replaces the instance's map instead of adding to it, so it must list
         // two pairs. With P alone the total would stay at 1 and the ceiling would not be passed.
         design_definition(c).instances[0].component->base.parameters =
             jo::StringMap::from_entries({{"Value", "10k"}, {"P", "1"}});
       }},
      {"island", true, [](CompilationC0& c) { realized(c).local_islands[0].aliases = {"OTHER"}; }},
      {"net", true, [](CompilationC0& c) { design_definition(c).nets[0].naming->aliases.push_back("OTHER"); },
       "collection_limit at /definitions: aliases count exceeds limit"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.place);
    project::ContractLimits limits;
    // The small compilation holds one pair (its instance's) and one alias (its net's).
    (test.aliases ? limits.max_aliases : limits.max_parameter_pairs) = 1;
    // Repeated for each place, this shows that the unchanged compilation meets the ceiling of 1
    // exactly. The refusal that follows can then come only from the one pair or alias added by the
    // case.
    EXPECT_EQ(validate(small_compilation(), limits), "ok");
    CompilationC0 c = small_compilation();
    test.add(c);
    EXPECT_EQ(validate(std::move(c), limits), test.refusal);
  }
}

// Names the pin's body, and the terminal's instance, by the rows' own copies of their ids, as the
// realization does: rows that follow them and copy those refs name them by one copy, in a run.
void share_row_copies(CompilationC0& c) {
  // Call this before copying a contact or terminal row in a case. The copied row then carries the
  // same shared ref, which is the situation those cases are about; copying first would leave the
  // new row with the older ref.
  auto& d = design_definition(c);
  d.terminals[0].instance_ref = core::SharedText(d.instances[0].id);
  realized(c).contacts[0].body_ref = realized(c).bodies[0].id;
}

// One table row per broken rule. The message is that of the first check to fail, so a mutation has
// to leave everything checked earlier in order; that is why many cases add a definition, an
// instance or a net that looks unrelated. Rows expecting "ok" are the near misses, which keep a
// rule from growing too strict.
TEST(CompilationValidation, RefusesEachBrokenRule) {
  // The name appears only when an expectation fails. The mutation receives a fresh small
  // compilation, so no case depends on one listed before it.
  struct Case {
    const char* name;
    std::function<void(CompilationC0&)> mutate;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"realized page without owner", [](auto& c) { c.issues = {{std::nullopt, std::nullopt, "PG1", "r"}}; },
       "realized issue page has no owner"},
      {"realized page unknown", [](auto& c) { c.issues[0].realized_page_ref = "PG9"; }, "realized page unavailable"},
      {"system kind with design source", [](auto& c) { design_definition(c).system = true; },
       "source kind contradicts definition kind"},
      {"composite with component",
       [](auto& c) {
         // The child definition is added so that S1 has something to refer to. What remains wrong
         // is that S1 refers to a child and carries component facts at the same time.
         jo::CompilationDefinition child;
         child.id = "child";
         c.definitions.push_back(child);
         design_definition(c).instances.push_back({"S1", "child", jo::KnownComponent{}});
       },
       "composite instance carries component facts"},
      {"physical instance without facts", [](auto& c) { design_definition(c).instances[0].component.reset(); },
       "source-bearing physical instance lacks component facts"},
      {"pin without owner", [](auto& c) { design_definition(c).terminals[0].instance_ref.reset(); },
       "pin facts require physical instance ownership"},
      {"terminal without pin", [](auto& c) { design_definition(c).terminals[0].pin.reset(); },
       "source-bearing terminal lacks pin facts"},
      {"empty hardware designation",
       [](auto& c) { design_definition(c).terminals[0].pin->hardware_designation = ""; },
       "empty pin hardware designation"},
      {"empty variant name", [](auto& c) { design_definition(c).variants[0].name = ""; },
       "empty or duplicate variant name"},
      {"duplicate variant target before lookup",
       [](auto& c) { design_definition(c).variants[0].changes = {{"X", false}, {"X", true}}; }, "duplicate variant target"},
      {"variant target unknown", [](auto& c) { design_definition(c).variants[0].changes = {{"X", false}}; },
       "physical instance unavailable"},
      // The drawn pin K1's terminal: refused before the drawing is checked, the view's structural
      // graph first.
      {"drawn pin's terminal on a composite instance",
       [](auto& c) {
         // Unlike the earlier composite case, S1 carries no component facts here, so that rule
         // stays satisfied. Moving T1 from U1 to S1 then leaves a physical terminal owned by a
         // composite instance.
         jo::CompilationDefinition child;
         child.id = "child";
         c.definitions.push_back(child);
         design_definition(c).instances.push_back({"S1", "child", std::nullopt});
         design_definition(c).terminals[0].instance_ref = "S1";
       },
       "physical terminal cannot be owned by a composite instance"},
      {"unknown selected variant", [](auto& c) { design_definition(c).selected_variant = "Other"; },
       "unknown selected variant"},
      {"non-finite placement",
       [](auto& c) {
         jo::AvailableBoard board;
         // The path differs from x/b.PcbDoc, which the duplicate board case repeats, so the new
         // board is accepted as a board and the NaN rotation is what gets refused.
         board.document_path = "x/c.PcbDoc";
         jo::BoardPlacement p;
         // A single non-finite number is enough. The binding to U1 below is exact and valid, so
         // the placement has no other reason to be refused.
         p.rotation = core::JsonNumber::from_float(std::nan(""));
         p.instance_binding = jo::ExactInstance{"U1"};
         board.placements = {p};
         design_definition(c).boards.push_back(board);
       },
       "non-finite board coordinate"},
      {"duplicate board",
       [](auto& c) {
         jo::AvailableBoard board;
         // The board is empty apart from its path. Being the second board with x/b.PcbDoc
         // suffices, whatever placements either board holds.
         board.document_path = "x/b.PcbDoc";
         design_definition(c).boards.push_back(board);
       },
       "duplicate board document path"},
      {"empty coverage reason",
       [](auto& c) { std::get<jo::CoverageIssue>(design_definition(c).issues[0]).reason = ""; }, "empty coverage reason"},
      {"admission of an admitted body",
       [](auto& c) {
         // C1 is the component that the drawn body already comes from, so an issue saying it was
         // not admitted contradicts the body. The admission cases below name C9, which no body
         // uses, to get past this rule.
         design_definition(c).issues.push_back(jo::ComponentAdmissionIssue{
             "not admitted", "PD1", {{"PD1", jo::ObservedExact{record_key(K::Component, "C1")}}}, {}});
       },
       "component admission duplicates admitted body"},
      {"admission evidence of a pin",
       [](auto& c) {
         // The evidence is of kind Pin, while an admission issue may rest only on component
         // records. The key P9 belongs to no body, so the kind is what decides.
         design_definition(c).issues.push_back(jo::ComponentAdmissionIssue{
             "not admitted", "PD1", {{"PD1", jo::ObservedExact{record_key(K::Pin, "P9")}}}, {}});
       },
       "component admission source requires component evidence"},
      {"admission on another document",
       [](auto& c) {
         // The issue and its source body agree on PD2. The contradiction lies in the record key,
         // whose document is left at the default of record_key and is not the one PD2 stands for.
         design_definition(c).issues.push_back(jo::ComponentAdmissionIssue{
             "not admitted", "PD2", {{"PD2", jo::ObservedExact{record_key(K::Component, "C9")}}}, {}});
       },
       "admission body source document contradicts represented physical context"},
      {"duplicate exact admission claim",
       [](auto& c) {
         // The same claim stands twice inside one admission. The next case spreads it over two
         // admissions and gets the same message, so uniqueness holds across the definition's
         // admissions and not just within one.
         const jo::SourceBody body{"PD1", jo::ObservedExact{record_key(K::Component, "C9")}};
         design_definition(c).issues.push_back(jo::ComponentAdmissionIssue{"not admitted", "PD1", {body, body}, {}});
       },
       "duplicate exact component admission claim"},
      {"duplicate exact admission claim by two admissions",
       [](auto& c) {
         for (int copy = 0; copy < 2; ++copy) {
           design_definition(c).issues.push_back(jo::ComponentAdmissionIssue{
               "not admitted", "PD1", {{"PD1", jo::ObservedExact{record_key(K::Component, "C9")}}}, {}});
         }
       },
       "duplicate exact component admission claim"},
      {"realized pages conflict",
       [](auto& c) { realized(c).pages[1].physical_document_key = "PD1"; },
       "physical context has conflicting source documents"},
      {"page is its own parent",
       [](auto& c) {
         // Making PG2 its own parent also changes the document its sheet symbol must lie on. The
         // symbol is therefore moved to b.SchDoc, the document of PG2; left on the other document
         // it would be foreign evidence, and the cycle would not be the only thing wrong.
         realized(c).pages[1].parent->page_ref = "PG2";
         realized(c).pages[1].parent->sheet_symbol = jo::ObservedExact{record_key(K::SheetSymbol, "SS1", "b.SchDoc")};
       },
       "realized page parent cycle"},
      {"sheet symbol on another document",
       [](auto& c) {
         // The parent stays as it was, and only the sheet symbol is moved to b.SchDoc. A symbol
         // has to lie on the document of the parent page, not on that of the child page it opens.
         realized(c).pages[1].parent->sheet_symbol = jo::ObservedExact{record_key(K::SheetSymbol, "SS1", "b.SchDoc")};
       },
       "source evidence belongs to foreign document"},
      {"body kind", [](auto& c) { realized(c).bodies[0].source = jo::ObservedExact{record_key(K::Pin, "C1")}; },
       "source evidence record kind contradicts role"},
      {"body binding ambiguous",
       [](auto& c) { realized(c).bodies[0].instance_binding = jo::Ambiguous{"two"}; },
       "non-exact realization binding contradicts provider source index"},
      {"body binding elsewhere",
       [](auto& c) {
         // U2 is added first so that the binding resolves; an unknown instance would be refused as
         // "physical instance unavailable". The target then exists but is not the one the source
         // index gives for the body's component.
         design_definition(c).instances.push_back({"U2", std::nullopt, jo::KnownComponent{}});
         realized(c).bodies[0].instance_binding = jo::ExactInstance{"U2"};
       },
       "precise realization target disagrees with provider source index"},
      {"port with a terminal",
       [](auto& c) { realized(c).contacts[2].terminal_binding = jo::ExactTerminal{"T1"}; },
       "interface contact requires not-applicable physical terminal binding"},
      {"sheet entry with a body", [](auto& c) { realized(c).contacts[1].body_ref = "B1"; },
       "contact body/page ownership mismatch"},
      {"empty terminal reason", [](auto& c) { realized(c).contacts[0].terminal_binding = jo::Unresolved{""}; },
       "empty unresolved terminal reason"},
      {"a second pin of the body, by its copy, on another page",
       [](auto& c) {
         // The order matters: the refs are shared first, and the contact is copied afterwards, so
         // K4 names body B1 by the same copy as K1. A body ref equal to the one just seen must not
         // spare the row its page check.
         share_row_copies(c);
         auto& contacts = realized(c).contacts;
         jo::SchematicContact second = contacts[0];
         second.id = "K4";
         // Body B1 is drawn on PG1, so a contact of it on PG2 breaks the ownership rule. The
         // source is moved to b.SchDoc to suit the new page, and the terminal is left unresolved
         // with a reason, which leaves the page as the mismatch.
         second.page_ref = "PG2";
         second.source = testing::unavailable_evidence("b.SchDoc", K::Pin);
         second.terminal_binding = jo::Unresolved{"open"};
         contacts.push_back(std::move(second));
       },
       "contact body/page ownership mismatch"},
      {"a second terminal of the instance, by its copy, without its pin",
       [](auto& c) {
         share_row_copies(c);
         auto& terminals = design_definition(c).terminals;
         // T2 has the same owner copy as T1, but the hardware designation in its pin facts is
         // empty. An owner already found for the row before does not excuse this row from its own
         // pin checks.
         terminals.push_back({"T2", terminals[0].instance_ref, jo::CompilationPin{"", "B", "Passive"}});
       },
       "empty pin hardware designation"},
      {"contact in two islands",
       [](auto& c) { realized(c).local_islands.push_back({"L2", "PG1", "", "", {}, {"K1"}, jo::Unresolved{"open"}}); },
       "contact belongs to several local islands"},
      {"contact twice in an island", [](auto& c) { realized(c).local_islands[0].contact_refs.push_back("K1"); },
       "duplicate island contact"},
      {"empty contact in an island", [](auto& c) { realized(c).local_islands[0].contact_refs.push_back(""); },
       "duplicate island contact"},
      {"contact twice in a large island",
       [](auto& c) {
         // Twenty more refs make the island long, so the repeat is also tried on a list well
         // beyond the usual size. X0 to X19 name no contact, yet the repeated X3 is what is
         // refused: an island's refs are tested for repeats before they are looked up.
         auto& refs = realized(c).local_islands[0].contact_refs;
         for (int i = 0; i < 20; ++i) refs.push_back("X" + std::to_string(i));
         refs.push_back("X3");
       },
       "duplicate island contact"},
      {"empty contact in a large island",
       [](auto& c) {
         // The same long list, ending in an empty ref instead of a repeated one. An empty ref is
         // reported with the duplicate message even when it occurs once, in a long island as in a
         // short one.
         auto& refs = realized(c).local_islands[0].contact_refs;
         for (int i = 0; i < 20; ++i) refs.push_back("X" + std::to_string(i));
         refs.push_back("");
       },
       "duplicate island contact"},
      {"island on another page",
       [](auto& c) { realized(c).local_islands[0].contact_refs.push_back("K3"); }, "local island contact on foreign page"},
      {"island naming no contact",
       [](auto& c) { realized(c).local_islands[0].contact_refs.push_back("K9"); }, "local island contact unavailable"},
      {"repeat after a ref naming no contact",
       [](auto& c) {
         // K9 is unknown and stands before the repeated K2, but the repeat is still what is
         // refused. The test for repeats therefore covers the island's whole list before the first
         // lookup is reported.
         auto& refs = realized(c).local_islands[0].contact_refs;
         refs.push_back("K9");
         refs.push_back("K2");
       },
       "duplicate island contact"},
      {"contact in a later island after one naming no contact",
       [](auto& c) {
         // Across islands the order is different. L1 is finished, its unknown K9 included, before
         // L2 is looked at, so K1 being in two islands is not reached.
         realized(c).local_islands[0].contact_refs.push_back("K9");
         realized(c).local_islands.push_back({"L2", "PG1", "", "", {}, {"K1"}, jo::Unresolved{"open"}});
       },
       "local island contact unavailable"},
      {"island net lacks terminal",
       [](auto& c) {
         // N2 has no members, so the island's net resolves but does not hold T1, the terminal of
         // the island's pin K1. Without adding N2 the binding would name an unknown net, which is
         // another fault.
         design_definition(c).nets.push_back({"N2", std::nullopt, {}, design_definition(c).nets[0].naming});
         realized(c).local_islands[0].net_binding = jo::ExactNet{"N2"};
       },
       "local island net lacks exact contact terminal"},
      {"island net, its contact's terminal in no net",
       [](auto& c) { design_definition(c).nets[0].members.clear(); },
       "local island net lacks exact contact terminal"},
      // The island check takes a terminal's net as its only one: a second is refused before.
      {"terminal in two nets",
       [](auto& c) {
         design_definition(c).nets.push_back(
             {"N2", std::nullopt, {jo::StructuralTerminalMember{"T1"}}, design_definition(c).nets[0].naming});
       },
       "terminal belongs to multiple resolved nets"},
      {"interface on its field's net",
       [](auto& c) {
         // Contact K2 is given an exact source so that the source index has something to say about
         // it. The field row puts SE1 on net N1 in PD1, and island L1 is bound to N1 as well, so
         // the two agree.
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).fields = {
             {record_key(K::SheetEntry, "SE1"), jo::SourceFieldName::Name, "IN", {{"PD1", "N1", "IN", false}}}};
       },
       "ok"},
      {"interface off its field's net",
       [](auto& c) {
         // The same setup with the field on N2 while the island stays on N1. N2 is added to the
         // definition so that the disagreement is between two nets that exist.
         design_definition(c).nets.push_back({"N2", std::nullopt, {}, design_definition(c).nets[0].naming});
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).fields = {
             {record_key(K::SheetEntry, "SE1"), jo::SourceFieldName::Name, "IN", {{"PD1", "N2", "IN", false}}}};
       },
       "local island contradicts active interface source nets"},
      {"interface field removed there",
       [](auto& c) {
         // The net differs as in the case before, but the last member of the occurrence is now
         // true, marking the field as removed in PD1. A removed occurrence places no demand on the
         // island, so the compilation is accepted.
         design_definition(c).nets.push_back({"N2", std::nullopt, {}, design_definition(c).nets[0].naming});
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).fields = {
             {record_key(K::SheetEntry, "SE1"), jo::SourceFieldName::Name, "IN", {{"PD1", "N2", "IN", true}}}};
       },
       "ok"},
      {"interface bound to its island's net",
       [](auto& c) {
         // Here the evidence is a source binding and not a field. Its target is net N1, the net of
         // the island that holds K2, so it agrees.
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).source_bindings.push_back(
             {record_key(K::SheetEntry, "SE1"), "PD1", {jo::LocalNetTarget{"N1"}}, {}});
       },
       "ok"},
      {"interface bound to the part on its island's net",
       [](auto& c) {
         // The binding names a part, not a net. U1 owns T1 and T1 is a member of N1, so the part
         // reaches the island's net through its terminal and the binding counts as agreeing.
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).source_bindings.push_back(
             {record_key(K::SheetEntry, "SE1"), "PD1", {jo::LocalInstanceTarget{"U1"}}, {}});
       },
       "ok"},
      {"interface bound to another net",
       [](auto& c) {
         // A binding to a net is held to the same rule as a field: N2 exists, but the island is
         // bound to N1.
         design_definition(c).nets.push_back({"N2", std::nullopt, {}, design_definition(c).nets[0].naming});
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         compilation_source(c).source_bindings.push_back(
             {record_key(K::SheetEntry, "SE1"), "PD1", {jo::LocalNetTarget{"N2"}}, {}});
       },
       "local island contradicts active interface source nets"},
      {"interface bound to no net",
       [](auto& c) {
         realized(c).contacts[1].source = jo::ObservedExact{record_key(K::SheetEntry, "SE1")};
         // A binding row with an empty target list is not the same as having no row. The field
         // cases above add no row for SE1 and one of them passes, whereas a row that leads to no
         // net contradicts an island bound to one.
         compilation_source(c).source_bindings.push_back({record_key(K::SheetEntry, "SE1"), "PD1", {}, {}});
       },
       "local island contradicts active interface source nets"},
      {"body's binding naming two parts",
       [](auto& c) {
         // The body still names U1 exactly, but its component's binding row now lists both U1 and
         // U2. With two candidates the source index no longer supports a precise target, even
         // though U1 is among them.
         design_definition(c).instances.push_back({"U2", std::nullopt, jo::KnownComponent{}});
         compilation_source(c).source_bindings[0].targets.push_back(jo::LocalInstanceTarget{"U2"});
       },
       "precise realization target disagrees with provider source index"},
      {"two pages each the other's parent",
       [](auto& c) {
         // PG2 already has PG1 as its parent, so this closes a loop of two pages. The symbol SS2
         // lies on b.SchDoc, the document of PG2, so the new link is sound in itself and only the
         // cycle is refused.
         realized(c).pages[0].parent =
             jo::PageParent{"PG2", jo::ObservedExact{record_key(K::SheetSymbol, "SS2", "b.SchDoc")}};
       },
       "realized page parent cycle"},
      {"duplicate hierarchy link", [](auto& c) { realized(c).hierarchy_links.push_back({"K2", "K3"}); },
       "duplicate hierarchy link"},
      // The first link of a repeated pair is checked as any other; the repeat is refused in its
      // place among the links.
      {"repeated link to an unknown contact",
       [](auto& c) { realized(c).hierarchy_links = {{"K2", "K9"}, {"K2", "K9"}}; }, "child hierarchy contact unavailable"},
      {"repeated link after a broken one",
       [](auto& c) { realized(c).hierarchy_links = {{"K2", "K3"}, {"K2", "K9"}, {"K2", "K3"}}; },
       "child hierarchy contact unavailable"},
      {"links whose contacts join into the same text",
       [](auto& c) { realized(c).hierarchy_links = {{"K2", "K3"}, {"K2K", "3"}}; },
       "parent hierarchy contact unavailable"},
      {"link roles reversed", [](auto& c) { realized(c).hierarchy_links = {{"K3", "K2"}}; },
       "hierarchy link requires source interfaces"},
      {"unknown link contact", [](auto& c) { realized(c).hierarchy_links = {{"K2", "K9"}}; },
       "child hierarchy contact unavailable"},
      {"repeated page", [](auto& c) { realized(c).pages.push_back(realized(c).pages[1]); }, "duplicate realized page"},
      {"unnamed page", [](auto& c) { realized(c).pages[1].id = ""; }, "duplicate realized page"},
      {"unnamed body", [](auto& c) { realized(c).bodies[0].id = ""; }, "duplicate drawn body"},
      {"unnamed contact", [](auto& c) { realized(c).contacts[1].id = ""; }, "duplicate drawn contact"},
      {"unnamed island", [](auto& c) { realized(c).local_islands[0].id = ""; }, "duplicate local island"},
      {"repeated contact", [](auto& c) { realized(c).contacts[2].id = "K1"; }, "duplicate drawn contact"},
      {"repeated island",
       [](auto& c) { realized(c).local_islands.push_back({"L1", "PG2", "", "", {}, {}, jo::Unresolved{"open"}}); },
       "duplicate local island"},
      {"issue on another document",
       [](auto& c) { c.issues[0].source->source_key = record_key(K::Pin, "P1", "b.SchDoc"); },
       "realized issue source/page ownership mismatch"},
      {"issue net unknown",
       [](auto& c) {
         c.issues.push_back({std::nullopt, jo::NetOccurrence{{}, "N9"}, std::nullopt, "r"});
       },
       "net unavailable in definition scope"},
  };
  // Each case starts from a new small compilation, and EXPECT is used instead of ASSERT, so one
  // wrong message does not hide the results of the remaining cases.
  for (const Case& c : cases) {
    CompilationC0 compilation = small_compilation();
    c.mutate(compilation);
    EXPECT_EQ(validate(std::move(compilation)), c.message) << c.name;
  }
}

// The compile writes the text its validation proved once more, only to print it, into a buffer of
// the length the validation kept: a validation that keeps it refuses exactly what one that drops
// it refuses, at the same point, the kept length is that of the rendered text, and the text taken
// for the output is what rendering the compilation gives, under the same output ceiling.
// The realization names an island's contacts by the contacts' own copies of their ids, mostly in
// the contacts' order: the islands are refused as they are when the refs are texts made apart.
TEST(CompilationValidation, ChecksIslandsNamingContactsByTheirOwnCopies) {
  struct Case {
    const char* name;
    // Positions refer to the contacts of the small compilation: 0 is K1 and 1 is K2, both on PG1,
    // and 2 is K3 on PG2. For example, {0, 1, 0} becomes the refs K1, K2, K1.
    std::vector<std::vector<std::size_t>> islands;  // each island's contacts, by position, on PG1
    const char* message;
  };
  const Case cases[] = {
      {"in order", {{0, 1}}, "ok"},
      {"out of order", {{1, 0}}, "ok"},
      {"each in its own island", {{0}, {1}}, "ok"},
      {"repeated in an island", {{0, 1, 0}}, "duplicate island contact"},
      {"repeated right after itself", {{0, 0}}, "duplicate island contact"},
      {"in two islands", {{0, 1}, {0}}, "contact belongs to several local islands"},
      {"in two islands, the later first", {{1}, {0, 1}}, "contact belongs to several local islands"},
      {"one on another page", {{0, 1, 2}}, "local island contact on foreign page"},
  };
  for (const Case& c : cases) {
    CompilationC0 compilation = small_compilation();
    auto& schematic = realized(compilation);
    // The existing island is removed because it already holds K1 and K2. Left in place, it would
    // make the new islands share contacts with it and would also take the id L1.
    schematic.local_islands.clear();
    for (std::size_t i = 0; i < c.islands.size(); ++i) {
      std::vector<core::SharedText> refs;
      // The ref is copied from the contact's own id and not built from a literal, which is what
      // sets this test apart from the island cases in the table above.
      for (std::size_t at : c.islands[i]) refs.push_back(schematic.contacts[at].id);
      // The first island is bound to N1 and later ones are left open with a reason, so a second
      // island raises no question about its net and the contact lists decide the outcome.
      const jo::NetBinding binding = i == 0 ? jo::NetBinding(jo::ExactNet{"N1"}) : jo::NetBinding(jo::Unresolved{"open"});
      schematic.local_islands.push_back({"L" + std::to_string(i + 1), "PG1", "", "", {}, std::move(refs), binding});
    }
    EXPECT_EQ(validate(std::move(compilation)), c.message) << c.name;
  }
}

// The realization names a pin's terminal by the terminal's own copy of its id, mostly in the
// terminals' order: a pin is refused as it is when its ref is a text made apart, and a terminal id
// repeated is refused before any pin is checked.
TEST(CompilationValidation, ChecksPinsNamingTerminalsByTheirOwnCopies) {
  struct Terminal {
    const char* id;
    const char* instance;  // none: a terminal without a physical instance
  };
  struct Case {
    const char* name;
    // T1 is at position 0, so the terminals listed here start at position 1. With T8 and T9 added,
    // pins {2, 1} name T9 first and T8 second.
    std::vector<Terminal> terminals;  // after T1
    std::vector<std::size_t> pins;    // each new pin's terminal, by position, named by its copy
    const char* message;
  };
  const Case cases[] = {
      {"in order", {{"T8", "U1"}, {"T9", "U1"}}, {1, 2}, "ok"},
      {"out of order", {{"T8", "U1"}, {"T9", "U1"}}, {2, 1}, "ok"},
      {"one twice", {{"T8", "U1"}}, {1, 1}, "ok"},
      {"the later of a repeated id", {{"T7", nullptr}, {"T8", "U1"}, {"T7", "U1"}}, {2, 3},
       "empty or duplicate structural identity"},
      {"one without a physical instance", {{"T8", "U1"}, {"T7", nullptr}}, {1, 2}, "drawn pin requires physical terminal"},
      {"of another instance than its body", {{"T8", "U1"}, {"T9", "U2"}}, {1, 2},
       "contact terminal contradicts body instance"},
  };
  for (const Case& c : cases) {
    CompilationC0 compilation = small_compilation();
    auto& d = design_definition(compilation);
    // U2 is added in each case but used in one, where a terminal belongs to U2 while the drawn pin
    // belongs to body B1 of U1. An extra instance that nothing refers to does not affect the
    // others.
    d.instances.push_back({"U2", std::nullopt, jo::KnownComponent{}});
    for (const Terminal& t : c.terminals) {
      std::optional<core::SharedText> instance;
      if (t.instance) instance = core::SharedText(t.instance);
      std::optional<jo::CompilationPin> pin;
      // Pin facts are given only together with an instance, since pin facts without an owner are
      // refused by a rule of their own. The terminal without an instance thus gets as far as the
      // check of the drawn pin that names it.
      if (t.instance) pin = jo::CompilationPin{"9", "P", "Passive"};
      d.terminals.push_back({t.id, instance, pin});
    }
    auto& contacts = realized(compilation).contacts;
    for (std::size_t i = 0; i < c.pins.size(); ++i) {
      // The new pins differ only in id and terminal. They share page PG1 and body B1 and have a
      // source on a.SchDoc, so a refusal can be traced to the terminal named. The terminal id is
      // copied from its row after the terminals are complete, so a position finds the intended
      // row.
      contacts.push_back({"KP" + std::to_string(i), "PG1", testing::unavailable_evidence("a.SchDoc", K::Pin), "B1",
                          jo::ContactRole::ComponentPin, "P", "9", jo::ExactTerminal{d.terminals[c.pins[i]].id}});
    }
    EXPECT_EQ(validate(std::move(compilation)), c.message) << c.name;
  }
}

// The ids of the bodies, contacts and islands are indexed by the walks that check those rows: a
// repeated or empty id is still refused before every check that comes after it, wherever in the
// lists the rows that fail lie, and the first of two other failures is still the one refused.
// (A schematic issue without a reason is refused by the view first, so it is not among them.)
TEST(CompilationValidation, RefusesARepeatedDrawnIdBeforeTheChecksAfterIt) {
  using Mutation = std::function<void(CompilationC0&)>;
  // The mutations come in two kinds: those that make a row fail its own check, such as this
  // unknown instance U9, and those that repeat or empty an id. Pairing one of each shows which
  // kind is reported first.
  const Mutation body_fails = [](auto& c) { realized(c).bodies[0].instance_binding = jo::ExactInstance{"U9"}; };
  const Mutation first_contact_fails = [](auto& c) { realized(c).contacts[0].body_ref = core::SharedText("B9"); };
  const Mutation page_fails = [](auto& c) { realized(c).pages[1].physical_document_key = "PD1"; };
  // The second L1 is empty, open and on the other page, so apart from its id it gives nothing to
  // refuse.
  const Mutation island_repeated = [](auto& c) {
    realized(c).local_islands.push_back({"L1", "PG2", "", "", {}, {}, jo::Unresolved{"open"}});
  };
  const Mutation island_fails = [](auto& c) { realized(c).local_islands[0].net_binding = jo::Unresolved{""}; };
  const Mutation body_repeated = [](auto& c) { realized(c).bodies.push_back(realized(c).bodies[0]); };
  // The third contact takes the id of the first, so the repeat becomes visible only at the end of
  // the list, after a walk has passed the rows before it.
  const Mutation last_contact_repeats_first = [](auto& c) { realized(c).contacts[2].id = "K1"; };
  const Mutation contact_unnamed = [](auto& c) { realized(c).contacts[1].id = ""; };
  struct Case {
    const char* name;
    std::vector<Mutation> mutations;
    const char* message;
  };
  // Taken together, the rows give the order of refusals: repeated or empty ids of bodies, then of
  // contacts, then of islands; after those the pages, and then the other checks of bodies,
  // contacts and islands. For example, a failing first contact together with a repeated L1 reports
  // the island, because ids come before the contact's body lookup.
  const std::vector<Case> cases = {
      {"a body fails, a contact repeats", {body_fails, last_contact_repeats_first}, "duplicate drawn contact"},
      {"a contact fails, a later one repeats it", {first_contact_fails, last_contact_repeats_first},
       "duplicate drawn contact"},
      {"a contact fails, a body repeats", {first_contact_fails, body_repeated}, "duplicate drawn body"},
      {"a page fails, a body repeats", {page_fails, body_repeated}, "duplicate drawn body"},
      {"a page fails, a contact is unnamed", {page_fails, contact_unnamed}, "duplicate drawn contact"},
      {"an island repeats, a contact is unnamed", {island_repeated, contact_unnamed}, "duplicate drawn contact"},
      {"a body and a contact repeat", {last_contact_repeats_first, body_repeated}, "duplicate drawn body"},
      {"an island repeats, a body fails", {island_repeated, body_fails}, "duplicate local island"},
      {"a page fails, a body fails", {body_fails, page_fails}, "physical context has conflicting source documents"},
      {"a body fails, a contact fails", {first_contact_fails, body_fails}, "physical instance unavailable"},
      {"an island fails, a later one repeats it", {island_fails, island_repeated}, "duplicate local island"},
      {"a contact fails, an island repeats", {first_contact_fails, island_repeated}, "duplicate local island"},
      {"a contact fails, an island fails", {island_fails, first_contact_fails}, "contact body unavailable"},
  };
  for (const Case& c : cases) {
    CompilationC0 compilation = small_compilation();
    // Where two mutations are listed, the one whose failure is reported is often applied last. The
    // expected message follows from the order of the checks, not from the order in which the rows
    // were damaged.
    for (const Mutation& mutate : c.mutations) mutate(compilation);
    EXPECT_EQ(validate(std::move(compilation)), c.message) << c.name;
  }
  // Each id is found at its own row: the link's child K3 is the port on the child page, the pin
  // K1 names its body, wherever they lie in their lists.
  CompilationC0 reordered = small_compilation();
  auto& contacts = realized(reordered).contacts;
  // The swap puts port K3 first and pin K1 last, and B0 is inserted ahead of B1, so former
  // positions no longer match the ids. B0 passes by itself: its source is marked unavailable on
  // its page's document and its binding is open with a reason.
  std::swap(contacts[0], contacts[2]);
  realized(reordered).bodies.insert(realized(reordered).bodies.begin(),
                                    {"B0", "PG2", testing::unavailable_evidence("b.SchDoc", K::Component),
                                     jo::Unresolved{"open"}, 1, 0, {}});
  EXPECT_EQ(validate(std::move(reordered)), "ok");
}

// Runs the same input through a validation that keeps the length of its proved text and one that
// drops it, then follows the kept length through both ways of writing the output: one that leaves
// it in place and one that takes it.
TEST(CompilationValidation, KeepsTheTextItProvedAndRefusesAsWithoutIt) {
  const std::string rendered = render_compilation_c0_output(small_compilation(), {}).value();
  CompilationC0 unreadable = small_compilation();
  design_definition(unreadable).nets[0].name = "N\xFF";
  // Rendering does not refuse the invalid byte, so the position expected in the message can be
  // found by searching the rendered text. The byte occurs once in it, which makes the first hit
  // the right one.
  const std::size_t bad_byte = render_compilation_c0_output(unreadable, {}).value().find('\xFF');
  struct Case {
    const char* name;
    std::function<void(CompilationC0&)> mutate;
    std::function<void(project::ContractLimits&)> narrow;
    std::string message;
  };
  // A generic lambda that does nothing. It fits both the slot that changes the compilation and the
  // slot that narrows the limits.
  const auto same = [](auto&) {};
  const std::vector<Case> cases = {
      {"valid", same, same, "ok"},
      {"one byte past the input ceiling", same, [&](auto& l) { l.max_input_bytes = rendered.size() - 1; },
       "input_too_large at <root>: JSON byte limit exceeded"},
      {"at the input ceiling", same, [&](auto& l) { l.max_input_bytes = rendered.size(); }, "ok"},
      {"too deep", same, [](auto& l) { l.max_recursion_depth = 1; },
       "depth_limit at /definitions: JSON recursion depth exceeded"},
      {"too many values", same, [](auto& l) { l.max_json_values = 3; },
       "member_limit at /definitions: JSON value limit exceeded"},
      {"too long a string", same, [](auto& l) { l.max_string_bytes = 10; },
       "string_limit at /schema: decoded string limit exceeded"},
      {"not UTF-8", [](auto& c) { design_definition(c).nets[0].name = "N\xFF"; }, same,
       "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index " + std::to_string(bad_byte)},
      {"not UTF-8 and a broken rule",
       [](auto& c) {
         // Two faults again, one in the bytes and one in the rules. The invalid text is reported,
         // so the text is checked before the view is derived; the last case has the same broken
         // issue alone and gets the page message.
         design_definition(c).nets[0].name = "N\xFF";
         c.issues = {{std::nullopt, std::nullopt, "PG1", "r"}};
       },
       same, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index " + std::to_string(bad_byte)},
      {"a broken rule", [](auto& c) { c.issues = {{std::nullopt, std::nullopt, "PG1", "r"}}; }, same,
       "realized issue page has no owner"},
  };
  for (const Case& c : cases) {
    CompilationC0 compilation = small_compilation();
    c.mutate(compilation);
    project::ContractLimits limits;
    c.narrow(limits);
    // Both calls receive a copy, because the compilation is needed afterwards to render the text
    // whose size the kept length must equal.
    auto dropped = validate_compilation(compilation, limits);
    auto kept = validate_compilation(compilation, limits, {}, ProvedText::Kept);
    EXPECT_EQ(dropped ? "ok" : dropped.error().message(), c.message) << c.name;
    EXPECT_EQ(kept ? "ok" : kept.error().message(), c.message) << c.name;
    // A refused case ends here, its two messages already compared. Everything below reads the
    // validated results and needs both to be present.
    if (!dropped || !kept) continue;
    EXPECT_FALSE(dropped->proved_text) << c.name;
    EXPECT_EQ(kept->proved_text, render_compilation_c0_output(compilation, {}).value().size()) << c.name;
    EXPECT_EQ(kept->view.view, dropped->view.view) << c.name;
  }

  // Taken for the output, the text meets the output ceiling as a rendering would.
  const std::vector<std::function<void(project::ContractLimits&)>> ceilings = {
      same,
      [&](auto& l) { l.max_output_bytes = rendered.size(); },
      [&](auto& l) { l.max_output_bytes = rendered.size() - 1; },
      [](auto& l) { l.max_output_bytes += 1; },
  };
  // The ceilings are told apart by index in the failure output. They cover the default, exactly
  // the text's size, one byte less, and a ceiling raised by one, so a limit other than the default
  // is also tried without being tighter.
  for (std::size_t i = 0; i < ceilings.size(); ++i) {
    project::ContractLimits limits;
    ceilings[i](limits);
    // A new validation is made for each ceiling because taking the text uses up the kept length.
    // Reusing one object would leave later rounds without a length to test.
    ValidatedCompilation taking = validate_compilation(small_compilation(), {}, {}, ProvedText::Kept).value();
    auto written = render_compilation_c0_output(taking.compilation, limits);
    // Written with room for a newline, the text is the same, and the length stays for a taker.
    for (const std::uint64_t spare : {0, 1}) {
      // This call leaves the kept length where it is, so it can run twice, with 0 and 1 spare
      // bytes, before the text is taken.
      auto roomy = render_validated_compilation_output(taking, limits, spare);
      ASSERT_EQ(roomy.has_value(), written.has_value()) << i;
      if (written) {
        EXPECT_EQ(*roomy, *written) << i;
        // The spare byte shows in the capacity but not in the text, so a newline can be appended
        // without the string having to allocate again.
        EXPECT_GE(roomy->capacity(), written->size() + spare) << i;
      } else {
        // Spare room does not count toward the output ceiling: the refusal is the same with and
        // without it, as the ceiling measures the text alone.
        EXPECT_EQ(roomy.error().message(), written.error().message()) << i;
      }
      EXPECT_EQ(taking.proved_text, rendered.size()) << i;
    }
    auto taken = take_compilation_c0_output(taking, limits);
    ASSERT_EQ(taken.has_value(), written.has_value()) << i;
    if (written) {
      EXPECT_EQ(*taken, *written) << i;
    } else {
      EXPECT_EQ(taken.error().message(), written.error().message()) << i;
    }
    // The length is gone even in the round where the ceiling refused the text, so a failed take
    // uses it up just as a successful one does.
    EXPECT_FALSE(taking.proved_text) << i;
    // Once taken, the compilation is written again.
    auto again = take_compilation_c0_output(taking, limits);
    EXPECT_EQ(again ? *again : again.error().message(), written ? *written : written.error().message()) << i;
  }

  // A compilation that writes longer than its proved text is refused, never printed cut short.
  ValidatedCompilation changed = validate_compilation(small_compilation(), {}, {}, ProvedText::Kept).value();
  // The root ref grows from "design" to "designx", so the text becomes at least one byte longer
  // than the length kept at validation. The validation does not run again, which leaves that
  // length out of date.
  changed.compilation.root_definition_ref += "x";
  // So is one written with room to spare, where the buffer alone would have taken the longer text.
  auto roomy = render_validated_compilation_output(changed, {}, 64);
  ASSERT_FALSE(roomy.has_value());
  EXPECT_EQ(roomy.error().message(), jo::JsonByteVec::kOutgrown);
  // The roomy rendering above did not use up the length, so this take still works with the old one
  // and is refused. Had the length been taken before, the compilation would simply have been
  // written anew.
  auto taken = take_compilation_c0_output(changed, {});
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().message(), jo::JsonByteVec::kOutgrown);

  // A validation that dropped its length writes the text as a rendering does.
  const ValidatedCompilation dropped = validate_compilation(small_compilation(), {}).value();
  // With no kept length there is nothing to compare the text with, and the function falls back to
  // a normal rendering. The spare byte again leaves the text itself unchanged.
  EXPECT_EQ(render_validated_compilation_output(dropped, {}, 1).value(), rendered);
}

// The compilation's text is checked as it is written, in the writer's small pieces over many
// chunks: each refusal is the one a strict reading of the whole written text gives, at the same
// point, its length kept or not, and the text taken for the output is the text written.
TEST(CompilationValidation, ChecksItsTextAsTheStrictReaderReadsItWhole) {
  // Builds a compilation whose text runs over many chunks and whose critical value comes late. The
  // names P100000 to P105999 have equal width and Z sorts after them, so last_value follows 6000
  // other parameters.
  const auto large = [](std::string last_value) {
    CompilationC0 compilation = small_compilation();
    std::vector<jo::StringMap::Entry> parameters;
    for (int i = 0; i < 6000; ++i) parameters.push_back({"P" + std::to_string(100000 + i), "value " + std::to_string(i)});
    parameters.push_back({"Z", std::move(last_value)});
    auto& part = *design_definition(compilation).instances[0].component;
    part.base.parameters = jo::StringMap::from_entries(std::move(parameters));
    return compilation;
  };
  const std::string rendered = render_compilation_c0_output(large("z"), {}).value();
  // Guards the premise of the test: if the support data or the writer made the text short, the
  // cases would no longer reach far into it, and the test stops here instead of passing for
  // nothing.
  ASSERT_GT(rendered.size(), 100000u);
  struct Case {
    const char* name;
    std::string last_value;
    std::function<void(project::ContractLimits&)> narrow;
    bool refused = true;
  };
  const auto same = [](auto&) {};
  // The ceilings follow from the map of 6001 entries. A member limit of 6000 is one too few, and
  // so is a string limit of 69999 for a value of 70000 bytes. For the total, the 6000 generated
  // names take 42000 bytes and their values 58890, together 100890 and past 80000.
  const std::vector<Case> cases = {
      {"valid", "z", same, false},
      {"not UTF-8 far into the text", "z\xFF", same},
      {"cut UTF-8 far into the text", "z\xE2\x82", same},
      {"not UTF-8 after the value ceiling", "z\xFF", [](auto& l) { l.max_json_values = 3000; }},
      {"the value ceiling", "z", [](auto& l) { l.max_json_values = 6000; }},
      {"the member ceiling", "z", [](auto& l) { l.max_object_members = 6000; }},
      {"a long last string", std::string(70000, 'z'), [](auto& l) { l.max_string_bytes = 69999; }},
      {"the total string ceiling", "z", [&](auto& l) { l.max_total_string_bytes = 80000; }},
      {"one byte past the input ceiling", "z", [&](auto& l) { l.max_input_bytes = rendered.size() - 1; }},
      {"at the input ceiling", "z", [&](auto& l) { l.max_input_bytes = rendered.size(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompilationC0 compilation = large(c.last_value);
    project::ContractLimits limits;
    c.narrow(limits);
    // The expected outcome is worked out by the slower route: write the whole text under the input
    // ceiling, then run the strict reader over it. The ceiling can already refuse during the
    // writing, in which case there is no text to read.
    auto written = render_compilation_c0_json(compilation, limits.max_input_bytes, "input_too_large");
    std::string expected = written ? "ok" : written.error().message();
    if (written) {
      if (auto strict = project::validate_strict_json(*written, limits); !strict) expected = strict.error().message();
    }
    // Because the expected message is computed and not spelled out, this check makes sure that a
    // case meant to be refused really is. Otherwise both routes could accept it and the comparison
    // would still succeed.
    ASSERT_EQ(expected != "ok", c.refused) << expected;
    auto dropped = validate_compilation(compilation, limits);
    auto kept = validate_compilation(compilation, limits, {}, ProvedText::Kept);
    EXPECT_EQ(dropped ? "ok" : dropped.error().message(), expected);
    EXPECT_EQ(kept ? "ok" : kept.error().message(), expected);
    if (kept) {
      // Reading the written text is valid here: the expectations above tie a successful validation
      // to "ok", which is reached only when the writing succeeded.
      EXPECT_EQ(kept->proved_text, written->size());
      auto taken = take_compilation_c0_output(*kept, limits);
      ASSERT_TRUE(taken.has_value()) << taken.error().message();
      EXPECT_EQ(*taken, *written);
    }
  }
}

// Both overloads assume that the view has a first definition, that its source is set and that it
// is a DesignSource. They serve the small compilation's view and do not check an arbitrary one.
jo::DesignSource& view_source(CompiledViewC0& view) { return std::get<jo::DesignSource>(*view.definitions[0].source); }
const jo::DesignSource& view_source(const CompiledViewC0& view) {
  return std::get<jo::DesignSource>(*view.definitions[0].source);
}

// A view admitted before stands for the derived one only when it is that view (its pages in any
// order) under the same limits; then its structural graph is taken over and its text stays
// proved. Either way the validation ends as a fresh one does.
TEST(CompilationValidation, TakesOverAnEarlierAdmissionOnlyOfTheSameViewUnderTheSameLimits) {
  const ValidatedCompilation fresh = validate_compilation(small_compilation(), {}).value();
  // The cases rely on there being two pages: swapping them must change their order, and a ceiling
  // of one page must be too low. The test stops if the support data no longer provides that.
  ASSERT_EQ(view_source(fresh.view.view).schematic_graph.pages.size(), 2u);
  project::ContractLimits fewer_pages;
  fewer_pages.max_source_pages = 1;
  // The flag taken says whether the validation should use up the earlier admission. The flag
  // first_handed_on says whether the first definition is moved out and passed separately, and the
  // last flag selects how the earlier view is admitted.
  struct Case {
    const char* name;
    std::function<void(CompiledViewC0&)> change;
    project::ContractLimits limits;
    bool first_handed_on;
    bool taken;
    bool read_from_its_text = false;
  };
  const std::vector<Case> cases = {
      {"the same view", [](auto&) {}, {}, false, true},
      {"its first definition handed on", [](auto&) {}, {}, true, true},
      {"its pages in another order",
       [](auto& v) {
         // Changes nothing but the order of the pages. The earlier view must still be recognised
         // as the same one, and the result is compared with that of a fresh validation, so its
         // pages have to come out in the fresh order.
         auto& pages = view_source(v).schematic_graph.pages;
         std::swap(pages[0], pages[1]);
       },
       {}, true, true},
      {"a page of another document", [](auto& v) { view_source(v).schematic_graph.pages[1].document_path = "c.SchDoc"; },
       {}, false, false},
      {"a net named otherwise", [](auto& v) { v.definitions[0].nets[0].name = "NET2"; }, {}, true, false},
      {"an issue told otherwise", [](auto& v) { v.issues[0].reason = "other"; }, {}, false, false},
      {"fewer pages allowed than at the admission", [](auto&) {}, fewer_pages, false, false},
      // Admitted from a document, its text is proved again as the program writes it.
      {"the same view read from its text",
       [](auto& v) {
         auto& pages = view_source(v).schematic_graph.pages;
         std::swap(pages[0], pages[1]);
       },
       {}, true, true, true},
  };
  for (const Case& c : cases) {
    CompiledViewC0 view = fresh.view.view;
    c.change(view);
    ValidatedCompiledView earlier;
    if (c.read_from_its_text) {
      // The size of the view's text is not known beforehand, so the buffer has to be one that may
      // grow.
      auto text = jo::JsonByteVec::growable();
      ASSERT_TRUE(write_compiled_view_c0(text, view)) << c.name;
      earlier = parse_compiled_view_c0_json(text.bytes(), {}).value();
      // A view read from a document reports 0 text bytes, as no text written by the program has
      // been proved for it. The comparison of text_bytes further down therefore shows that the
      // validation filled in the real size.
      EXPECT_EQ(earlier.text_bytes, 0u) << c.name;
    } else {
      earlier = render_compiled_view_c0_json(std::move(view), {}).value();
    }
    jo::CompiledDefinition first;
    // The definition is moved out after the earlier view has been admitted, so the admission
    // covered it, but the view now holds only the moved-from remainder. The validation has to find
    // the content through the separate pointer.
    if (c.first_handed_on) first = std::move(earlier.view.definitions[0]);
    // Both objects are passed by address and may be emptied by the call, so they have to outlive
    // it. A null first pointer means that the definition is still in its place within the earlier
    // view.
    auto validated = validate_compilation(small_compilation(), c.limits,
                                          {c.first_handed_on ? &first : nullptr, &earlier});
    // Reading the caller's object after the call shows which path was taken: the structural graph
    // is moved out when the admission is accepted and stays whole when it is rejected.
    EXPECT_EQ(earlier.structural_graph.graph().definitions.empty(), c.taken) << c.name;
    auto reference = validate_compilation(small_compilation(), c.limits);
    ASSERT_EQ(validated.has_value(), reference.has_value()) << c.name;
    // With fewer pages allowed, the fresh validation refuses, and the handed-in view must not
    // rescue the compilation. The messages have to match, and there is no view left to compare.
    if (!reference) {
      EXPECT_EQ(validated.error().message(), reference.error().message()) << c.name;
      continue;
    }
    EXPECT_EQ(validated->view.view, reference->view.view) << c.name;
    EXPECT_EQ(validated->view.text_bytes, reference->view.text_bytes) << c.name;
    EXPECT_EQ(validated->view.limits, reference->view.limits) << c.name;
    EXPECT_EQ(validated->view.structural_graph.graph(), reference->view.structural_graph.graph()) << c.name;
    EXPECT_EQ(validated->view.net_index.size(), reference->view.net_index.size()) << c.name;
  }
  project::ContractLimits checked_pages;
  checked_pages.max_source_pages = 1;
  // The loop compares the page refusal only with a reference run. This spells the message out, so
  // a change that affects both runs alike is still noticed.
  EXPECT_EQ(validate(small_compilation(), checked_pages),
            "collection_limit at /definitions: source pages count exceeds limit");
}

// The source index groups keys without writing them; two keys share a group exactly when their
// texts are equal, an out-of-range record kind being written as the last kind's name.
TEST(RealizedSourceIndex, GroupsKeysExactlyAsTheirTextsWould) {
  const auto ordinal = [](std::optional<std::string> owner, K kind, std::int64_t at, std::string document = "a.SchDoc") {
    return jo::SchematicSourceKey{std::move(document), jo::SourceOrdinalLocator{std::move(owner), kind, at}};
  };
  jo::SchematicSourceKey owned = record_key(K::Pin, "P1");
  std::get<jo::PersistedUidLocator>(owned.locator).owner_source_key = "";
  // The keys differ from one another in one part or another: document, id, record kind, owner,
  // ordinal or type of locator. The last three have the same text, since kinds 250 and 251 are out
  // of range and are written with the last kind's name.
  const std::vector<jo::SchematicSourceKey> keys = {
      record_key(K::Pin, "P1"),
      record_key(K::Pin, "P1", "b.SchDoc"),
      record_key(K::Pin, "P2"),
      record_key(K::Port, "P1"),
      owned,
      ordinal(std::nullopt, K::Pin, 1),
      ordinal(std::nullopt, K::Pin, 2),
      ordinal(std::string("P1"), K::Pin, 1),
      ordinal(std::nullopt, static_cast<K>(250), 1),
      ordinal(std::nullopt, static_cast<K>(251), 1),
      ordinal(std::nullopt, static_cast<K>(std::size(jo::kSchematicObjectKindNames) - 1), 1),
  };
  // Walks the ordered pairs, each key with itself included: 11 keys give 121 comparisons. Taking
  // both orders also shows that equality does not depend on which key comes first.
  for (const auto& a : keys) {
    for (const auto& b : keys) {
      const bool same_text = source_key_text(a) == source_key_text(b);
      EXPECT_EQ(SourceKeyEqual{}(&a, &b), same_text) << source_key_text(a) << " / " << source_key_text(b);
      // Hashes are compared only for equal keys. Different keys may share a hash, but equal ones
      // with different hashes would land in separate groups of a hash table.
      if (same_text) EXPECT_EQ(SourceKeyHash{}(&a), SourceKeyHash{}(&b)) << source_key_text(a);
    }
  }
  // Bindings are found by key and physical context together.
  CompilationC0 c = small_compilation();
  // The index is built from the rows as they are now. When the fields are replaced below, a second
  // index is built instead of asking this one again.
  const RealizedSourceIndex index(design_definition(c));
  EXPECT_EQ(index.bindings(record_key(K::Pin, "P1"), "PD1").size(), 1u);
  EXPECT_TRUE(index.bindings(record_key(K::Pin, "P1"), "PD2").empty());
  EXPECT_TRUE(index.bindings(record_key(K::Pin, "P1", "b.SchDoc"), "PD1").empty());
  EXPECT_EQ(index.exact_bodies(record_key(K::Component, "C1")).size(), 1u);
  // The pin P1 has a binding, as found above, but no body is drawn from it. The lookups of bodies
  // and of bindings are kept apart even though they use the same kind of key.
  EXPECT_TRUE(index.exact_bodies(record_key(K::Pin, "P1")).empty());
  // Each key's rows in row order, whatever other keys lie between them.
  compilation_source(c).fields = {{record_key(K::Port, "A"), jo::SourceFieldName::Name, "A", {}},
                                  {record_key(K::Port, "B"), jo::SourceFieldName::Name, "B", {}},
                                  {record_key(K::Port, "A"), jo::SourceFieldName::Text, "A2", {}},
                                  {record_key(K::Port, "C"), jo::SourceFieldName::Name, "C", {}},
                                  {record_key(K::Port, "A"), jo::SourceFieldName::Text, "A3", {}}};
  const RealizedSourceIndex grouped(design_definition(c));
  // A span has no equality comparison of its own, so the positions are copied into a vector, which
  // gtest can also print on failure.
  const auto positions = [](std::span<const std::size_t> found) {
    return std::vector<std::size_t>(found.begin(), found.end());
  };
  // Key A lies at rows 0, 2 and 4 with B and C in between. Its rows hold both Name and Text
  // fields, so the grouping follows the source key and not the field's name.
  EXPECT_EQ(positions(grouped.fields(record_key(K::Port, "A"))), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(positions(grouped.fields(record_key(K::Port, "B"))), (std::vector<std::size_t>{1}));
  EXPECT_EQ(positions(grouped.fields(record_key(K::Port, "C"))), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(grouped.fields(record_key(K::Port, "D")).empty());
}

// An index over a compilation can build its own row indexes or borrow those of the admitted view.
// The lookups must agree either way, and addresses are compared to tell which of the two happened.
TEST(CompilationIndex, TakesTheRowIndexesOfItsOwnAdmittedViewAndAnswersAsAlone) {
  CompilationC0 c = small_compilation();
  // A second instance, terminal and net are added so that positions 0 and 1 both occur. With one
  // row of each sort, a lookup that returned 0 for any known id would pass.
  design_definition(c).instances.push_back({"U2", std::nullopt, design_definition(c).instances[0].component});
  design_definition(c).terminals.push_back({"T2", "U2", jo::CompilationPin{"1", "A", "Passive"}});
  design_definition(c).nets.push_back(
      {"N2", "NET2", {jo::StructuralTerminalMember{"T2"}}, design_definition(c).nets[0].naming});
  auto validated = validate_compilation(std::move(c), {});
  ASSERT_TRUE(validated) << validated.error().message();
  // This is a reference into the validated result, and the second index below borrows from that
  // result's view, so the result has to stay alive and unmoved while the indexes are in use.
  const CompilationC0& compilation = validated->compilation;
  const CompilationIndex alone(compilation);
  const CompilationIndex handed(compilation, validated->view);
  // Equal addresses prove that the view's indexes are used in place; a copy would give the same
  // answers and could not be told apart by lookups.
  EXPECT_EQ(&handed.rows(0).terminals, &validated->view.rows(0).terminals);
  // An empty expectation means that the id must not be found among those rows. T2, for example, is
  // expected at position 1 of the terminals and absent from instances and nets, so the three sorts
  // of row are not mixed up.
  struct Case {
    const char* id;
    std::optional<std::size_t> instance, terminal, net;
  };
  const Case cases[] = {{"U1", 0, std::nullopt, std::nullopt}, {"U2", 1, std::nullopt, std::nullopt},
                        {"T2", std::nullopt, 1, std::nullopt}, {"N1", std::nullopt, std::nullopt, 0},
                        {"N2", std::nullopt, std::nullopt, 1},  {"X", std::nullopt, std::nullopt, std::nullopt}};
  for (const CompilationIndex* index : {&alone, &handed}) {
    for (const Case& k : cases) {
      EXPECT_EQ(index->rows(0).instances.find(k.id), k.instance) << k.id;
      EXPECT_EQ(index->rows(0).terminals.find(k.id), k.terminal) << k.id;
      EXPECT_EQ(index->rows(0).nets.find(k.id), k.net) << k.id;
    }
  }
  // A view whose rows are not as many as the compilation's is not the compilation's: its
  // indexes are not taken, and the compilation's own rows are found.
  CompilationC0 grown = compilation;
  // The copy now has three terminals while the view has indexed two. A borrowed index would not
  // find T3, which the index's own rows give at position 2.
  design_definition(grown).terminals.push_back({"T3", "U2", jo::CompilationPin{"2", "B", "Passive"}});
  const CompilationIndex own(grown, validated->view);
  EXPECT_NE(&own.rows(0).terminals, &validated->view.rows(0).terminals);
  EXPECT_EQ(own.rows(0).terminals.find("T3"), std::optional<std::size_t>(2));
  EXPECT_EQ(own.rows(0).instances.find("U2"), std::optional<std::size_t>(1));
}

// The counterpart of the first test, where the issue's page became PD1. Without a design source on
// the owner there is no physical document key to give, so the page is left out while the rest of
// the issue is still produced.
TEST(CompilationValidation, AnIssueOfASourcelessOwnerKeepsNoPage) {
  CompilationC0 c = small_compilation();
  design_definition(c).source.reset();
  // The index is built straight from the changed compilation, without validating it first, so that
  // the conversion of the issue is tested by itself.
  const CompilationIndex index(c);
  const auto query = query_issue_from_compilation_issue(index, c.issues[0]).value();
  EXPECT_FALSE(query.page_ref);
  EXPECT_EQ(query.reason, "pin issue");
}

}  // namespace
}  // namespace norvex::design::internal::compilation
