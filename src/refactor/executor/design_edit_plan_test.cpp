/*
 * Plans a net rename on a small board written to a temporary directory and checks the result from
 * several sides: what the plan predicts, that the disk is left alone, which step refuses a bad
 * request, and how facts compare after a reopen. FlatBoard writes and compiles the project and
 * looks up the net keys by which requests and partition maps name a net. The confinement check and
 * the compile qualification are called directly, on records built by hand and on a compile altered
 * in place. Refusals are mostly matched by their exact text, so rewording a message breaks a test
 * here.
 */
#include "refactor/executor/design_edit_plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/design_apply.hpp"
#include "refactor/executor/executor_test_support.hpp"
#include "refactor/source/preflight_recheck.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;

// Each member's initializer uses the ones above it: the directory, the project written in it, its
// compile, then the net keys. The declaration order is therefore the build order and must stay as
// it is. The directory, being first, is also destroyed last.
struct FlatBoard {
  norvex::testing::ScopedTempDir dir;
  fs::path project = testing::write_flat_board(fs::canonical(dir.path()) / "Board");
  design::internal::prepared_design::PreparedDesign compiled = testing::compile_written(project);
  // The key comes from the compile and is not the name. It stays the same across the rename, so
  // the predicted partition of the renamed net is still found under it.
  std::string clk = testing::net_key_named(compiled, "CLK");
  std::string data = testing::net_key_named(compiled, "DATA");

  // The old value is a parameter so that a case can give one the sheet does not hold, such as
  // CLOCK. The third field is the owner's UID, empty because this label has no owner; naming CU1
  // there is refused.
  FieldEdit clk_label(std::string new_value = "CLK_A", std::string old_value = "CLK") const {
    return {"net_label", "LCLK", "", "Text", std::move(old_value), std::move(new_value)};
  }
  // The decision is fixed at CLK to CLK_A whatever the batches hold, so a case varies its edits
  // against a decision that is otherwise right. Cases that need another decision, or none, build
  // the request themselves.
  ProjectEditRequest rename_clk(std::vector<DocumentEditBatch> batches) const {
    return {project, {{clk, "CLK", "CLK_A"}}, std::move(batches)};
  }
};

TEST(DesignEditPlan, ARenamedLabelIsPredictedSavedAndRecompiledInMemory) {
  FlatBoard board;
  ASSERT_FALSE(board.clk.empty());
  ASSERT_TRUE(qualify_compilation_for_refactor(board.compiled).has_value());
  // Read before planning, so the comparison at the end of the test can show a write made by the
  // plan.
  const auto before = fs::last_write_time(board.project.parent_path() / "Main.SchDoc");
  auto plan = plan_design_edits(board.rename_clk({{"Main.SchDoc", {board.clk_label()}}}));
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  EXPECT_EQ(count_selected_field_edits(*plan), 1u);
  ASSERT_EQ(plan->document_edits.size(), 1u);
  EXPECT_EQ(plan->document_edits.begin()->first, fs::path("Main.SchDoc"));
  ASSERT_TRUE(plan->edited_documents.contains("Main.SchDoc"));
  // The decided net carries its new name under its old key, while DATA, which no decision names,
  // keeps its own.
  EXPECT_EQ(plan->predicted_partitions.at(board.clk).resolved_name, "CLK_A");
  EXPECT_EQ(plan->predicted_partitions.at(board.data).resolved_name, "DATA");
  // The predicted bytes read back with the new text, and the facts the plan keeps are theirs.
  auto reopened = sch::schdoc::parse_schdoc_bytes(plan->edited_documents.at("Main.SchDoc"));
  ASSERT_TRUE(reopened.has_value());
  auto facts = collect_authored_facts(*reopened);
  ASSERT_TRUE(facts.has_value());
  EXPECT_TRUE(same_authored_facts(*facts, plan->predicted_facts.at("Main.SchDoc")));
  // Counting over all records, instead of looking up LCLK, also shows that no second object took
  // the new text.
  std::size_t renamed = 0;
  for (const auto& fact : *facts) renamed += fact.get("Text") == "CLK_A" ? 1 : 0;
  EXPECT_EQ(renamed, 1u);
  // Nothing was written: the sheet on disk is the admitted one.
  EXPECT_EQ(fs::last_write_time(board.project.parent_path() / "Main.SchDoc"), before);
  // The time stamp covers one sheet only; this compares the sources on disk with the plan's whole
  // admission.
  EXPECT_TRUE(check_sources_unchanged_since_preflight(plan->admitted_project).has_value());
}

// A plan on an admission made already, with or without the compile of its bytes, is the plan
// that admits and compiles by itself; and it holds the disk to that admission: a sheet changed
// after it is refused, though the bytes it plans on are consistent.
TEST(DesignEditPlan, APlanOnAGivenAdmissionIsTheSameAndHoldsTheDiskToIt) {
  FlatBoard board;
  const ProjectEditRequest request = board.rename_clk({{"Main.SchDoc", {board.clk_label()}}});
  auto own = plan_design_edits(request);
  ASSERT_TRUE(own.has_value()) << own.error().message();
  // The admission and the compile are both moved into the call, so each round has to make its own.
  for (const bool with_compile : {true, false}) {
    auto admitted = admit_project_sources(board.project);
    ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
    std::optional<design::internal::prepared_design::PreparedDesign> current;
    if (with_compile) current.emplace(testing::compile_written(board.project));
    auto given = plan_admitted_design_edits(request, std::move(*admitted), std::move(current));
    ASSERT_TRUE(given.has_value()) << given.error().message();
    EXPECT_EQ(given->admitted_project.local_files, own->admitted_project.local_files) << with_compile;
    EXPECT_EQ(given->document_edits, own->document_edits) << with_compile;
    EXPECT_EQ(given->edited_documents, own->edited_documents) << with_compile;
    EXPECT_EQ(given->predicted_partitions, own->predicted_partitions) << with_compile;
  }
  // The admission and the compile are both taken before the sheet is changed. They agree with each
  // other, and only the disk differs from them.
  auto admitted = admit_project_sources(board.project);
  ASSERT_TRUE(admitted.has_value());
  auto current = testing::compile_written(board.project);
  const fs::path sheet = board.project.parent_path() / "Main.SchDoc";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the plan looks at the disk.
  std::ofstream(sheet, std::ios::binary | std::ios::app) << "changed";
  auto stale = plan_admitted_design_edits(request, std::move(*admitted), std::move(current));
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error().message(), "Source changed since preflight: Main.SchDoc");
}

// Each request departs from the accepted rename in one respect, so the message tells which step
// refused it. The cases share one board, which works because a refused plan leaves the sources as
// they were.
TEST(DesignEditPlan, EachRefusalComesFromItsStep) {
  FlatBoard board;
  const FieldEdit label = board.clk_label();
  struct Case {
    const char* what;
    ProjectEditRequest request;
    std::string failure;
  };
  // Batches are matched by the document they resolve to and not by spelling, so "./Main.SchDoc"
  // repeats "Main.SchDoc". In the undecided net case the CLK edit is right, yet the whole request
  // fails because the LDATA edit reaches a net without a decision.
  const std::vector<Case> cases{
      {"no batch", board.rename_clk({}), std::string(kNoSelectedEdits)},
      {"no decision", {board.project, {}, {{"Main.SchDoc", {label}}}}, "Refactor requires explicit canonical net decisions"},
      {"empty batch", board.rename_clk({{"Main.SchDoc", {}}}), std::string(kBatchNotLoadedSchematic)},
      {"project file", board.rename_clk({{"Board.PrjPcb", {label}}}), std::string(kBatchNotLoadedSchematic)},
      {"twice", board.rename_clk({{"Main.SchDoc", {label}}, {"./Main.SchDoc", {label}}}), std::string(kDuplicateBatch)},
      {"stale value", board.rename_clk({{"Main.SchDoc", {board.clk_label("CLK_A", "CLOCK")}}}),
       "Expected old source value does not match"},
      {"owner", board.rename_clk({{"Main.SchDoc", {{"net_label", "LCLK", "CU1", "Text", "CLK", "CLK_A"}}}}),
       "Source owner UID does not match"},
      {"undecided net", board.rename_clk({{"Main.SchDoc", {label, {"net_label", "LDATA", "", "Text", "DATA", "DATA_A"}}}}),
       std::string(kUnselectedImpacts)},
      // The decided name is not what the edit gives the net: the recompile disagrees.
      {"wrong prediction", {board.project, {{board.clk, "CLK", "CLK_B"}}, {{"Main.SchDoc", {label}}}},
       std::string(kPartitionsChanged)},
  };
  for (const Case& c : cases) {
    auto plan = plan_design_edits(c.request);
    // This must be an ASSERT: calling error() on a plan that succeeded is undefined. It ends the
    // test, so the cases after a failing one do not run.
    ASSERT_FALSE(plan.has_value()) << c.what;
    EXPECT_EQ(plan.error().message(), c.failure) << c.what;
  }
  // A batch naming a file that is not there fails on its resolution.
  auto missing = plan_design_edits(board.rename_clk({{"Gone.SchDoc", {label}}}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().message().starts_with("Cannot resolve project source Gone.SchDoc: ")) << missing.error().message();
}

// The writer gives a non-ASCII value its UTF-8 twin and the two empty fields after it, which
// the edited record in memory does not hold: the reopen compares the facts as a reader takes
// them, so such a rename plans and applies (it was refused as a change during save/reopen), while
// a value the file cannot hold (not UTF-8) is still refused there. A '|' in a value is escaped and
// reads back whole.
TEST(DesignEditPlan, TheReopenComparesFactsAsAReaderTakesThem) {
  struct Case {
    const char* written;  // the label's text fields as stored
    const char* old_value;
    const char* new_value;
    std::string failure;  // "" when planned and applied
  };
  // The bytes c3 a9 are "é" in UTF-8, and e9 alone is the same letter in a single-byte code page.
  // Old values are given in UTF-8 even where the sheet stores only the single byte. Unescaped,
  // "CLK|Color=5" would read back as the text CLK plus a Color field. The byte ff cannot occur in
  // UTF-8, hence the refusal in the last case.
  const std::vector<Case> cases{
      {"|Text=CLK", "CLK", "CLK_A", ""},
      {"|Text=CLK", "CLK", "\xc3\xa9", ""},
      {"|Text=CLK", "CLK", "\xce\xa9_CLK", ""},
      {"|%UTF8%Text=\xc3\xa9|||Text=\xe9", "\xc3\xa9", "E", ""},
      {"|%UTF8%Text=\xc3\xa9|||Text=\xe9", "\xc3\xa9", "\xc3\xa9\xc3\xa9", ""},
      {"|Text=\xe9", "\xc3\xa9", "E", ""},
      {"|Text=CLK", "CLK", "CLK|Color=5", ""},
      {"|Text=CLK", "CLK", "A\xff", std::string(kReopenChanged)},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path project = testing::write_flat_board(root / "Board");
    // Main.SchDoc with U1 under the one label only, its text fields as the case stores them.
    std::vector<std::string> main = testing::flat_board_main_records();
    // The cut is by count, so a record inserted near the front of the shared list would change
    // which ones remain under the label.
    main.resize(4);
    main.push_back("|RECORD=25|OwnerIndex=0" + std::string(c.written) + "|Location.X=200|Location.Y=100|UniqueID=LCLK");
    testing::write_board_sheet(project.parent_path() / "Main.SchDoc", "MAINDOCID", main);
    // Looked up after the sheet is rewritten, because the net is now named by the case's own
    // label. For the text stored as e9 alone, the key is found only if the compile has turned that
    // byte into UTF-8.
    const std::string net = testing::net_key_named(testing::compile_written(project), c.old_value);
    ASSERT_FALSE(net.empty()) << c.written;
    auto plan = plan_design_edits(
        {project, {{net, c.old_value, c.new_value}}, {{"Main.SchDoc", {{"net_label", "LCLK", "", "Text", c.old_value, c.new_value}}}}});
    // An empty string stands for success, so one comparison covers planned and refused cases, and
    // error() is read only when there is one.
    EXPECT_EQ(plan ? std::string() : plan.error().message(), c.failure) << c.written << " to " << c.new_value;
    if (!plan) continue;
    // Being optional, it stays unset when no record has the UID LCLK, which a label with empty
    // text would not show.
    std::optional<std::string> kept;
    for (const auto& fact : plan->predicted_facts.at("Main.SchDoc")) {
      if (fact.get("UniqueID") == "LCLK") kept = std::string(sch::get_text_preferring_utf8(fact, "Text").value_or(""));
    }
    EXPECT_EQ(kept, c.new_value) << c.written << " to " << c.new_value;
    auto applied = apply_design_refactor(*plan, (root / "out").native());
    // The streamed message is evaluated only when the expectation fails, so error() is not read on
    // a success.
    EXPECT_TRUE(applied.has_value()) << c.written << " to " << c.new_value << ": " << applied.error().message();
  }
}

// The edits of the planner change one typed value, so a real edit never adds a record or
// touches another field: the comparison that would catch either is shown on facts built here.
TEST(DesignEditPlan, OnlyTheEditedPropertyOfTheEditedObjectMayChange) {
  const auto facts = [](std::vector<core::FieldList> records) {
    AuthoredFacts out;
    for (auto& record : records) out.push_back(sch::RawFields::from_pairs(std::move(record)));
    return out;
  };
  // The first and last records have no UniqueID, so no edit can name them and a change on either
  // counts as unrelated. The second label has the same property as the edited one, which shows
  // that the property name alone does not permit a change.
  const AuthoredFacts before = facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK"}, {"UniqueID", "LCLK"}},
                                      {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}},
                                      {{"RECORD", "27"}, {"X1", "1"}}});
  const std::vector<FieldEdit> edits{{"net_label", "LCLK", "", "Text", "CLK", "CLK_A"}};
  struct Case {
    const char* what;
    AuthoredFacts after;
    std::string failure;  // "" when confined
  };
  // The step asks which fields differ, not whether the new value is right: the twin case passes
  // with "?" and "é" although the edit says CLK_A. Being the edited object does not free its other
  // fields, so an added Color is refused. Their order there does not count, as the reordered case
  // shows.
  const std::vector<Case> cases{
      {"the edit alone",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       ""},
      {"with its UTF-8 twin",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "?"}, {"%UTF8%Text", "\xc3\xa9"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       ""},
      {"a record more",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}},
              {{"RECORD", "27"}, {"X1", "2"}}}),
       std::string(kObjectCountChanged)},
      {"another field of the edited object",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}, {"Color", "5"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       std::string(kUnrelatedFactsChanged)},
      {"the same property of another object",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA_A"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       std::string(kUnrelatedFactsChanged)},
      {"a record without UniqueID",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "2"}}}),
       std::string(kUnrelatedFactsChanged)},
      {"fields reordered on the edited object",
       facts({{{"RECORD", "31"}}, {{"RECORD", "25"}, {"UniqueID", "LCLK"}, {"Text", "CLK_A"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       ""},
      {"the sheet record",
       facts({{{"RECORD", "31"}, {"FontIdCount", "2"}}, {{"RECORD", "25"}, {"Text", "CLK_A"}, {"UniqueID", "LCLK"}},
              {{"RECORD", "25"}, {"Text", "DATA"}, {"UniqueID", "LDATA"}}, {{"RECORD", "27"}, {"X1", "1"}}}),
       std::string(kUnrelatedFactsChanged)},
  };
  for (const Case& c : cases) {
    auto confined = check_edits_confined(before, c.after, edits);
    EXPECT_EQ(confined ? std::string() : confined.error().message(), c.failure) << c.what;
  }
}

TEST(CompilationQualification, UnlinkedPortsAndErrorsRefuseAndPartitionsCompareWhole) {
  FlatBoard board;
  // A separate compile is altered here, since the partition checks at the end need board.compiled
  // as it was.
  design::internal::prepared_design::PreparedDesign compiled = testing::compile_written(board.project);
  // This warning refuses the compile by its code, without being an error. The message lists each
  // code once and in sorted order: b_code is pushed twice with different texts after the warning,
  // yet appears once and first.
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Warning, "sheet_entry_not_linked_to_port", "m", {}});
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Error, "b_code", "m", {}});
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Error, "b_code", "n", {}});
  auto refused = qualify_compilation_for_refactor(compiled);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Schematic compilation is not qualified for refactoring: b_code, sheet_entry_not_linked_to_port");
  // Cleared so that the gaps are the only ground left for refusing.
  compiled.compiled_design.diagnostics.clear();
  compiled.source_trace.gap_texts = {"gap one", "gap two"};
  EXPECT_EQ(qualify_compilation_for_refactor(compiled).error().message(),
            "Incomplete refactor source/identity coverage: gap one; gap two");

  const std::vector<CompiledNetRow> rows = compiled_net_rows(board.compiled);
  // The map is collected from the same compile it is checked against, so it must verify. This is
  // the baseline that ties the two refusals below to the one change each makes.
  const NetPartitionMap same = collect_net_partitions(rows);
  EXPECT_TRUE(verify_net_partitions_unchanged(board.compiled, same).has_value());
  NetPartitionMap renamed = same;
  // Only the name differs; equal terminals under the same key are not enough.
  renamed.at(board.clk).resolved_name = "OTHER";
  EXPECT_EQ(verify_net_partitions_unchanged(board.compiled, renamed).error().message(), kPartitionsChanged);
  NetPartitionMap moved = same;
  // CLK's first terminal is added to DATA and also left on CLK, so keys and names still agree and
  // only DATA's terminal list is longer. Taking front() needs CLK to have at least one terminal.
  moved.at(board.data).terminals.push_back(moved.at(board.clk).terminals.front());
  EXPECT_EQ(verify_net_partitions_unchanged(board.compiled, moved).error().message(), kPartitionsChanged);
}

}  // namespace
}  // namespace norvex::refactor
