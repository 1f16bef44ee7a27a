#include "design/compilation/entry/compile_entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/compilation/view_admission.hpp"
#include "design/compilation/view_document/view_test_support.hpp"
#include "design/prepared_design/narrowed_limits.hpp"
#include "design/prepared_design/prepared_design_test_support.hpp"

namespace norvex::design::compilation {
namespace {

namespace fs = std::filesystem;
namespace jo = json_output;
using prepared_design::PreparedDesign;

template <class T>
std::string failure_of(const compile_errors::NativeCompilationResult<T>& result) {
  return result ? std::string("(made)") : result.error().message();
}

TEST(CompilationEntry, TheInputKindIsTheExtensionIgnoringAsciiCase) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Board.SCHDOC", "schdoc"}, {"board.PrjPcb", "prjpcb"}, {"a.b.SchDoc", "schdoc"},
      {"board.SchDocx", ""},      {"board", ""},              {".SchDoc", ""},
      {"board.PrjMbd", ""},       {"board.", ""},
  };
  for (const auto& [name, kind] : cases) {
    auto found = compilation_input_kind(name);
    EXPECT_EQ(found ? std::string(*found) : failure_of(found), kind.empty() ? std::string(kCompilationInputKind) : kind)
        << name;
  }
}

TEST(CompilationEntry, LimitsComeBeforeThePathAndThePathBeforeAnyRead) {
  norvex::testing::ScopedTempDir dir;
  const fs::path missing = dir.path() / "gone.SchDoc";
  project::ContractLimits loose;
  loose.max_nets += 1;
  EXPECT_EQ(failure_of(compile_entry_file(missing, {}, loose)), "invalid_limits at /max_nets: limit exceeds default");
  project::DesignLimits wide;
  wide.schematic_documents += 1;
  auto refused = compile_entry_file(missing, wide, loose);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::NativeCompilationError::Input>(refused.error().kind));

  auto unresolved = compile_entry_file(missing, {}, {});
  ASSERT_FALSE(unresolved.has_value());
  const auto* input = std::get_if<compile_errors::NativeCompilationError::Input>(&unresolved.error().kind);
  ASSERT_NE(input, nullptr);
  const auto* io = std::get_if<DesignError::Io>(&input->error.kind);
  ASSERT_NE(io, nullptr) << unresolved.error().message();
  EXPECT_EQ(io->operation, "resolve compilation input");
  EXPECT_EQ(io->path, missing.string());

  prepared_design::testing::write_text(dir.path() / "notes.txt", "x");
  EXPECT_EQ(failure_of(compile_entry_file(dir.path() / "notes.txt", {}, {})), kCompilationInputKind);
}

TEST(CompilationEntry, AWrittenSheetOrProjectEndsCleanlyWhereThisBuildsCompileEnds) {
  prepared_design::testing::WrittenProject written;
  for (const fs::path& input : {written.sheet_a, written.project}) {
    auto compiled = compile_entry_file(input, {}, {});
    ASSERT_FALSE(compiled.has_value()) << input;
    const auto* preparation = std::get_if<compile_errors::NativeCompilationError::Preparation>(&compiled.error().kind);
    ASSERT_NE(preparation, nullptr) << compiled.error().message();
    const auto* compile = std::get_if<compile_errors::PreparedDesignError::Compile>(&preparation->error.kind);
    ASSERT_NE(compile, nullptr) << compiled.error().message();
    EXPECT_TRUE(std::holds_alternative<DesignError::UnsupportedFeature>(compile->error.kind)) << compiled.error().message();
  }
}

PreparedDesign file_prepared(prepared_design::testing::WrittenProject& written) {
  return prepared_design::file_prepare_design(prepared_design::testing::compiled_result(), std::move(written.compiler),
                                              written.project, {})
      .value();
}

TEST(NativeCompilationContext, SelectorsNameTheirDocumentsAsTheCompiledViewDoes) {
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);
  auto context = native_compilation_context(prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  EXPECT_EQ(context->entry_path, written.project.string());
  EXPECT_EQ(context->entry_folder, written.project.parent_path().string());
  EXPECT_EQ(context->design_definition.id, "root");
  EXPECT_NE(context->project, nullptr);
  ASSERT_NE(context->retained_sources, nullptr);
  EXPECT_EQ(context->retained_sources->capture, prepared.graphics_capture);
  EXPECT_EQ(context->document_owners,
            (std::map<std::string, std::string, std::less<>>{{"a.SchDoc", written.sheet_a.string()},
                                                             {"b.SchDoc", written.sheet_b.string()}}));
  // Each sheet's records, keyed under the canonical path of its file, each selector keeping the
  // loaded path it was found under.
  ASSERT_FALSE(context->source_selectors.empty());
  for (const auto& selector : context->source_selectors) {
    EXPECT_EQ(selector.source_key.document_path, context->document_owners.at(selector.document_path));
  }
  EXPECT_EQ(context->source_selectors.front().document_path, "a.SchDoc");
  EXPECT_EQ(context->source_selectors.back().document_path, "b.SchDoc");
}

TEST(NativeCompilationContext, CarriesWhatTheRealizationReadsOfTheCompiler) {
  prepared_design::testing::WrittenProject written;
  auto compiled = written.compiler.compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const PreparedDesign prepared = file_prepared(written);
  auto context = native_compilation_context(prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  const assembly_parts::Compiler& compiler = prepared.graphics_capture->compiler;
  ASSERT_NE(context->compiled_graph, nullptr);
  EXPECT_EQ(context->compiled_graph, compiler.compiled_schematic_graph());
  EXPECT_EQ(context->physical_page_metadata, compiler.physical_page_metadata());
  ASSERT_NE(context->realized_page_contexts, nullptr);
  EXPECT_EQ(context->realized_page_contexts, compiler.realized_page_contexts());
  ASSERT_EQ(context->source_views.size(), 2u);
  for (const SourceViewRecords& view : context->source_views) {
    EXPECT_NE(view.document, nullptr);
    EXPECT_NE(view.ignore, nullptr);
  }
  ASSERT_EQ(context->physical_documents.size(), prepared.compiled_design.physical_documents.size());
  for (std::size_t i = 0; i < context->physical_documents.size(); ++i) {
    EXPECT_EQ(context->physical_documents[i].id, prepared.compiled_design.physical_documents[i].id);
  }
  EXPECT_EQ(context->canonical_net_proofs, prepared.document_source_identities.nets);
}

TEST(NativeCompilationContext, RefusesADesignNotPreparedFromItsOwnFiles) {
  struct Case {
    std::string name;
    std::function<void(PreparedDesign&)> change;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"no capture", [](PreparedDesign& d) { d.graphics_capture.reset(); },
       "complete compilation requires an owned file-prepared design"},
      {"a capture without loader",
       [](PreparedDesign& d) {
         d.graphics_capture = std::make_shared<const prepared_design::PreparedGraphicsCapture>();
       },
       "owned compiler loader unavailable"},
      {"a system definition first",
       [](PreparedDesign& d) { d.compiled_view.view.definitions.front().source.reset(); },
       "prepared Design source view unavailable"},
      {"an entry without folder",
       [](PreparedDesign& d) {
         std::get<jo::DesignSource>(*d.compiled_view.view.definitions.front().source).project_path = "board.PrjPcb";
       },
       "entry folder unavailable"},
      {"a document without owner", [](PreparedDesign& d) { d.source_documents.erase("L1"); },
       "source selector document owner unavailable"},
  };
  for (const Case& c : cases) {
    prepared_design::testing::WrittenProject written;
    PreparedDesign prepared = file_prepared(written);
    c.change(prepared);
    EXPECT_EQ(failure_of(native_compilation_context(prepared)), c.expected) << c.name;
  }
}

TEST(NativeCompilation, ChecksItsLimitsFirstAndMakesNoCompilationFromPartOfItsStages) {
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);
  project::ContractLimits loose;
  loose.max_output_bytes += 1;
  EXPECT_EQ(failure_of(run_native_compilation(prepared, loose)), "invalid_limits at /max_output_bytes: limit exceeds default");
  auto pending = run_native_compilation(prepared, {});
  ASSERT_FALSE(pending.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::NativeCompilationError::Input>(pending.error().kind));
}

}  // namespace
}  // namespace norvex::design::compilation

namespace norvex::design::compilation {
namespace {

ValidatedCompilation compilation_of(std::shared_ptr<const prepared_design::PreparedGraphicsCapture> capture,
                                    project::ContractLimits limits) {
  ValidatedCompilation compilation{{}, render_compiled_view_c0_json(testing::small_view(), {}).value(), limits, nullptr};
  if (capture) compilation.retained_sources = std::make_shared<const RetainedSources>(RetainedSources{std::move(capture)});
  return compilation;
}

TEST(CompilationSourceExport, ExportsUnderTheNarrowerLimitsAndOnlyFromOwnedSources) {
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);
  const std::string sheet = written.sheet_a.string();
  project::ContractLimits tight;
  tight.max_string_bytes = 4;

  auto exported = export_compilation_source_document(compilation_of(prepared.graphics_capture, {}), sheet, {});
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  ASSERT_EQ(exported->size(), 1u);
  EXPECT_EQ((*exported)[0].text, "LONGTEXT");
  // The tighter of the two sets holds, whichever side gives it.
  for (const auto& [held, requested] : {std::pair{tight, project::ContractLimits{}}, std::pair{project::ContractLimits{}, tight}}) {
    auto refused = export_compilation_source_document(compilation_of(prepared.graphics_capture, held), sheet, requested);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::Contract>(refused.error().kind))
        << refused.error().message();
  }

  auto unowned = export_compilation_source_document(compilation_of(nullptr, {}), sheet, {});
  ASSERT_FALSE(unowned.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::UnavailableOwnership>(unowned.error().kind));
  project::ContractLimits loose;
  loose.max_nets += 1;
  auto invalid = export_compilation_source_document(compilation_of(nullptr, {}), sheet, loose);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::Contract>(invalid.error().kind));
}

TEST(NarrowedLimits, EveryMemberIsTheSmallerOfTheTwoAndNeverWidened) {
  project::ContractLimits held;
  held.max_nets = 10;
  held.max_total_string_bytes = 100;
  project::ContractLimits requested;
  requested.max_nets = 20;
  requested.max_string_bytes = 5;
  requested.max_total_string_bytes = 50;
  const auto narrowed = prepared_design::min_contract_limits(compilation_of(nullptr, held), requested);
  project::ContractLimits expected;
  expected.max_nets = 10;
  expected.max_string_bytes = 5;
  expected.max_total_string_bytes = 50;
  EXPECT_EQ(narrowed, expected);
  EXPECT_EQ(prepared_design::min_contract_limits(compilation_of(nullptr, {}), {}), project::ContractLimits{});
}

}  // namespace
}  // namespace norvex::design::compilation
