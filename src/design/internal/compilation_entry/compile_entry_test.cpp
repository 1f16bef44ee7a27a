/*
 * Drives the compile road end to end with compile_entry_file, then stage by stage with
 * native_compilation_context and run_native_compilation on designs prepared by hand, and compares
 * what the two ways print. The last cases leave compiling and check the source text export and the
 * narrowing of limits, on compilations put together by compilation_of. Inputs are small projects
 * and sheets written to temporary folders, with the corpus project added where a real design
 * matters. A prepared design takes the compiler out of its WrittenProject, so a fixture serves one
 * preparation and a case that needs two writes another. Several checks compare addresses instead
 * of contents, because the context is meant to point into the sources its capture holds.
 */
#include "design/internal/compilation_entry/compile_entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <optional>
#include <algorithm>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/testing_corpus.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation/compilation_validation.hpp"
#include "design/internal/compilation/native/native_context.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/internal/prepared_design/prepared_design_test_support.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"
#include "design/internal/source_document_export/source_document_export.hpp"
#include "design/views.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace fs = std::filesystem;
namespace jo = json_output;
using prepared_design::PreparedDesign;

// Gives success a text of its own, so that one string comparison covers both outcomes: a result
// that should have failed shows up as "(made)" against the expected message, and the error is read
// only when there is one.
template <class T>
std::string failure_of(const compile_errors::NativeCompilationResult<T>& result) {
  return result ? std::string("(made)") : result.error().message();
}

// An empty kind in the table stands for a refusal. Just the last extension counts, so "a.b.SchDoc"
// is a sheet, while a longer ending ("SchDocx"), a bare dot and a name that is nothing but the
// extension are refused.
TEST(CompilationEntry, TheInputKindIsTheExtensionIgnoringAsciiCase) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Board.SCHDOC", "schdoc"}, {"board.PrjPcb", "prjpcb"}, {"a.b.SchDoc", "schdoc"},
      {"board.SchDocx", ""},      {"board", ""},              {".SchDoc", ""},
      {"board.PrjMbd", ""},       {"board.", ""},
  };
  for (const auto& [name, kind] : cases) {
    auto found = compilation_input_kind(name);
    // One comparison serves both outcomes: a found kind is compared as text, a refusal by its
    // message, which has to be kCompilationInputKind exactly.
    EXPECT_EQ(found ? std::string(*found) : failure_of(found), kind.empty() ? std::string(kCompilationInputKind) : kind)
        << name;
  }
}

// The order is shown by giving inputs that are wrong in more than one way and looking at which
// fault is reported. The path is missing throughout the limit checks, so a limit message proves
// that the path had not been looked at yet.
TEST(CompilationEntry, LimitsComeBeforeThePathAndThePathBeforeAnyRead) {
  norvex::testing::ScopedTempDir dir;
  const fs::path missing = dir.path() / "gone.SchDoc";
  project::ContractLimits loose;
  // One above the default is enough: contract limits may be lowered but not raised, and the
  // message names the member that was raised.
  loose.max_nets += 1;
  EXPECT_EQ(failure_of(compile_entry_file(missing, {}, loose)), "invalid_limits at /max_nets: limit exceeds default");
  // Now both limit sets are too wide and the path is missing as well. The refusal has to be of the
  // Input kind, not the contract limit message that the same loose set gave alone.
  project::DesignLimits wide;
  wide.schematic_documents += 1;
  auto refused = compile_entry_file(missing, wide, loose);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::NativeCompilationError::Input>(refused.error().kind));

  // With default limits the path is the one thing left to refuse. The failure is nested: the
  // compilation error holds an Input, whose design error holds the Io with its operation and path.
  // The path is reported as it was given, since a missing file has no resolved form.
  auto unresolved = compile_entry_file(missing, {}, {});
  ASSERT_FALSE(unresolved.has_value());
  const auto* input = std::get_if<compile_errors::NativeCompilationError::Input>(&unresolved.error().kind);
  ASSERT_NE(input, nullptr);
  const auto* io = std::get_if<DesignError::Io>(&input->error.kind);
  ASSERT_NE(io, nullptr) << unresolved.error().message();
  EXPECT_EQ(io->operation, "resolve compilation input");
  EXPECT_EQ(io->path, missing.string());

  // The file has to exist, or it would fail at resolution like the missing one. Its content does
  // not matter, because the name alone decides the refusal.
  prepared_design::testing::write_text(dir.path() / "notes.txt", "x");
  EXPECT_EQ(failure_of(compile_entry_file(dir.path() / "notes.txt", {}, {})), kCompilationInputKind);
}

// A single sheet and a whole project take the same road and both end in one definition, which is
// also the root. What could not be covered is stated on that definition, so its issues are filled
// while the list of the compilation itself stays empty. The sources are followed down to the
// loaded design, since an export later reads the documents from there.
TEST(CompilationEntry, AWrittenSheetOrProjectCompilesToOneValidatedDesignKeepingItsSources) {
  prepared_design::testing::WrittenProject written;
  for (const fs::path& input : {written.sheet_a, written.project}) {
    auto compiled = compile_entry_file(input, {}, {});
    ASSERT_TRUE(compiled.has_value()) << input << ": " << compiled.error().message();
    ASSERT_EQ(compiled->compilation.definitions.size(), 1u) << input;
    const auto& definition = compiled->compilation.definitions.front();
    EXPECT_EQ(compiled->compilation.root_definition_ref, definition.id) << input;
    EXPECT_TRUE(compiled->compilation.issues.empty()) << input;
    ASSERT_GE(definition.issues.size(), 3u) << input;
    ASSERT_NE(compiled->retained_sources, nullptr) << input;
    ASSERT_NE(compiled->retained_sources->capture, nullptr) << input;
    EXPECT_NE(compiled->retained_sources->capture->compiler.loaded_design(), nullptr) << input;
  }
}

// The compile's view, whose admission may be the prepared view's taken over, is the view a fresh
// admission makes of it: the same text length, structural graph and indexes.
TEST(CompilationEntry, TheCompiledViewIsAdmittedAsAFreshAdmissionAdmitsIt) {
  prepared_design::testing::WrittenProject written;
  const fs::path real = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  for (const fs::path& input : {written.sheet_a, written.project, real}) {
    auto compiled = compile_entry_file(input, {}, {});
    ASSERT_TRUE(compiled.has_value()) << input << ": " << compiled.error().message();
    const ValidatedCompiledView& view = compiled->view;
    // The fresh admission runs under the limits the view itself carries, so that a difference in
    // the results can come only from how the view was admitted. Text length, graph and net indexes
    // are then compared one by one, the index sizes before their elements.
    auto fresh = render_compiled_view_c0_json(view.view, view.limits);
    ASSERT_TRUE(fresh.has_value()) << input << ": " << fresh.error().message();
    EXPECT_EQ(view.limits, project::ContractLimits{}) << input;
    EXPECT_EQ(view.text_bytes, fresh->text_bytes) << input;
    EXPECT_EQ(view.structural_graph.graph(), fresh->structural_graph.graph()) << input;
    ASSERT_EQ(view.net_index.size(), fresh->net_index.size()) << input;
    for (std::size_t i = 0; i < view.net_index.size(); ++i) EXPECT_EQ(view.net_index[i], fresh->net_index[i]) << input;
  }
}

// The compile hands the prepared design's rows to its context instead of copying them, as the
// design ends there; a row read again after it gave it up would change the text. The compile of a
// file prints what the compilation of a prepared design of that file, which copies, prints; and
// so does the text its validation proved and kept for the output.
TEST(CompilationEntry, TakingOverThePreparedDesignPrintsWhatCopyingItPrints) {
  prepared_design::testing::WrittenProject written;
  const fs::path real = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  for (const fs::path& input : {written.sheet_a, written.project, real}) {
    // The road by hand below splits the path into folder and file name and passes it on as the
    // entry, while compile_entry_file resolves its input itself. Starting both from the canonical
    // path keeps the entry path from differing between the two texts.
    const fs::path file = platform::canonical_path(input).value();
    auto taking = compile_entry_file(file, {}, {}, sch::RowBodies::Skipped, ProvedText::Kept);
    ASSERT_TRUE(taking.has_value()) << input << ": " << taking.error().message();
    // The hand-made road picks its loader as the entry does, by the extension, though here by
    // exact case, which is enough for the names the fixtures use. Whatever is not a sheet is
    // loaded as a project.
    auto loaded = file.extension() == ".SchDoc"
                      ? source::load_native_schematics(file.parent_path(), file.filename().string(), {})
                      : source::load_native_project_whole(file.parent_path(), file.filename().string(), {});
    ASSERT_TRUE(loaded.has_value()) << input << ": " << loaded.error().structured();
    auto compiler = assembly_parts::Compiler::from_loader(std::move(*loaded));
    ASSERT_TRUE(compiler.has_value()) << input << ": " << compiler.error().message();
    // The design is const, and run_native_compilation takes it by const reference, so this road
    // has to copy the rows that the entry may take over.
    const auto prepared = prepared_design::build_prepared_design(std::move(*compiler), file, "design", {});
    ASSERT_TRUE(prepared.has_value()) << input << ": " << prepared.error().message();
    auto copying = run_native_compilation(*prepared, {});
    ASSERT_TRUE(copying.has_value()) << input << ": " << copying.error().message();
    auto taken_text = render_compilation_c0_output(taking->compilation, {});
    auto copied_text = render_compilation_c0_output(copying->compilation, {});
    ASSERT_TRUE(taken_text.has_value() && copied_text.has_value()) << input;
    // Guards the comparison that follows: two texts that are both empty or cut short would be
    // equal and prove nothing.
    EXPECT_GT(taken_text->size(), 1000u) << input;
    EXPECT_EQ(*taken_text, *copied_text) << input;
    ASSERT_TRUE(taking->proved_text) << input;
    // The kept text is there because ProvedText::Kept was asked for; by default it is dropped. It
    // is compared with the text of the copying road, so it is checked against a compilation it was
    // not made from.
    auto kept_text = take_compilation_c0_output(*taking, {});
    ASSERT_TRUE(kept_text.has_value()) << input << ": " << kept_text.error().message();
    EXPECT_EQ(*kept_text, *copied_text) << input;
  }
}

// A compile for a road that draws no page lets its compiled graph go once the compilation has read
// it; one that may draw keeps it with the capture's compiler, where the drawing reads it. Either
// way the compilation and its view print the same.
TEST(CompilationEntry, HandingTheGraphOverPrintsWhatKeepingItPrints) {
  prepared_design::testing::WrittenProject written;
  const fs::path real = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  for (const fs::path& input : {written.sheet_a, written.project, real}) {
    // Left to its defaults, the compile captures the graph. The second compile differs from it in
    // the last argument alone, so any difference in the text or the view comes from handing the
    // graph over.
    auto kept = compile_entry_file(input, {}, {});
    auto handed = compile_entry_file(input, {}, {}, sch::RowBodies::Skipped, ProvedText::Dropped, nullptr,
                                     prepared_design::PageGraph::HandedOver);
    ASSERT_TRUE(kept.has_value()) << input << ": " << kept.error().message();
    ASSERT_TRUE(handed.has_value()) << input << ": " << handed.error().message();
    EXPECT_NE(kept->retained_sources->capture->compiler.compiled_schematic_graph(), nullptr) << input;
    // Just the compiled graph is let go. The loaded design has to stay with the compiler, as an
    // export from this compilation still reads the source documents.
    EXPECT_EQ(handed->retained_sources->capture->compiler.compiled_schematic_graph(), nullptr) << input;
    EXPECT_NE(handed->retained_sources->capture->compiler.loaded_design(), nullptr) << input;
    auto kept_text = render_compilation_c0_output(kept->compilation, {});
    auto handed_text = render_compilation_c0_output(handed->compilation, {});
    ASSERT_TRUE(kept_text.has_value() && handed_text.has_value()) << input;
    EXPECT_GT(kept_text->size(), 1000u) << input;
    EXPECT_EQ(*handed_text, *kept_text) << input;
    EXPECT_EQ(handed->view.text_bytes, kept->view.text_bytes) << input;
    EXPECT_EQ(handed->view.view, kept->view.view) << input;
  }
}

// The compile writes its text once, as it proves it, into the file it publishes: those bytes
// are the text the compilation renders to. A compile refused after its proof, its text past the
// output ceiling, leaves no file behind, though the text was written.
TEST(CompilationEntry, WritesTheTextItProvesAndLeavesNothingWhenRefusedAfterwards) {
  prepared_design::testing::WrittenProject written;
  const norvex::testing::ScopedTempDir out_dir;
  for (const fs::path& input : {written.sheet_a, written.project}) {
    const fs::path file = platform::canonical_path(input).value();
    const fs::path destination = out_dir.path() / "out.json";
    // Declared outside the block because the staged file must be gone before the folder is looked
    // at, while the text is needed afterwards, both to compare with the published file and to set
    // the tight ceiling.
    std::string rendered;
    {
      auto out = platform::StagedOutputFile::beside(destination, platform::staged_output_names());
      // The staged file is handed in while ProvedText stays Dropped: the validation writes the
      // text there as it proves it, and the result holds no second copy, which is why proved_text
      // is expected to be empty below.
      auto compiled = compile_entry_file(file, {}, {}, sch::RowBodies::Skipped, ProvedText::Dropped, &out);
      ASSERT_TRUE(compiled.has_value()) << input << ": " << compiled.error().message();
      // The check against the output ceiling comes before publish, since after publishing the
      // destination would already hold a text that might be refused.
      ASSERT_TRUE(check_written_compilation_output(*compiled, {}).has_value()) << input;
      EXPECT_FALSE(compiled->proved_text) << input;
      rendered = render_compilation_c0_output(compiled->compilation, {}).value();
      ASSERT_TRUE(out.publish().has_value()) << input;
    }
    EXPECT_EQ(platform::read_file(destination).value(), rendered) << input;
    // Removed so that the refused compile starts from an empty folder. Otherwise the published
    // file would still be lying there and the final check for an empty folder could not tell the
    // two runs apart.
    ASSERT_TRUE(platform::remove_file(destination).has_value());

    project::ContractLimits tight;
    // One byte less than the text needs, the closest ceiling that must refuse it: a text of 5000
    // bytes gets a ceiling of 4999.
    tight.max_output_bytes = rendered.size() - 1;
    {
      auto out = platform::StagedOutputFile::beside(destination, platform::staged_output_names());
      auto compiled = compile_entry_file(file, {}, tight, sch::RowBodies::Skipped, ProvedText::Dropped, &out);
      // The compile itself succeeds under the tight ceiling, and the staged file already holds the
      // full text. The output ceiling is applied by check_written_compilation_output, so a caller
      // that publishes has to ask it first.
      ASSERT_TRUE(compiled.has_value()) << input << ": " << compiled.error().message();
      EXPECT_EQ(out.size(), rendered.size()) << input;
      auto fits = check_written_compilation_output(*compiled, tight);
      ASSERT_FALSE(fits.has_value()) << input;
      EXPECT_NE(fits.error().message().find("output_too_large"), std::string::npos) << fits.error().message();
    }
    // This staged file was not published, so leaving the block took it away, and no file remains
    // under its staged name or under the destination.
    EXPECT_TRUE(platform::list_directory(out_dir.path()).value().empty()) << input;
  }
}

// A sheet whose first component is set aside on load (its pin with it), then two resistors whose
// first pins meet the power port; R1's second pin stands alone. The document carries its own
// unique id, so its components and terminals have source identities.
fs::path write_resistor_sheet(const fs::path& folder) {
  // OwnerIndex is the position of the owner in this list, counted from the sheet record at 0 and
  // without the header. CX is at 2, CR1 at 4 and CR2 at 8, so pin PB with OwnerIndex=4 belongs to
  // R1. Putting a record in or taking one out shifts the positions after it, and the owner numbers
  // have to follow. The port, PA and PC share the point 10,10, which joins them in one net; PB
  // lies at 30,10.
  const fs::path path = folder / "Resistors.SchDoc";
  const std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=10|Location.Y=10|UniqueID=GND1",
      "|RECORD=1|OwnerIndex=0|UniqueID=CX|IgnoreOnLoad=T|Location.X=500|Location.Y=500",
      "|RECORD=2|OwnerIndex=2|Designator=1|Name=X|Location.X=500|Location.Y=500|UniqueID=PX",
      "|RECORD=1|OwnerIndex=0|UniqueID=CR1|Location.X=0|Location.Y=0",
      "|RECORD=34|OwnerIndex=4|Name=Designator|Text=R1",
      "|RECORD=2|OwnerIndex=4|Designator=1|Name=A|Electrical=4|Location.X=10|Location.Y=10|UniqueID=PA",
      "|RECORD=2|OwnerIndex=4|Designator=2|Name=B|Electrical=7|Location.X=30|Location.Y=10|UniqueID=PB",
      "|RECORD=1|OwnerIndex=0|UniqueID=CR2|Location.X=100|Location.Y=100",
      "|RECORD=34|OwnerIndex=8|Name=Designator|Text=R2",
      "|RECORD=2|OwnerIndex=8|Designator=1|Name=A|Electrical=4|Location.X=10|Location.Y=10|UniqueID=PC"};
  // The header goes first in the stream and is not counted in its own Weight, which is 11 for the
  // records above. Taking the number from the list keeps it right when a record is added.
  std::string stream = norvex::testing::framed_text_record(
      "|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0|Weight=" + std::to_string(records.size()) +
      "|UniqueID=DOCRES");
  for (const auto& record : records) stream += norvex::testing::framed_text_record(record);
  // The stream is parsed and saved through the project's own reader and writer, so the file on
  // disk is one the loader accepts. The returned path is canonical, the form under which the
  // source selectors name their documents.
  const auto document = sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file({{"FileHeader", stream}}));
  EXPECT_TRUE(document.has_value());
  EXPECT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
  return platform::canonical_path(path).value();
}

// Each view lists every component record of its document and the pin records the compile keeps,
// in record order; each retained body names the record it came from.
TEST(NativeCompilationContext, SourceViewsListTheirComponentsAndTheKeptPinsAndBodiesFindTheirRecords) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = write_resistor_sheet(dir.path());
  // The stages are run by hand because the context is an intermediate result, which a finished
  // compilation does not hand out. The order is fixed: the loaded sources move into the compiler,
  // and the compiler moves into the prepared design, so neither can be used afterwards.
  auto loaded = source::load_native_schematics(sheet.parent_path(), sheet.filename().string(), {});
  ASSERT_TRUE(loaded.has_value()) << loaded.error().structured();
  auto compiler = assembly_parts::Compiler::from_loader(std::move(*loaded));
  ASSERT_TRUE(compiler.has_value()) << compiler.error().message();
  auto prepared = prepared_design::build_prepared_design(std::move(*compiler), sheet, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  auto context = native_compilation_context(*prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();

  ASSERT_EQ(context->source_views.size(), 1u);
  const SourceViewRecords& view = context->source_views.front();
  std::vector<std::optional<std::string>> components;
  for (const auto& component : view.components) components.push_back(component.unique_id);
  // CX is listed though it is ignored on load. Component ordinals count records, so leaving it out
  // would move CR1 from 1 to 0 and make the bodies below point at the wrong component.
  EXPECT_EQ(components, (std::vector<std::optional<std::string>>{"CX", "CR1", "CR2"}));
  std::vector<std::pair<std::string, int>> pins;
  for (const auto& pin : view.pins) pins.emplace_back(pin.name, pin.electrical_type);
  // The pin of CX is missing, as it was set aside with its owner. What remains is A and B of R1
  // and then A of R2, with the Electrical numbers of their records.
  EXPECT_EQ(pins, (std::vector<std::pair<std::string, int>>{{"A", 4}, {"B", 7}, {"A", 4}}));

  ASSERT_TRUE(context->body_evidence.has_value());
  ASSERT_EQ(context->body_evidence->size(), 2u);
  std::vector<std::string> bodies;
  for (const auto& body : *context->body_evidence) {
    // The ordinal is checked before it is used as an index. It points into the full component list
    // of the view, so the two bodies carry 1 and 2, not 0 and 1, and lead back to CR1 and CR2.
    ASSERT_LT(body.component_ordinal, view.components.size());
    bodies.push_back(view.components[body.component_ordinal].unique_id.value_or("(none)"));
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"CR1", "CR2"}));
}

// The resistor sheet as the one document of a project whose annotation file gives R1 two
// records that differ only in case, so that R1, and no other row, carries a diagnostic.
fs::path write_ambiguously_annotated_project(const fs::path& folder) {
  // The sheet is written first because the project file names it. Nothing names the annotation
  // file: it is found beside the project, under the same base name. Its two records give R1 the
  // designators R7 and R8 through ids that differ only in case, so neither can be preferred, while
  // R2 is not mentioned.
  const fs::path sheet = write_resistor_sheet(folder);
  prepared_design::testing::write_text(folder / "Board.PrjPcb",
                                       "[Document1]\r\nDocumentPath=" + sheet.filename().string() + "\r\n");
  prepared_design::testing::write_text(
      folder / "Board.Annotation",
      "[DesignatorManager]\r\nLogicalDesignator1=R1\r\nUniqueId1=\\CR1\r\nPhysicalDesignator1=R7\r\n"
      "LogicalDesignator2=R1\r\nUniqueId2=\\cr1\r\nPhysicalDesignator2=R8\r\n");
  return platform::canonical_path(folder / "Board.PrjPcb").value();
}

// Of the compiled design's rows the context keeps those with diagnostics alone, and the
// compilation states every row diagnostic all the same.
TEST(NativeCompilationContext, KeepsTheRowsWithDiagnosticsAndTheCompilationStatesThem) {
  norvex::testing::ScopedTempDir dir;
  const fs::path project = write_ambiguously_annotated_project(dir.path());
  // The project is compiled twice, once through the entry for the finished diagnostics and once by
  // hand below for the context, since the entry does not give its context back.
  auto compiled = compile_entry_file(project, {}, {});
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  auto loaded = source::load_native_project(project.parent_path(), project.filename().string(), {});
  ASSERT_TRUE(loaded.has_value()) << loaded.error().structured();
  auto prepared = prepared_design::build_prepared_design(
      assembly_parts::Compiler::from_loader(std::move(*loaded)).value(), project, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  // Two components and at least one net must be there to start with. Without this, the empty lists
  // further down could mean that there were no rows, instead of rows without diagnostics.
  ASSERT_EQ(prepared->compiled_design.components.size(), 2u);
  ASSERT_FALSE(prepared->compiled_design.nets.empty());
  const std::string r1 = prepared->compiled_design.components.front().id;

  auto context = native_compilation_context(*prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  ASSERT_EQ(context->components_diagnosed.size(), 1u);
  EXPECT_EQ(context->components_diagnosed[0].id, r1);
  ASSERT_EQ(context->components_diagnosed[0].diagnostics.size(), 1u);
  EXPECT_EQ(context->components_diagnosed[0].diagnostics[0].code, "annotation_designator_ambiguous");
  // The other kinds of row have no diagnostics in this project, so their lists have to be empty
  // although the design does have documents and nets.
  for (const auto* rows : {&context->logical_documents_diagnosed, &context->physical_documents_diagnosed,
                           &context->sheet_symbols_diagnosed, &context->nets_diagnosed}) {
    EXPECT_TRUE(rows->empty());
  }

  const auto& source = std::get<jo::CompilationDesignSource>(*compiled->compilation.definitions.front().source);
  std::vector<std::pair<std::string, std::string>> owners;
  // Diagnostics without an owner key do not belong to a row of the design and are passed over.
  for (const auto& row : source.diagnostics) {
    if (row.native_owner_key) owners.emplace_back(row.native_owner_kind, *row.native_owner_key);
  }
  // The expected id comes from the design prepared by hand and the stated one from the separate
  // compile of the entry. They can match only if component ids follow from the files and not from
  // the particular run.
  EXPECT_EQ(owners, (std::vector<std::pair<std::string, std::string>>{{"component", r1}}));
}

// A sheet with component pins compiles to the end: each terminal takes the name and electrical
// type of its pin, and no terminal needs a note.
TEST(CompilationEntry, ASheetWithComponentPinsCompilesWithItsTerminalsDescribed) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = write_resistor_sheet(dir.path());
  auto compiled = compile_entry_file(sheet, {}, {});
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const auto& definition = compiled->compilation.definitions.front();
  // Two instances from three component records: CX takes no part in the compiled design.
  EXPECT_EQ(definition.instances.size(), 2u);
  std::vector<std::string> described;
  for (const auto& terminal : definition.terminals) {
    ASSERT_TRUE(terminal.pin.has_value());
    // A question mark stands in for a missing name or type, so a terminal that lost its
    // description fails the comparison below with a readable text.
    described.push_back(terminal.pin->hardware_designation + " " + terminal.pin->pin_name.value_or("?") + " " +
                        terminal.pin->electrical_type.value_or("?"));
  }
  // Sorted because the order of the terminals is not what this case is about. Electrical=4 in the
  // records comes out as Passive and 7 as Power, so the pin PB gives "2 B Power".
  std::sort(described.begin(), described.end());
  EXPECT_EQ(described, (std::vector<std::string>{"1 A Passive", "1 A Passive", "2 B Power"}));
  for (const auto& issue : definition.issues) {
    if (const auto* coverage = std::get_if<jo::CoverageIssue>(&issue)) {
      EXPECT_NE(coverage->area, jo::CoverageArea::Terminals) << coverage->reason;
    }
  }
}

// Joins the ready-made compiled rows of the test support with the files and compiler of a written
// project. That is enough to build a context, but the rows do not come from a compile of these
// files, so a full compilation of the result fails, which one case below relies on. The compiler
// is moved out of the fixture, so this can be called once for a given WrittenProject.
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
  // The capture is shared, not copied, so the context keeps the loaded sources alive through the
  // same handle the prepared design has.
  EXPECT_EQ(context->retained_sources->capture, prepared.graphics_capture);
  // The owner table leads from the path under which a sheet was loaded, relative to the project,
  // to the canonical path of its file.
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
  // The selectors of one document share one copy of its file's path.
  for (std::size_t i = 1; i < context->source_selectors.size(); ++i) {
    const auto& a = context->source_selectors[i - 1];
    const auto& b = context->source_selectors[i];
    EXPECT_EQ(a.source_key.document_path.shares_copy_with(b.source_key.document_path), a.document_path == b.document_path) << i;
  }
}

TEST(NativeCompilationContext, CarriesWhatTheRealizationReadsOfTheCompiler) {
  prepared_design::testing::WrittenProject written;
  // Has to run before file_prepared moves the compiler away. The graph, the page metadata and the
  // page contexts checked below are what this compile leaves in the compiler; the rows of the
  // design come from the test support.
  auto compiled = written.compiler.compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const PreparedDesign prepared = file_prepared(written);
  auto context = native_compilation_context(prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  const assembly_parts::Compiler& compiler = prepared.graphics_capture->compiler;
  // Checked for null before the two handles are compared, as two missing graphs would count as
  // equal. The context has to carry the very graph of the compiler, not another with the same
  // content.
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
  EXPECT_EQ(context->canonical_net_proofs, prepared.source_details->document_source_identities.nets);
}

// Passing true makes the fixture list its sheets so that they compile in the opposite order to the
// one they are loaded in. A view index taken from the wrong one of the two orders would then lead
// a logical document to the other sheet.
TEST(NativeCompilationContext, ALogicalDocumentReadsTheViewOfItsOwnSourceWhateverTheCompileOrder) {
  prepared_design::testing::WrittenProject written(true);
  auto prepared = prepared_design::build_prepared_design(std::move(written.compiler), written.project, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const source::LoadedDesign& loaded = *prepared->graphics_capture->compiler.loaded_design();
  // Makes sure the orders really differ: the source loaded second is compiled first. With equal
  // orders the checks below would pass even if the two were mixed up.
  ASSERT_EQ(loaded.compile_order, (std::vector<std::size_t>{1, 0}));
  auto context = native_compilation_context(*prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  ASSERT_EQ(context->logical_documents.size(), 2u);
  for (const LogicalDocumentRow& row : context->logical_documents) {
    // The source is looked up by its identity, independently of both orders. The view the row
    // points to must then hold the address of that same document inside the loaded design.
    const auto source = std::ranges::find(loaded.schematic_sources, row.document_path,
                                          &source::LoadedSchematicSource::source_identity);
    ASSERT_NE(source, loaded.schematic_sources.end()) << row.document_path;
    ASSERT_LT(row.source_view, context->source_views.size());
    EXPECT_EQ(context->source_views[row.source_view].document, &source->document) << row.document_path;
  }
  // Each sheet has as many selectors as when the project lists its sheets in load order (the
  // first sheet holds one record more than the second).
  const auto selectors_per_sheet = [](const NativeCompilationContext& of) {
    std::map<std::string, std::size_t, std::less<>> counts;
    for (const auto& selector : of.source_selectors) ++counts[selector.document_path];
    return counts;
  };
  prepared_design::testing::WrittenProject in_order;
  auto ordered = prepared_design::build_prepared_design(std::move(in_order.compiler), in_order.project, "design", {});
  ASSERT_TRUE(ordered.has_value()) << ordered.error().message();
  auto ordered_context = native_compilation_context(*ordered);
  ASSERT_TRUE(ordered_context.has_value()) << ordered_context.error().message();
  EXPECT_EQ(selectors_per_sheet(*context), selectors_per_sheet(*ordered_context));
}

// The preparation of the files keeps the owned source records its compiled view was built from;
// the context reads them rather than collecting them again, and they give the same selectors.
TEST(NativeCompilationContext, TheRecordsThePreparationKeptGiveTheSelectorsOfAFreshCollection) {
  prepared_design::testing::WrittenProject written(true);
  auto prepared = prepared_design::build_prepared_design(std::move(written.compiler), written.project, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  ASSERT_TRUE(prepared->source_details->owned_source_records.has_value());
  // The context from the kept records has to be made before they are reset. Once they are gone the
  // same design makes the second context by collecting them again, so the two differ in nothing
  // but where the records came from.
  auto kept = native_compilation_context(*prepared);
  ASSERT_TRUE(kept.has_value()) << kept.error().message();
  prepared->source_details->owned_source_records.reset();
  auto collected = native_compilation_context(*prepared);
  ASSERT_TRUE(collected.has_value()) << collected.error().message();
  ASSERT_FALSE(kept->source_selectors.empty());
  ASSERT_EQ(kept->source_selectors.size(), collected->source_selectors.size());
  for (std::size_t i = 0; i < kept->source_selectors.size(); ++i) {
    const SourceSelectorRow& a = kept->source_selectors[i];
    const SourceSelectorRow& b = collected->source_selectors[i];
    EXPECT_EQ(a.document_path, b.document_path) << i;
    EXPECT_EQ(a.locator, b.locator) << i;
    EXPECT_EQ(a.source_key, b.source_key) << i;
  }
}

// Each case spoils one thing in a design that is otherwise complete and expects the message of the
// step that needs it: the capture, its loader, the source of the first definition, the entry
// folder and the owner of a document.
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
         // A default capture is there, but its compiler has loaded nothing, so the refusal has to
         // come from the missing loader and not from the missing capture of the case before.
         d.graphics_capture = std::make_shared<const prepared_design::PreparedGraphicsCapture>();
       },
       "owned compiler loader unavailable"},
      {"a system definition first",
       [](PreparedDesign& d) { d.compiled_view.view.definitions.front().source.reset(); },
       "prepared Design source view unavailable"},
      {"an entry without folder",
       [](PreparedDesign& d) {
         // A bare file name has no parent path, so no entry folder can be derived from it.
         std::get<jo::DesignSource>(*d.compiled_view.view.definitions.front().source).project_path = "board.PrjPcb";
       },
       "entry folder unavailable"},
      {"a document without owner", [](PreparedDesign& d) { d.source_documents.erase("L1"); },
       "source selector document owner unavailable"},
  };
  for (const Case& c : cases) {
    // A fresh project for each case, since preparing takes its compiler and the change spoils the
    // design for the next one.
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
  // The same design fails under permitted limits too, as the last check shows. Getting the limit
  // message here therefore means that the limits are looked at before the context is made or
  // anything is realized.
  EXPECT_EQ(failure_of(run_native_compilation(prepared, loose)), "invalid_limits at /max_output_bytes: limit exceeds default");
  // A prepared design whose rows are not of its own compile makes no compilation.
  EXPECT_FALSE(run_native_compilation(prepared, {}).has_value());
}

// The compile command prepares its design for the native compilation alone, which lets go of
// the net rows nothing after the compiled view reads: its compilation is, byte for byte, the one
// the fully prepared design of the same project gives.
TEST(CompilationEntry, ADesignPreparedForItsCompilationAloneCompilesAsAFullyPreparedOne) {
  prepared_design::testing::WrittenProject written;
  const fs::path projects[] = {written.project,
                               norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile};
  for (const fs::path& project : projects) {
    // Prepares the project for general use, so its net rows stay, which the next check makes sure
    // of. The entry drops them once its compiled view is built, and equal texts show that no later
    // step still needed them.
    auto full = prepared_design::prepare_project_design(project, "design", {}, {});
    ASSERT_TRUE(full.has_value()) << project << ": " << full.error().message();
    EXPECT_FALSE(full->compiled_design.nets.empty()) << project;
    auto from_full = run_native_compilation(*full, {});
    ASSERT_TRUE(from_full.has_value()) << project << ": " << from_full.error().message();
    auto from_entry = compile_entry_file(project, {}, {});
    ASSERT_TRUE(from_entry.has_value()) << project << ": " << from_entry.error().message();
    auto full_text = render_compilation_c0_output(from_full->compilation, {});
    ASSERT_TRUE(full_text.has_value()) << project << ": " << full_text.error().message();
    auto entry_text = render_compilation_c0_output(from_entry->compilation, {});
    ASSERT_TRUE(entry_text.has_value()) << project << ": " << entry_text.error().message();
    EXPECT_EQ(*entry_text, *full_text) << project;
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation

namespace norvex::design::internal::compilation {
namespace {

// Builds the least a ValidatedCompilation needs: an empty compilation, a small view admitted under
// default limits, and the given limits for the compilation itself. The two limit sets can
// therefore differ, which the narrowing cases build on. A null capture leaves retained_sources
// null, which stands for a compilation not made from files.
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
  // The text on the sheet is LONGTEXT, 8 bytes, so a ceiling of 4 has to refuse it while the
  // defaults let it through.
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
  // This compilation has no sources and the request is out of range. The Contract kind shows that
  // the limits are checked before ownership is looked at.
  project::ContractLimits loose;
  loose.max_nets += 1;
  auto invalid = export_compilation_source_document(compilation_of(nullptr, {}), sheet, loose);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::Contract>(invalid.error().kind));
}

// The result is taken member by member, so it can mix both sides: nets are 10 from the held 10 and
// the requested 20, string bytes 5 against the default, and total string bytes 50 from 100 and 50.
// A member neither side lowers stays at its default.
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

TEST(NarrowedLimits, ACopyNarrowsBothLimitSetsOwnsItsRowsAndSharesTheSources) {
  const project::ContractLimits defaults;
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);

  project::ContractLimits held;
  held.max_nets = 50;
  auto original = std::make_shared<ValidatedCompilation>(compilation_of(prepared.graphics_capture, held));
  // Set on the view alone, while max_nets was lowered on the compilation alone. This tells the two
  // sets apart: the terminals of the view must stay at 40, and its nets must come down to the 50
  // of the compilation.
  original->view.limits.max_terminals = 40;
  original->compilation.root_definition_ref = "root";

  // The aliases have one expected value for both sets because neither starts below the default
  // there. Nets have a value for each set, and terminals are checked on the view only.
  struct Case {
    const char* what;
    project::ContractLimits requested;
    std::uint64_t nets, view_nets, view_terminals, view_aliases;
  };
  project::ContractLimits low_aliases;
  low_aliases.max_aliases = 3;
  project::ContractLimits wide;
  // Above the defaults, which the compile and the export refuse as invalid. Narrowing takes the
  // smaller value instead, so this request changes nothing and the row equals the one for the
  // defaults.
  wide.max_nets = defaults.max_nets + 100;
  wide.max_terminals = defaults.max_terminals + 100;
  // The view was admitted at the defaults, so its nets follow the compilation's narrower set.
  const std::vector<Case> cases = {
      {"defaults", defaults, 50, 50, 40, defaults.max_aliases},
      {"a lower request lowers both sets", low_aliases, 50, 50, 40, 3},
      {"a higher request never widens", wide, 50, 50, 40, defaults.max_aliases},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ValidatedCompilation copy = prepared_design::clone_validated_compilation(*original, c.requested);
    EXPECT_EQ(copy.limits.max_nets, c.nets);
    EXPECT_EQ(copy.limits.max_aliases, c.view_aliases);
    EXPECT_EQ(copy.view.limits.max_nets, c.view_nets);
    EXPECT_EQ(copy.view.limits.max_terminals, c.view_terminals);
    EXPECT_EQ(copy.view.limits.max_aliases, c.view_aliases);
    // The copy has to equal the original in content, while the shared form is compared by address
    // further down, as it must hand out the rows of the original and not a copy.
    EXPECT_EQ(copy.view.view, original->view.view);
    EXPECT_EQ(copy.compilation, original->compilation);
    // Shared instead of copied, the compilation reads as the copy does, rows being the original's.
    const prepared_design::NarrowedCompilation shared(original, c.requested);
    EXPECT_EQ(shared.limits(), copy.limits);
    EXPECT_EQ(shared.view_limits(), copy.view.limits);
    EXPECT_EQ(&shared.compilation(), &original->compilation);
    EXPECT_EQ(&shared.view(), &original->view.view);
    EXPECT_EQ(shared.retained_sources(), copy.retained_sources);
  }

  // Made while the original handle still exists. It holds a handle of its own, which keeps the
  // rows its indexes refer to alive after the reset below.
  const prepared_design::NarrowedCompilation shared(original, defaults);
  ValidatedCompilation copy = prepared_design::clone_validated_compilation(*original, defaults);
  EXPECT_EQ(copy.retained_sources, original->retained_sources);
  // The original goes first: the copy's indexes must stand on its own rows.
  original.reset();
  ASSERT_EQ(copy.view.net_index.size(), copy.view.view.definitions.size());
  // Goes from the name S1 to its position and from there to its nets, copied into a vector so they
  // can be compared. A missing S1 gives an empty list, which fails against the expected net 0
  // instead of reading an empty position.
  const auto nets_of_s1 = [](const compiled_graph::StructuralDefinitionIndex& rows, const DefinitionNetIndex& index) {
    const auto s1 = rows.instances.find("S1");
    if (!s1) return std::vector<std::uint32_t>{};
    const auto nets = index.nets_of_instance(*s1);
    return std::vector<std::uint32_t>(nets.begin(), nets.end());
  };
  // A terminal that is not found becomes position 99, so a broken name index shows as a failed
  // comparison and not as a read of an empty optional.
  EXPECT_EQ(copy.view.net_index[0].first_net_of_terminal(copy.view.rows(0).terminals.find("T1").value_or(99)),
            std::optional<std::size_t>(0));
  EXPECT_EQ(nets_of_s1(copy.view.rows(0), copy.view.net_index[0]), (std::vector<std::uint32_t>{0}));
  // The second definition is looked up too, by its name and then by a net in it. Net C1 is at
  // position 0 there, which shows that positions count within a definition and not across the
  // view.
  EXPECT_EQ(copy.view.definition_position("child"), std::optional<std::size_t>(1));
  EXPECT_EQ(copy.view.rows(1).nets.find("C1"), std::optional<std::size_t>(0));
  ASSERT_NE(copy.retained_sources, nullptr);
  EXPECT_EQ(copy.retained_sources->capture, prepared.graphics_capture);
  // The shared compilation outlives the caller's handle and its indexes still stand.
  EXPECT_EQ(shared.compilation().root_definition_ref, "root");
  // The size is compared before the first index is used. The lookups then repeat those made on the
  // copy, this time through the shared rows, and have to give the same positions.
  ASSERT_EQ(shared.net_index().size(), shared.view().definitions.size());
  EXPECT_EQ(nets_of_s1(shared.structural_graph().rows_of(0), shared.net_index()[0]), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(shared.structural_graph().rows_of(1).nets.find("C1"), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace norvex::design::internal::compilation
