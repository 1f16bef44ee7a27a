// The file preparation of a compiled design, on a project written to disk by our own writers
// and a compiled result built by hand, since the compile itself does not yet reach its end.

#include "design/prepared_design/prepared_design.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "design/compilation/view_admission.hpp"
#include "design/compilation/view_document/view_test_support.hpp"
#include "platform/files.hpp"
#include "design/prepared_design/prepared_design_test_support.hpp"

namespace norvex::design::prepared_design {
namespace {

using testing::compiled_result;
using testing::document_row;
using testing::WrittenProject;

namespace fs = std::filesystem;
namespace jo = json_output;

// Turns either outcome into text. A success gives "(prepared)", which equals none of the expected
// messages, so a preparation that should have failed shows up as a text mismatch and never reaches
// error().
std::string failure_of(PreparedDesignResult<PreparedDesign> result) {
  return result ? std::string("(prepared)") : result.error().message();
}

TEST(FilePreparation, EveryPathBecomesTheFilesCanonicalPathAndTheCompilerMovesIntoTheCapture) {
  WrittenProject written;
  // Only the compiler is moved out of `written`; its paths stay valid for the expectations below,
  // and its files stay on disk while it lives.
  auto prepared = file_prepare_design(compiled_result(), std::move(written.compiler), written.project, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();

  const std::string a = written.sheet_a.string();
  const std::string b = written.sheet_b.string();
  EXPECT_EQ(prepared->source_documents, (std::map<std::string, std::string, std::less<>>{{"L0", a}, {"L1", b}}));
  // The paths inside the trace and the view are rewritten as well as the map of source documents,
  // so that every row names a sheet by the same text.
  EXPECT_EQ(prepared->source_trace.carrier_fields[0].document_path, b);
  const auto& source = std::get<jo::DesignSource>(*prepared->compiled_view.view.definitions[0].source);
  EXPECT_EQ(source.project_path, written.project.string());
  EXPECT_EQ(source.schematic_graph.pages[0].document_path, a);
  EXPECT_EQ(source.schematic_graph.fields[0].source_key.document_path, a);
  EXPECT_EQ(source.schematic_graph.source_bindings[0].source_key.document_path, a);
  EXPECT_EQ(source.schematic_graph.naming_gaps[0].source_key->document_path, b);
  // The authored name of the net still names its field row.
  EXPECT_EQ(std::get<jo::KnownNamingOrigin>(source.net_naming[0].origin).winning_field->source_key.document_path, a);
  // The second definition carries no source and stays as it was.
  EXPECT_EQ(prepared->compiled_view.view.definitions[1], compilation::testing::small_view().definitions[1]);

  const auto& capture = *prepared->graphics_capture;
  // A loaded design that is still reachable here shows that the compiler's contents survived the
  // move into the capture.
  EXPECT_NE(capture.compiler.loaded_design(), nullptr);
  // The map runs from canonical path to the positions of the loaded sources read from that file:
  // L0 is source 0 in sheet a, L1 is source 1 in sheet b.
  EXPECT_EQ(capture.owned_documents,
            (std::map<std::string, std::set<std::uint64_t>, std::less<>>{{a, {0}}, {b, {1}}}));
  ASSERT_EQ(capture.modified_times.size(), 2u);
  // The test does not write to the sheet after preparation, so the captured time must equal the
  // one read from disk now.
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
  // L1 now reaches sheet a by a detour, so two different path texts stand for one file and only
  // their canonical form shows it.
  design.source_documents["L1"] = "sub/../a.SchDoc";
  // A POSIX file system enters `sub` before it steps back through `..`, so the detour resolves
  // only if this directory exists.
  fs::create_directories(written.project.parent_path() / "sub");
  // Sheet b is no longer registered once L1 is redirected. Rows that still name it would fail the
  // exact path lookup, so the carrier fields are emptied here and the view is replaced by the
  // plain small one.
  design.source_trace.carrier_fields.clear();
  auto view = compilation::testing::small_view();
  design.compiled_view = compilation::render_compiled_view_c0_json(std::move(view), {}).value();

  auto prepared = file_prepare_design(std::move(design), std::move(written.compiler), written.project, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const std::string a = written.sheet_a.string();
  // One entry with both positions is expected; keying by the path text as given would have made
  // two entries with one position each.
  EXPECT_EQ(prepared->graphics_capture->owned_documents,
            (std::map<std::string, std::set<std::uint64_t>, std::less<>>{{a, {0, 1}}}));


  // A sheet deleted after loading cannot be tied to a file.
  WrittenProject other;
  fs::remove(other.sheet_b);
  EXPECT_EQ(failure_of(file_prepare_design(compiled_result(), std::move(other.compiler), other.project, {})),
            "cannot resolve schematic source: No such file or directory (os error 2)");
}

TEST(FilePreparation, RefusesWhatCannotBeTiedToItsFiles) {
  // `change` alters a fresh compiled result before it is prepared, and `keep_compiler` chooses
  // between the compiler that loaded the written project and an empty one.
  struct Case {
    std::string name;
    std::function<void(PreparedDesign&)> change;
    bool keep_compiler;
    std::string expected;
  };
  // The written project loads two sources, at positions 0 and 1. Ordinal 2 is thus one past the
  // end and -1 lies below the range, and both give the registration message. L2 has the valid
  // position 1 but no entry among the source documents, so it passes the range check and fails on
  // its path instead.
  const std::vector<Case> cases{
      {"a naming gap on a document the design does not hold",
       [](PreparedDesign& d) {
         // The gap goes into the view before rendering, since the design holds the rendered
         // result. No source is registered as c.SchDoc, so rewriting the gap's path finds nothing.
         auto view = compilation::testing::small_view();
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
    // Preparation consumes both the design and the compiler, so each case builds its own pair.
    WrittenProject written;
    PreparedDesign design = compiled_result();
    c.change(design);
    // A default-constructed compiler has loaded nothing, which is what the "no loader" case needs;
    // its design is left unchanged.
    auto compiler = c.keep_compiler ? std::move(written.compiler) : assembly_parts::Compiler{};
    EXPECT_EQ(failure_of(file_prepare_design(std::move(design), std::move(compiler), written.project, {})), c.expected)
        << c.name;
  }
}

TEST(FilePreparation, RegisteredPathsAreLookedUpExactly) {
  const std::map<std::string, std::string, std::less<>> registrations{{"a.SchDoc", "/p/a.SchDoc"}};
  // The key must match character for character. "A.SchDoc" is refused although it differs from the
  // registered name only in case, and the refusal comes back as an error value.
  EXPECT_EQ(registered_document_path(registrations, "a.SchDoc").value(), "/p/a.SchDoc");
  EXPECT_EQ(registered_document_path(registrations, "A.SchDoc").error().message(), "source document registration unavailable");
}

TEST(ProjectPreparation, AMissingProjectFailsBeforeAnythingIsReadAndAnIncompleteCompileEndsCleanly) {
  norvex::testing::ScopedTempDir dir;
  // The fresh directory never receives a none.PrjPcb, so resolving the project path is the step
  // that fails.
  EXPECT_EQ(failure_of(prepare_project_design(dir.path() / "none.PrjPcb", "design", {}, {})),
            "cannot resolve project: No such file or directory (os error 2)");

  WrittenProject written;
  auto prepared = prepare_project_design(written.project, "design", {}, {});
  ASSERT_FALSE(prepared.has_value());
  // The error is nested: the preparation error holds a compile error, which in turn holds the
  // unsupported feature. get_if gives null for any other kind, so each level is asserted before
  // the next one is read.
  const auto* compile = std::get_if<PreparedDesignError::Compile>(&prepared.error().kind);
  ASSERT_NE(compile, nullptr) << prepared.error().message();
  const auto* unsupported = std::get_if<DesignError::UnsupportedFeature>(&compile->error.kind);
  ASSERT_NE(unsupported, nullptr) << prepared.error().message();
  // The exact text tells this stop at the end of the compile from any other unsupported feature
  // met on the way.
  EXPECT_EQ(unsupported->feature, "prepared compiled view is not available in this build");
}

}  // namespace
}  // namespace norvex::design::prepared_design
