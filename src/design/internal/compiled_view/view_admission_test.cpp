#include "design/internal/compiled_view/view_admission.hpp"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compilation {
namespace {

TEST(CompiledViewAdmission, RendersUnderTheInputCeiling) {
  const std::string text = testing::view_text(testing::small_view());
  project::ContractLimits limits;
  limits.max_input_bytes = text.size();
  auto admitted = render_compiled_view_c0_json(testing::small_view(), limits);
  ASSERT_TRUE(admitted) << admitted.error().message();
  EXPECT_EQ(admitted->view, testing::small_view());
  EXPECT_EQ(admitted->limits, limits);
  // The view's issues become the structural graph's gaps, one per issue.
  CompiledViewC0 with_issues = testing::small_view();
  with_issues.issues = {{std::nullopt, json_output::NetOccurrence{{}, "N1"}, std::nullopt, "same"},
                        {std::nullopt, json_output::NetOccurrence{{}, "N1"}, std::nullopt, "same"}};
  EXPECT_EQ(render_compiled_view_c0_json(with_issues, {}).value().structural_graph.graph().gaps,
            (std::vector<std::string>{"same", "same"}));

  limits.max_input_bytes = text.size() - 1;
  EXPECT_EQ(render_compiled_view_c0_json(testing::small_view(), limits).error().message(),
            "input_too_large at <root>: JSON byte limit exceeded");
  project::ContractLimits excessive;
  excessive.max_nets += 1;
  EXPECT_EQ(render_compiled_view_c0_json(testing::small_view(), excessive).error().message(),
            "invalid_limits at /max_nets: limit exceeds default");
}

TEST(CompiledViewAdmission, ParsesAndChecksADocument) {
  const std::string text = testing::view_text(testing::small_view());
  auto parsed = parse_compiled_view_c0_json(text, {});
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->view, testing::small_view());

  CompiledViewC0 broken = testing::small_view();
  testing::design_source(broken).components[0].instance_ref = "X";
  EXPECT_EQ(parse_compiled_view_c0_json(testing::view_text(broken), {}).error().message(), "exact instance reference unavailable");
  EXPECT_EQ(parse_compiled_view_c0_json("\xEF\xBB\xBF{}", {}).error().message(),
            "json_bom at <root>: UTF-8 BOM is forbidden");
  EXPECT_EQ(parse_compiled_view_c0_json("{}", {}).error().message(), "missing field `schema` at line 1 column 2");
}

// A view built over a structural graph already through the gate takes that graph over only when
// the view's own graph would be it; either way the admission is the one the view gets alone.
TEST(CompiledViewAdmission, TakesOverAProvedStructuralGraphOnlyWhereItIsTheViewsOwn) {
  const auto structural_graph = [](const CompiledViewC0& v, std::vector<std::string> gaps) {
    compiled_graph::StructuralGraphC0 g;
    g.root_definition_ref = v.root_definition_ref;
    for (const auto& d : v.definitions) g.definitions.push_back({d.id, d.instances, d.terminals, d.nets});
    g.gaps = std::move(gaps);
    return compiled_graph::render_structural_graph_c0_json(std::move(g), {}).value();
  };
  const json_output::NetOccurrence n1{{}, "N1"};
  CompiledViewC0 with_gap = testing::small_view();
  with_gap.issues = {{std::nullopt, n1, std::nullopt, "gap"}};
  CompiledViewC0 other_gap = testing::small_view();
  other_gap.issues = {{std::nullopt, n1, std::nullopt, "other"}};
  CompiledViewC0 broken = testing::small_view();
  broken.definitions[1].terminals.push_back({"CT1", std::nullopt});
  CompiledViewC0 other_net = testing::small_view();
  other_net.definitions[0].nets[0].name = "GND";
  CompiledViewC0 other_root = testing::small_view();
  other_root.root_definition_ref = "child";
  // The first row of the first definition: the last one compared.
  CompiledViewC0 other_first_instance = testing::small_view();
  other_first_instance.definitions[0].instances[0].definition_ref = "child";
  // Source rows that break a rule: over a proved graph they are checked before the text, and
  // answered after it.
  CompiledViewC0 unknown_component = testing::small_view();
  testing::design_source(unknown_component).components[0].instance_ref = "X";
  CompiledViewC0 terminal_twice = testing::small_view();
  testing::design_source(terminal_twice).terminals.push_back({"T1", "1", std::nullopt});
  testing::design_source(terminal_twice).schematic_graph.fields[0].contexts[0].net_ref = "X";
  project::ContractLimits below_the_text;
  below_the_text.max_input_bytes = testing::view_text(unknown_component).size() - 1;
  struct Case {
    const char* name;
    CompiledViewC0 view;
    project::ContractLimits limits = {};
    const char* refusal = nullptr;  // the message both give, where it matters which rule refuses
  };
  const Case cases[] = {
      {"the same graph, its gaps dropped", testing::small_view()},
      {"the same graph and gaps", with_gap},
      {"other gaps", other_gap},
      {"a definition the gate refuses", broken},
      {"another net name", other_net},
      {"another root", other_root},
      {"another first instance", other_first_instance},
      {"a component of no instance", unknown_component, {}, "exact instance reference unavailable"},
      {"a terminal twice, then a field on an unknown net", terminal_twice, {}, "duplicate terminal info"},
      {"a component of no instance in a text over its ceiling", unknown_component, below_the_text,
       "input_too_large at <root>: JSON byte limit exceeded"},
  };
  const CompiledViewC0 base = testing::small_view();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto proved = structural_graph(base, {"gap"});
    const auto alone = render_compiled_view_c0_json(c.view, c.limits);
    const auto over = render_compiled_view_c0_json(c.view, std::move(proved), c.limits);
    ASSERT_EQ(over.has_value(), alone.has_value()) << (alone ? over.error().message() : alone.error().message());
    if (!alone) {
      EXPECT_EQ(over.error().message(), alone.error().message());
      if (c.refusal != nullptr) EXPECT_EQ(alone.error().message(), c.refusal);
      continue;
    }
    EXPECT_EQ(c.refusal, nullptr);
    EXPECT_EQ(over->view, alone->view);
    EXPECT_EQ(over->text_bytes, alone->text_bytes);
    EXPECT_EQ(over->structural_graph.graph(), alone->structural_graph.graph());
    EXPECT_EQ(over->structural_graph.definition_index(), alone->structural_graph.definition_index());
    EXPECT_EQ(over->net_index.size(), alone->net_index.size());
  }
}

// A view admitted once and then changed in its sources alone (its paths rewritten) is admitted
// again over the structural graph of the first admission: it ends as a fresh admission of the
// changed view does, refusals included, since every check that reads a source runs again.
TEST(CompiledViewAdmission, ReadmitsChangedSourcesOverTheFirstGraph) {
  const auto rewrite_all = [](CompiledViewC0& v) {
    auto& source = testing::design_source(v);
    source.project_path = "/work/board.PrjPcb";
    for (auto& page : source.schematic_graph.pages) page.document_path = "/work/a.SchDoc";
    for (auto& field : source.schematic_graph.fields) field.source_key.document_path = "/work/a.SchDoc";
    for (auto& binding : source.schematic_graph.source_bindings) binding.source_key.document_path = "/work/a.SchDoc";
    auto& origin = std::get<json_output::KnownNamingOrigin>(source.net_naming[0].origin);
    origin.winning_field->source_key.document_path = "/work/a.SchDoc";
  };
  struct Case {
    const char* name;
    void (*change)(CompiledViewC0&);
    bool admitted;
  };
  const Case cases[] = {
      {"every path rewritten", +[](CompiledViewC0&) {}, true},
      {"a page left on its old path",
       +[](CompiledViewC0& v) { testing::design_source(v).schematic_graph.pages[0].document_path = "a.SchDoc"; }, false},
      {"a winning field left on its old path",
       +[](CompiledViewC0& v) {
         auto& origin = std::get<json_output::KnownNamingOrigin>(testing::design_source(v).net_naming[0].origin);
         origin.winning_field->source_key.document_path = "a.SchDoc";
       },
       false},
      {"a project path past the byte ceiling",
       +[](CompiledViewC0& v) { testing::design_source(v).project_path.append(4096, 'x'); }, false},
  };
  project::ContractLimits limits;
  limits.max_input_bytes = testing::view_text(testing::small_view()).size() + 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledViewC0 changed = testing::small_view();
    rewrite_all(changed);
    c.change(changed);
    auto first = render_compiled_view_c0_json(testing::small_view(), limits);
    ASSERT_TRUE(first) << first.error().message();
    const auto fresh = render_compiled_view_c0_json(changed, limits);
    const auto again = readmit_compiled_view_sources(changed, std::move(first->structural_graph), limits);
    ASSERT_EQ(fresh.has_value(), c.admitted);
    ASSERT_EQ(again.has_value(), c.admitted);
    if (c.admitted) {
      EXPECT_EQ(again->view, changed);
      EXPECT_EQ(again->structural_graph.graph(), fresh->structural_graph.graph());
      EXPECT_EQ(again->limits, limits);
      EXPECT_EQ(again->net_index.size(), fresh->net_index.size());
    } else {
      EXPECT_EQ(again.error().message(), fresh.error().message());
    }
  }
}


// A readmission told which strings were replaced proves the new text from the first admission's
// length and the new strings alone. Where that proof holds, the length is the rendered text's;
// where it cannot (a ceiling reached, a new string not UTF-8 or past the string ceiling, other
// limits), the text is rendered and re-read, so the outcome is always a fresh admission's.
TEST(CompiledViewAdmission, ReadmissionProvesOnlyTheReplacedTexts) {
  struct Case {
    const char* name;
    std::string path;  // the new path of every page, field and binding
    std::uint64_t ceiling_slack;
    std::uint64_t string_ceiling;
    bool other_limits;
    bool proved;
    bool admitted;
  };
  const std::uint64_t plain = project::ContractLimits{}.max_string_bytes;
  const Case cases[] = {
      {"plain paths", "/work/a.SchDoc", 1024, plain, false, true, true},
      {"paths written with escapes", "C:\\work\\\"a\"\x01.SchDoc", 1024, plain, false, true, true},
      {"a shorter path", "a", 0, plain, false, true, true},
      {"past the byte ceiling", std::string(2048, 'p'), 1024, plain, false, false, false},
      {"not UTF-8", "/work/\xC3(.SchDoc", 1024, plain, false, false, false},
      {"past the string ceiling", std::string(120, 'p'), 1 << 20, 100, false, false, false},
      {"under other limits", "/work/a.SchDoc", 1024, plain, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project::ContractLimits first_limits;
    first_limits.max_string_bytes = c.string_ceiling;
    first_limits.max_input_bytes = testing::view_text(testing::small_view()).size() + c.ceiling_slack;
    project::ContractLimits limits = first_limits;
    if (c.other_limits) limits.max_nets -= 1;
    auto first = render_compiled_view_c0_json(testing::small_view(), first_limits);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(first->text_bytes, testing::view_text(testing::small_view()).size());

    ViewTextChange change(*first);
    CompiledViewC0 changed = first->view;
    auto& source = testing::design_source(changed);
    const auto replace = [&](core::SharedText& text) {
      change.replace(text, c.path);
      text = c.path;
    };
    for (auto& page : source.schematic_graph.pages) replace(page.document_path);
    for (auto& field : source.schematic_graph.fields) replace(field.source_key.document_path);
    for (auto& binding : source.schematic_graph.source_bindings) replace(binding.source_key.document_path);
    replace(std::get<json_output::KnownNamingOrigin>(source.net_naming[0].origin).winning_field->source_key.document_path);

    const auto proved = change.proved_bytes(limits);
    ASSERT_EQ(proved.has_value(), c.proved);
    if (proved) EXPECT_EQ(*proved, testing::view_text(changed).size());

    const auto fresh = render_compiled_view_c0_json(changed, limits);
    const auto again = readmit_compiled_view_sources(changed, std::move(first->structural_graph), limits, change);
    ASSERT_EQ(fresh.has_value(), c.admitted) << (fresh ? "" : fresh.error().message());
    ASSERT_EQ(again.has_value(), c.admitted);
    if (c.admitted) {
      EXPECT_EQ(again->view, changed);
      EXPECT_EQ(again->text_bytes, testing::view_text(changed).size());
      EXPECT_EQ(again->text_bytes, fresh->text_bytes);
    } else {
      EXPECT_EQ(again.error().message(), fresh.error().message());
    }
  }
}

// A view whose document paths were renamed is taken over as admitted exactly when no two paths
// became one and none became empty, under the limits it was admitted with; any other renaming
// is admitted again, so each case ends as a fresh admission of the renamed view does.
TEST(CompiledViewAdmission, RenamedDocumentPathsKeepTheAdmissionWhileTheyStayDistinct) {
  namespace jo = json_output;
  // The small view with a second document holding the same port, on its own page.
  const auto two_documents = [] {
    CompiledViewC0 v = testing::small_view();
    auto& graph = testing::design_source(v).schematic_graph;
    graph.pages.push_back({"PG2", "b.SchDoc", "PD2"});
    graph.fields.push_back({testing::uid_key(jo::SchematicObjectKind::Port, "P1", "b.SchDoc"), jo::SourceFieldName::Name,
                            "VCC", {{"PG2", "PD2", "N1", "VCC", false}}});
    return v;
  };
  struct Case {
    const char* name;
    const char* a;  // the new paths of a.SchDoc and b.SchDoc
    const char* b;
    bool other_limits;
    bool one_to_one;
    const char* refusal;  // of the renamed view, or none
  };
  const Case cases[] = {
      {"both renamed", "/work/a.SchDoc", "/work/b.SchDoc", false, true, nullptr},
      {"one kept, one renamed", "a.SchDoc", "/work/b.SchDoc", false, true, nullptr},
      {"renamed onto the other", "b.SchDoc", "b.SchDoc", false, false, "duplicate authored field"},
      {"one renamed onto the kept one", "a.SchDoc", "a.SchDoc", false, false, "duplicate authored field"},
      {"both onto a new path", "/work/x.SchDoc", "/work/x.SchDoc", false, false, "duplicate authored field"},
      {"one renamed empty", "/work/a.SchDoc", "", false, false, "source document path is empty"},
      {"under other limits", "/work/a.SchDoc", "/work/b.SchDoc", true, true,
       "collection_limit at /definitions: source pages count exceeds limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const project::ContractLimits first_limits;
    project::ContractLimits limits = first_limits;
    if (c.other_limits) limits.max_source_pages = 1;
    auto admitted = render_compiled_view_c0_json(two_documents(), first_limits);
    ASSERT_TRUE(admitted) << admitted.error().message();

    ViewTextChange change(*admitted);
    const auto rename = [&](core::SharedText& path) {
      const std::string renamed = path == "a.SchDoc" ? c.a : c.b;
      change.rename_document_path(path, renamed);
      path = renamed;
    };
    auto& source = testing::design_source(admitted->view);
    change.replace(source.project_path, "/work/board.PrjPcb");
    source.project_path = "/work/board.PrjPcb";
    for (auto& page : source.schematic_graph.pages) rename(page.document_path);
    for (auto& field : source.schematic_graph.fields) rename(field.source_key.document_path);
    for (auto& binding : source.schematic_graph.source_bindings) rename(binding.source_key.document_path);
    rename(std::get<jo::KnownNamingOrigin>(source.net_naming[0].origin).winning_field->source_key.document_path);
    EXPECT_EQ(change.renames_one_to_one(), c.one_to_one);

    const CompiledViewC0 renamed = admitted->view;
    const auto fresh = render_compiled_view_c0_json(renamed, limits);
    const auto again = readmit_renamed_document_paths(*admitted, change, limits);
    ASSERT_EQ(fresh.has_value(), c.refusal == nullptr);
    ASSERT_EQ(again.has_value(), c.refusal == nullptr);
    if (c.refusal != nullptr) {
      EXPECT_EQ(fresh.error().message(), c.refusal);
      EXPECT_EQ(again.error().message(), c.refusal);
      continue;
    }
    EXPECT_EQ(admitted->view, renamed);
    EXPECT_EQ(admitted->text_bytes, testing::view_text(renamed).size());
    EXPECT_EQ(admitted->structural_graph.graph(), fresh->structural_graph.graph());
    EXPECT_EQ(admitted->limits, limits);
    ASSERT_EQ(admitted->net_index.size(), fresh->net_index.size());
    EXPECT_EQ(admitted->net_index, fresh->net_index);
  }
}

// A run of rows renaming one path one way may count the run's first rename for the others: the
// changed text is proved to the same length as when every row is renamed on its own, escapes
// counted as written.
TEST(CompiledViewAdmission, ARenameRepeatedCountsAsItsFirst) {
  struct Case {
    const char* name;
    const char* after;  // the new path of "a.SchDoc"
    std::optional<std::int64_t> change_per_row;  // of the text's length, or none when not proved
  };
  const Case cases[] = {
      {"a longer path", "/work/a.SchDoc", 6},
      {"a path written with escapes", "C:\\a\".SchDoc", 6},
      {"kept as it is", "a.SchDoc", 0},
      {"a shorter path", "a", -7},
      {"not UTF-8", "/w/\xC3(.SchDoc", std::nullopt},
  };
  constexpr std::int64_t kRows = 3;
  const project::ContractLimits limits;
  auto admitted = render_compiled_view_c0_json(testing::small_view(), limits);
  ASSERT_TRUE(admitted) << admitted.error().message();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewTextChange each(*admitted);
    ViewTextChange run(*admitted);
    run.rename_document_path("a.SchDoc", c.after);
    for (std::int64_t row = 0; row < kRows; ++row) {
      each.rename_document_path("a.SchDoc", c.after);
      if (row > 0) run.rename_document_path_again();
    }
    const auto proved = run.proved_bytes(limits);
    EXPECT_EQ(proved, each.proved_bytes(limits));
    EXPECT_EQ(run.renames_one_to_one(), each.renames_one_to_one());
    ASSERT_EQ(proved.has_value(), c.change_per_row.has_value());
    if (proved) {
      EXPECT_EQ(static_cast<std::int64_t>(*proved),
                static_cast<std::int64_t>(admitted->text_bytes) + kRows * *c.change_per_row);
    }
  }
}

// The view's text is checked as it is written, with the refusal a strict reading of the whole
// text gives: a string the writer passes through unchecked may break UTF-8 after a ceiling was
// already reached, and the UTF-8 fault is still the one reported.
TEST(CompiledViewAdmission, ChecksTheTextAsTheStrictReaderReadsItWhole) {
  CompiledViewC0 late_fault = testing::small_view();
  late_fault.issues = {{std::nullopt, json_output::NetOccurrence{{}, "N1"}, std::nullopt, "bad \xC3( byte"}};
  CompiledViewC0 long_name = testing::small_view();
  testing::design_source(long_name).project_path = std::string(300, 'p');
  struct Case {
    const char* name;
    CompiledViewC0 view;
    project::ContractLimits limits;
    const char* refusal;
  };
  project::ContractLimits few_values;
  few_values.max_json_values = 10;
  project::ContractLimits short_strings;
  short_strings.max_string_bytes = 200;
  project::ContractLimits shallow;
  shallow.max_recursion_depth = 3;
  const Case cases[] = {
      {"sound", testing::small_view(), {}, nullptr},
      {"a UTF-8 fault after the value ceiling", late_fault, few_values, "invalid_utf8"},
      {"a UTF-8 fault alone", late_fault, {}, "invalid_utf8"},
      {"the value ceiling", testing::small_view(), few_values, "member_limit"},
      {"the string ceiling", long_name, short_strings, "string_limit"},
      {"the depth ceiling", testing::small_view(), shallow, "depth_limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = testing::view_text(c.view);
    const auto whole = project::validate_strict_json(text, c.limits);
    const auto admitted = render_compiled_view_c0_json(c.view, c.limits);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(whole);
      ASSERT_TRUE(admitted) << admitted.error().message();
      EXPECT_EQ(admitted->text_bytes, text.size());
      continue;
    }
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error().code, c.refusal);
    ASSERT_FALSE(admitted);
    EXPECT_EQ(admitted.error().message(), whole.error().message());
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation
