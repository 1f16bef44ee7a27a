/*
 * Runs field-map rows through the resolution against a fixture with two board projects that share
 * a document, and compares whole results: the plans on success, the full message on failure.
 * Single tests cover plans, shared documents and record numbers, while one table of cases holds
 * the refusals, each run on a fresh fixture. Expected paths are built from the fixture's own
 * folder.
 */
#include "refactor/csv_input/field_map_resolution.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;
using testing::authored_fact;
using testing::FakeProjectServices;
using testing::field_map_row;
using testing::RowColumns;

using Fixture = testing::TwoProjectFixture;
using testing::port_row;

TEST(FieldMapResolution, ARenameOfAFieldAndItsNetGivesOnePlan) {
  Fixture f;
  // The last row spells out the same edit as the second, and the project is written with both
  // separators. Equal decisions merge, so one edit is expected and not two.
  const auto plans = f.resolve({
      field_map_row({}),                                              // wholly empty: skipped
      field_map_row(port_row("VCC_A", "VCC_A")),                      // the edit and the rename
      field_map_row({"board\\board.PrjPcb", "N2", "GND"}),            // an explicit retaining decision
      field_map_row({"board/board.PrjPcb", "N3", ""}),                // a nameless net, read only
      field_map_row({"board/board.PrjPcb", "N1", "VCC", "VCC_A", "a.SchDoc", "port", "Name", "VCC", "VCC_A", "P1", ""}),
  });
  ASSERT_TRUE(plans.has_value()) << plans.error().message();
  ASSERT_EQ(plans->size(), 1u);
  const FieldMapProjectPlan& plan = plans->front();
  EXPECT_EQ(plan.project_path, f.board);
  // N2 appears with the same name twice because its row decided to keep it. N3 is nameless and
  // leaves no entry.
  EXPECT_EQ(plan.net_name_decisions,
            (std::vector<NetNameDecision>{{"N1", "VCC", "VCC_A"}, {"N2", "GND", "GND"}}));
  ASSERT_EQ(plan.document_edits.size(), 1u);
  EXPECT_EQ(plan.document_edits[0].document_path, f.root / "board" / "a.SchDoc");
  // The empty third text is the owner uid, which this port does not have.
  EXPECT_EQ(plan.document_edits[0].edits, (std::vector<FieldEdit>{{"port", "P1", "", "Name", "VCC", "VCC_A"}}));

  // Carries the plan on into the edit request, where each document's edits become one batch.
  const ProjectEditRequest request = to_project_edit_request(plan);
  EXPECT_EQ(request.project_path, f.board);
  EXPECT_EQ(request.net_decisions, plan.net_name_decisions);
  ASSERT_EQ(request.batches.size(), 1u);
  EXPECT_EQ(request.batches[0].document_path, plan.document_edits[0].document_path);
  EXPECT_EQ(request.batches[0].edits, plan.document_edits[0].edits);
  EXPECT_EQ(field_map_edit_request(*plans, f.board), request);
  // The other project has no plan here, and asking for its request is a refusal, not an empty
  // request.
  const auto none = field_map_edit_request(*plans, f.other);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(), "Field map has no selected authored edits");
}

TEST(FieldMapResolution, KeptValuesPlanNothingAndProjectsAreAdmittedOnce) {
  Fixture f;
  // The first row repeats the old value as the new one and the second leaves it empty. Both decide
  // VCC to VCC, so they neither conflict nor make an edit.
  const auto plans = f.resolve({field_map_row(port_row("VCC")), field_map_row(port_row(""))},
                               {f.board, f.root / "board" / ".." / "board" / "board.PrjPcb", f.other});
  ASSERT_TRUE(plans.has_value()) << plans.error().message();
  // Having nothing to edit is a success with no plans, not an error.
  EXPECT_TRUE(plans->empty());
  // Three allowed paths but two admissions: the spelling with ".." reaches the same canonical path
  // as the first.
  EXPECT_EQ(f.services.admissions(), 2u);
}

// An edit of a document two projects include reaches both, once each has decided every net the
// field reaches in it.
TEST(FieldMapResolution, ASharedDocumentEditReachesEveryProject) {
  Fixture f;
  // The second row edits nothing. It only decides that M1 keeps its name, which the edit of the
  // shared port needs in the other project.
  const std::vector<FieldMapRow> rows = {field_map_row(port_row()), field_map_row({"other/other.PrjPcb", "M1", "VCC"})};
  const auto plans = f.resolve(rows, {f.other, f.board});
  ASSERT_TRUE(plans.has_value()) << plans.error().message();
  ASSERT_EQ(plans->size(), 2u);
  // The other project was given first, yet the board's plan leads, because plans are ordered by
  // project path and not by the order of the allowed list.
  EXPECT_EQ((*plans)[0].project_path, f.board);
  EXPECT_EQ((*plans)[1].project_path, f.other);
  EXPECT_EQ((*plans)[1].net_name_decisions, (std::vector<NetNameDecision>{{"M1", "VCC", "VCC"}}));
  // The other project's plan names the document in the board's folder, since both projects arrive
  // at one normalised path.
  EXPECT_EQ((*plans)[1].document_edits[0].document_path, f.root / "board" / "a.SchDoc");

  // The same edit without the row for M1: the port's own net is decided, but the net it feeds in
  // the other project is not.
  const auto undecided = f.resolve({rows[0]}, {f.other, f.board});
  ASSERT_FALSE(undecided.has_value());
  EXPECT_EQ(undecided.error().message(),
            "CSV physical edit has a reverse project/net impact without an explicit decision");
}

// Every message of the resolution, with or without its record prefix.
TEST(FieldMapResolution, EveryRefusalHasItsText) {
  struct Case {
    // Printed with a failed check, to tell which case it was.
    const char* what;
    std::vector<RowColumns> rows;
    std::string failure;
    // Runs on the case's fixture before its rows are resolved, usually to register a changed
    // compile for a project.
    std::function<void(Fixture&)> setup = nullptr;
    // Allows the board project alone unless a case says otherwise, so the shared document does not
    // bring in the other project's nets.
    std::vector<std::string> allowed = {"board/board.PrjPcb"};
  };
  RowColumns drive = port_row();
  // A drive letter without a slash after it, which a test for a leading slash alone would let
  // through.
  drive.source_file = "c:a.SchDoc";
  // Takes the row by value, so a change made for one case does not reach the next.
  const auto with = [](RowColumns row, auto change) {
    change(row);
    return row;
  };
  // port_row() alone passes every row check, as the last case shows by failing only in the final
  // source check. A case that spoils one column of it therefore tests the rule for that column.
  const std::vector<Case> cases = {
      {"no project", {port_row()}, "CSV requires an allowed source project", nullptr, {}},
      {"allowed path missing", {}, "{root}/none.PrjPcb: No such file or directory (os error 2)", nullptr, {"none.PrjPcb"}},
      {"admission", {}, "Native refactor currently requires one .PrjPcb", nullptr, {"board/a.SchDoc"}},
      {"coverage",
       {},
       "{board}: Incomplete refactor source/identity coverage: gap one; gap two",
       [](Fixture& f) {
         // Changes a copy of the board's usual compile and registers it again. With no rows in the
         // case, the refusal can only come from admission.
         auto c = f.board_compile();
         c.coverage_gaps = {"gap one", "gap two"};
         f.services.add_project(f.board, c);
       }},
      // The gaps a damaged sheet leaves are refused with what its sources lost, which names it.
      {"coverage with the sources' losses",
       {},
       "{board}: Incomplete refactor source/identity coverage: gap one (what the sources lost: lost one, in a.SchDoc; "
       "lost two, in b.SchDoc)",
       [](Fixture& f) {
         auto c = f.board_compile();
         c.coverage_gaps = {"gap one"};
         c.source_losses = {"lost one, in a.SchDoc", "lost two, in b.SchDoc"};
         f.services.add_project(f.board, c);
       }},
      {"losses alone refuse nothing they do not explain",
       {},
       "{root}/board/sub.SchDoc: Referenced source is not a file",
       [](Fixture& f) {
         // The added field names a document that does not resolve. The project fails on that
         // document and not on its losses, which shows that losses without gaps got past the
         // coverage check.
         auto c = f.board_compile();
         c.source_losses = {"lost one, in a.SchDoc"};
         c.fields.push_back(authored_fact("sub.SchDoc", "port", "S", "Name", "S", {"N1"}));
         f.services.add_project(f.board, c);
       }},
      {"fact document",
       {},
       "{root}/board/sub.SchDoc: Referenced source is not a file",
       [](Fixture& f) {
         auto c = f.board_compile();
         // No row names this field, so the case shows that admission itself resolves the documents
         // of all reported fields.
         c.fields.push_back(authored_fact("sub.SchDoc", "port", "S", "Name", "S", {"N1"}));
         f.services.add_project(f.board, c);
       }},
      {"read-only", {with(port_row(), [](RowColumns& r) { r.object_uid = ""; })}, "CSV record 2: Read-only CSV row cannot be edited"},
      {"no project path",
       {{}, with(port_row("", ""), [](RowColumns& r) { r.project = ""; })},
       "CSV record 3: CSV object/net row requires an authoritative project path"},
      {"project missing",
       {with(port_row(), [](RowColumns& r) { r.project = "board/none.PrjPcb"; })},
       "CSV record 2: {root}/board/none.PrjPcb: No such file or directory (os error 2)"},
      {"outside", {with(port_row(), [](RowColumns& r) { r.project = "other/other.PrjPcb"; })},
       "CSV record 2: CSV project is outside the allowed project set"},
      {"no net id", {with(port_row(), [](RowColumns& r) { r.net_id = ""; })},
       "CSV record 2: CSV authored row requires a canonical net_id"},
      {"unknown net", {with(port_row(), [](RowColumns& r) { r.net_id = "N9"; })},
       "CSV record 2: CSV net_id is not a current project net"},
      {"stale", {with(port_row(), [](RowColumns& r) { r.resolved_name = "OLD"; })}, "CSV record 2: CSV resolved net name is stale"},
      {"nameless stale", {{"board/board.PrjPcb", "N3", "N3"}}, "CSV record 2: CSV resolved net name is stale"},
      {"net conflict", {port_row("VCC_A", "VCC_A"), port_row("VCC_A")},
       "CSV record 3: Conflicting CSV project/net name decisions: net N1 (VCC) of {board} is decided VCC_A by an earlier "
       "row and VCC by this one; the rows of a board that several modules share must decide each of its nets alike"},
      {"nameless edit",
       {{"board/board.PrjPcb", "N3", "", "", "b.SchDoc", "net_label", "Text", "", "X", "F3", ""}},
       "CSV record 2: Nameless CSV net remains read-only"},
      {"drive source", {drive}, "CSV record 2: CSV source_file must be relative to its project"},
      {"rooted source", {with(port_row(), [](RowColumns& r) { r.source_file = "\\a.SchDoc"; })},
       "CSV record 2: CSV source_file must be relative to its project"},
      {"empty source", {with(port_row(), [](RowColumns& r) { r.source_file = ""; })},
       "CSV record 2: CSV source_file must be relative to its project"},
      {"source refused", {with(port_row(), [](RowColumns& r) { r.source_file = "sub.SchDoc"; })},
       "CSV record 2: {root}/board/sub.SchDoc: Referenced source is not a file"},
      {"no field", {with(port_row(), [](RowColumns& r) { r.object_uid = "P9"; })},
       "CSV record 2: CSV selector does not match a current authored field"},
      {"stale old value", {with(port_row(), [](RowColumns& r) { r.old_value = "VCD"; })},
       "CSV record 2: CSV selector/old value does not match one current authored field"},
      {"two facts",
       {{"board/board.PrjPcb", "N1", "VCC", "", "b.SchDoc", "port", "Name", "X", "Y", "D1", ""}},
       "CSV record 2: CSV selector/old value does not match one current authored field"},
      {"off net", {with(port_row(), [](RowColumns& r) { r.net_id = "N2"; r.resolved_name = "GND"; })},
       "CSV record 2: CSV authored field does not contribute to its selected net"},
      {"field conflict", {port_row("VCC_A"), port_row("")}, "CSV record 3: Conflicting CSV physical field decisions"},
      {"shared conflict",
       {port_row(), {"other/other.PrjPcb", "M1", "VCC"}},
       "Shared CSV field has ambiguous or conflicting current source facts",
       [](Fixture& f) { f.services.add_project(f.other, f.other_compile("VCX")); },
       {"board/board.PrjPcb", "other/other.PrjPcb"}},
      {"reverse impact",
       {{"board/board.PrjPcb", "N2", "GND", "", "a.SchDoc", "net_label", "Text", "GND", "GND_A", "L1", ""}},
       "CSV physical edit has a reverse project/net impact without an explicit decision"},
      {"rename without edit", {port_row("", "VCC_A")}, "CSV new_netname requires an explicit authored rename in that project"},
      {"changed", {port_row()}, "", [](Fixture& f) { f.services.mark_changed(f.board); }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so a changed compile or a changed-source mark does not leak
    // into the next one.
    Fixture f;
    if (c.setup) c.setup(f);
    std::vector<FieldMapRow> rows;
    for (const RowColumns& r : c.rows) rows.push_back(field_map_row(r));
    std::vector<fs::path> allowed;
    for (const std::string& a : c.allowed) allowed.push_back(f.root / a);
    // The first record is 2, so a case's first row is reported as record 2 and its second as
    // record 3.
    const auto plans = resolve_field_map_rows(f.map, rows, allowed, "CSV", 2, f.services);
    // Stops the whole test when a case unexpectedly succeeds, because there would be no error to
    // read below.
    ASSERT_FALSE(plans.has_value()) << c.what;
    // "{root}" and "{board}" in a failure stand for the fixture's folder and board project; a
    // refusal names the file it refuses, as the commands tell it.
    std::string expected = c.failure.empty() ? "Source changed since preflight: " + f.board.string() : c.failure;
    for (const auto& [mark, path] : {std::pair{std::string("{root}"), f.root}, std::pair{std::string("{board}"), f.board}}) {
      // Replaces the first occurrence only, which is enough because no expected text holds the
      // same mark twice.
      if (const auto at = expected.find(mark); at != std::string::npos) expected.replace(at, mark.size(), path.string());
    }
    // Does not stop the loop, so one wrong message still lets the remaining cases run.
    EXPECT_EQ(plans.error().located_message(), expected) << c.what;
  }
}

// Rows from a template are numbered from 1 under their own label; of several failing edits the
// first by selector is reported, every time.
TEST(FieldMapResolution, RecordsAndTheReportedEditAreFixed) {
  Fixture f;
  RowColumns stale_row = port_row();
  stale_row.resolved_name = "OLD";
  const std::vector<FieldMapRow> stale = {field_map_row(port_row()), field_map_row(stale_row)};
  // The second row is the stale one; counted from 1 it is record 2, where the CSV numbering would
  // call it record 3.
  const auto json = resolve_field_map_rows(f.map, stale, std::vector{f.board}, "JSON object", 1, f.services);
  ASSERT_FALSE(json.has_value());
  EXPECT_EQ(json.error().message(), "JSON object record 2: CSV resolved net name is stale");

  // Two edits fail: the port's, since "other" holds another value for it, and the label's, which
  // lacks a decision for N2. The label sorts first (same document, kind "net_label" before "port").
  f.services.add_project(f.other, f.other_compile("VCX"));
  // The port's row comes first, yet the label's failure is expected. That tells selector order
  // apart from row order.
  const std::vector<FieldMapRow> rows = {
      field_map_row(port_row()),
      field_map_row({"board/board.PrjPcb", "N1", "VCC", "", "a.SchDoc", "net_label", "Text", "GND", "GND_A", "L1", ""}),
  };
  // Resolves the same rows twice on one fixture, so an error that depended on state left by the
  // first run would show.
  for (int run = 0; run < 2; ++run) {
    const auto plans = f.resolve(rows, {f.other, f.board});
    ASSERT_FALSE(plans.has_value());
    EXPECT_EQ(plans.error().message(), "CSV physical edit has a reverse project/net impact without an explicit decision");
  }
}

TEST(FieldMapResolution, TheCsvRoadNumbersItsRowsFromTwo) {
  Fixture f;
  // Five equal rows that keep GND are records 2 to 6, which makes the row added next record 7.
  // Repeating a decision is no conflict.
  std::vector<FieldMapRow> rows(5, field_map_row({"board/board.PrjPcb", "N2", "GND"}));
  // The trailing space makes the name stale: it has to survive the CSV text, and names are
  // compared without trimming.
  rows.push_back(field_map_row({"board/board.PrjPcb", "N2", "GND "}));
  write_test_file(f.map, testing::field_map_csv_text(rows));
  const auto plans = read_field_map_csv(f.map, std::vector{f.board}, f.services);
  ASSERT_FALSE(plans.has_value());
  EXPECT_EQ(plans.error().message(), "CSV record 7: CSV resolved net name is stale");

  // Swaps the stale row for a valid edit, so the same file path now gives a plan. The five
  // repeated rows stay and add no edits.
  rows.pop_back();
  rows.push_back(field_map_row(port_row("VCC_A", "VCC_A")));
  write_test_file(f.map, testing::field_map_csv_text(rows));
  const auto planned = read_field_map_csv(f.map, std::vector{f.board}, f.services);
  ASSERT_TRUE(planned.has_value()) << planned.error().message();
  ASSERT_EQ(planned->size(), 1u);
  // Uses at(), so a missing document or edit throws and fails the test instead of reading past the
  // end.
  EXPECT_EQ(planned->front().document_edits.at(0).edits.at(0).new_value, "VCC_A");
}

TEST(FieldMapResolution, NextProjectNetDecisionWalksOneProject) {
  const fs::path a = "/p/a.PrjPcb";
  const fs::path b = "/p/b.PrjPcb";
  NetNameDecisionTable table;
  // The second project's entry is inserted between the two of the first, so the walk cannot lean
  // on insertion order.
  table[{a, "N1"}] = {"N1", "X", "Y"};
  table[{b, "N1"}] = {"N1", "Z", "Z"};
  table[{a, "N2"}] = {"N2", "W", "W"};
  // One iterator serves all the calls. After N2, the next call passes the other project's entry,
  // reaches the end and returns none, which ends the loop.
  auto at = table.cbegin();
  std::vector<std::string> seen;
  while (auto d = next_project_net_decision(at, table.cend(), a)) seen.push_back(d->net_id);
  EXPECT_EQ(seen, (std::vector<std::string>{"N1", "N2"}));
  // No gaps means success, here with the losses left at their empty default.
  EXPECT_TRUE(incomplete_coverage_error({}).has_value());
}

}  // namespace
}  // namespace norvex::refactor
