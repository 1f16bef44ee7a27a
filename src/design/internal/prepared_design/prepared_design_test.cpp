// The file preparation of a compiled design, on a project written to disk by our own writers
// and a compiled result built by hand, since the compile itself does not yet reach its end.

#include "design/internal/prepared_design/prepared_design.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/compilation.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/internal/source/loader.hpp"
#include "platform/files.hpp"
#include "design/internal/prepared_design/prepared_design_test_support.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

using testing::compiled_result;
using testing::document_row;
using testing::WrittenProject;

namespace fs = std::filesystem;
namespace jo = json_output;

// Folds both outcomes into one string, so a comparison with an expected message also fails
// readably, showing "(prepared)", when the call succeeds against expectation.
std::string design_failure_of(PreparedDesignResult<PreparedDesign> result) {
  return result ? std::string("(prepared)") : result.error().message();
}

TEST(FilePreparation, EveryPathBecomesTheFilesCanonicalPathAndTheCompilerMovesIntoTheCapture) {
  WrittenProject written;
  // The compiler is moved away here, so from this point `written` serves for its paths and for its
  // directory, which must still exist when the sheet's write time is read from disk below.
  auto prepared = file_prepare_design(compiled_result(), std::move(written.compiler), written.project, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();

  const std::string a = written.sheet_a.string();
  const std::string b = written.sheet_b.string();
  EXPECT_EQ(prepared->source_documents, (std::map<std::string, std::string, std::less<>>{{"L0", a}, {"L1", b}}));
  // `compiled_result` traces its one carrier field on b.SchDoc, while the page, field and binding
  // of the view name a.SchDoc. The two expected paths differ, so a rewrite that sent everything to
  // one sheet would show.
  EXPECT_EQ(prepared->source_trace.carrier_fields[0].document_path, b);
  const auto& source = std::get<jo::DesignSource>(*prepared->compiled_view.view.definitions[0].source);
  EXPECT_EQ(source.project_path, written.project.string());
  EXPECT_EQ(source.schematic_graph.pages[0].document_path, a);
  EXPECT_EQ(source.schematic_graph.fields[0].source_key.document_path, a);
  EXPECT_EQ(source.schematic_graph.source_bindings[0].source_key.document_path, a);
  // This is the gap that `compiled_result` places on b.SchDoc, the one source key of the view
  // expected to lead to the second sheet.
  EXPECT_EQ(source.schematic_graph.naming_gaps[0].source_key->document_path, b);
  // The authored name of the net still names its field row.
  EXPECT_EQ(std::get<jo::KnownNamingOrigin>(source.net_naming[0].origin).winning_field->source_key.document_path, a);
  // The second definition carries no source and stays as it was.
  EXPECT_EQ(prepared->compiled_view.view.definitions[1], compilation::testing::small_view().definitions[1]);

  const auto& capture = *prepared->graphics_capture;
  EXPECT_NE(capture.compiler.loaded_design(), nullptr);
  // The numbers are positions among the loaded sources, taken from the ordinals of the logical
  // documents: L0 has ordinal 0 and path a.SchDoc, so the canonical path of that sheet owns {0}.
  EXPECT_EQ(capture.owned_documents,
            (std::map<std::string, std::set<std::uint64_t>, std::less<>>{{a, {0}}, {b, {1}}}));
  ASSERT_EQ(capture.modified_times.size(), 2u);
  // The captured time can be compared with the disk because nothing writes the sheet between the
  // loading and this line.
  EXPECT_EQ(capture.modified_times.at(a).value(), platform::file_last_write_time(written.sheet_a).value());
  EXPECT_EQ(capture.source_documents, prepared->source_documents);
  ASSERT_TRUE(capture.project_metadata.has_value());
  EXPECT_EQ(capture.project_metadata->value().name, "Board.PrjPcb");
  EXPECT_EQ(capture.project_metadata->value().parameters,
            (std::vector<std::pair<std::string, std::string>>{{"Revision", "2v4"}}));
}

TEST(FilePreparation, TwoLoadedSourcesOfOneFileShareItsEntryAndADeletedSheetFails) {
  WrittenProject written;
  PreparedDesign design = compiled_result();
  // L1 keeps ordinal 1 but now spells the file of L0 in another way. The two texts differ, so the
  // entries can meet only after both paths are resolved.
  design.source_documents["L1"] = "sub/../a.SchDoc";
  // The directory has to exist for `sub/..` to resolve on disk; without it the path would fail
  // before reaching a.SchDoc.
  fs::create_directories(written.project.parent_path() / "sub");
  // The traced field names b.SchDoc, which L1 no longer registers, so it has to go before the
  // preparation looks its path up.
  design.source_trace.carrier_fields.clear();
  // A fresh view drops the naming gap on b.SchDoc for the same reason: a gap on an unregistered
  // document is refused, as the first case of the refusal test shows.
  auto view = compilation::testing::small_view();
  design.compiled_view = compilation::render_compiled_view_c0_json(std::move(view), {}).value();

  auto prepared = file_prepare_design(std::move(design), std::move(written.compiler), written.project, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const std::string a = written.sheet_a.string();
  // L0 brings position 0 and L1 position 1, both under the resolved path of a.SchDoc, so one entry
  // holds {0, 1} and b.SchDoc has none.
  EXPECT_EQ(prepared->graphics_capture->owned_documents,
            (std::map<std::string, std::set<std::uint64_t>, std::less<>>{{a, {0, 1}}}));


  // A sheet deleted after loading cannot be tied to a file.
  WrittenProject other;
  // The constructor has already loaded the sheet, so loading cannot be what fails: the error comes
  // from resolving the registered path on disk during the preparation.
  fs::remove(other.sheet_b);
  EXPECT_EQ(design_failure_of(file_prepare_design(compiled_result(), std::move(other.compiler), other.project, {})),
            "cannot resolve schematic source: No such file or directory (os error 2)");
}

TEST(FilePreparation, RefusesWhatCannotBeTiedToItsFiles) {
  struct Case {
    std::string name;
    // Edits a fresh `compiled_result` in place, so that each case departs from a design that would
    // otherwise be prepared.
    std::function<void(PreparedDesign&)> change;
    // False hands over a default compiler, which has loaded nothing, in place of the one of the
    // written project.
    bool keep_compiler;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"a naming gap on a document the design does not hold",
       [](PreparedDesign& d) {
         auto view = compilation::testing::small_view();
         // The design registers a.SchDoc and b.SchDoc, so the key on c.SchDoc has no path to be
         // replaced by.
         compilation::testing::design_source(view).schematic_graph.naming_gaps = {
             {std::nullopt, compilation::testing::uid_key(jo::SchematicObjectKind::Port, "GC", "c.SchDoc"), "gap"}};
         d.compiled_view = compilation::render_compiled_view_c0_json(std::move(view), {}).value();
       },
       true, "source document registration unavailable"},
      {"no loader", [](PreparedDesign&) {}, false, "owned source loader unavailable"},
      {"a document past the loaded sources",
       [](PreparedDesign& d) { d.compiled_design.logical_documents[1].ordinal = 2; }, true,
       "owned source registration unavailable"},
      {"a negative source position",
       [](PreparedDesign& d) { d.compiled_design.logical_documents[1].ordinal = -1; }, true,
       "owned source registration unavailable"},
      {"a document without a source path",
       [](PreparedDesign& d) { d.compiled_design.logical_documents.push_back(document_row("L2", "b.SchDoc", 1)); }, true,
       "owned source document path unavailable"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, because the preparation takes the compiler by move and a second
    // case could not use it again.
    WrittenProject written;
    PreparedDesign design = compiled_result();
    c.change(design);
    auto compiler = c.keep_compiler ? std::move(written.compiler) : assembly_parts::Compiler{};
    EXPECT_EQ(design_failure_of(file_prepare_design(std::move(design), std::move(compiler), written.project, {})), c.expected)
        << c.name;
  }
}

TEST(FilePreparation, RegisteredPathsAreLookedUpExactly) {
  const std::map<std::string, std::string, std::less<>> registrations{{"a.SchDoc", "/p/a.SchDoc"}};
  EXPECT_EQ(registered_document_path(registrations, "a.SchDoc").value(), "/p/a.SchDoc");
  // The name differs from the registered one in the case of a single letter, which is enough for a
  // miss.
  EXPECT_EQ(registered_document_path(registrations, "A.SchDoc").error().message(), "source document registration unavailable");
}

// The last steps of a prepared compile, over products built by hand: the view is built from
// the one structural definition and admitted, and the documents are collected by id.
struct AssemblyInputs {
  WrittenProject written;
  compiled_design::CompiledDesign design;
  // The step products hold a span over these views, not a copy, so the vector must stay alive and
  // unchanged while the assembly runs.
  std::vector<source::SourceView> views;
  prepared_identity::PreparedSourceIdentities identities;
  prepared_source_trace::PreparedSourceTrace trace;

  AssemblyInputs() {
    const auto* loaded = written.compiler.loaded_design();
    // Collected in the order 0, 1, so `views[0]` belongs to a.SchDoc and `views[1]` to b.SchDoc;
    // the expected document paths below rely on it.
    views = source::collect_source_views({0, 1}, *loaded);
    design.logical_documents = {document_row("L0", "a.SchDoc", 0), document_row("L1", "b.SchDoc", 1),
                                // A second row of an id: the later one's source wins.
                                document_row("L0", "b.SchDoc", 1),
                                // A row whose source is not among the views has no entry.
                                document_row("L7", "c.SchDoc", 7)};
    design.nets.resize(1);
    design.nets[0].id = "N1";
    // The identities lead from compiled ids to structural ones: net N1 becomes n-1 and pin 1 of c1
    // becomes t-1. The values must match the ids used in `graph()`, or the view could not join the
    // two.
    identities.components = {{"c1", "i-1"}};
    identities.terminals = {{{"c1", "1"}, "t-1"}};
    identities.nets = {{"N1", "n-1"}};
    trace.naming_gaps = {{"N1", "L0", "port", "P1", "gap"}};
    trace.gap_texts = {"gap"};
  }

  compiled_graph::IndexedStructuralGraph graph() const {
    compiled_graph::StructuralGraphC0 graph;
    graph.root_definition_ref = "refactor-design";
    // One component i-1 with terminal t-1, and net n-1 with that terminal as its member: the
    // smallest graph in which each identity above has a counterpart.
    graph.definitions = {{"refactor-design", {{"i-1", std::nullopt}}, {{"t-1", "i-1"}}, {{"n-1", "N", {jo::StructuralTerminalMember{"t-1"}}}}}};
    graph.gaps = {"gap"};
    // Rendered under default limits, whatever limits the test gives to `assemble`, so a refusal
    // under tight limits comes from the assembly and not from this graph.
    return compiled_graph::render_structural_graph_c0_json(std::move(graph), {}).value();
  }

  PreparedDesignResult<PreparedDesign> assemble(const project::ContractLimits& limits = {}) {
    // Identities and trace are copied into the products and the design is passed by const
    // reference, so the inputs keep their values and a test can compare the result with them
    // afterwards.
    return assemble_prepared_design(written.compiler, design, {views, {}, identities, trace, graph()}, limits);
  }
};

TEST(PreparedAssembly, AdmitsTheViewOfTheOneDefinitionAndCollectsTheDocumentsById) {
  AssemblyInputs inputs;
  auto prepared = inputs.assemble();
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();

  const auto& view = prepared->compiled_view.view;
  EXPECT_EQ(view.root_definition_ref, "refactor-design");
  ASSERT_EQ(view.definitions.size(), 1u);
  EXPECT_EQ(view.definitions[0].id, "refactor-design");
  EXPECT_EQ(view.definitions[0].nets.size(), 1u);
  EXPECT_EQ(prepared->structural_graph.graph().root_definition_ref, "refactor-design");
  // The traced gap became the view's; the trace keeps its texts but no longer its gaps.
  const auto& graph = std::get<jo::DesignSource>(*view.definitions[0].source).schematic_graph;
  ASSERT_EQ(graph.naming_gaps.size(), 1u);
  EXPECT_EQ(graph.naming_gaps[0].reason, "gap");
  EXPECT_TRUE(prepared->source_trace.naming_gaps.empty());
  EXPECT_EQ(prepared->source_trace.gap_texts, std::vector<std::string>{"gap"});

  // L0 occurs twice, first with a.SchDoc and then with b.SchDoc, so it ends on the second view,
  // the same one as L1. L7 asks for source 7, which has no view, and is absent.
  EXPECT_EQ(prepared->source_documents,
            (std::map<std::string, std::string, std::less<>>{{"L0", *inputs.views[1].source_identity},
                                                             {"L1", *inputs.views[1].source_identity}}));
  // Four rows carry three distinct ids, L0, L1 and L7: a document without a loaded view still has
  // an identity, though it has no path.
  EXPECT_EQ(prepared->document_identities.size(), 3u);
  EXPECT_EQ(prepared->compiled_design, inputs.design);
  // The inputs give the compiled design no components, so the count compared here is zero; the
  // identity of c1 alone adds no pairing.
  EXPECT_EQ(prepared->component_pairings.size(), inputs.design.components.size());
  EXPECT_EQ(prepared->compile_generation, inputs.written.compiler.compile_generation());
  // Assembly alone captures no files; the capture comes with `file_prepare_design`.
  EXPECT_EQ(prepared->graphics_capture, nullptr);
}

TEST(PreparedAssembly, AViewBeyondTheLimitsIsAContractFailure) {
  AssemblyInputs inputs;
  project::ContractLimits tight;
  // Four bytes are fewer than the fifteen of the definition name "refactor-design", so the view
  // cannot be admitted.
  tight.max_string_bytes = 4;
  auto refused = inputs.assemble(tight);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<PreparedDesignError::Graph>(refused.error().kind)) << refused.error().message();
  EXPECT_NE(refused.error().message().find("string limit"), std::string::npos) << refused.error().message();
}

TEST(ProjectPreparation, AMissingProjectFailsBeforeAnythingIsReadAndAWrittenOneIsPreparedFromItsFiles) {
  norvex::testing::ScopedTempDir dir;
  EXPECT_EQ(design_failure_of(prepare_project_design(dir.path() / "none.PrjPcb", "design", {}, {})),
            "cannot resolve project: No such file or directory (os error 2)");

  WrittenProject written;
  // Takes the path alone and loads the project from disk itself, leaving the compiler inside
  // `written` untouched.
  auto prepared = prepare_project_design(written.project, "design", {}, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  EXPECT_EQ(prepared->compiled_view.view.root_definition_ref, "design");
  EXPECT_EQ(prepared->structural_graph.graph().root_definition_ref, "design");
  ASSERT_NE(prepared->graphics_capture, nullptr);
  EXPECT_EQ(prepared->compile_generation, prepared->graphics_capture->compiler.compile_generation());
  // The ids come from a real compile here, so the paths are compared as a set and no particular id
  // is assumed.
  std::set<std::string> paths;
  for (const auto& [id, path] : prepared->source_documents) paths.insert(path);
  EXPECT_EQ(paths, (std::set<std::string>{written.sheet_a.string(), written.sheet_b.string()}));
  const auto& source = std::get<jo::DesignSource>(*prepared->compiled_view.view.definitions.at(0).source);
  EXPECT_EQ(source.project_path, written.project.string());
  for (const auto& page : source.schematic_graph.pages) EXPECT_TRUE(paths.contains(page.document_path)) << page.document_path.view();
  // The file preparation's readmission proved its text from the paths it replaced: the length
  // it kept is the rewritten view's.
  EXPECT_EQ(prepared->compiled_view.text_bytes, compilation::testing::view_text(prepared->compiled_view.view).size());
}

// The project lists its second sheet first: each logical document is registered under the
// loaded source of its own file, not the source at its place in the compile order.
TEST(ProjectPreparation, DocumentsListedOutOfLoadOrderAreRegisteredWithTheirOwnSources) {
  // The bundle holds b.SchDoc at position 0 and a.SchDoc at position 1, while the project text
  // lists a.SchDoc first. The compile order is therefore {1, 0}, and place and position differ for
  // both documents.
  WrittenProject written(true);
  auto prepared = build_prepared_design(std::move(written.compiler), written.project, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  // Refers into the capture owned by `prepared`, which has to outlive it.
  const source::LoadedDesign& loaded = *prepared->graphics_capture->compiler.loaded_design();
  ASSERT_EQ(loaded.compile_order, (std::vector<std::size_t>{1, 0}));
  const auto& owned = prepared->graphics_capture->owned_documents;
  ASSERT_EQ(owned.size(), 2u);
  for (const auto& [path, positions] : owned) {
    ASSERT_EQ(positions.size(), 1u) << path;
    // File names are compared, leaving directories aside. Had the place in the compile order been
    // used, a.SchDoc would own position 0, whose source is b.SchDoc, and this check would fail.
    EXPECT_EQ(fs::path(loaded.schematic_sources.at(*positions.begin()).source_identity).filename(),
              fs::path(path).filename())
        << path;
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
