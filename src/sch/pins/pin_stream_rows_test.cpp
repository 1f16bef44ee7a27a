/*
 * Tests the side streams that carry pin data outside the pin record: coordinate fractions,
 * vertical text margins and the per-kind parameter values. The tests build rows, pack them with
 * encode_auxiliary_stream, read the bytes back and check the pins or the rows kept; others call
 * the row builders directly. One whole unit is 100000 fraction units, and a row finds its pin by
 * the ordinal in its name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>

#include "core/bytes.hpp"
#include "core/utf16.hpp"
#include "sch/pins/pin_frac.hpp"
#include "sch/pins/pin_parameter_streams.hpp"
#include "sch/pins/pin_vertical_margin_data.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/test_bytes.hpp"

namespace norvex::sch {
namespace {

using testing::Bytes;

std::string frac_body(std::int32_t x, std::int32_t y, std::int32_t length) {
  return pin_frac_payload(PinFracRow{std::nullopt, std::nullopt, x, y, length, std::nullopt});
}

PinFracState read_frac(const std::vector<AuxiliaryRow>& rows) {
  auto bytes = encode_auxiliary_stream("PinFrac", rows);
  // EXPECT is used since a fatal ASSERT needs a function returning void; a failed read therefore
  // falls through to value_or and yields an empty state.
  EXPECT_TRUE(bytes.has_value());
  SideStreamTally tally;
  auto state = read_pin_frac_stream(*bytes, tally);
  EXPECT_TRUE(state.has_value()) << state.error().structured();
  return state.value_or(PinFracState{});
}

// Fractions add to the whole part already on the pin. 10 whole is 1000000 units: plus 150000 gives
// 11 and 50000, less 1150000 gives -150000, split as -1 and -50000 so that both parts share a
// sign. Two rows naming pin 0, one with spaces around the digit, add up to a full unit.
TEST(PinFracStream, FoldsFractionsIntoPins) {
  struct Case {
    std::vector<AuxiliaryRow> rows;
    SchCoord x;  // of pin 0, which starts at whole 10
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{"0", frac_body(150000, 0, 0), std::nullopt}}, {11, 50000}},
           {{{"0", frac_body(-1150000, 0, 0), std::nullopt}}, {-1, -50000}},
           {{{"0", frac_body(50000, 0, 0), std::nullopt}, {" 0 ", frac_body(50000, 0, 0), std::nullopt}}, {11, 0}},
           {{{"2", frac_body(50000, 0, 0), std::nullopt}, {"x", frac_body(1, 0, 0), std::nullopt}}, {10, 0}},
           {{{"0", Bytes{0x10, 0, 0, 0, 0, 0, 0, 0}, std::nullopt}}, {10, 16}},  // short body
       }) {
    std::vector<Pin> pins(2);
    pins[0].location.value.x = {10, 0};
    PinFracState state = read_frac(c.rows);
    // Rows that match no pin, "2" with two pins and the non-number "x", still count here; only
    // folding passes them over.
    EXPECT_EQ(state.rows.size(), c.rows.size());
    fold_pin_frac(state, pins);
    EXPECT_EQ(pins[0].location.value.x, c.x);
  }
}

TEST(PinFracStream, ReadsOneByteNameForm) {
  auto blob = compress_blob(frac_body(7, 0, 0));
  ASSERT_TRUE(blob.has_value());
  // Marker, name length 1, the name byte 5 (the ordinal itself), compressed length, body; the
  // frame counts one byte more than the row holds.
  std::string stream = *encode_auxiliary_stream("PinFrac", {});
  stream.replace(4, std::string::npos, std::string("|HEADER=PinFrac|Weight=1") + '\0');
  // The new header is 25 bytes with its NUL, which fits the first byte of the length prefix at
  // offsets 0 to 3.
  stream[0] = static_cast<char>(stream.size() - 4);
  // Marker, name length, name byte and the four-byte length make 7 bytes before the blob, so the
  // one counted on top makes 8.
  core::append_le(stream, static_cast<std::uint32_t>(blob->size() + 8) | 0x01000000U);
  stream += Bytes{0xD0, 1, 5};
  core::append_le(stream, static_cast<std::uint32_t>(blob->size()));
  stream += *blob;
  SideStreamTally tally;
  auto state = read_pin_frac_stream(stream, tally);
  ASSERT_TRUE(state.has_value()) << state.error().structured();
  ASSERT_EQ(state->rows.size(), 1u);
  EXPECT_EQ(state->rows[0].pin_index, 5u);
  EXPECT_EQ(state->rows[0].x, 7);
}

TEST(PinFracStream, DerivesRowsAndRefusesWideValues) {
  Pin pin;
  EXPECT_FALSE(derive_pin_frac_row(pin, 0, nullptr)->has_value());  // all fractions 0: no row
  // One above the largest signed 32-bit value, the smallest positive fraction the row cannot hold.
  pin.location.value.x.fraction = 2147483648;
  auto wide = derive_pin_frac_row(pin, 0, nullptr);
  ASSERT_FALSE(wide.has_value());
  EXPECT_NE(wide.error().structured().find("Location.X_Frac"), std::string::npos);

  struct Case {
    const char* stored;
    const char* reason;
  };
  for (const Case& c : std::initializer_list<Case>{{"1.5", "serialized pin fraction is not an integer"},
                                                   {"", "serialized pin fraction is not an integer"},
                                                   {"-", "serialized pin fraction is not an integer"},
                                                   {"3000000000", "value exceeds signed 32-bit width"}}) {
    Pin text_pin;
    // With from_record set, the stored text of the fraction counts: the numeric one is left at 0
    // and would give no row, so each refusal comes from the text.
    text_pin.from_record = true;
    text_pin.common.kept_fields.set("PinLength_Frac", c.stored);
    auto row = derive_pin_frac_row(text_pin, 0, nullptr);
    ASSERT_FALSE(row.has_value()) << c.stored;
    EXPECT_NE(row.error().structured().find(c.reason), std::string::npos) << row.error().structured();
  }
  auto empty = encode_pin_frac_stream({});
  ASSERT_FALSE(empty.has_value());
  EXPECT_NE(empty.error().structured().find("PinFrac is omitted when it has no entries"), std::string::npos);
}

// The margin is whole times 100000 plus fraction, so 1 and 50000 give 150000. 21475 fits on its
// own but makes 2147500000, above 2147483647, while 3000000000 is already refused as a single
// part.
TEST(PinVerticalMargins, CombinesAndSplitsMargins) {
  struct Case {
    std::optional<std::int64_t> whole, fraction;
    std::optional<std::int32_t> combined;
    const char* reason;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::nullopt, std::nullopt, 0, nullptr},
           {1, 50000, 150000, nullptr},
           {-1, -50000, -150000, nullptr},
           {21475, 0, std::nullopt, "combined value exceeds signed i32"},
           {3000000000, 0, std::nullopt, "authored part exceeds signed i32"},
       }) {
    PinTextPlacement placement;
    placement.position_mode = 1;
    placement.vertical_margin = c.whole;
    placement.vertical_margin_frac = c.fraction;
    auto combined = combined_vertical_margin(placement);
    if (c.reason) {
      ASSERT_FALSE(combined.has_value());
      EXPECT_NE(combined.error().structured().find(c.reason), std::string::npos);
      continue;
    }
    ASSERT_TRUE(combined.has_value());
    EXPECT_EQ(*combined, c.combined);
    // Read back, the margin splits into the same whole and fraction.
    std::vector<Pin> pins(1);
    fold_pin_vertical_margins({PinVerticalMarginRow{"", std::nullopt, std::nullopt, *combined, 0}}, pins);
    EXPECT_EQ(pins[0].extras().name_placement.position_mode, 1);
    EXPECT_EQ(pins[0].extras().name_placement.vertical_margin.value_or(0), c.whole.value_or(0));
    EXPECT_EQ(pins[0].extras().name_placement.vertical_margin_frac.value_or(0), c.fraction.value_or(0));
  }
  // A default placement has no margin at all, unlike position_mode 1 with both parts unset, which
  // gives 0.
  EXPECT_FALSE(combined_vertical_margin(PinTextPlacement{})->has_value());
}

TEST(PinVerticalMargins, ReadsRowsByName) {
  auto row = build_vertical_margin_row(7, std::nullopt, 150000, nullptr);
  ASSERT_TRUE(row.has_value());
  // Row "-1" reuses valid data so that only its name can cause the drop; row "1" has a good name
  // and an unreadable value, and is kept without a margin.
  std::vector<AuxiliaryRow> rows{*row, {"-1", row->data, std::nullopt},
                                 {"1", prefix_byte_count(core::utf8_to_utf16le_bytes("|PINNAMEVERTICALMARGIN=abc")), std::nullopt}};
  auto bytes = encode_auxiliary_stream("PinVerticalMarginData", rows);
  ASSERT_TRUE(bytes.has_value());
  SideStreamTally tally;
  auto kept = read_pin_vertical_margin_stream(*bytes, tally);
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->size(), 2u);  // the row named -1 is dropped
  EXPECT_EQ((*kept)[0].pin_index, 7u);
  EXPECT_EQ((*kept)[0].name_margin, 150000);
  EXPECT_EQ((*kept)[1].name_margin, std::nullopt);
  auto refused = build_vertical_margin_row(2147483648, 1, std::nullopt, nullptr);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("pin index exceeds signed i32"), std::string::npos);
}

// The pin starts with line width 1, so the case with 7 shows an out-of-range width leaving the old
// value, whereas "thick" sets 0. Package length goes from 9 to 0 when the value is too wide.
// Selected functions are appended after "X", with an empty entry for the missing second one.
TEST(PinParameterStreams, ReadValuesIntoPins) {
  auto row = [](std::string name, std::string text) {
    return AuxiliaryRow{std::move(name), prefix_byte_count(core::utf8_to_utf16le_bytes(text)), std::nullopt};
  };
  struct Case {
    PinParameterKind kind;
    std::string text;
    std::function<bool(const Pin&)> check;
  };
  for (const Case& c : std::vector<Case>{
           {PinParameterKind::SymbolLineWidth, "|SymBol_LineWidth=2", [](const Pin& p) { return p.extras().symbol_line_width.value == 2; }},
           {PinParameterKind::SymbolLineWidth, "|SymBol_LineWidth=7", [](const Pin& p) { return p.extras().symbol_line_width.value == 1; }},
           {PinParameterKind::SymbolLineWidth, "|SymBol_LineWidth=thick", [](const Pin& p) { return p.extras().symbol_line_width.value == 0; }},
           {PinParameterKind::PackageLength, "|PinPackageLength=5000000000", [](const Pin& p) { return p.extras().package_length.value == 0; }},
           {PinParameterKind::PropagationDelay, "|PinPropagationDelay=-INFINITY",
            [](const Pin& p) { return std::isinf(p.extras().propagation_delay.value) && p.extras().propagation_delay.value < 0; }},
           {PinParameterKind::FunctionData, "|PinSelectedFunctionsCount=2|PinSelectedFunction1=A",
            [](const Pin& p) { return p.extras().selected_functions.value == std::vector<std::string>{"X", "A", ""}; }},
           {PinParameterKind::FunctionData, "|PinDefinedFunctionsCount=2000000000|PinDefinedFunction1=A",
            [](const Pin& p) { return p.extras().defined_functions.value.size() < 100; }},
       }) {
    // The enum value is the index into the name table, so both must stay in the same order.
    const std::string_view name = kPinParameterStreamNames[static_cast<std::size_t>(c.kind)];
    auto bytes = encode_auxiliary_stream(name, std::vector<AuxiliaryRow>{row("0", c.text), row("5", c.text)});
    ASSERT_TRUE(bytes.has_value());
    std::vector<Pin> pins(1);
    pins[0].edit_extras().symbol_line_width.value = 1;
    pins[0].edit_extras().package_length.value = 9;
    pins[0].edit_extras().selected_functions.value = {"X"};
    SideStreamTally tally;
    auto kept = read_pin_parameter_stream(c.kind, *bytes, pins, tally);
    ASSERT_TRUE(kept.has_value()) << kept.error().structured();
    EXPECT_TRUE(c.check(pins[0])) << c.text;
    // Row "5" has no pin, as there is just one; it is tallied like row "0", yet a single value is
    // kept.
    EXPECT_EQ(kept->values.size(), 1u);
    EXPECT_EQ(tally.rows, 2u);
  }
}

// Zero of either sign writes no row, so 1e-10 at index 2 is the single row and is named "2".
TEST(PinParameterStreams, WritesRowsOnlyForValues) {
  const std::vector<PinParameterValue> delays{0.0, -0.0, 1e-10};
  auto rows = pin_parameter_rows(PinParameterKind::PropagationDelay, delays);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "2");
  EXPECT_EQ(rows[0].data, prefix_byte_count(core::utf8_to_utf16le_bytes("|PinPropagationDelay=1.000000E-010")));
  const std::vector<PinParameterValue> lists{PinFunctionLists{{}, {"A|B"}}};
  rows = pin_parameter_rows(PinParameterKind::FunctionData, lists);
  ASSERT_EQ(rows.size(), 1u);
  // The '|' inside "A|B" would end the field, so it is written as the two-byte broken bar; the
  // literal is split because a hex escape would otherwise take in the B.
  EXPECT_EQ(rows[0].data,
            prefix_byte_count(core::utf8_to_utf16le_bytes("|PinDefinedFunctionsCount=1|PinDefinedFunction1=A\xC2\xA6" "B")));
}

}  // namespace
}  // namespace norvex::sch
