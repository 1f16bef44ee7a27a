/*
 * Checks how a pin is read from text fields or from a compact binary payload, and how it is
 * written back to either. Text tests parse through parse_text_pin, mostly by way of read(), and
 * compare what write_text_pin gives as ordered pairs, so key order counts as much as content. A
 * tracked field has a value and a present flag, which tells a stored zero from a missing key.
 * Rarely used parts are read through extras() and changed through edit_extras().
 */
#include "sch/pins/pin.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "sch/storage/test_bytes.hpp"

namespace norvex::sch {
namespace {

using testing::Bytes;
using Pairs = std::vector<std::pair<std::string, std::string>>;

RawFields fields_of(Pairs pairs) { return RawFields::from_pairs(std::move(pairs)); }

Pairs pairs_of(const RawFields& fields) { return fields.fields().to_list(); }

// A failed parse is reported but does not stop the test: the caller goes on with a default pin, so
// later mismatches may follow from the first.
Pin read(Pairs pairs) {
  auto pin = parse_text_pin(fields_of(std::move(pairs)));
  EXPECT_TRUE(pin.has_value()) << pin.error().structured();
  return pin.value_or(Pin{});
}

TEST(TextPin, ReadsBareRecordAsDefaults) {
  Pin pin = read({{"RECORD", "2"}});
  EXPECT_EQ(pin.location.value, SchPoint{});
  EXPECT_FALSE(pin.location.present);
  EXPECT_EQ(pin.pin_length.value, SchCoord{});
  EXPECT_EQ(pin.orientation.value, 0u);
  EXPECT_FALSE(pin.show_name.value || pin.is_hidden.value || pin.show_designator.value);
  EXPECT_EQ(pin.name.value, "");
  EXPECT_FALSE(pin.name.present);
  EXPECT_EQ(pin.electrical.value, 0u);
  EXPECT_TRUE(pin.from_record);
  EXPECT_FALSE(pin.from_binary_record);
}

// PinConglomerate packs orientation in its two low bits, then hidden as 4, show name 8, show
// designator 16, not accessible 32 and owner list 128, so 59 is 32 + 16 + 8 + 3. A separate key
// wins over the packed bit: 12 sets hidden and show name, and ShowName F clears the latter.
// Orientation keeps its two low bits, so 6 reads as 2 and -1 as 3.
TEST(TextPin, ReadsConglomerateAndOverrides) {
  struct Case {
    Pairs pairs;
    std::uint64_t orientation;
    bool hidden, show_name, show_designator, not_accessible, owner_list;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{"RECORD", "2"}, {"PinConglomerate", "59"}}, 3, false, true, true, true, false},
           {{{"RECORD", "2"}, {"PinConglomerate", "12"}, {"ShowName", "F"}}, 0, true, false, false, false, false},
           {{{"RECORD", "2"}, {"PinConglomerate", "12"}, {"Orientation", "6"}}, 2, true, true, false, false, false},
           {{{"RECORD", "2"}, {"Orientation", "-1"}, {"IsNotAccesible", "T"}}, 3, false, false, false, true, false},
           {{{"RECORD", "2"}, {"PinConglomerate", "128"}}, 0, false, false, false, false, true},
       }) {
    Pin pin = read(c.pairs);
    EXPECT_EQ(pin.orientation.value, c.orientation);
    EXPECT_EQ(pin.is_hidden.value, c.hidden);
    EXPECT_EQ(pin.show_name.value, c.show_name);
    EXPECT_EQ(pin.show_designator.value, c.show_designator);
    EXPECT_EQ(pin.is_not_accessible.value, c.not_accessible);
    EXPECT_EQ(pin.owner_index_for_save_additional_list.value, c.owner_list);
  }
  // The flag's own key, without PinConglomerate, is enough to mark the field present. The key is
  // looked up with a single s in "Accesible".
  EXPECT_TRUE(read({{"RECORD", "2"}, {"IsNotAccesible", "T"}}).is_not_accessible.present);
}

// Limits are tried just outside the range, such as 32768 for a signed 16-bit length. The field
// named in the error is not always the key: SymBol_Outer is reported as Symbol and NameFontMode as
// PinItemMode.
TEST(TextPin, RefusesOutOfRangeValues) {
  struct Case {
    Pairs pairs;
    const char* field;
    const char* reason;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{"Electrical", "256"}}, "Electrical", "value must fit an unsigned byte"},
           {{{"Electrical", "-1"}}, "Electrical", "value must fit an unsigned byte"},
           {{{"FormalType", "9"}}, "FormalType", "logic state must be 0..=8"},
           {{{"SymBol_Outer", "37"}}, "Symbol", "IEEE symbol must be 0..=36"},
           {{{"PinLength", "32768"}}, "PinLength", "value must fit a signed 16-bit field"},
           {{{"Location.X_Frac", "2147483648"}}, "Location.X_Frac", "value must fit a signed 32-bit field"},
           {{{"PinLength", "12.5"}}, "PinLength", "expected a signed integer"},
           {{{"SymBol_LineWidth", "4"}}, "SymBol_LineWidth", "line width must be 0..=3"},
           {{{"Name_CustomColor", "2147483648"}}, "Name_CustomColor", "custom color must be in 0..=2147483647"},
           {{{"NameFontMode", "2"}}, "PinItemMode", "pin item mode must be 0..=1"},
           {{{"DesignatorCustomRotationRelative", "4"}}, "Orientation", "expected an orientation from 0 through 3"},
           {{{"NameCustomRotationAnchor", "2"}}, "PinTextAnchor", "pin text anchor must be 0..=1"},
           {{{"PinSelectedFunctionsCount", "2147483648"}}, "PinSelectedFunctionsCount",
            "value must fit a signed 32-bit field"},
       }) {
    Pairs pairs{{"RECORD", "2"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    auto pin = parse_text_pin(fields_of(pairs));
    ASSERT_FALSE(pin.has_value()) << c.reason;
    const std::string text = pin.error().structured();
    // The quotes keep a field name from matching inside a longer one, as Color would inside
    // Name_CustomColor.
    EXPECT_NE(text.find(std::string("\"") + c.field + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
}

// Electrical 9 fits a byte yet reads as 1, unlike 256, which is an error. Package length is 300 *
// 100000 - 5 = 29999995. The count decides the length of the list, so the missing second function
// becomes an empty entry, and a count of -2 gives an empty list that is still present. Keys match
// in any case, and flag values are trimmed, so "TRUE " is true while "yes" is false.
TEST(TextPin, ReadsValues) {
  Pin pin = read({{"RECORD", "2"},
                  {"Electrical", "9"},
                  {"PinPackageLength", "300"},
                  {"PinPackageLength_Frac", "-5"},
                  {"PinSelectedFunctionsCount", "3"},
                  {"PinSelectedFunction1", "A"},
                  {"PinSelectedFunction3", "C"},
                  {"PinDefinedFunctionsCount", "-2"},
                  {"HidePinNameAsFunction", "TRUE "},
                  {"ShowPinSymbolicNameAsFunction", "yes"},
                  {"PinPropagationDelay", "1.5E-009"},
                  {"pinlength", "3"}});
  EXPECT_EQ(pin.electrical.value, 1u);
  EXPECT_EQ(pin.extras().package_length.value, 300 * 100000 - 5);
  EXPECT_EQ(pin.extras().selected_functions.value, (std::vector<std::string>{"A", "", "C"}));
  EXPECT_TRUE(pin.extras().defined_functions.value.empty());
  EXPECT_TRUE(pin.extras().defined_functions.present);
  EXPECT_TRUE(pin.extras().hide_name_as_function.value);
  EXPECT_FALSE(pin.extras().show_symbolic_name_as_function.value);
  EXPECT_DOUBLE_EQ(pin.extras().propagation_delay.value, 1.5e-9);
  EXPECT_EQ(pin.pin_length.value.whole, 3);
  for (const char* flag : {"t", "1", "true"}) {
    EXPECT_TRUE(read({{"RECORD", "2"}, {"HidePinNameAsFunction", flag}}).extras().hide_name_as_function.value) << flag;
  }
}

// The stored count cannot be taken as a list size: two billion entries claimed by three short
// fields must give fewer than 100, with the stored first entry still in place.
TEST(TextPin, HostileFunctionCountIsCappedByRecordSize) {
  Pin pin = read({{"RECORD", "2"}, {"PinSelectedFunctionsCount", "2000000000"}, {"PinSelectedFunction1", "A"}});
  EXPECT_LT(pin.extras().selected_functions.value.size(), 100u);
  EXPECT_EQ(pin.extras().selected_functions.value.front(), "A");
}

TEST(TextPin, FunctionCountsAreCappedAtTheListLimitInALargeRecord) {
  // A record large enough that its size alone would allow a huge list of empty entries.
  Pin pin = read({{"RECORD", "2"},
                  {"PinDefinedFunctionsCount", "1000000"},
                  {"PinDefinedFunction40000", "late"},
                  {"Padding", std::string(1 << 20, 'x')}});
  // With a megabyte of padding the record size no longer limits the list, so the fixed cap of
  // 32767 does, and the entry stored at 40000 falls outside it.
  EXPECT_EQ(pin.extras().defined_functions.value.size(), 32767u);
}

// 13 is 8 + 4 + 1: position mode 1 and, from the bits worth 4 and 8, rotation 3. One whole margin
// unit is 10 mils, so 3 reads as 30. The designator's 12 carries the same rotation bits, but its
// mode bit is 0, so rotation reads as 0 and its stored margin is not taken up.
TEST(TextPin, ReadsTextPlacement) {
  Pin pin = read({{"RECORD", "2"},
                  {"PinName_PositionConglomerate", "13"},
                  {"PinDesignator_PositionConglomerate", "12"},
                  {"NameCustomPositionMargin", "3"},
                  {"Designator_CustomPosition_Margin_Frac", "50000"}});
  EXPECT_EQ(pin.extras().name_placement.position_mode, 1);
  EXPECT_EQ(pin.extras().name_placement.rotation_anchor, 0);
  EXPECT_EQ(pin.extras().name_placement.rotation, 3);
  EXPECT_EQ(pin.extras().name_placement.font_mode, 0);
  EXPECT_TRUE(pin.extras().name_placement.margin_set);
  EXPECT_DOUBLE_EQ(pin.extras().name_placement.margin_mils, 30.0);
  EXPECT_EQ(pin.extras().designator_placement.position_mode, 0);
  EXPECT_EQ(pin.extras().designator_placement.rotation, 0);
  EXPECT_FALSE(pin.extras().designator_placement.margin_set);
}

TEST(TextPin, TellsWhichIntegerKeysWereStored) {
  // Each value with whether its record stored it, whatever spelling or value it had.
  struct Case {
    Pairs pairs;
    std::function<std::pair<std::int64_t, bool>(const Pin&)> read;
    std::int64_t value;
    bool present;
  };
  // A location or length has one present flag for all its keys, so a lone Location.Y_Frac marks
  // the whole location as stored.
  const auto location_y_fraction = [](const Pin& p) { return std::pair{p.location.value.y.fraction, p.location.present}; };
  const auto length_fraction = [](const Pin& p) { return std::pair{p.pin_length.value.fraction, p.pin_length.present}; };
  const auto formal = [](const Pin& p) { return std::pair<std::int64_t, bool>{p.formal_type.value, p.formal_type.present}; };
  const auto electrical = [](const Pin& p) { return std::pair<std::int64_t, bool>{p.electrical.value, p.electrical.present}; };
  const auto color = [](const Pin& p) { return std::pair{p.extras().color.value, p.extras().color.present}; };
  const auto inner_edge = [](const Pin& p) {
    return std::pair{p.extras().symbol_inner_edge.value, p.extras().symbol_inner_edge.present};
  };
  const auto outer = [](const Pin& p) { return std::pair{p.extras().symbol_outer.value, p.extras().symbol_outer.present}; };
  const auto package = [](const Pin& p) { return std::pair{p.extras().package_length.value, p.extras().package_length.present}; };
  const auto line_width = [](const Pin& p) {
    return std::pair{p.extras().symbol_line_width.value, p.extras().symbol_line_width.present};
  };
  // Stored zeros must report present, while a missing key gives the same 0 with present false. One
  // case stores SymBol_InnerEdge and looks at the outer symbol, to show that one extra does not
  // mark the other.
  const Case cases[] = {
      {{{"Location.Y_Frac", "7"}}, location_y_fraction, 7, true},
      {{}, location_y_fraction, 0, false},
      {{{"pinlength_frac", " 5 "}}, length_fraction, 5, true},
      {{{"FormalType", "0"}}, formal, 0, true},
      {{}, formal, 0, false},
      {{{"Electrical", "9"}}, electrical, 1, true},
      {{}, electrical, 0, false},
      {{{"COLOR", "0"}}, color, 0, true},
      {{{"Color", "4294967295"}}, color, 4294967295LL, true},
      {{{"SymBol_InnerEdge", "3"}}, inner_edge, 3, true},
      {{{"SymBol_InnerEdge", "3"}}, outer, 0, false},
      {{{"PinPackageLength_Frac", "2"}}, package, 2, true},
      {{}, package, 0, false},
      {{{"SymBol_LineWidth", "0"}}, line_width, 0, true},
  };
  for (const Case& c : cases) {
    Pairs pairs{{"RECORD", "2"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const Pin pin = read(pairs);
    EXPECT_EQ(c.read(pin), std::pair(c.value, c.present)) << (c.pairs.empty() ? "bare" : c.pairs.front().first);
  }
  // A placement read from the last of its keys alone, or from its first in another case.
  const Pin placed = read({{"RECORD", "2"}, {"DesignatorCustomColor", "5"}});
  EXPECT_EQ(placed.extras().designator_placement.custom_color, 5);
  EXPECT_EQ(placed.extras().name_placement.custom_color, 0);
  EXPECT_EQ(read({{"RECORD", "2"}, {"pinname_positionconglomerate", "16"}}).extras().name_placement.font_mode, 1);
}

// Every part of a pin a reader sets, as one text, so that two pins read from different fields
// can be compared whole.
std::string state_of(const Pin& pin) {
  // A newly tracked part of a pin must be added here, or the two reading routes could differ in it
  // unnoticed. The kept fields are not printed, which lets a pin read with an additional key
  // compare equal.
  std::ostringstream out;
  const auto text = [&](const char* name, std::string_view value, std::string_view as_read, bool present, bool utf8,
                        bool plain) {
    // Brackets and bars keep empty text and outer spaces visible, and the three flags print as
    // digits in the order present, UTF-8 twin, plain twin.
    out << name << "=[" << value << "|" << as_read << "|" << present << utf8 << plain << "] ";
  };
  const auto flag = [&](const char* name, const TrackedBool& f) {
    out << name << "=" << f.value << f.value_as_read << f.present << " ";
  };
  const auto byte = [&](const char* name, const TrackedByte& f) {
    // The conversion to int is needed because a byte-sized value would stream as a character.
    out << name << "=" << int{f.value} << "/" << int{f.value_as_read} << "/" << f.present << " ";
  };
  const RecordCommon& c = pin.common;
  // An absent optional prints as -99 or 99 and an absent unique id as a dash, so absence looks
  // different from zero or empty text.
  out << "owner=" << c.owner_index << "/" << c.owner_index_as_read << " part=" << c.owner_part_id().value_or(-99)
      << " mode=" << int{c.owner_part_display_mode().value_or(99)} << " sheet=" << c.index_in_sheet().value_or(-99)
      << " uid=" << (c.unique_id.has_value() ? std::string(c.unique_id.view()) : std::string("-")) << " ";
  text("designator", pin.designator.value.view(), pin.designator.value_as_read(), pin.designator.present,
       pin.designator.utf8_present, pin.designator.plain_present);
  text("name", pin.name.value.view(), pin.name.value_as_read(), pin.name.present, pin.name.utf8_present,
       pin.name.plain_present);
  text("uid_as_read", pin.unique_id_as_read.view(), "", false, pin.unique_id_utf8_present,
       pin.unique_id_plain_present);
  out << "location=" << pin.location.value.x.whole << "," << pin.location.value.x.fraction << ","
      << pin.location.value.y.whole << "," << pin.location.value.y.fraction << "/" << pin.location.present << " ";
  out << "length=" << pin.pin_length.value.whole << "," << pin.pin_length.value.fraction << "/"
      << pin.pin_length.present << " ";
  byte("orientation", pin.orientation);
  byte("electrical", pin.electrical);
  byte("formal", pin.formal_type);
  flag("hidden", pin.is_hidden);
  flag("show_name", pin.show_name);
  flag("show_designator", pin.show_designator);
  flag("not_accessible", pin.is_not_accessible);
  flag("owner_list", pin.owner_index_for_save_additional_list);
  const PinExtras& e = pin.extras();
  text("description", e.description.value.view(), e.description.value_as_read.view(), e.description.present,
       e.description.utf8_present, e.description.plain_present);
  text("swap_id_part", pin.swap_id_part.value.view(), pin.swap_id_part.value_as_read.view(), pin.swap_id_part.present,
       pin.swap_id_part.utf8_present, pin.swap_id_part.plain_present);
  // Raw bits compare the delays exactly, where streaming the double would round it to six
  // significant digits.
  out << "delay=" << std::bit_cast<std::uint64_t>(e.propagation_delay.value) << "/"
      << std::bit_cast<std::uint64_t>(e.propagation_delay.value_as_read) << "/" << e.propagation_delay.present << " ";
  out << "inner_edge=" << e.symbol_inner_edge.value << "/" << e.symbol_inner_edge.present << " ";
  out << "extras_default=" << pin_extras_are_default(e) << " from_record=" << pin.from_record
      << pin.from_binary_record << pin.conglomerate_touched;
  return out.str();
}

TEST(TextPin, ReadsAPinOfItsCommonKeysAsAnyOther) {
  // A pin of its most common keys alone is read in one walk over its fields; the same fields
  // beside a key no reader looks for are read key by key, and must give the same pin or error.
  for (const Pairs& pairs : std::initializer_list<Pairs>{
           {{"RECORD", "2"}},
           {{"RECORD", "2"}, {"OwnerIndex", "4"}, {"OwnerPartId", "1"}, {"Designator", "1"}, {"Name", "A"},
            {"Location.X", "100"}, {"Location.Y", "-300"}, {"UniqueID", "ABCDEFGH"}},
           {{"RECORD", "2"}, {"OWNERINDEX", "7"}, {"location.x", "-32768"}, {"PINLENGTH", "30"}, {"name", "CLK"}},
           {{"RECORD", "2"}, {"PinConglomerate", "59"}, {"Electrical", "4"}, {"IndexInSheet", "12"},
            {"OwnerPartDisplayMode", "1"}},
           {{"RECORD", "2"}, {"PinConglomerate", "255"}, {"Electrical", "9"}},
           {{"RECORD", "2"}, {"Description", "Clock input"}, {"Designator", " 12 "}, {"Name", "  "}},
           {{"RECORD", "2"}, {"Description", ""}},
           {{"RECORD", "2"}, {"Name", "A\xC2\xA6" "B"}, {"UniqueID", " X "}},
           {{"RECORD", "2"}, {"UNHANDLED0", ""}, {"Name", "A"}},
           {{"RECORD", "2"}, {"Electrical", "256"}, {"PinConglomerate", "300"}},
           {{"RECORD", "2"}, {"PinConglomerate", "256"}, {"Location.X", "40000"}},
           {{"RECORD", "2"}, {"Location.Y", "1.5"}},
           {{"RECORD", "2"}, {"OwnerPartDisplayMode", "300"}},
           {{"RECORD", "2"}, {"OwnerPartId", "40000"}},
           // What a pin placed from a library stores beside them.
           {{"RECORD", "2"}, {"FormalType", "1"}, {"PinPropagationDelay", "0.000000E+000"}, {"Name", "A"}},
           {{"RECORD", "2"}, {"PinPropagationDelay", "-0"}},
           {{"RECORD", "2"}, {"PinPropagationDelay", "1.5E-9"}, {"FormalType", "8"}},
           {{"RECORD", "2"}, {"FormalType", "9"}},
           {{"RECORD", "2"}, {"FormalType", "256"}, {"Electrical", "300"}},
           {{"RECORD", "2"}, {"SwapIDPart", "1"}, {"%UTF8%SwapIDPart", "Ã©"}, {"Designator", "2"}},
           {{"RECORD", "2"}, {"SwapIDPart", "|&|"}},
           {{"RECORD", "2"}, {"%UTF8%SwapIDPart", "x"}},
           {{"RECORD", "2"}, {"swapidpart", " 3 "}, {"PinPropagationDelay", " 2 "}},
           {{"RECORD", "2"}, {"SymBol_InnerEdge", "3"}, {"FormalType", "1"}},
           {{"RECORD", "2"}, {"SymBol_InnerEdge", "37"}},
           {{"RECORD", "2"}, {"SymBol_InnerEdge", "0"}, {"Description", "d"}, {"PinPropagationDelay", "x"}},
           // A pin placed off the grid.
           {{"RECORD", "2"}, {"Location.X", "442"}, {"Location.X_Frac", "91340"}, {"Location.Y", "817"},
            {"location.y_frac", "-44096"}, {"PinLength", "30"}, {"PinLength_Frac", "50000"}},
           {{"RECORD", "2"}, {"PinLength_Frac", "2147483648"}},
           {{"RECORD", "2"}, {"Location.Y_Frac", "1.5"}, {"Location.X_Frac", " 7 "}},
       }) {
    Pairs other = pairs;
    other.emplace_back("NoReaderLooksForThis", "1");
    auto plain = parse_text_pin(fields_of(pairs));
    auto keyed = parse_text_pin(fields_of(other));
    // Both must succeed or fail alike before either is dereferenced. For failures the whole text
    // is compared, so with two bad values, such as Electrical 256 and PinConglomerate 300, both
    // routes must also report the same one.
    ASSERT_EQ(plain.has_value(), keyed.has_value()) << pairs.size();
    if (!plain) {
      EXPECT_EQ(plain.error().structured(), keyed.error().structured());
      continue;
    }
    EXPECT_EQ(state_of(*plain), state_of(*keyed));
  }
}

// Orientation 2 subtracts the length from x: 0 less 100001 units is held as -2 whole and 99999, so
// the fraction is not negative even when the point is. Orientation 1 adds the length to y, which
// gives 5 + 1 whole with fraction 1.
TEST(TextPin, ConnectionPointNormalisesFraction) {
  Pin pin;
  pin.location.value = {{0, 0}, {5, 0}};
  pin.pin_length.value = {1, 1};
  pin.orientation.value = 2;
  EXPECT_EQ(pin_connection_point(pin), (SchPoint{{-2, 99999}, {5, 0}}));
  pin.orientation.value = 1;
  EXPECT_EQ(pin_connection_point(pin), (SchPoint{{0, 0}, {6, 1}}));
}

// An untouched pin gives back the stored pairs in the stored order. After the edits Name changes
// in its old place, and Electrical disappears because a value of 0 is the default and needs no
// key. The other pairs keep their place and text, as nothing they hold was changed.
TEST(TextPinWriter, UnchangedPinKeepsItsKeys) {
  const Pairs stored{{"RECORD", "2"}, {"Name", "A"}, {"Electrical", "4"}, {"UniqueID", "ABCDEFGH"},
                     {"PinConglomerate", "59"}, {"Name_CustomPosition_Margin", "1"}, {"PinName_PositionConglomerate", "1"}};
  Pin pin = read(stored);
  auto out = write_text_pin(pin);
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  EXPECT_EQ(pairs_of(*out), stored);

  pin.name.value = "B";
  pin.electrical.value = 0;
  out = write_text_pin(pin);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(pairs_of(*out), (Pairs{{"RECORD", "2"}, {"Name", "B"}, {"UniqueID", "ABCDEFGH"}, {"PinConglomerate", "59"},
                                   {"Name_CustomPosition_Margin", "1"}, {"PinName_PositionConglomerate", "1"}}));
}

// An edit elsewhere leaves the stored identifier fields as they are (spelling, twin and place);
// an edited identifier replaces them at the end of the record.
TEST(TextPinWriter, IdentifierFieldsStayAsStoredUntilEdited) {
  for (const Pairs& stored : {Pairs{{"RECORD", "2"}, {"UniqueID", "AB"}, {"%UTF8%UniqueID", "\xC3\xA4" "B"}, {"Name", "A"}},
                              Pairs{{"RECORD", "2"}, {"uniqueid", "ab"}, {"Name", "A"}},
                              Pairs{{"RECORD", "2"}, {"%UTF8%UniqueID", "AB"}, {"Name", "A"}}}) {
    Pin pin = read(stored);
    // Owner index has no stored key here, so it is added at the end while the identifier fields
    // before it keep their spelling and order.
    pin.common.owner_index = 1;
    Pairs moved = stored;
    moved.emplace_back("OwnerIndex", "1");
    auto out = write_text_pin(pin);
    ASSERT_TRUE(out.has_value()) << out.error().structured();
    EXPECT_EQ(pairs_of(*out), moved);

    // All three starting records end up alike: one plain UniqueID after OwnerIndex, with the
    // lower-case key and the %UTF8% twin gone.
    pin.common.set_unique_id("NEW");
    out = write_text_pin(pin);
    ASSERT_TRUE(out.has_value()) << out.error().structured();
    EXPECT_EQ(pairs_of(*out), (Pairs{{"RECORD", "2"}, {"Name", "A"}, {"OwnerIndex", "1"}, {"UniqueID", "NEW"}}));
  }
}

// A pin holds its rarely used parts apart from the rest; a copy edits its own, and a pin
// without them never changes what the next pin without them reads as.
TEST(TextPinWriter, ACopyEditsItsOwnRarelyUsedParts) {
  for (const Pairs& stored : {Pairs{{"RECORD", "2"}, {"Name", "A"}}, Pairs{{"RECORD", "2"}, {"Description", "D"}}}) {
    const Pin original = read(stored);
    Pin copy = original;
    // The copy is edited before the original is written, so a part still shared between the two
    // would show up in kept.
    copy.edit_extras().description.value = "E";
    auto kept = write_text_pin(original);
    auto edited = write_text_pin(copy);
    ASSERT_TRUE(kept.has_value() && edited.has_value());
    EXPECT_EQ(pairs_of(*kept), stored);
    EXPECT_EQ(edited->get("Description"), "E");
    // A new pin without rare parts must still read an empty description; the edit above would show
    // here if it had reached a shared default.
    EXPECT_EQ(read({{"RECORD", "2"}}).extras().description.value, "");
  }
}

// Every pin placed from a library stores a propagation delay, nearly always zero: each such pin
// reads, writes and edits its delay as a pin with any other delay or other rarely used parts does.
TEST(TextPinWriter, APlacedPinKeepsItsStoredDelayThroughReadingAndEditing) {
  struct Case {
    Pairs stored;
    double delay;
    bool present;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{"RECORD", "2"}, {"Name", "A"}, {"PinPropagationDelay", "0.000000E+000"}}, 0.0, true},
           {{{"RECORD", "2"}, {"PinPropagationDelay", "0"}, {"SymBol_InnerEdge", "3"}}, 0.0, true},
           {{{"RECORD", "2"}, {"PinPropagationDelay", "0"}, {"Description", "D"}}, 0.0, true},
           {{{"RECORD", "2"}, {"PinPropagationDelay", "-0"}}, -0.0, true},
           {{{"RECORD", "2"}, {"PinPropagationDelay", "1.5E-9"}}, 1.5e-9, true},
           {{{"RECORD", "2"}, {"Name", "A"}}, 0.0, false},
       }) {
    const Pin original = read(c.stored);
    const TrackedFloat& delay = original.extras().propagation_delay;
    // Bits are compared since 0.0 == -0.0 would let the "-0" case pass with its sign lost.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(delay.value), std::bit_cast<std::uint64_t>(c.delay)) << c.stored[1].second;
    EXPECT_EQ(delay.present, c.present) << c.stored[1].second;
    // A stored delay makes the extras non-default even when it is zero; only the last case, with
    // no delay key, leaves them at default.
    EXPECT_EQ(pin_extras_are_default(original.extras()), !c.present) << c.stored[1].second;

    Pin copy = original;
    copy.edit_extras().description.value = "E";
    const TrackedFloat& edited_delay = copy.extras().propagation_delay;
    // Editing the description must leave the delay and its present flag as they were, or writing
    // the copy could drop or add the key.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(edited_delay.value), std::bit_cast<std::uint64_t>(c.delay));
    EXPECT_EQ(edited_delay.present, c.present);

    auto kept = write_text_pin(original);
    auto edited = write_text_pin(copy);
    ASSERT_TRUE(kept.has_value() && edited.has_value());
    EXPECT_EQ(pairs_of(*kept), c.stored);
    EXPECT_EQ(edited->get("Description"), "E");
    EXPECT_EQ(edited->get("PinPropagationDelay"), kept->get("PinPropagationDelay"));
  }
}

// Every pin placed from a library stores its part swap id, most of them nothing else beyond
// the common keys: such a pin needs none of the rarely used parts, and its swap id is written
// back as stored until it is edited, from the binary form as from the text one.
TEST(TextPinWriter, APlacedPinKeepsItsSwapIdWithoutTheRarelyUsedParts) {
  // The %UTF8% twin wins over the plain "?&?", and its broken bars (bytes C2 A6) read as '|',
  // giving "|&|". The swap id sits on the pin itself, so the extras stay default.
  const Pairs stored{{"RECORD", "2"}, {"Name", "A"}, {"%UTF8%SwapIDPart", "\xC2\xA6&\xC2\xA6"}, {"SwapIDPart", "?&?"}};
  Pin pin = read(stored);
  EXPECT_EQ(pin.swap_id_part.value, "|&|");
  EXPECT_TRUE(pin.swap_id_part.utf8_present && pin.swap_id_part.plain_present);
  EXPECT_TRUE(pin_extras_are_default(pin.extras()));
  auto out = write_text_pin(pin);
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  EXPECT_EQ(pairs_of(*out), stored);

  pin.swap_id_part.value = "B";
  out = write_text_pin(pin);
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  // The edited value is plain ASCII and takes one plain key at the end; both old twins go, so the
  // former value does not remain beside the new one.
  EXPECT_EQ(pairs_of(*out), (Pairs{{"RECORD", "2"}, {"Name", "A"}, {"SwapIDPart", "B"}}));

  // A newly authored pin starts with the swap id "|&|", which has to survive the binary form as
  // well.
  std::uint64_t state = 1;
  const Pin authored = new_authored_pin(state);
  EXPECT_EQ(authored.swap_id_part.value, "|&|");
  EXPECT_TRUE(pin_extras_are_default(authored.extras()));
  auto binary = encode_binary_pin(authored);
  ASSERT_TRUE(binary.has_value()) << binary.error().structured();
  auto decoded = decode_binary_pin(*binary);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().structured();
  EXPECT_EQ(decoded->swap_id_part.value, "|&|");
}

// A package length of -5 units needs just the fraction key, and 3200000 just the whole 32.
// Location is rewritten as a group, so a changed y fraction moves its keys to the end. 25 is 16 +
// 8 for the two flags plus orientation 1. An empty function entry gets no key, as the count keeps
// its place. A margin of 12.5 mils is 1 whole and 25000, and 0.00025 mils is 2.5 units, written as
// 2 beside an explicit whole of 0.
TEST(TextPinWriter, RewritesChangedGroups) {
  struct Case {
    std::function<void(Pin&)> edit;
    Pairs added;  // the keys the edit leaves at the end of the record
  };
  for (const Case& c : std::vector<Case>{
           {[](Pin& p) { p.edit_extras().package_length.value = -5; }, {{"PinPackageLength_Frac", "-5"}}},
           {[](Pin& p) { p.edit_extras().package_length.value = 3200000; }, {{"PinPackageLength", "32"}}},
           {[](Pin& p) { p.edit_extras().propagation_delay.value = -1234.5; }, {{"PinPropagationDelay", "-1.234500E+003"}}},
           {[](Pin& p) { p.location.value.y.fraction = 7; },
            {{"Location.X", "1"}, {"Location.Y", "2"}, {"Location.Y_Frac", "7"}}},
           {[](Pin& p) { p.show_name.value = p.show_designator.value = true; p.orientation.value = 1; },
            {{"PinConglomerate", "25"}}},
           {[](Pin& p) { p.edit_extras().hide_name_as_function.value = true; }, {{"HidePinNameAsFunction", "T"}}},
           {[](Pin& p) { p.edit_extras().selected_functions.value = {"A", "", "C"}; },
            {{"PinSelectedFunctionsCount", "3"}, {"PinSelectedFunction1", "A"}, {"PinSelectedFunction3", "C"}}},
           {[](Pin& p) { PinTextPlacement& n = p.edit_extras().name_placement; n.position_mode = 1; n.margin_set = true; n.margin_mils = 12.5; },
            {{"Name_CustomPosition_Margin", "1"}, {"Name_CustomPosition_Margin_Frac", "25000"},
             {"PinName_PositionConglomerate", "1"}}},
           {[](Pin& p) { PinTextPlacement& n = p.edit_extras().name_placement; n.position_mode = 1; n.margin_set = true; n.margin_mils = 0.00025; },
            {{"Name_CustomPosition_Margin", "0"}, {"Name_CustomPosition_Margin_Frac", "2"},
             {"PinName_PositionConglomerate", "1"}}},
           {[](Pin& p) { PinTextPlacement& n = p.edit_extras().name_placement; n.position_mode = 1; n.margin_set = true; n.margin_mils = -12.5; },
            {{"Name_CustomPosition_Margin", "-1"}, {"Name_CustomPosition_Margin_Frac", "-25000"},
             {"PinName_PositionConglomerate", "1"}}},
           {[](Pin& p) { PinTextPlacement& n = p.edit_extras().name_placement; n.margin_set = true; n.margin_mils = 5; }, {}},
       }) {
    Pin pin = read({{"RECORD", "2"}, {"Location.X", "1"}, {"Location.Y", "2"}, {"GraphicallyLocked", "T"},
                    {"PinSelectedFunction7", "stale"}});
    c.edit(pin);
    auto out = write_text_pin(pin);
    ASSERT_TRUE(out.has_value()) << out.error().structured();
    Pairs pairs = pairs_of(*out);
    // The min keeps the start of the tail from falling before begin() when the record has fewer
    // pairs than expected.
    Pairs tail(pairs.end() - static_cast<std::ptrdiff_t>(std::min(pairs.size(), c.added.size())), pairs.end());
    EXPECT_EQ(tail, c.added);
  }
}

// 3276800000 units is 32768 whole, one above the signed 16-bit limit, and 4294967296 is one above
// the unsigned 32-bit limit. The NaN margin is refused although the edit leaves position_mode
// alone. In each case the result holds an error in place of a record.
TEST(TextPinWriter, RefusesValuesBeforeWriting) {
  struct Case {
    std::function<void(Pin&)> edit;
    const char* field;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{
           {[](Pin& p) { p.edit_extras().package_length.value = 3276800000; }, "PinPackageLength", "value must fit a signed 16-bit field"},
           {[](Pin& p) { p.edit_extras().propagation_delay.value = HUGE_VAL; }, "PinPropagationDelay", "pin propagation delay must be finite"},
           {[](Pin& p) { p.edit_extras().color.value = 4294967296; }, "Color", "value must fit an unsigned 32-bit field"},
           {[](Pin& p) { PinTextPlacement& n = p.edit_extras().name_placement; n.margin_set = true; n.margin_mils = NAN; },
            "Name_CustomPosition_Margin", "pin text margin must be finite"},
           {[](Pin& p) { p.edit_extras().designator_placement.custom_color = 2147483648; }, "Designator_CustomColor",
            "custom color must be in 0..=2147483647"},
       }) {
    Pin pin = read({{"RECORD", "2"}});
    c.edit(pin);
    auto out = write_text_pin(pin);
    ASSERT_FALSE(out.has_value()) << c.reason;
    EXPECT_NE(out.error().structured().find(c.reason), std::string::npos) << out.error().structured();
    EXPECT_NE(out.error().structured().find(c.field), std::string::npos);
  }
}

// Type byte 2 and 30 zeros make the shortest complete record. With an empty description the fixed
// fields end at offset 25, and offsets 26 to 30 are the length bytes of five empty strings, the
// name first. Later tests rely on these offsets.
Bytes minimal_binary_pin() { return Bytes(std::string("\x02", 1) + std::string(30, '\0')); }

TEST(BinaryPin, DecodesLayout) {
  auto empty = decode_binary_pin(minimal_binary_pin());
  ASSERT_TRUE(empty.has_value()) << empty.error().structured();
  // Binary text fields are present even when empty, because the layout has a slot for them, unlike
  // a text record where a key can be missing.
  EXPECT_TRUE(empty->name.present && empty->extras().description.present && empty->extras().default_value.present);
  EXPECT_TRUE(empty->from_binary_record);

  // Numbers are little-endian and each string follows its length byte. F6 FF is x = -10, and 78 56
  // 34 12 is color 0x12345678. The final 'x' lies beyond the last string and is ignored.
  Bytes payload{2, 5, 0, 0, 0, 0xFF, 0xFF, 1, 0, 1, 2, 3, 1, 'D', 8, 200, 59, 30, 0, 0xF6, 0xFF, 10, 0,
                0x78, 0x56, 0x34, 0x12, 1, 'N', 2, '1', '0', 0, 0, 1, 0x81, 'x'};
  auto pin = decode_binary_pin(payload);
  ASSERT_TRUE(pin.has_value()) << pin.error().structured();
  EXPECT_EQ(pin->common.owner_index, 5);
  EXPECT_EQ(pin->common.owner_part_id(), -1);
  EXPECT_EQ(pin->extras().symbol_outer.value, 3u);
  EXPECT_EQ(pin->extras().description.value, "D");
  EXPECT_EQ(pin->formal_type.value, 8u);
  EXPECT_EQ(pin->electrical.value, 1u);
  EXPECT_EQ(pin->orientation.value, 3u);
  EXPECT_TRUE(pin->show_name.value);
  EXPECT_EQ(pin->pin_length.value, (SchCoord{30, 0}));
  EXPECT_EQ(pin->location.value, (SchPoint{{-10, 0}, {10, 0}}));
  EXPECT_EQ(pin->extras().color.value, 0x12345678u);
  EXPECT_EQ(pin->name.value, "N");
  EXPECT_EQ(pin->designator.value, "10");
  // Byte 0x81 has no character assigned in Windows-1252; it reads as U+0081, two bytes in UTF-8,
  // and so can be written back unchanged.
  EXPECT_EQ(pin->extras().default_value.value, "\xC2\x81");

  // Written back: the same bytes, except the electrical type 200 reads as 1 and extra bytes drop.
  auto again = encode_binary_pin(*pin);
  ASSERT_TRUE(again.has_value()) << again.error().structured();
  Bytes expected = payload;
  // The electrical byte is at offset 15 here, one later than with an empty description, as 'D'
  // takes a byte.
  expected[15] = 1;
  expected.pop_back();
  EXPECT_EQ(*again, expected);
}

// A binary pin brings no stored key order, so the writer uses its own. Zero values, such as
// Location.Y, the color and the display mode, get no key. The x fraction is set by hand because
// the payload has only whole 16-bit coordinates.
TEST(BinaryPin, WritesEveryKeyInFixedOrderAsText) {
  Bytes payload{2, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1, 'D', 0, 4, 24, 30, 0, 0xF6, 0xFF, 0, 0,
                0, 0, 0, 0, 1, 'N', 1, '7', 0, 0, 0};
  auto pin = decode_binary_pin(payload);
  ASSERT_TRUE(pin.has_value());
  pin->location.value.x.fraction = 5;
  auto out = write_text_pin(*pin);
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  EXPECT_EQ(pairs_of(*out), (Pairs{{"RECORD", "2"},
                                   {"OwnerIndex", "5"},
                                   {"OwnerPartId", "1"},
                                   {"SymBol_Outer", "3"},
                                   {"Description", "D"},
                                   {"Electrical", "4"},
                                   {"PinConglomerate", "24"},
                                   {"PinLength", "30"},
                                   {"Location.X", "-10"},
                                   {"Location.X_Frac", "5"},
                                   {"Name", "N"},
                                   {"Designator", "7"}}));
}

TEST(BinaryPin, RefusesBadPayloads) {
  Bytes cut_in_name = minimal_binary_pin();
  // Offset 26 is the length of the name; it now promises five bytes where only four, 27 to 30,
  // remain.
  cut_in_name[26] = 5;
  struct Case {
    Bytes payload;
    const char* reason;
  };
  // Values are checked as they are read, so a bad one is reported although the rest of the payload
  // is missing: the last two payloads stop at the offending byte, the outer symbol at offset 11
  // and the formal type at 13.
  for (const Case& c : std::initializer_list<Case>{
           {Bytes{}, "truncated binary pin field RECORD"},
           {cut_in_name, "truncated binary pin field Name"},
           {Bytes{1}, "binary pin record type must be 2"},
           {Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 37}, "IEEE symbol must be 0..=36"},
           {Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, "logic state must be 0..=8"},
       }) {
    auto pin = decode_binary_pin(c.payload);
    ASSERT_FALSE(pin.has_value()) << c.reason;
    EXPECT_NE(pin.error().structured().find(c.reason), std::string::npos) << pin.error().structured();
  }
  auto cut = decode_binary_pin(cut_in_name);
  // The offset reported is where the text of the name starts, just after its length byte at 26.
  EXPECT_NE(cut.error().structured().find("byte_offset: 27"), std::string::npos) << cut.error().structured();
}

TEST(BinaryPin, EncodesEditedValues) {
  auto pin = decode_binary_pin(minimal_binary_pin());
  ASSERT_TRUE(pin.has_value());
  pin->common.set_owner_part_id(std::nullopt);
  pin->common.set_owner_part_display_mode(std::nullopt);
  pin->location.value.x = {10, -1};
  pin->location.value.y = {-10, 1};
  pin->name.value = std::string(300, 'a');
  pin->designator.value = "\xE2\x82\xAC";     // euro sign
  pin->edit_extras().swap_id_pin.value = "\xF0\x9F\x98\x80";  // beyond U+FFFF
  auto out = encode_binary_pin(*pin);
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  // An absent owner part is written as -1, bytes FF FF, and an absent display mode as 0.
  EXPECT_EQ(out->substr(5, 3), Bytes({0xFF, 0xFF, 0x00}));
  // Whole and fraction are joined and cut toward zero: 10 less 1 unit is 999999 units, giving 9,
  // and -10 plus 1 unit gives -9, bytes F7 FF.
  EXPECT_EQ(out->substr(16, 6), Bytes({0, 0, 9, 0, 0xF7, 0xFF}));
  // The 300 characters are cut to 254, one less than a length byte could count.
  EXPECT_EQ(static_cast<unsigned char>((*out)[26]), 254);
  // The name takes 255 bytes with its length, so the designator starts at 26 + 255; the euro sign
  // fits one byte, 0x80.
  EXPECT_EQ(out->substr(26 + 255, 2), Bytes({1, 0x80}));
  // The single character beyond U+FFFF becomes two question marks, so the length is 2.
  EXPECT_EQ(out->substr(26 + 257, 3), Bytes({2, '?', '?'}));

  // 32767 whole plus 100000 units carries to 32768, so the range has to be checked on the sum, not
  // on the whole part.
  pin->location.value.x = {32767, 100000};
  auto refused = encode_binary_pin(*pin);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("combined coordinate must fit a signed 16-bit field"), std::string::npos);
}

}  // namespace
}  // namespace norvex::sch
