/*
 * Exercises extract_local_sources on schematic sheets: what each SheetInput holds, in which order
 * the inputs come, and which refusal is returned when a ceiling is passed. Most tests draw sheets
 * with SheetAuthor, wrap them with design_of, pair them with a bare hierarchy from hierarchy_of,
 * then compare the inputs or the structured error. Sheets and logical documents pair by position,
 * so the two helpers are given the same count except where the mismatch is the subject. The last
 * test takes its sheets from a real project on disk instead.
 */
#include "design/internal/sheet_inputs/sources/local_sources.hpp"

#include <gtest/gtest.h>

#include "core/testing_corpus.hpp"
#include "core/testing_expected.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts::sources {
namespace {

using local_aggregate::testing::SheetAuthor;

// Takes the documents by value and moves them out, so a caller that extracts twice has to build
// the vector again. Compile order equals source order here: with two documents the sources are
// sheet0.SchDoc and sheet1.SchDoc and compile_order is {0, 1}. Tests can therefore tell from a
// sheet's name which position it came from.
source::LoadedDesign design_of(std::vector<sch::schdoc::SchDocument> documents) {
  source::LoadedDesign design;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    design.schematic_sources.push_back({"sheet" + std::to_string(i) + ".SchDoc", std::move(documents[i]), {}});
    design.compile_order.push_back(i);
  }
  return design;
}

// Gives each document only an id, "logical:0" upward, and no sheet symbols. Parameters owned by a
// sheet symbol have nothing to attach to until a test adds the logical symbol itself.
logical_hierarchy::LogicalHierarchy hierarchy_of(std::size_t documents) {
  logical_hierarchy::LogicalHierarchy hierarchy;
  for (std::size_t i = 0; i < documents; ++i) {
    logical_hierarchy::LogicalDocument document;
    document.logical_document_id = "logical:" + std::to_string(i);
    hierarchy.documents.push_back(std::move(document));
  }
  return hierarchy;
}

// The two kinds of parameter follow different duplicate rules: sheet parameters collapse to one
// entry per name, while those of a sheet symbol keep every record.
TEST(LocalSources, SheetParametersKeepTheFirstPlaceAndTheLastValue) {
  SheetAuthor sheet;
  // Owner 0 is the document's first record, which makes these sheet parameters. "Revision" appears
  // twice and should end with value B in the first slot, ahead of "Author"; "revision" differs in
  // case and so stays a separate name.
  sheet.parameter(0, "Revision", "A");
  sheet.parameter(0, "Author", "X");
  sheet.parameter(0, "Revision", "B");
  sheet.parameter(0, "revision", "c");
  const std::size_t matched = sheet.sheet_symbol({1000, 1000}, 400, 400, "S1");
  sheet.parameter(matched, "Gain", "2");
  sheet.parameter(matched, "Gain", "3");
  // Second symbol, without an identifier. No logical symbol below refers to it, so its "Lost"
  // parameter must not reach the result.
  const std::size_t unmatched = sheet.sheet_symbol({2000, 1000}, 400, 400, std::nullopt);
  sheet.parameter(unmatched, "Lost", "1");
  // Also without an identifier, but third on the sheet, so the zero-based name "sheet_symbol:2"
  // finds it. The unmatched symbol before it still counts in that position.
  const std::size_t by_position = sheet.sheet_symbol({3000, 1000}, 400, 400, std::nullopt);
  sheet.parameter(by_position, "Kept", "1");

  std::vector<sch::schdoc::SchDocument> documents;
  documents.push_back(sheet.document());
  auto hierarchy = hierarchy_of(1);
  // One logical symbol is tied to its source by identifier, the other by position. The result is
  // keyed by the first string of each pair, the logical id, not by the source occurrence.
  for (const auto& [id, occurrence] : {std::pair{"sym:S1", "S1"}, std::pair{"sym:2", "sheet_symbol:2"}}) {
    logical_hierarchy::LogicalSheetSymbol symbol;
    symbol.logical_sheet_symbol_id = id;
    symbol.logical_document_id = "logical:0";
    symbol.source_occurrence_id = occurrence;
    hierarchy.sheet_symbols.push_back(std::move(symbol));
  }
  const auto inputs =
      norvex::testing::value_or_fail(extract_local_sources(design_of(std::move(documents)), hierarchy, {}), "extract");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].component_sheet_parameters,
            (NamedParameters{{"Revision", "B"}, {"Author", "X"}, {"revision", "c"}}));
  // Two entries for three drawn symbols: the unmatched one leaves no empty list behind.
  ASSERT_EQ(inputs[0].sheet_symbol_parameters.size(), 2u);
  EXPECT_EQ(inputs[0].sheet_symbol_parameters.at("sym:S1"), (NamedParameters{{"Gain", "2"}, {"Gain", "3"}}));
  EXPECT_EQ(inputs[0].sheet_symbol_parameters.at("sym:2"), (NamedParameters{{"Kept", "1"}}));
  EXPECT_EQ(inputs[0].local_aggregate_source.sheet, "sheet0.SchDoc");
}

// With three sheets and two logical documents, the third sheet has no partner at its position. The
// whole extraction must fail rather than return the two sheets that do pair.
TEST(LocalSources, RefuseMoreSourcesThanLogicalDocuments) {
  std::vector<sch::schdoc::SchDocument> documents;
  for (int i = 0; i < 3; ++i) documents.push_back(SheetAuthor().document());
  auto extracted = extract_local_sources(design_of(std::move(documents)), hierarchy_of(2), {});
  ASSERT_FALSE(extracted.has_value());
  EXPECT_EQ(extracted.error().structured(),
            invariant_failed("compiler_assembly", "logical parameter document is absent").structured());
}

TEST(LocalSources, RefuseADocumentFromItsGeometricEstimate) {
  AggregateSourceCounts counts;
  counts.signal_harnesses = 2;
  counts.harness_entries = 3;
  counts.harness_connectors = 1;
  // With SH = 2, HE = 3 and HC = 1: (2 + 4) * (3 + 1) = 24, plus 2 * 3 * 1 = 6, gives 30. The
  // other terms are zero.
  EXPECT_EQ(estimate_geometric_candidate_tests(counts), 30u);
  counts.compile_masks = 2;
  counts.ports = 1;
  // One port counts three times. It adds 3 * 3 = 9 against the entries, and the two masks add 2 *
  // (3 + 1 + 3) = 14, for 53 in total.
  EXPECT_EQ(estimate_geometric_candidate_tests(counts), 30u + 3 * 3 + 2 * (3 + 1 + 3));
  // Squaring 2^33 gives 2^66, which does not fit in 64 bits, so the estimate must be an error and
  // not a wrapped, small number that would pass a ceiling.
  counts.signal_harnesses = std::uint64_t{1} << 33;
  EXPECT_FALSE(estimate_geometric_candidate_tests(counts).has_value());

  // Draws the counts of the first estimate above, two signal harnesses, one connector and three
  // entries, so this sheet costs 30 tests.
  SheetAuthor sheet;
  sheet.signal_harness({{0, 0}, {100, 0}});
  sheet.signal_harness({{0, 100}, {100, 100}});
  const std::size_t connector = sheet.harness_connector({500, 500}, 100, 300, 50, 0, "Bundle");
  for (int i = 0; i < 3; ++i) sheet.harness_entry(connector, "E" + std::to_string(i), 1 + i);
  project::DesignLimits limits;
  // The ceiling is inclusive: an estimate of 30 passes at 30 and is refused at 29, with both
  // numbers in the error.
  for (const std::uint64_t ceiling : {30u, 29u}) {
    limits.geometric_candidate_tests = ceiling;
    std::vector<sch::schdoc::SchDocument> documents;
    documents.push_back(sheet.document());
    auto extracted = extract_local_sources(design_of(std::move(documents)), hierarchy_of(1), limits);
    if (ceiling == 30) {
      EXPECT_TRUE(extracted.has_value()) << extracted.error().structured();
    } else {
      ASSERT_FALSE(extracted.has_value());
      EXPECT_EQ(extracted.error().structured(),
                limit_exceeded("local_aggregate_extract", "geometric_candidate_tests", 30, 29).structured());
    }
  }
}

// Two further ceilings, each tried at the exact count and one below it.
TEST(LocalSources, BoundHarnessDefinitionsAndAggregateItems) {
  SheetAuthor sheet;
  const std::size_t connector = sheet.harness_connector({500, 500}, 100, 300, 50, 0, "Bundle");
  for (int i = 0; i < 3; ++i) sheet.harness_entry(connector, "E" + std::to_string(i), 1 + i);
  const auto run = [&](const project::DesignLimits& limits) {
    std::vector<sch::schdoc::SchDocument> documents;
    documents.push_back(sheet.document());
    return extract_local_sources(design_of(std::move(documents)), hierarchy_of(1), limits);
  };
  project::DesignLimits limits;
  limits.harness_members_per_bundle = 3;
  auto passed = run(limits);
  ASSERT_TRUE(passed.has_value()) << passed.error().structured();
  const local_aggregate::AggregateSource& aggregate = (*passed)[0].local_aggregate_source;
  // The net_items count covers connectors, items and connector entries together. Reading entries
  // from connectors[0] alone is enough because the sheet has a single connector.
  const std::uint64_t total = aggregate.connectors.size() + aggregate.items.size() + aggregate.connectors[0].entries.size();
  limits.harness_members_per_bundle = 2;
  auto refused = run(limits);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("local_aggregate_extract", "harness_members_per_bundle", 3, 2).structured());
  // Back to the defaults first: the bundle ceiling of 2 would otherwise still refuse this sheet,
  // and net_items would never be what is tested.
  limits = {};
  limits.net_items = total;
  EXPECT_TRUE(run(limits).has_value());
  limits.net_items = total - 1;
  refused = run(limits);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("local_aggregate_extract", "net_items", total, total - 1).structured());
}

// Sheets are extracted independently, and however they are visited, the inputs come in compile
// order and a project with several refused sheets reports the refusal of the first of them.
TEST(LocalSources, KeepCompileOrderAndReportTheFirstRefusedSheet) {
  // Each refused kind must break one ceiling only, or its refusal could not identify it.
  // WideBundle has three entries against two allowed, but no signal harness, so its estimate is 0.
  // ManyHarnesses has one entry, but its estimate is (2 + 4) * (1 + 1) + 2 * 1 * 1 = 14 against a
  // ceiling of 1.
  enum class Sheet { Plain, WideBundle, ManyHarnesses };
  const auto author = [](Sheet kind) {
    SheetAuthor sheet;
    if (kind == Sheet::WideBundle) {
      const std::size_t connector = sheet.harness_connector({500, 500}, 100, 300, 50, 0, "Bundle");
      for (int i = 0; i < 3; ++i) sheet.harness_entry(connector, "E" + std::to_string(i), 1 + i);
    } else if (kind == Sheet::ManyHarnesses) {
      sheet.signal_harness({{0, 0}, {100, 0}});
      sheet.signal_harness({{0, 100}, {100, 100}});
      const std::size_t connector = sheet.harness_connector({500, 500}, 100, 300, 50, 0, "Other");
      sheet.harness_entry(connector, "E", 1);
    }
    return sheet.document();
  };
  project::DesignLimits limits;
  limits.harness_members_per_bundle = 2;
  limits.geometric_candidate_tests = 1;
  const auto extract = [&](const std::vector<Sheet>& sheets) {
    std::vector<sch::schdoc::SchDocument> documents;
    for (const Sheet kind : sheets) documents.push_back(author(kind));
    return extract_local_sources(design_of(std::move(documents)), hierarchy_of(sheets.size()), limits);
  };
  // What each refused sheet is refused for alone: two different refusals.
  const auto alone = [&](Sheet kind) {
    auto extracted = extract({kind});
    // EXPECT rather than ASSERT, since a fatal assertion returns void and this lambda returns a
    // string.
    EXPECT_FALSE(extracted.has_value());
    return extracted ? std::string() : extracted.error().structured();
  };
  const std::string wide = alone(Sheet::WideBundle);
  const std::string many = alone(Sheet::ManyHarnesses);
  EXPECT_EQ(wide, limit_exceeded("local_aggregate_extract", "harness_members_per_bundle", 3, 2).structured());
  // If both kinds gave the same error, the cases below could not show which sheet was reported.
  EXPECT_NE(many, wide);

  struct Case {
    std::vector<Sheet> sheets;
    std::string refusal;  // none when empty
  };
  // The second and third cases hold the same sheets with the refused ones swapped, so position and
  // not the kind of refusal must decide. The last puts the only refused sheet at the end, after
  // two that succeed.
  const std::vector<Case> cases = {
      {{Sheet::Plain, Sheet::Plain, Sheet::Plain}, ""},
      {{Sheet::Plain, Sheet::WideBundle, Sheet::ManyHarnesses}, wide},
      {{Sheet::Plain, Sheet::ManyHarnesses, Sheet::WideBundle}, many},
      {{Sheet::WideBundle, Sheet::Plain, Sheet::ManyHarnesses, Sheet::WideBundle}, wide},
      {{Sheet::Plain, Sheet::Plain, Sheet::ManyHarnesses}, many},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    auto extracted = extract(cases[c].sheets);
    if (cases[c].refusal.empty()) {
      ASSERT_TRUE(extracted.has_value()) << c << ": " << extracted.error().structured();
      ASSERT_EQ(extracted->size(), cases[c].sheets.size()) << c;
      for (std::size_t k = 0; k < extracted->size(); ++k) {
        EXPECT_EQ((*extracted)[k].local_aggregate_source.sheet, "sheet" + std::to_string(k) + ".SchDoc") << c;
      }
      // Leaves before the error is read, as this result holds a value.
      continue;
    }
    ASSERT_FALSE(extracted.has_value()) << c;
    EXPECT_EQ(extracted.error().structured(), cases[c].refusal) << c;
  }
}

// The aggregate wires are taken from the scalar ones rather than read from the records again:
// they must hold what a reading of the records gives, wire for wire.
TEST(LocalSources, AggregateWiresMatchTheWireRecords) {
  SheetAuthor sheet;
  sheet.wire({{0, 0}, {100, 0}}, "W1");
  // Fractional and negative coordinates would show any rounding or loss of sign between the two
  // readings. The wire has no identifier at all, whereas the next has an empty one; both must come
  // out as nullopt.
  sheet.wire({{0.5, -3.25}, {40, -3.25}, {40, 77.125}});
  sheet.wire({{10, 10}, {20, 10}}, "");
  // Drawn between two wires, so W4 is found at wire index 3 only if buses take no place among the
  // wires.
  sheet.bus({{0, 200}, {300, 200}}, "B1");
  sheet.wire({{-15, 5}, {-15, 95}}, "W4");
  std::vector<sch::schdoc::SchDocument> documents;
  documents.push_back(sheet.document());
  // Held in a named variable because the context built below keeps pointers into it.
  const source::LoadedDesign design = design_of(std::move(documents));
  const auto inputs = norvex::testing::value_or_fail(extract_local_sources(design, hierarchy_of(1), {}), "extract");
  ASSERT_EQ(inputs.size(), 1u);

  const source::LoadedSchematicSource& loaded = design.schematic_sources[0];
  const source::SourceExtractionContext context{loaded.source_identity, &loaded.document, &loaded.source_ignore};
  const auto read = norvex::testing::value_or_fail(
      local_aggregate::extract_aggregate_source(context, 0, project::DesignLimits{}.geometric_candidate_tests),
      "read the records");
  const local_aggregate::AggregateSource& taken = inputs[0].local_aggregate_source;
  ASSERT_EQ(taken.wires.size(), 4u);
  ASSERT_EQ(read.wires.size(), taken.wires.size());
  for (std::size_t i = 0; i < read.wires.size(); ++i) {
    EXPECT_EQ(taken.wires[i].points, read.wires[i].points) << i;
    EXPECT_EQ(taken.wires[i].uid, read.wires[i].uid) << i;
    EXPECT_EQ(taken.wires[i].points, inputs[0].local_scalar_source.wires[i].points) << i;
  }
  // The loop proves only that both readings agree. These literal values also catch an identifier
  // that both would lose or shift in the same way.
  EXPECT_EQ(taken.wires[0].uid, std::optional<std::string>("W1"));
  EXPECT_EQ(taken.wires[1].uid, std::nullopt);
  EXPECT_EQ(taken.wires[2].uid, std::nullopt);
  EXPECT_EQ(taken.wires[3].uid, std::optional<std::string>("W4"));
  ASSERT_EQ(taken.buses.size(), 1u);
  EXPECT_EQ(taken.buses[0].uid, std::optional<std::string>("B1"));
}

// Every sheet of the real project yields its sources.
TEST(LocalSources, RealProjectExtractsEverySheet) {
  const auto root = source::canonicalize_project_root(testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  // The hierarchy is sized from the loaded compile order so that every sheet finds a partner, and
  // the limits are those the project was loaded with.
  auto inputs = extract_local_sources(*design, hierarchy_of(design->compile_order.size()), design->limits);
  ASSERT_TRUE(inputs.has_value()) << inputs.error().structured();
  ASSERT_EQ(inputs->size(), 10u);
  std::uint64_t items = 0;
  std::uint64_t pins = 0;
  for (const SheetInput& input : *inputs) {
    items += input.local_scalar_source.named_items.size();
    pins += input.local_scalar_source.pins.size();
  }
  // Totals over the whole project, so a sheet without pins or named items is accepted. They are
  // floors, not exact counts.
  EXPECT_GT(items, 100u);
  EXPECT_GT(pins, 1000u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::sources
