/*
 * Pins the exact JSON text of the compilation rows: member order, which absent members vanish and
 * which become null, and the tag each variant alternative starts with. Most cases go through
 * `compilation_text`, which writes into a growable buffer; the last one writes into limited
 * buffers to check how a failure travels out of nested rows.
 */
#include "design/internal/json_output/compilation_rows.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {
namespace {

// Writes one value and returns its text. `EXPECT_TRUE` doesn't stop the test, so after a failed
// write the partial text is still returned and compared by the caller.
template <class T>
std::string compilation_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, value));
  return buffer.bytes();
}

TEST(CompilationRows, AMinimalDefinitionHasNineMembers) {
  CompilationDefinition d;
  d.id = "D";
  EXPECT_EQ(compilation_text(d),
            R"({"id":"D","kind":"design","instances":[],"terminals":[],"nets":[],"selected_variant":null,)"
            R"("variants":[],"boards":[],"issues":[]})");
  // `system` switches "kind" from "design" to "system" and changes no other member.
  d.system = true;
  // The parameters are given as b, B and expected as B, b: names sort by byte, and 'B' (0x42)
  // comes before 'b' (0x62).
  d.project = CompilationProject{std::nullopt, "a/b.PrjPcb", StringMap::from_entries({{"b", "2"}, {"B", "1"}})};
  EXPECT_TRUE(compilation_text(d).starts_with(
      R"({"id":"D","kind":"system","instances":[],"terminals":[],"nets":[],"project":{"name":null,)"
      R"("entry_path":"a/b.PrjPcb","parameters":{"B":"1","b":"2"}},"selected_variant":null,)"));
}

TEST(CompilationRows, OptionalMembersAreLeftOutAndNullableOnesWrittenNull) {
  EXPECT_EQ(compilation_text(CompilationInstance{"I", std::nullopt, std::nullopt}), R"({"id":"I"})");
  EXPECT_EQ(compilation_text(CompilationTerminal{"T", std::nullopt, CompilationPin{"1", std::nullopt, "Input"}}),
            R"({"id":"T","pin":{"hardware_designation":"1","pin_name":null,"electrical_type":"Input"}})");
  EXPECT_EQ(compilation_text(VariantChange{"I", false, std::nullopt, std::nullopt, std::nullopt}),
            R"({"instance_ref":"I","fitted":false})");
  KnownComponent component;
  component.base.designator = "R1";
  EXPECT_TRUE(compilation_text(component).ends_with(R"("includes_in_bom":true})"));
  // The smallest 32-bit value is built by subtraction because the literal 2147483648 doesn't fit a
  // 32-bit int.
  component.native = NativeComponentAttributes{"Standard", -2147483647 - 1, "id", "auto", true, 2, 3, 1};
  EXPECT_TRUE(compilation_text(component).ends_with(
      R"("includes_in_bom":true,"norvex":{"component_kind":"Standard","component_kind_value":-2147483648,)"
      R"("design_item_id":"id","annotation_state":"auto","annotation_locked":true,"declared_pin_count":2,)"
      R"("declared_all_pin_count":3,"declared_subpart_count":1}})"));
  SchematicPage page{"P", "a.SchDoc", "k", "A", "1", -1, std::nullopt, std::nullopt};
  EXPECT_EQ(compilation_text(page),
            R"({"id":"P","document_path":"a.SchDoc","physical_document_key":"k","display_name":"A","sheet_number":"1","instance_order":-1})");
}

TEST(CompilationRows, VariantObjectsWriteTheirOwnTagFirst) {
  // "units":"mm" has no counterpart in the initializer; the row's description supplies it, like
  // the status tag.
  EXPECT_EQ(compilation_text(CompilationBoard{AvailableBoard{"b.PcbDoc", PlacementPositionMode::ComponentOrigin, {}, {}}}),
            R"({"status":"available","document_path":"b.PcbDoc","units":"mm","position_mode":"component-origin","placements":[],"issues":[]})");
  EXPECT_EQ(compilation_text(CompilationBoard{UnavailableBoard{"b", "r"}}),
            R"({"status":"unavailable","document_path":"b","reason":"r"})");
  EXPECT_EQ(compilation_text(ContactTerminalBinding{ExactTerminal{"T"}}), R"({"status":"exact","terminal_ref":"T"})");
  EXPECT_EQ(compilation_text(ContactTerminalBinding{Ambiguous{"r"}}), R"({"status":"ambiguous","reason":"r"})");
  EXPECT_EQ(compilation_text(DefinitionIssue{CoverageIssue{CoverageArea::Schematic, "r"}}),
            R"({"kind":"coverage","area":"schematic","reason":"r"})");
  // One number of each kind, float, signed and unsigned, to show that 90 stays an integer and
  // doesn't become 90.0.
  BoardPlacement placement{"R1", "1k", "0603", "", {}, "Top", core::JsonNumber::from_float(1.5),
                           core::JsonNumber::from_signed(-2), core::JsonNumber::from_unsigned(90), ExactInstance{"I"}};
  EXPECT_NE(compilation_text(placement).find(R"("center_x":1.5,"center_y":-2,"rotation":90,)"), std::string::npos);
}

// The limit is hit three levels down, in a placement inside a board inside the definition, and the
// outermost call must still report it.
TEST(CompilationRows, ALimitInsideANestedPlacementFailsTheWholeDefinition) {
  CompilationDefinition d;
  d.id = "D";
  d.boards.push_back(AvailableBoard{"b", PlacementPositionMode::NorvexPickPlace,
                                    {BoardPlacement{"R1", "1k", "0603", "", {}, "Top", {}, {}, {}, ExactInstance{"I"}}},
                                    {}});
  const std::string text = compilation_text(d);
  // A limit equal to the text's length must succeed, so the bound is inclusive.
  LimitedJsonBuffer exact(text.size());
  EXPECT_TRUE(write_json(exact, d));
  // The offset of the "layer" key equals the number of bytes before it, so a buffer of that size
  // has no room for the key itself.
  const std::size_t inside = text.find("\"layer\"");
  LimitedJsonBuffer cut(inside);
  EXPECT_FALSE(write_json(cut, d));
  EXPECT_EQ(cut.failure(), "JSON byte limit exceeded");
  EXPECT_TRUE(cut.exceeded());
  // At most, not equal: the writer may stop before the budget is used up.
  EXPECT_LE(cut.bytes().size(), inside);
}

}  // namespace
}  // namespace norvex::design::internal::json_output
