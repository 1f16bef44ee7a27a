/*
 * Tests the native compilation as a whole and then the builders of components, terminals and
 * project facts one at a time. Most tests start from a fresh small context that compiles without
 * error, change a part of it and compare the outcome, so an expected value is best read against
 * that fixture. Rules with several variants are written as tables of cases run in a loop. The
 * contexts point into one blank sheet that is shared by the whole test run and is not to be
 * changed.
 */
#include "design/internal/compilation/native/native_compilation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "design/internal/compilation/native/engineering_terminals.hpp"
#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/project_facts.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using K = jo::SchematicObjectKind;

// The path is the owner's name that the fixture gives to /p/a.SchDoc, not the full path, so these
// keys compare equal with the ones the compilation reports.
jo::SchematicSourceKey source_key_of(K kind, std::string uid) {
  return jo::SchematicSourceKey{"a.SchDoc", jo::PersistedUidLocator{std::nullopt, kind, std::move(uid)}};
}

// A sheet that draws nothing: a graph without pages realizes no rows from it.
struct BlankSheet {
  // The sheet is parsed from bytes made in memory, so the tests need no file; a failed parse
  // throws from value().
  sch::schdoc::SchDocument document = sch::schdoc::parse_schdoc_bytes(
      sch::schdoc::testing::compound_file(
          {{"FileHeader", sch::schdoc::testing::warehouse({std::string(sch::schdoc::testing::kSheet)})}})).value();
  // This is prepared from `document`, so it must stay declared after it: members are initialized
  // in the order of their declaration.
  source::SourceIgnore ignore = source::prepare_source_ignore(document, {}).value();
  compiled_graph::CompiledSchematicGraph graph;
  std::vector<jo::PhysicalPageMetadata> metadata;
  std::vector<compiled_graph::projection::RealizedPageContext> pages;
};
const BlankSheet& blank_sheet() {
  // Contexts keep plain pointers to the members of this object, so it has to outlive them; a
  // static local is built once, at first use, and stays until the program ends.
  static const BlankSheet sheet;
  return sheet;
}

// One document a.SchDoc with components C1 (proved as instance U1) and C2 (not proved, two
// bodies of evidence on one record), and the pins of U1's terminal T1; its compiled graph holds
// no page.
NativeCompilationContext small_context() {
  NativeCompilationContext c;
  // The records 1 and 2 are the components and 3 and 4 the pins, under the same first number.
  const RecordLocator c1{1, 1}, c2{1, 2}, p1{1, 3}, p2{1, 4};
  const BlankSheet& sheet = blank_sheet();
  // Both pins have one name and one type, so the terminal T1 is described without a note. The
  // components' places in this list, 0 and 1, are what the body evidence counts by.
  c.source_views = {SourceViewRecords{{{c1, "UC1"}, {c2, "UC2"}}, {{p1, "VCC", 7}, {p2, "VCC", 7}}, &sheet.document, &sheet.ignore}};
  c.compiled_graph = &sheet.graph;
  c.physical_page_metadata = &sheet.metadata;
  c.realized_page_contexts = &sheet.pages;
  // The 0 is an index into the source views; a number past their end is refused.
  c.logical_documents = {{"/p/a.SchDoc", 0}};
  c.document_owners = {{"/p/a.SchDoc", "a.SchDoc"}};
  c.source_selectors = {{"/p/a.SchDoc", c1, source_key_of(K::Component, "UC1")}, {"/p/a.SchDoc", c2, source_key_of(K::Component, "UC2")}};
  c.design_definition.id = "design";
  c.design_definition.instances = {{"U1", std::nullopt}};
  c.design_definition.terminals = {{"T1", "U1"}};
  c.design_definition.nets = {{"N1", "VCC", {jo::StructuralTerminalMember{"T1"}}}};
  jo::DesignSource source;
  source.project_path = "/p/Amp.PrjPcb";
  source.compile_context = jo::UnavailableCompileContext{"not read"};
  // Each net needs its naming entry here, even one that says the origin is unavailable; without it
  // the nets stage fails.
  source.net_naming = {{"N1", false, {}, std::nullopt, std::nullopt, jo::UnavailableNamingOrigin{"none"}}};
  c.design_definition.source = jo::DefinitionSource{std::move(source)};
  c.entry_path = "/p/Amp.PrjPcb";
  c.entry_folder = "/p";
  // Ordinal 1 counts from zero, so both items name C2, the record of UC2. They are equal on
  // purpose: the admission must make one body of them.
  c.body_evidence = std::vector<ComponentBodyEvidence>{{"K2", "PD1", "/p/a.SchDoc", 1}, {"K2", "PD1", "/p/a.SchDoc", 1}};
  PublicComponentRow r1;
  r1.key = "K1";
  r1.physical_document_key = "PD1";
  r1.designator = "U1";
  // `b` comes twice, with the values 1 and 3, to show that the later one is kept.
  r1.parameters = {{"b", "1"}, {"A", "2"}, {"b", "3"}};
  r1.exclude_from_bom = true;
  // The second row is a copy under another key and designator. No proof names K2, so it ends as an
  // admission issue rather than as an instance.
  PublicComponentRow r2 = r1;
  r2.key = "K2";
  r2.designator = "U2";
  c.public_components = {r1, r2};
  c.component_proofs = {{"K1", "U1"}};
  c.retained_selectors = {{"K2", "PD1", "/p/a.SchDoc", c2}};
  // The proof ties T1 to the component key K1 and the pin 1, and the two source rows below carry
  // the same pair. That is how one terminal comes to have two pins to compare.
  c.terminal_proofs = {{"T1", TerminalProof{"K1", "1"}}};
  c.terminal_source_rows = {{"/p/a.SchDoc", p1, "K1", "1"}, {"/p/a.SchDoc", p2, "K1", "1"}};
  c.compile_diagnostics = {{DiagnosticSeverity::Warning, "c", "m", std::nullopt}};
  // This diagnostic hangs on a component key, unlike the one above, and the key has to show up
  // again in the result.
  c.components_diagnosed = {{"K1", {{DiagnosticSeverity::Info, "d", "n", "src"}}}};
  return c;
}

std::string reason_of(const jo::DefinitionIssue& issue) {
  // The generic lambda compiles only while every kind of issue has a `reason`.
  return std::visit([](const auto& i) { return i.reason; }, issue);
}

TEST(NativeCompilation, RealizesAValidatedDesignDefinition) {
  // A temporary context goes to the overload that takes it by const reference, the one that gives
  // nothing up.
  auto validated = run_native_compilation(small_context(), {});
  ASSERT_TRUE(validated) << validated.error().message();
  const jo::CompilationDefinition& d = validated->compilation.definitions.at(0);
  EXPECT_EQ(validated->compilation.root_definition_ref, "design");
  EXPECT_FALSE(d.selected_variant);
  // The graph has no pages, so the realized schematic equals an empty one.
  EXPECT_EQ(d.schematic, jo::CompilationSchematic{});
  // Three fixed notes and one admission entry for K2; T1 adds none because its pins agree.
  ASSERT_EQ(d.issues.size(), 4u);
  EXPECT_EQ(reason_of(d.issues[0]), kSchematicCoverageNote);
  EXPECT_EQ(reason_of(d.issues[1]), kComponentCoverageNote);
  EXPECT_EQ(reason_of(d.issues[2]), kOptionCoverageNote);
  const auto& admission = std::get<jo::ComponentAdmissionIssue>(d.issues[3]);
  EXPECT_EQ(admission.reason, "Compiled component has no admitted canonical source identity");
  // Both evidence items name one record, retained: one exact body.
  ASSERT_EQ(admission.source_bodies.size(), 1u);
  EXPECT_EQ(admission.source_bodies[0].source, (jo::ObservedSourceBinding{jo::ObservedExact{source_key_of(K::Component, "UC2")}}));

  const jo::KnownComponent& part = *d.instances.at(0).component;
  // Of the entries b=1, A=2 and b=3, the result keeps A=2 and b=3.
  EXPECT_EQ(part.base.parameters, jo::StringMap::from_entries({{"A", "2"}, {"b", "3"}}));
  EXPECT_TRUE(part.base.fitted);
  // The row says the part is excluded, and the component states the opposite sense, so true
  // becomes false.
  EXPECT_FALSE(part.includes_in_bom);
  // The pin number comes from the terminal's proof, the name from the source pins, and the type
  // value 7 reads as Power.
  EXPECT_EQ(d.terminals.at(0).pin, (jo::CompilationPin{"1", "VCC", "Power"}));
  EXPECT_EQ(d.nets.at(0).naming->origin, (jo::NamingOrigin{jo::UnavailableNamingOrigin{"none"}}));
  // The name is the project's file name without its extension. The fixture sets no project, which
  // leaves parameters, variants and boards empty.
  EXPECT_EQ(d.project->name, "Amp");
  EXPECT_TRUE(d.project->parameters.empty());
  EXPECT_TRUE(d.variants.empty());
  EXPECT_TRUE(d.boards.empty());
  const auto& diagnostics = std::get<jo::CompilationDesignSource>(*d.source).diagnostics;
  ASSERT_EQ(diagnostics.size(), 2u);
  // Compile diagnostics come before those of components. The first has no owner to name, while the
  // second carries the key K1 and its source.
  EXPECT_EQ(diagnostics[0], (jo::NativeDiagnostic{"warning", "c", "m", "compile", std::nullopt, std::nullopt}));
  EXPECT_EQ(diagnostics[1], (jo::NativeDiagnostic{"info", "d", "n", "component", "K1", "src"}));
}

TEST(NativeCompilation, StopsAtTheFirstFailingStage) {
  struct Case {
    const char* name;
    std::function<void(NativeCompilationContext&)> mutate;
    const char* message;
  };
  // Each case breaks one part of the context, so its message shows which check refused it. Some
  // values lie just past a limit: 2147483648 is one above the largest signed 32-bit value, and
  // ordinal 2 is one past C2. An extra proof K9 and an instance U9 without a proof end in the same
  // message.
  const std::vector<Case> cases = {
      {"no design source", [](auto& c) { c.design_definition.source.reset(); }, "prepared Design source view unavailable"},
      {"no compiled graph", [](auto& c) { c.compiled_graph = nullptr; }, "compiled graph unavailable"},
      {"proof without row", [](auto& c) { c.component_proofs["K9"] = "U9"; },
       "canonical component proof has no retained native row"},
      {"instance without proof", [](auto& c) { c.design_definition.instances.push_back({"U9", std::nullopt}); },
       "canonical component proof has no retained native row"},
      {"kind value past 32 bits", [](auto& c) { c.public_components[0].component_kind_value = 2147483648; },
       "native component_kind_value value 2147483648 is outside the compilation Int32 contract"},
      {"pin not in view", [](auto& c) { c.terminal_source_rows[0].locator = {1, 99}; },
       "terminal source pin handle unavailable"},
      {"terminal without proof", [](auto& c) { c.terminal_proofs.clear(); }, "canonical terminal proof unavailable"},
      {"no body evidence", [](auto& c) { c.body_evidence.reset(); }, "retained component body evidence unavailable"},
      {"ordinal past the records", [](auto& c) { (*c.body_evidence)[0].component_ordinal = 2; },
       "retained component source ordinal unavailable"},
      {"document without owner", [](auto& c) { c.document_owners.clear(); }, "failed body source document unavailable"},
      {"unknown view", [](auto& c) { c.logical_documents[0].source_view = 5; }, "logical source handle unavailable"},
      {"net without naming",
       [](auto& c) { std::get<jo::DesignSource>(*c.design_definition.source).net_naming.clear(); },
       "prepared net naming facts unavailable"},
  };
  for (const Case& c : cases) {
    // A context is made anew for each case, so the damage of one does not reach the next.
    NativeCompilationContext context = small_context();
    c.mutate(context);
    auto r = run_native_compilation(context, {});
    // A run that succeeds against expectation shows up as "ok" beside the awaited message.
    EXPECT_EQ(r ? "ok" : r.error().message(), c.message) << c.name;
  }
}

TEST(KnownComponents, CarryTheKindValueAsSigned32Bits) {
  // Both ends of the signed 32-bit range are inside it and come through unchanged.
  for (std::int64_t v : {std::int64_t{2147483647}, std::int64_t{-2147483648}}) {
    PublicComponentRow row;
    row.component_kind_value = v;
    EXPECT_EQ(build_known_component(row).value().native->component_kind_value, v);
  }
  PublicComponentRow low;
  // One below the lowest value is refused, and the message quotes the value as it was given.
  low.component_kind_value = -2147483649;
  EXPECT_EQ(build_known_component(low).error().message(),
            "native component_kind_value value -2147483649 is outside the compilation Int32 contract");
}

// Of two component rows with one key, and of two proofs naming one instance (in key order), the
// later one counts.
TEST(KnownComponents, TheLaterRowOrProofOfAnInstanceCounts) {
  struct Case {
    const char* name;
    std::function<void(NativeCompilationContext&)> change;
    const char* designator;
  };
  // The designator tells which row was taken. In the last case K1 and K2 both name U1; K2 is later
  // in key order, so its row is used and U2 is expected.
  const std::vector<Case> cases = {
      {"one row per key", [](auto&) {}, "U1"},
      {"a later row of K1",
       [](auto& c) {
         // The row is copied first, so the new designator leaves the original as it was.
         PublicComponentRow again = c.public_components[0];
         again.designator = "U1b";
         c.public_components.push_back(again);
       },
       "U1b"},
      {"an earlier row of K1",
       [](auto& c) {
         PublicComponentRow again = c.public_components[0];
         again.designator = "U1a";
         // Put in front, the copy is the earlier of the two, so the original U1 still counts.
         c.public_components.insert(c.public_components.begin(), again);
       },
       "U1"},
      {"K2 proves U1 too", [](auto& c) { c.component_proofs["K2"] = "U1"; }, "U2"},
  };
  for (const Case& c : cases) {
    NativeCompilationContext context = small_context();
    c.change(context);
    const auto instances = build_known_instances(context).value();
    // However many rows or proofs compete, the definition names one instance, so one comes back.
    ASSERT_EQ(instances.size(), 1u) << c.name;
    EXPECT_EQ(instances[0].component->base.designator, c.designator) << c.name;
  }
}

TEST(KnownComponents, AdmitBodiesWithoutARetainedSelectorAsUnavailable) {
  NativeCompilationContext c = small_context();
  // Without a selector the body cannot be tied to an exact source key, but the admission still
  // reports it with what the evidence and the view tell.
  c.retained_selectors.clear();
  const auto entries = admit_components(c).value();
  ASSERT_EQ(entries.size(), 1u);
  const auto& miss = std::get<jo::ObservedUnavailable>(entries[0].source_bodies.at(0).source);
  // The path is the owner's name for the document, not /p/a.SchDoc.
  EXPECT_EQ(miss.document_path, "a.SchDoc");
  // Ordinal 1 of the evidence leads to the view's second component, whose id is UC2.
  EXPECT_EQ(miss.observed_unique_id, "UC2");
  EXPECT_EQ(miss.reason, "retained component source selector unavailable or ambiguous");
  // An empty evidence list is valid and gives an entry without bodies. Evidence that is absent
  // altogether is an error, as the failing stages above show.
  c.body_evidence->clear();
  EXPECT_TRUE(admit_components(c).value().at(0).source_bodies.empty());
}

TEST(KnownComponents, AdmitABodyExactlyOnlyWhenARetainedSelectorClaimsAllOfIt) {
  // The body of K2's evidence lies on PD1, in /p/a.SchDoc, at record (1, 2): a selector retained
  // for another component, context, document or record claims another body, however much of the
  // rest it shares, and several selectors find the one that claims it wherever it stands.
  struct Case {
    const char* name;
    std::vector<RetainedComponentSelector> retained;
    bool exact;
  };
  const RecordLocator c1{1, 1}, c2{1, 2};
  // Each refused case differs from the whole claim in one field, so a comparison that drops a
  // field makes one of them exact. The locator {2, 2} shares its second number with C2's {1, 2},
  // so both numbers must be compared.
  const std::vector<Case> cases = {
      {"the whole claim", {{"K2", "PD1", "/p/a.SchDoc", c2}}, true},
      {"another component", {{"K1", "PD1", "/p/a.SchDoc", c2}}, false},
      {"another context", {{"K2", "PD2", "/p/a.SchDoc", c2}}, false},
      {"another document", {{"K2", "PD1", "/p/b.SchDoc", c2}}, false},
      {"another record", {{"K2", "PD1", "/p/a.SchDoc", c1}}, false},
      {"another record of the same serial", {{"K2", "PD1", "/p/a.SchDoc", {2, 2}}}, false},
      {"among others",
       {{"K1", "PD1", "/p/a.SchDoc", c1}, {"K2", "PD2", "/p/a.SchDoc", c2}, {"K2", "PD1", "/p/a.SchDoc", c2}},
       true},
  };
  for (const Case& c : cases) {
    NativeCompilationContext context = small_context();
    context.retained_selectors = c.retained;
    const auto entries = admit_components(context).value();
    ASSERT_EQ(entries.size(), 1u) << c.name;
    // A selector that does not match changes how the body's source is stated, not whether the body
    // is listed.
    ASSERT_EQ(entries[0].source_bodies.size(), 1u) << c.name;
    const jo::ObservedSourceBinding& source = entries[0].source_bodies[0].source;
    if (c.exact) {
      EXPECT_EQ(source, (jo::ObservedSourceBinding{jo::ObservedExact{source_key_of(K::Component, "UC2")}})) << c.name;
    } else {
      EXPECT_TRUE(std::holds_alternative<jo::ObservedUnavailable>(source)) << c.name;
    }
  }
}

TEST(KnownComponents, MarkTheProvedRowsAsTheProofsKeysDo) {
  // Rows by key, the keys proved, and which rows the marks must call proved: a key repeated
  // before or after its proved row, and a repeated key without a proof.
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> proved;
    std::vector<bool> marks;
  };
  // The marks cover every row of a proved key, not just the later row the instance takes. For the
  // keys K2, K1, K1, K3, K1 with K1 and K3 proved, only the first row stays unmarked.
  const std::vector<Case> cases = {
      {{"K1", "K2"}, {"K1"}, {true, false}},
      {{"K2", "K1", "K2"}, {"K1"}, {false, true, false}},
      {{"K1", "K2", "K1"}, {"K1"}, {true, false, true}},
      {{"K2", "K1", "K1", "K3", "K1"}, {"K1", "K3"}, {false, true, true, true, true}},
      {{"K1", "K2", "K1", "K2"}, {"K1", "K2"}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    NativeCompilationContext context = small_context();
    // This has to be a copy, since the list it comes from is emptied on the next line.
    const PublicComponentRow model = context.public_components[0];
    context.public_components.clear();
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      PublicComponentRow row = model;
      row.key = c.keys[i];
      // Different designators keep rows of one key apart, so entries made from the wrong row would
      // not compare equal.
      row.designator = "U" + std::to_string(i);
      context.public_components.push_back(std::move(row));
    }
    context.component_proofs.clear();
    context.design_definition.instances.clear();
    for (const std::string& key : c.proved) {
      // The proof and the instance must agree on this id, or building the instances fails.
      context.component_proofs[key] = "I" + key;
      context.design_definition.instances.push_back({"I" + key, std::nullopt});
    }
    std::vector<bool> marks;
    // This call fills the marks, so its success is asserted before they are read.
    ASSERT_TRUE(build_known_instances(context, &marks)) << c.keys.size();
    EXPECT_EQ(marks, c.marks) << c.keys.size();
    // The admission gives the same entries from the marks as by looking each key up.
    const auto looked_up = admit_components(context).value();
    EXPECT_EQ(admit_components(context, &marks).value(), looked_up) << c.keys.size();
    // Each unproved row gives its own entry, repeated keys included: K2, K1, K2 with K1 proved
    // gives two.
    EXPECT_EQ(looked_up.size(), static_cast<std::size_t>(std::ranges::count(c.marks, false))) << c.keys.size();
  }
}

TEST(EngineeringTerminals, DescribeATerminalOnlyWhenItsPinsAgree) {
  struct Case {
    std::vector<SourceViewRecords::Pin> pins;
    std::optional<std::string> name;
    std::optional<std::string> type;
    bool note;
  };
  const RecordLocator p1{1, 3}, p2{1, 4};
  // Name and type are judged apart: VCC against VDD drops the name but keeps Power, as both types
  // are 7. Case counts too, so vcc and VCC disagree.
  const std::vector<Case> cases = {
      {{{p1, "VCC", 7}, {p2, "VCC", 7}}, "VCC", "Power", false},
      {{{p1, "VCC", 7}, {p2, "VDD", 7}}, std::nullopt, "Power", true},
      {{{p1, "vcc", 7}, {p2, "VCC", 4}}, std::nullopt, std::nullopt, true},
      // Of two pins at one place the later is read: p1 is VDD here.
      {{{p1, "VCC", 7}, {p2, "VCC", 7}, {p1, "VDD", 4}}, std::nullopt, std::nullopt, true},
      {{{p1, "VDD", 4}, {p2, "VCC", 7}, {p1, "VCC", 7}}, "VCC", "Power", false},
  };
  for (const Case& test : cases) {
    NativeCompilationContext c = small_context();
    // The terminal's source rows still point at p1 and p2; what changes is what the view holds at
    // those places.
    c.source_views[0].pins = test.pins;
    std::vector<jo::DefinitionIssue> notes;
    core::SharedTextTable texts;
    const auto terminals = build_engineering_terminals(c, notes, texts).value();
    EXPECT_EQ(terminals.at(0).pin->pin_name, test.name);
    EXPECT_EQ(terminals.at(0).pin->electrical_type, test.type);
    // One note is written per terminal, even where both the name and the type conflict.
    ASSERT_EQ(notes.size(), test.note ? 1u : 0u);
    if (test.note) {
      EXPECT_EQ(reason_of(notes[0]), "Conflicting or unavailable source descriptions for canonical terminal T1");
    }
  }
  NativeCompilationContext none = small_context();
  // A terminal with a proof but no source rows is not an error: it loses its description and gets
  // the same kind of note.
  none.terminal_source_rows.clear();
  std::vector<jo::DefinitionIssue> notes;
  core::SharedTextTable texts;
  EXPECT_FALSE(build_engineering_terminals(none, notes, texts).value().at(0).pin->pin_name);
  EXPECT_EQ(notes.size(), 1u);
  std::vector<std::string_view> names;
  // The values 0 to 7 are walked in order, so a swapped pair of names fails as surely as a wrong
  // one.
  for (std::uint8_t v = 0; v < 8; ++v) names.push_back(electrical_type_name(v));
  EXPECT_EQ(names, (std::vector<std::string_view>{"Input", "I/O", "Output", "Open Collector", "Passive", "Hi-Z",
                                                  "Open Emitter", "Power"}));
}

// A terminal id proved twice takes the later proof, whichever of the two comes first.
TEST(EngineeringTerminals, TheLaterProofOfATerminalCounts) {
  struct Case {
    std::vector<std::pair<std::string, TerminalProof>> proofs;
    std::string designation;
  };
  // In the second case another terminal's proof stands between the two of T1, so the later one
  // must be found without being next to the first. K9 has no source rows, yet the designation is
  // 9, since it is taken from the proof.
  const std::vector<Case> cases = {
      {{{"T1", TerminalProof{"K9", "9"}}, {"T1", TerminalProof{"K1", "1"}}}, "1"},
      {{{"T1", TerminalProof{"K1", "1"}}, {"T0", TerminalProof{"K1", "2"}}, {"T1", TerminalProof{"K9", "9"}}}, "9"},
  };
  for (const Case& test : cases) {
    NativeCompilationContext c = small_context();
    c.terminal_proofs = test.proofs;
    std::vector<jo::DefinitionIssue> notes;
    core::SharedTextTable texts;
    const auto terminals = build_engineering_terminals(c, notes, texts).value();
    EXPECT_EQ(terminals.at(0).pin->hardware_designation, test.designation);
  }
}

// Each terminal takes the proof of its own id, whether the proofs stand at their terminals'
// places or not, and of two proofs of one id the later, even where each stands at its place.
TEST(EngineeringTerminals, EachTerminalTakesTheProofOfItsId) {
  struct Case {
    const char* name;
    std::vector<jo::StructuralTerminal> terminals;
    std::vector<std::pair<std::string, TerminalProof>> proofs;
    std::vector<std::string> designations;
  };
  // In the last case the proofs hold 9 and then 1, at the places of two terminals that are both
  // T1. Pairing them by place would give 9 and 1; the later proof of the id gives 1 and 1.
  const std::vector<Case> cases = {
      {"in place",
       {{"T1", "U1"}, {"T2", "U1"}, {"T3", "U2"}},
       {{"T1", TerminalProof{"K1", "1"}}, {"T2", TerminalProof{"K1", "2"}}, {"T3", TerminalProof{"K2", "1"}}},
       {"1", "2", "1"}},
      {"out of place",
       {{"T1", "U1"}, {"T2", "U1"}},
       {{"T2", TerminalProof{"K1", "2"}}, {"T1", TerminalProof{"K1", "1"}}},
       {"1", "2"}},
      {"one id twice, each at its place",
       {{"T1", "U1"}, {"T1", "U1"}},
       {{"T1", TerminalProof{"K9", "9"}}, {"T1", TerminalProof{"K1", "1"}}},
       {"1", "1"}},
  };
  for (const Case& test : cases) {
    NativeCompilationContext c = small_context();
    c.design_definition.terminals = test.terminals;
    c.terminal_proofs = test.proofs;
    std::vector<jo::DefinitionIssue> notes;
    core::SharedTextTable texts;
    const auto terminals = build_engineering_terminals(c, notes, texts).value();
    std::vector<std::string> designations;
    for (const auto& terminal : terminals) designations.push_back(terminal.pin->hardware_designation);
    EXPECT_EQ(designations, test.designations) << test.name;
  }
}

// The terminals of one instance, in a run or not, name it by one copy of its id; another
// instance's terminal names its own.
TEST(EngineeringTerminals, TerminalsOfOneInstanceShareItsId) {
  NativeCompilationContext c = small_context();
  c.design_definition.instances = {{"U1", std::nullopt}, {"U2", std::nullopt}};
  // T4 goes back to U1 after T3 named U2, so sharing the id just with the terminal before it would
  // not be enough.
  c.design_definition.terminals = {{"T1", "U1"}, {"T2", "U1"}, {"T3", "U2"}, {"T4", "U1"}};
  c.terminal_proofs = {{"T1", TerminalProof{"K1", "1"}},
                       {"T2", TerminalProof{"K1", "2"}},
                       {"T3", TerminalProof{"K2", "1"}},
                       {"T4", TerminalProof{"K1", "3"}}};
  std::vector<jo::DefinitionIssue> notes;
  core::SharedTextTable texts;
  const auto terminals = build_engineering_terminals(c, notes, texts).value();
  ASSERT_EQ(terminals.size(), 4u);
  std::vector<std::string_view> instances;
  for (const auto& terminal : terminals) instances.push_back(terminal.instance_ref->view());
  // The ids are checked as text first; the lines below then ask whether equal ids are also one
  // stored copy.
  EXPECT_EQ(instances, (std::vector<std::string_view>{"U1", "U1", "U2", "U1"}));
  EXPECT_TRUE(terminals[0].instance_ref->shares_copy_with(*terminals[1].instance_ref));
  EXPECT_TRUE(terminals[0].instance_ref->shares_copy_with(*terminals[3].instance_ref));
  EXPECT_FALSE(terminals[0].instance_ref->shares_copy_with(*terminals[2].instance_ref));
}

// Two documents hold pins at the same places; a terminal's row reads the pin of its own document.
TEST(EngineeringTerminals, ReadEachPinInItsOwnDocument) {
  struct Case {
    const char* first_path;
    const char* second_path;
    std::optional<std::string> name;
  };
  // In the last case one row reads VCC in the first document and the other reads GND in the
  // second, so the terminal has no agreed name.
  const std::vector<Case> cases = {
      {"/p/b.SchDoc", "/p/b.SchDoc", "GND"},
      {"/p/a.SchDoc", "/p/a.SchDoc", "VCC"},
      {"/p/a.SchDoc", "/p/b.SchDoc", std::nullopt},
  };
  for (const Case& test : cases) {
    NativeCompilationContext c = small_context();
    // These are the same locators the first document uses, so a lookup by locator alone could
    // return the wrong document's pin.
    const RecordLocator p1{1, 3}, p2{1, 4};
    // The second view holds pins and nothing else; its sheet pointers are null, and the terminals
    // are built without them.
    c.source_views.push_back(SourceViewRecords{{}, {{p1, "GND", 7}, {p2, "GND", 7}}, nullptr, nullptr});
    // The index 1 is the view just appended, so the two lines go together.
    c.logical_documents.push_back({"/p/b.SchDoc", 1});
    c.terminal_source_rows[0].document_path = test.first_path;
    c.terminal_source_rows[1].document_path = test.second_path;
    std::vector<jo::DefinitionIssue> notes;
    core::SharedTextTable texts;
    const auto terminals = build_engineering_terminals(c, notes, texts).value();
    EXPECT_EQ(terminals.at(0).pin->pin_name, test.name) << test.first_path << " " << test.second_path;
    EXPECT_EQ(notes.size(), test.name ? 0u : 1u);
  }
  NativeCompilationContext elsewhere = small_context();
  // No logical document has this path. Unlike pins that disagree, which leave a note, a row that
  // leads to no document refuses the whole build.
  elsewhere.terminal_source_rows[0].document_path = "/p/c.SchDoc";
  std::vector<jo::DefinitionIssue> notes;
  core::SharedTextTable texts;
  const auto refused = build_engineering_terminals(elsewhere, notes, texts);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "terminal source pin handle unavailable");
}

TEST(ProjectFacts, StateTheProjectAroundTheSchematic) {
  // The first two documents are one board written with a backslash and with a slash, Rev is given
  // twice, and the second variant has no description.
  const project::PrjPcbProject project = project::parse_test_project(
      "[Document1]\nDocumentPath=boards\\main.PcbDoc\n[Document2]\nDocumentPath=boards/main.PcbDoc\n"
      "[Document3]\nDocumentPath=top.SchDoc\n[Parameter1]\nName=Rev\nValue=A\n[Parameter2]\nName=Rev\nValue=B\n"
      "[ProjectVariant1]\nDescription=Lite\n[ProjectVariant2]\n");
  const auto boards = board_facts("/p", &project).value();
  // The two spellings meet in one path and count once, and the schematic document is not taken for
  // a board.
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0], (jo::CompilationBoard{jo::UnavailableBoard{"/p/boards/main.PcbDoc", std::string(kBoardNotSupplied)}}));
  // A null project is valid input and has no boards.
  EXPECT_TRUE(board_facts("/p", nullptr).value().empty());

  const auto variants = variant_facts(&project).value();
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].name, "Lite");
  // A variant without a description is kept under a stand-by name, so the count and order follow
  // the project.
  EXPECT_EQ(variants[1].name, "Unknown");
  EXPECT_EQ(variants[0].issues, (std::vector<jo::LocalIssue>{{std::nullopt, std::string(kBaseOnlyVariant)}}));

  // Of the two Rev entries the later one, B, is kept.
  EXPECT_EQ(project_facts("/p/Amp.PrjPcb", &project).value().parameters, jo::StringMap::from_entries({{"Rev", "B"}}));
  // This file name has nothing before its extension, so the whole name is used rather than an
  // empty one.
  EXPECT_EQ(project_facts("/p/.PrjPcb", nullptr).value().name, ".PrjPcb");
  EXPECT_EQ(project_facts("/p/Amp.PrjPcb", nullptr).value().entry_path, "/p/Amp.PrjPcb");
}

TEST(ProjectFacts, TheDesignSourceHoldsOneCopyOfEachTextItsRowsRepeat) {
  NativeCompilationContext c = small_context();
  // A reference into the context: the rows set through it below are what the design source facts
  // read.
  jo::CompiledSchematicGraphB0& graph = std::get<jo::DesignSource>(*c.design_definition.source).schematic_graph;
  // The view's rows share their page and net texts as the prepared view gives them; the values
  // are plain texts, each written apart.
  const core::SharedText pd1("PD1");
  const core::SharedText pd2("PD2");
  const core::SharedText n1("N1");
  // VCC is written out as a separate text each time, so any sharing of it in the result has to
  // come from the table passed to the builder. The leading P1, P2 or nullopt of a context does not
  // reach the result.
  graph.fields = {{source_key_of(K::Port, "A"), jo::SourceFieldName::Name, "VCC",
                   {{"P1", pd1, n1, "VCC", false}, {"P2", pd2, n1, "VCC", true}}},
                  {source_key_of(K::Port, "B"), jo::SourceFieldName::Name, "VCC", {{std::nullopt, pd1, n1, "VCC", false}}}};
  graph.source_bindings = {{source_key_of(K::Pin, "P1"), std::nullopt, pd1, {jo::LocalNetTarget{"N1"}}, {}},
                           {source_key_of(K::Pin, "P2"), "P1", pd1, {}, {}}};
  core::SharedTextTable texts;
  // The texts table is shared by the fields and the bindings, which is why a document key can be
  // one copy across both.
  const jo::CompilationDesignSource source = design_source_facts(c, texts).value();
  ASSERT_EQ(source.fields.size(), 2u);
  EXPECT_EQ(source.fields[0], (jo::CompilationAuthoredField{source_key_of(K::Port, "A"), jo::SourceFieldName::Name, "VCC",
                                                            {{"PD1", "N1", "VCC", false}, {"PD2", "N1", "VCC", true}}}));
  // The sizes are asserted because the references below index into these rows.
  ASSERT_EQ(source.fields[1].contexts.size(), 1u);
  ASSERT_EQ(source.source_bindings.size(), 2u);
  EXPECT_EQ(source.source_bindings[1], (jo::CompilationSourceBinding{source_key_of(K::Pin, "P2"), "PD1", {}, {}}));

  const jo::CompilationFieldContext& first = source.fields[0].contexts[0];
  const jo::CompilationFieldContext& later = source.fields[1].contexts[0];
  // The entries hold references into `source`, so nothing is copied before the comparison.
  const struct {
    const char* what;
    const core::SharedText& a;
    const core::SharedText& b;
  } shared[] = {
      {"document key of two fields", first.physical_document_key, later.physical_document_key},
      {"document key of a field and a binding", first.physical_document_key, source.source_bindings[0].physical_document_key},
      {"document key of two bindings", source.source_bindings[0].physical_document_key,
       source.source_bindings[1].physical_document_key},
      {"net of two contexts of one field", first.net_ref, source.fields[0].contexts[1].net_ref},
      {"net of two fields", first.net_ref, later.net_ref},
      {"value of two fields", source.fields[0].raw_value, source.fields[1].raw_value},
      {"value of a field and its context", source.fields[0].raw_value, first.effective_value},
  };
  // Equal text is not enough here: two equal texts stored apart would fail, and `what` then names
  // the pair that lost its sharing.
  for (const auto& pair : shared) EXPECT_TRUE(pair.a.shares_copy_with(pair.b)) << pair.what;
}

}  // namespace
}  // namespace norvex::design::internal::compilation
