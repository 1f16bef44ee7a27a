/*
 * Checks the budget, ordering and channel rules of the hierarchy builders with small hand-made
 * designs. The charging tests share a fixture whose context carries running totals from call to
 * call, so a later expectation depends on the calls before it and their order matters. They lower
 * one ceiling at a time to just below what the next call needs, then compare the refusal with the
 * expected limit error. The last test fills the lookup indexes by hand, because path order and
 * channel detection read them instead of searching the design.
 */
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_context.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {
namespace {

// A text or a list of texts as the document writes it, or the error.
template <class T>
std::string compact(const DesignResult<T>& value) {
  // Returning the error as text lets one EXPECT_EQ cover both outcomes, so a call that fails
  // unexpectedly shows its reason in the mismatch.
  if (!value) return error_text(value.error());
  auto buffer = json_output::JsonByteVec::growable();
  // EXPECT is needed here because the ASSERT macros return without a value, which a function
  // returning a string does not allow.
  EXPECT_TRUE(json_output::write_value(buffer, *value));
  return buffer.bytes();
}

// The context holds a reference to the design, so the design is declared first and lives as long
// as the context does.
struct ContextFixture {
  CompiledDesign design;
  HierarchyBuildContext context{design, {}, {}};
};

// The joining underscore is charged too: "S7_A1" costs 2 + 1 + 2 = 5 bytes, and an empty prefix
// drops the underscore, so "A1" adds 2 for a total of 7.
TEST(HierarchyContext, TextsAreChargedByTheirLengthAgainstBothCeilings) {
  ContextFixture f;
  EXPECT_EQ(compact(hierarchy_joined_string(f.context, "S7", "A1")), R"("S7_A1")");
  EXPECT_EQ(f.context.budget.total_generated_string_bytes_used, 5u);
  EXPECT_EQ(compact(hierarchy_joined_string(f.context, "", "A1")), R"("A1")");
  EXPECT_EQ(f.context.budget.total_generated_string_bytes_used, 7u);
  EXPECT_EQ(compact(hierarchy_numbered_string(f.context, "path-", 1)), R"("path-0001")");
  EXPECT_EQ(compact(hierarchy_numbered_string(f.context, "path-", 10000)), R"("path-10000")");

  // A text exactly as long as the ceiling passes. "ab" and "cd" fit on their own, but joined they
  // need 5 bytes and are refused at 4.
  f.context.budget.limits.generated_string_bytes = 4;
  EXPECT_EQ(compact(hierarchy_string(f.context, "abcd")), R"("abcd")");
  EXPECT_EQ(compact(hierarchy_string(f.context, "abcde")),
            error_text(limit_exceeded("schematic_hierarchy", "generated_string_bytes", 5, 4)));
  EXPECT_EQ(compact(hierarchy_joined_string(f.context, "ab", "cd")),
            error_text(limit_exceeded("schematic_hierarchy", "generated_string_bytes", 5, 4)));
  // The total is read after the refusals above, so the next expectation holds whatever they left
  // in it. One spare byte makes the two bytes of "xy" fail on the total while still passing the
  // limit of 4 on one text.
  const std::uint64_t used = f.context.budget.total_generated_string_bytes_used;
  f.context.budget.limits.total_generated_string_bytes = used + 1;
  EXPECT_EQ(compact(hierarchy_string(f.context, "xy")),
            error_text(limit_exceeded("schematic_hierarchy", "total_generated_string_bytes", used + 2, used + 1)));
}

// Both builders charge the finished length, separators included. A refused case key is reported
// under its own resource name, although the ceiling it meets is generated_string_bytes.
TEST(HierarchyContext, CaseKeysAndPathTextsAreMeasuredBeforeTheyAreMade) {
  ContextFixture f;
  auto key = hierarchy_case_key(f.context, "aBc");
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "ABC");
  // The sharp s stays as it is, since its full upper case would be two letters, and the final
  // sigma becomes the ordinary capital.
  auto greek = hierarchy_case_key(f.context, "straße οδος");
  ASSERT_TRUE(greek);
  EXPECT_EQ(*greek, "STRAßE ΟΔΟΣ");  // one character for one: no special casing
  f.context.budget.limits.generated_string_bytes = 3;
  EXPECT_TRUE(hierarchy_case_key(f.context, "abc"));
  EXPECT_EQ(error_text(hierarchy_case_key(f.context, "abcd").error()),
            error_text(limit_exceeded("schematic_hierarchy", "hierarchy_case_key", 4, 3)));

  // Default limits come back first, because the ceiling of 3 would refuse the ten-byte path below.
  f.context.budget.limits = {};
  const std::uint64_t before = f.context.budget.total_generated_string_bytes_used;
  EXPECT_EQ(compact(hierarchy_path_text(f.context, {})), R"("")");
  EXPECT_EQ(compact(hierarchy_path_text(f.context, {"Top"})), R"("Top")");
  EXPECT_EQ(compact(hierarchy_path_text(f.context, {"a", "bc", "d"})), R"("a > bc > d")");
  // The empty path costs nothing, "Top" costs 3, and "a > bc > d" costs 4 bytes of names plus two
  // separators of 3, which is 10.
  EXPECT_EQ(f.context.budget.total_generated_string_bytes_used, before + 3 + 10);
}

// Duplicates and empty texts are dropped without a charge, across lists as well as within one: six
// inputs here leave three references.
TEST(HierarchyContext, DistinctIdentitiesCountOneCrossReferenceEach) {
  ContextFixture f;
  const std::vector<std::string> first{"a", "b"};
  const std::vector<std::string> second{"b", ""};
  const std::vector<std::string> third{"c", "a"};
  EXPECT_EQ(compact(unique_hierarchy_strings(f.context, {first, second, third})), R"(["a","b","c"])");
  EXPECT_EQ(f.context.budget.total_cross_references_used, 3u);
  EXPECT_EQ(compact(unique_hierarchy_strings_from_text(f.context, "")), "[]");
  EXPECT_EQ(f.context.budget.total_cross_references_used, 3u);
  // Three references are already spent, so "x" takes the fourth, its repeat is free, and "y" would
  // be the fifth.
  f.context.budget.limits.total_cross_references = 4;
  EXPECT_EQ(compact(unique_hierarchy_strings_from_views(f.context, {"x", "x", "y"})),
            error_text(limit_exceeded("schematic_hierarchy", "total_cross_references", 5, 4)));
}

TEST(HierarchyContext, RowsAddTheirTextAndACommaAfterTheFirst) {
  ContextFixture f;
  // A total that is already above zero shows that the comma depends on the row list being empty,
  // not on the document being empty.
  f.context.output_byte_total = 100;
  std::vector<json_output::HierarchyDocument> rows;
  json_output::HierarchyDocument row;
  row.filename = "f";
  // The whole row is spelled out because fields left at their defaults are written, and therefore
  // counted, as well.
  const std::string text = R"({"sheet_index":0,"filename":"f","path":"","is_top_level":false,"metadata":{}})";
  ASSERT_TRUE(push_hierarchy_row(f.context, rows, row, "rows"));
  EXPECT_EQ(f.context.output_byte_total, 100 + text.size());
  ASSERT_TRUE(push_hierarchy_row(f.context, rows, row, "rows"));
  const std::uint64_t two = 100 + 2 * text.size() + 1;
  EXPECT_EQ(f.context.output_byte_total, two);
  // The ceiling has room for the third row's text but not for its comma, so the append fails by
  // exactly one byte.
  f.context.budget.limits.json_output_bytes = two + text.size();
  EXPECT_EQ(error_text(push_hierarchy_row(f.context, rows, row, "rows").error()),
            error_text(limit_exceeded("schematic_hierarchy", "json_output_bytes", two + text.size() + 1,
                                      two + text.size())));
  // A refused row leaves both the byte total and the list as they were, so the two stay in step.
  EXPECT_EQ(f.context.output_byte_total, two);
  EXPECT_EQ(rows.size(), 2u);
}

TEST(HierarchyContext, ChannelInstancesAndPathOrder) {
  CompiledDesign design;
  design.logical_documents.resize(2);
  design.logical_documents[0].id = "LA";
  design.logical_documents[0].ordinal = 5;
  design.logical_documents[1].id = "LB";
  design.logical_documents[1].ordinal = 1;
  // X names a logical sheet that does not exist, which exercises the fallback to its own ordinal.
  design.physical_documents = {page("A1", "LA", 0), page("A2", "LA", 1), page("B1", "LB", 2), page("X", "L?", 3)};
  design.physical_documents[0].sort_order = 2;
  design.physical_documents[1].sort_order = 1;
  CompiledSheetSymbolRow symbol;
  symbol.id = "S";
  design.sheet_symbols = {symbol};
  CompiledPhysicalSheetSymbolRow placement;
  placement.logical_sheet_symbol_id = "S";
  placement.child_physical_document_id = "B1";
  design.physical_sheet_symbols = {placement};

  HierarchyIndexes indexes;
  // The indexes hold views and plain pointers into the design's rows, so the row vectors must not
  // grow or be replaced from here on.
  for (const auto& row : design.logical_documents) indexes.logical_document_index.emplace(row.id, &row);
  indexes.sheet_symbol_index.emplace("S", &design.sheet_symbols[0]);
  indexes.physical_sheet_symbol_index.emplace("B1", &design.physical_sheet_symbols[0]);
  auto counts = count_physical_instances(design);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->at("LA"), 2u);
  EXPECT_FALSE(counts->contains("LC"));
  indexes.bundle_physical_count_index = *counts;

  // By the logical sheet's ordinal (its own for a page of no sheet), then sort order, then own.
  auto order = managed_hierarchy_path_order(design, indexes);
  ASSERT_TRUE(order);
  std::string ids;
  for (const auto* row : *order) ids += row->id + " ";
  // B1 sorts under 1 from LB, X under its own 3, and both LA pages under 5, where sort order 1
  // puts A2 ahead of A1.
  EXPECT_EQ(ids, "B1 X A2 A1 ");

  struct Case {
    const char* name;
    std::function<void(CompiledPhysicalDocumentRow&, CompiledSheetSymbolRow&)> change;
    bool channel;
  };
  // The base page B1 is the sole page of its sheet, so the page count cannot make it a channel.
  // The index and prefix cases also set a parent symbol, while the last two cases reach symbol S
  // through the placement indexed under B1.
  const Case cases[] = {
      {"placed once", [](auto&, auto&) {}, false},
      {"index without a parent symbol", [](auto& d, auto&) { d.channel_index = 3; }, false},
      {"index", [](auto& d, auto&) { d.channel_index = 3, d.parent_sheet_symbol_id = "S"; }, true},
      {"prefix", [](auto& d, auto&) { d.channel_prefix = "CH", d.parent_sheet_symbol_id = "S"; }, true},
      {"empty alpha", [](auto& d, auto&) { d.channel_alpha = "", d.parent_sheet_symbol_id = "S"; }, false},
      {"repeated symbol", [](auto&, auto& s) { s.is_repeat = true; }, true},
      {"symbol of two pages", [](auto&, auto& s) { s.child_physical_document_ids = {"B1", "B2"}; }, true},
  };
  for (const Case& c : cases) {
    CompiledPhysicalDocumentRow document = design.physical_documents[2];
    CompiledSheetSymbolRow changed = design.sheet_symbols[0];
    c.change(document, changed);
    // S is pointed at this case's own copy, so a change made for one case does not carry over into
    // the next.
    indexes.sheet_symbol_index["S"] = &changed;
    EXPECT_EQ(is_channel_instance(indexes, document), c.channel) << c.name;
  }
  // Two pages of one sheet are channels as soon as they hang under a symbol.
  CompiledPhysicalDocumentRow second = design.physical_documents[1];
  // LA has two pages, which is enough once a parent is set, even though no symbol T is indexed.
  second.parent_sheet_symbol_id = "T";
  EXPECT_TRUE(is_channel_instance(indexes, second));
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
