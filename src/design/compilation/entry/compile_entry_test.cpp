/*
 * Tests the way from an input file to a validated compilation and back to its sources: input kinds
 * and the order of checks, the context built from a prepared design, source export, and the
 * narrowing of limits when a compilation is copied. Most tests write a small project, hand its
 * compiler to the preparation and then look at what comes out. Failures are mostly compared by
 * message, through one helper, or by the kind of error held. The later tests build their
 * compilation by hand, so that its limits and retained sources can be chosen freely.
 */
#include "design/compilation/entry/compile_entry.hpp"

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

// Folds a result into one string, so a single comparison covers both outcomes: an unexpected
// success shows up as "(made)" and not as a crash on reading a missing error.
template <class T>
std::string failure_of(const compile_errors::NativeCompilationResult<T>& result) {
  return result ? std::string("(made)") : result.error().message();
}

// The last extension counts, so "a.b.SchDoc" gives "schdoc". "SchDocx" shows that a longer
// extension is no match, and ".SchDoc" that a name with nothing before its dot has no extension.
TEST(CompilationEntry, TheInputKindIsTheExtensionIgnoringAsciiCase) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Board.SCHDOC", "schdoc"}, {"board.PrjPcb", "prjpcb"}, {"a.b.SchDoc", "schdoc"},
      {"board.SchDocx", ""},      {"board", ""},              {".SchDoc", ""},
      {"board.PrjMbd", ""},       {"board.", ""},
  };
  for (const auto& [name, kind] : cases) {
    auto found = compilation_input_kind(name);
    // An empty kind in the table stands for a refusal, whose message must then be
    // kCompilationInputKind.
    EXPECT_EQ(found ? std::string(*found) : failure_of(found), kind.empty() ? std::string(kCompilationInputKind) : kind)
        << name;
  }
}

// The same missing file is used with different limits, so the error that comes back tells which
// check ran first.
TEST(CompilationEntry, LimitsComeBeforeThePathAndThePathBeforeAnyRead) {
  norvex::testing::ScopedTempDir dir;
  const fs::path missing = dir.path() / "gone.SchDoc";
  project::ContractLimits loose;
  // One above the default is already too much. The file is missing as well, yet the limit is what
  // gets reported.
  loose.max_nets += 1;
  EXPECT_EQ(failure_of(compile_entry_file(missing, {}, loose)), "invalid_limits at /max_nets: limit exceeds default");
  project::DesignLimits wide;
  // Here both limit sets are over their defaults, and an Input error is expected.
  wide.schematic_documents += 1;
  auto refused = compile_entry_file(missing, wide, loose);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::NativeCompilationError::Input>(refused.error().kind));

  // With both sets at their defaults the missing file is finally reached, and the error names the
  // operation and the path as it was given.
  auto unresolved = compile_entry_file(missing, {}, {});
  ASSERT_FALSE(unresolved.has_value());
  const auto* input = std::get_if<compile_errors::NativeCompilationError::Input>(&unresolved.error().kind);
  ASSERT_NE(input, nullptr);
  const auto* io = std::get_if<DesignError::Io>(&input->error.kind);
  ASSERT_NE(io, nullptr) << unresolved.error().message();
  EXPECT_EQ(io->operation, "resolve compilation input");
  EXPECT_EQ(io->path, missing.string());

  // This file exists, so the path resolves and the refusal can only be about its extension.
  prepared_design::testing::write_text(dir.path() / "notes.txt", "x");
  EXPECT_EQ(failure_of(compile_entry_file(dir.path() / "notes.txt", {}, {})), kCompilationInputKind);
}

// A single sheet and a whole project go through the same checks: one definition, which is also the
// root, with the sources still held.
TEST(CompilationEntry, AWrittenSheetOrProjectCompilesToOneValidatedDesignKeepingItsSources) {
  prepared_design::testing::WrittenProject written;
  for (const fs::path& input : {written.sheet_a, written.project}) {
    auto compiled = compile_entry_file(input, {}, {});
    ASSERT_TRUE(compiled.has_value()) << input << ": " << compiled.error().message();
    ASSERT_EQ(compiled->compilation.definitions.size(), 1u) << input;
    const auto& definition = compiled->compilation.definitions.front();
    EXPECT_EQ(compiled->compilation.root_definition_ref, definition.id) << input;
    EXPECT_TRUE(compiled->compilation.issues.empty()) << input;
    // The compilation's own issue list is empty while the definition has at least three, so what
    // is found within the design is expected on the definition.
    ASSERT_GE(definition.issues.size(), 3u) << input;
    ASSERT_NE(compiled->retained_sources, nullptr) << input;
    ASSERT_NE(compiled->retained_sources->capture, nullptr) << input;
    // The capture has to hold a loaded design, not just exist, since the sources are read from it
    // later.
    EXPECT_NE(compiled->retained_sources->capture->compiler.loaded_design(), nullptr) << input;
  }
}

// Prepares a design from the written project and a fixture compile result. The compiler is moved
// out of `written`, so this can be called once per project, and a failed preparation throws from
// value().
PreparedDesign file_prepared(prepared_design::testing::WrittenProject& written) {
  return prepared_design::file_prepare_design(prepared_design::testing::compiled_result(), std::move(written.compiler),
                                              written.project, {})
      .value();
}

// Checks the names in the context: the entry path and folder come from the project file, and the
// owners map each loaded path, such as "a.SchDoc", to the full path of its file.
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
  // The selectors follow the order of the sheets: those of the first sheet open the list and those
  // of the second close it.
  EXPECT_EQ(context->source_selectors.front().document_path, "a.SchDoc");
  EXPECT_EQ(context->source_selectors.back().document_path, "b.SchDoc");
}

TEST(NativeCompilationContext, CarriesWhatTheRealizationReadsOfTheCompiler) {
  prepared_design::testing::WrittenProject written;
  // The compile has to come before file_prepared, which moves the compiler away; the results
  // compared below are then read from the capture that received it.
  auto compiled = written.compiler.compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const PreparedDesign prepared = file_prepared(written);
  auto context = native_compilation_context(prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  const assembly_parts::Compiler& compiler = prepared.graphics_capture->compiler;
  // Null is ruled out first, as two null pointers would otherwise pass the equality below.
  ASSERT_NE(context->compiled_graph, nullptr);
  EXPECT_EQ(context->compiled_graph, compiler.compiled_schematic_graph());
  EXPECT_EQ(context->physical_page_metadata, compiler.physical_page_metadata());
  ASSERT_NE(context->realized_page_contexts, nullptr);
  EXPECT_EQ(context->realized_page_contexts, compiler.realized_page_contexts());
  // One view for each of the two written sheets.
  ASSERT_EQ(context->source_views.size(), 2u);
  for (const SourceViewRecords& view : context->source_views) {
    EXPECT_NE(view.document, nullptr);
    EXPECT_NE(view.ignore, nullptr);
  }
  // The sizes are asserted before the loop, which indexes both lists with the same position.
  ASSERT_EQ(context->physical_documents.size(), prepared.compiled_design.physical_documents.size());
  for (std::size_t i = 0; i < context->physical_documents.size(); ++i) {
    EXPECT_EQ(context->physical_documents[i].id, prepared.compiled_design.physical_documents[i].id);
  }
  EXPECT_EQ(context->canonical_net_proofs, prepared.document_source_identities.nets);
}

// Guards against pairing documents with source views by compile position: with the order reversed,
// such a pairing would give each sheet the view of the other.
TEST(NativeCompilationContext, ALogicalDocumentReadsTheViewOfItsOwnSourceWhateverTheCompileOrder) {
  prepared_design::testing::WrittenProject written(true);
  auto prepared = prepared_design::build_prepared_design(std::move(written.compiler), written.project, "design", {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const source::LoadedDesign& loaded = *prepared->graphics_capture->compiler.loaded_design();
  // The test means something only if the compile order really differs from the load order, so this
  // is asserted before anything is compared.
  ASSERT_EQ(loaded.compile_order, (std::vector<std::size_t>{1, 0}));
  auto context = native_compilation_context(*prepared);
  ASSERT_TRUE(context.has_value()) << context.error().message();
  ASSERT_EQ(context->logical_documents.size(), 2u);
  for (const LogicalDocumentRow& row : context->logical_documents) {
    // The source is found by its identity and not by position, which makes it an independent
    // answer to compare the row with.
    const auto source = std::ranges::find(loaded.schematic_sources, row.document_path,
                                          &source::LoadedSchematicSource::source_identity);
    ASSERT_NE(source, loaded.schematic_sources.end()) << row.document_path;
    ASSERT_LT(row.source_view, context->source_views.size());
    // Addresses are compared, so the view has to point at the loaded document itself; an equal
    // copy would fail.
    EXPECT_EQ(context->source_views[row.source_view].document, &source->document) << row.document_path;
  }
  // Each sheet has as many selectors as when the project lists its sheets in load order (the
  // first sheet holds one record more than the second).
  const auto selectors_per_sheet = [](const NativeCompilationContext& of) {
    // Counting by path leaves out the order of the selectors, which may differ between the two
    // projects.
    std::map<std::string, std::size_t, std::less<>> counts;
    for (const auto& selector : of.source_selectors) ++counts[selector.document_path];
    return counts;
  };
  prepared_design::testing::WrittenProject in_order;
  auto ordered = prepared_design::build_prepared_design(std::move(in_order.compiler), in_order.project, "design", {});
  ASSERT_TRUE(ordered.has_value()) << ordered.error().message();
  auto ordered_context = native_compilation_context(*ordered);
  ASSERT_TRUE(ordered_context.has_value()) << ordered_context.error().message();
  // As the sheets hold different numbers of records, reading the wrong sheet's view would swap the
  // counts and show here.
  EXPECT_EQ(selectors_per_sheet(*context), selectors_per_sheet(*ordered_context));
}

// Each case spoils one thing in an otherwise prepared design and expects the message for that one
// thing.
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
         // A default capture is present but its compiler has loaded nothing, which sets this case
         // apart from the one with no capture at all.
         d.graphics_capture = std::make_shared<const prepared_design::PreparedGraphicsCapture>();
       },
       "owned compiler loader unavailable"},
      {"a system definition first",
       [](PreparedDesign& d) { d.compiled_view.view.definitions.front().source.reset(); },
       "prepared Design source view unavailable"},
      {"an entry without folder",
       [](PreparedDesign& d) {
         // A bare file name has an empty parent path, so no entry folder can be taken from it.
         std::get<jo::DesignSource>(*d.compiled_view.view.definitions.front().source).project_path = "board.PrjPcb";
       },
       "entry folder unavailable"},
      {"a document without owner", [](PreparedDesign& d) { d.source_documents.erase("L1"); },
       "source selector document owner unavailable"},
  };
  for (const Case& c : cases) {
    // Every case gets its own project, because the preparation uses up the compiler and the change
    // spoils the design.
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
  // The same prepared design is used for both expectations, and it fails the second one even with
  // default limits; the limit message here therefore shows that limits are looked at before the
  // stages run.
  loose.max_output_bytes += 1;
  EXPECT_EQ(failure_of(run_native_compilation(prepared, loose)), "invalid_limits at /max_output_bytes: limit exceeds default");
  // A prepared design whose rows are not of its own compile makes no compilation.
  EXPECT_FALSE(run_native_compilation(prepared, {}).has_value());
}

}  // namespace
}  // namespace norvex::design::compilation

namespace norvex::design::compilation {
namespace {

// Builds a compilation without running the validation: no definitions of its own, and a small view
// admitted at the default limits. The given limits apply to the compilation alone, so the two sets
// can differ. Without a capture the retained sources stay null.
ValidatedCompilation compilation_of(std::shared_ptr<const prepared_design::PreparedGraphicsCapture> capture,
                                    project::ContractLimits limits) {
  ValidatedCompilation compilation{{}, render_compiled_view_c0_json(testing::small_view(), {}).value(), limits, nullptr};
  if (capture) compilation.retained_sources = std::make_shared<const RetainedSources>(RetainedSources{std::move(capture)});
  return compilation;
}

// Export reads the sheet from the capture and applies two limit sets at once, the one the
// compilation holds and the one the caller asks for.
TEST(CompilationSourceExport, ExportsUnderTheNarrowerLimitsAndOnlyFromOwnedSources) {
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);
  const std::string sheet = written.sheet_a.string();
  project::ContractLimits tight;
  // "LONGTEXT" is eight bytes, so a ceiling of four refuses a sheet that passes at the defaults.
  tight.max_string_bytes = 4;

  auto exported = export_compilation_source_document(compilation_of(prepared.graphics_capture, {}), sheet, {});
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  ASSERT_EQ(exported->size(), 1u);
  EXPECT_EQ((*exported)[0].text, "LONGTEXT");
  // The tighter of the two sets holds, whichever side gives it.
  for (const auto& [held, requested] : {std::pair{tight, project::ContractLimits{}}, std::pair{project::ContractLimits{}, tight}}) {
    // The first round holds the tight set and requests the defaults, the second the reverse; both
    // must end in a Contract error.
    auto refused = export_compilation_source_document(compilation_of(prepared.graphics_capture, held), sheet, requested);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::Contract>(refused.error().kind))
        << refused.error().message();
  }

  // The limits are fine here, so the missing sources are what is reported.
  auto unowned = export_compilation_source_document(compilation_of(nullptr, {}), sheet, {});
  ASSERT_FALSE(unowned.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::UnavailableOwnership>(unowned.error().kind));
  project::ContractLimits loose;
  loose.max_nets += 1;
  // Two things are wrong at once, limits above the default and no sources; the Contract error
  // shows that the limits are checked first.
  auto invalid = export_compilation_source_document(compilation_of(nullptr, {}), sheet, loose);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_TRUE(std::holds_alternative<compile_errors::SourceExportError::Contract>(invalid.error().kind));
}

// Each side is the smaller one for some member, so taking either set whole would fail.
TEST(NarrowedLimits, EveryMemberIsTheSmallerOfTheTwoAndNeverWidened) {
  project::ContractLimits held;
  held.max_nets = 10;
  held.max_total_string_bytes = 100;
  project::ContractLimits requested;
  requested.max_nets = 20;
  requested.max_string_bytes = 5;
  requested.max_total_string_bytes = 50;
  const auto narrowed = prepared_design::min_contract_limits(compilation_of(nullptr, held), requested);
  // For nets the smaller of 10 and 20 is 10, and for total string bytes the smaller of 100 and 50
  // is 50. The string ceiling of 5 is set by the request alone and wins over the held default.
  project::ContractLimits expected;
  expected.max_nets = 10;
  expected.max_string_bytes = 5;
  expected.max_total_string_bytes = 50;
  EXPECT_EQ(narrowed, expected);
  EXPECT_EQ(prepared_design::min_contract_limits(compilation_of(nullptr, {}), {}), project::ContractLimits{});
}

// A compilation carries two limit sets, its own and its view's. The first half checks how a
// request narrows each of them, the second that the copy stands without its original.
TEST(NarrowedLimits, ACopyNarrowsBothLimitSetsOwnsItsRowsAndSharesTheSources) {
  const project::ContractLimits defaults;
  prepared_design::testing::WrittenProject written;
  const PreparedDesign prepared = file_prepared(written);

  project::ContractLimits held;
  held.max_nets = 50;
  // Held by pointer so that it can be destroyed while the copy is still in use.
  auto original = std::make_unique<ValidatedCompilation>(compilation_of(prepared.graphics_capture, held));
  // Set on the view alone, so the two sets differ: the compilation holds 50 nets, the view 40
  // terminals.
  original->view.limits.max_terminals = 40;
  original->compilation.root_definition_ref = "root";

  // `nets` is expected of the compilation's limits and the view_ members of the view's.
  struct Case {
    const char* what;
    project::ContractLimits requested;
    std::uint64_t nets, view_nets, view_terminals, view_aliases;
  };
  project::ContractLimits low_aliases;
  low_aliases.max_aliases = 3;
  // A request 100 above the defaults must change nothing: nets stay at the held 50 and the view's
  // terminals at 40.
  project::ContractLimits wide;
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
    // Neither held set narrows the aliases, so one expected number serves both: 3 for the low
    // request and the default otherwise.
    EXPECT_EQ(copy.limits.max_aliases, c.view_aliases);
    EXPECT_EQ(copy.view.limits.max_nets, c.view_nets);
    EXPECT_EQ(copy.view.limits.max_terminals, c.view_terminals);
    EXPECT_EQ(copy.view.limits.max_aliases, c.view_aliases);
    // Narrowing touches the limits only; the rows of the view and of the compilation must come out
    // equal.
    EXPECT_EQ(copy.view.view, original->view.view);
    EXPECT_EQ(copy.compilation, original->compilation);
  }

  ValidatedCompilation copy = prepared_design::clone_validated_compilation(*original, defaults);
  // The handles are the same pointer: sources are shared between the copies, while rows are not.
  EXPECT_EQ(copy.retained_sources, original->retained_sources);
  // The original goes first: the copy's indexes must stand on its own rows.
  original.reset();
  // The view has one net index per definition, which has to hold before the first is read.
  ASSERT_EQ(copy.view.net_index.size(), copy.view.view.definitions.size());
  // The indexes give positions, not names: terminal "T1" first appears in the net at position 0 of
  // the first definition.
  EXPECT_EQ(copy.view.net_index[0].terminal_first_net.find("T1"), std::optional<std::size_t>(0));
  EXPECT_EQ(copy.view.net_index[0].instance_nets.at("S1"), (std::vector<std::uint32_t>{0}));
  // "child" is the second definition, at position 1, and that position is what rows() takes on the
  // next line.
  EXPECT_EQ(copy.view.definition_position("child"), std::optional<std::size_t>(1));
  EXPECT_EQ(copy.view.rows(1).nets.find("C1"), std::optional<std::size_t>(0));
  ASSERT_NE(copy.retained_sources, nullptr);
  // The capture is still reachable through the copy's own handle after the original has gone.
  EXPECT_EQ(copy.retained_sources->capture, prepared.graphics_capture);
}

}  // namespace
}  // namespace norvex::design::compilation
