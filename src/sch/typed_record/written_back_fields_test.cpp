#include "sch/typed_record/written_back_fields.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/typed_record/written_back_test_support.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using testing::written_back_kind_cases;
using testing::written_back_sample_records;
using testing::WrittenBackKindCase;
using testing::written_back_field_list;

// The fields of one framed record, read from its own stream as a reader reads them.
RawFields held_test_fields(const std::string& text) {
  std::optional<RawFields> out;
  visit_raw_record_stream(std::make_shared<const std::string>(norvex::testing::framed_text_record(text)), [&](RawRecord&& record) {
    if (auto* fields = std::get_if<RawFields>(&record)) out = std::move(*fields);
  });
  return std::move(out).value();
}

std::string held_test_bytes(const SchResult<RawFields>& fields) {
  if (!fields) return "error: " + fields.error().structured();
  auto bytes = encode_raw_record(RawRecord(*fields), 0);
  return bytes ? *bytes : "error: " + bytes.error().structured();
}

// What a record shows of itself: its variant, common part and what it writes, whole and from its
// typed value.
std::string held_test_view(const SchRecord& record) {
  const RecordCommon& c = record.common();
  std::string out = fmt::format(
      "variant {} changed {} owner {}/{} index {}/{} part {}/{} mode {}/{} id {} flags {}{}{}{}{}{}{}{} fonts {} "
      "kept {}\n",
      static_cast<int>(record.variant()), record.may_have_changed(), c.owner_index, c.owner_index_as_read,
      c.index_in_sheet().value_or(-99), c.index_in_sheet_as_read().value_or(-99), c.owner_part_id().value_or(-99),
      c.owner_part_id_as_read().value_or(-99), c.owner_part_display_mode().value_or(99),
      c.owner_part_display_mode_as_read().value_or(99), c.unique_id.value_or("<none>"), c.is_not_accessible,
      c.is_not_accessible_as_read, c.graphically_locked, c.graphically_locked_as_read, c.force_unique_id, c.loaded,
      c.force_graphically_locked, c.owner_index_additional_list, c.carried_fonts.has_value(),
      written_back_field_list(c.kept_fields));
  out += "written " + held_test_bytes(serialize_schematic_record(record)) + "\n";
  out += "typed " + held_test_bytes(serialize_typed_fields(record)) + "\n";
  return out;
}

// A record held as its fields until typed is, by every view and after every kind of edit, the
// record that typing it at once gives: the same common part, the same bytes written, the same
// typed value; and fields that are not taken are typed at once, errors and all.
TEST(WrittenBackFields, RecordsHeldAsFieldsAreTheRecordsTypedAtOnce) {
  using Edit = std::function<void(SchRecord&)>;
  const std::vector<std::pair<const char*, Edit>> edits{
      {"none", [](SchRecord&) {}},
      {"owner index up",
       [](SchRecord& r) {
         std::int32_t& owner = r.common_mut().owner_index;
         owner = owner == std::numeric_limits<std::int32_t>::max() ? 0 : owner + 1;
       }},
      {"owner index 0", [](SchRecord& r) { r.common_mut().owner_index = 0; }},
      {"owner index -1", [](SchRecord& r) { r.common_mut().owner_index = -1; }},
      {"owner index as read", [](SchRecord& r) { r.common_mut().owner_index = r.common().owner_index_as_read; }},
      {"index in sheet", [](SchRecord& r) { r.common_mut().set_index_in_sheet(7); }},
      {"owner part", [](SchRecord& r) { r.common_mut().set_owner_part_id(std::int16_t{3}); }},
      {"identifier", [](SchRecord& r) { r.common_mut().set_unique_id("NEWID"); }},
      {"no identifier", [](SchRecord& r) { r.common_mut().clear_unique_id(); }},
      {"locked", [](SchRecord& r) { r.common_mut().graphically_locked = true; }},
      {"ownership cleared", [](SchRecord& r) { r.clear_ownership(); }},
      {"identity locked", [](SchRecord& r) { r.lock_identity(CollectionToken::fresh()); }},
      {"owner then kind", [](SchRecord& r) {
         r.common_mut().owner_index = 9;
         (void)r.get_if<SchRecordVariant::Pin>();
         (void)r.get_if<SchRecordVariant::Parameter>();
         (void)r.get_if<SchRecordVariant::Wire>();
       }},
  };
  std::size_t held = 0;
  for (const WrittenBackKindCase& kind : written_back_kind_cases()) {
    std::size_t held_of_kind = 0;
    for (const std::string& text : written_back_sample_records(kind)) {
      const RawFields fields = held_test_fields(text);
      auto now = parse_schematic_record_now(fields);
      auto later = parse_schematic_record(fields);
      if (!now) {
        ASSERT_FALSE(later.has_value()) << text;
        EXPECT_EQ(later.error().structured(), now.error().structured()) << text;
        continue;
      }
      ASSERT_TRUE(later.has_value()) << text << "\n" << later.error().structured();
      ASSERT_FALSE(now->held_as_fields()) << text;
      if (!later->held_as_fields()) {
        EXPECT_EQ(held_test_view(*later), held_test_view(*now)) << text;
        continue;
      }
      // Every edit of the first records held; the later ones only show that they are held.
      if (++held_of_kind > 120) continue;
      for (const auto& [name, edit] : edits) {
        SchRecord typed = *now;
        SchRecord deferred = *later;
        edit(typed);
        edit(deferred);
        EXPECT_EQ(held_test_view(deferred), held_test_view(typed)) << text << "\nedit: " << name;
        // Typed on request, edited after: the same again.
        SchRecord asked = *later;
        (void)held_test_view(asked);
        edit(asked);
        EXPECT_EQ(held_test_view(asked), held_test_view(typed)) << text << "\nedit after reading: " << name;
        // Held typed by its owner, unchanged and no longer as fields, edited after: the same again.
        SchRecord settled = *later;
        settled.hold_typed();
        EXPECT_FALSE(settled.held_as_fields()) << text;
        EXPECT_FALSE(settled.may_have_changed()) << text;
        edit(settled);
        EXPECT_EQ(held_test_view(settled), held_test_view(typed)) << text << "\nedit after holding typed: " << name;
      }
      // A record that may have changed stays held as it is.
      SchRecord changed = *later;
      changed.common_mut().owner_index = 3;
      changed.hold_typed();
      EXPECT_TRUE(changed.held_as_fields()) << text;
    }
    EXPECT_GT(held_of_kind, 25u) << "RECORD=" << kind.record;
    held += held_of_kind;
  }
  EXPECT_GT(held, 300u);
}

// A label's text is kept as stored when it holds no control byte and no twin marker and is not
// only white space (blanks, or the no-break space of a stored 0xA0), whatever its length and
// wherever an odd byte lies in it.
TEST(WrittenBackFields, TextsKeptAsStoredAtEveryLengthAndPlace) {
  const auto plain = [](const std::string& text) {
    bool blank = true;
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return false;
      blank = blank && (c == ' ' || c == '\xa0');
    }
    return !blank && text.find("%UTF8%") == std::string::npos;
  };
  std::vector<std::string> texts;
  for (std::size_t n = 1; n <= 20; ++n) {
    texts.emplace_back(n, ' ');
    texts.emplace_back(n, 'a');
    for (std::size_t place = 0; place < n; ++place) {
      for (char odd : {'%', '\x1f', '\x7f', '\xe9', '\xa0', ' ', '|'}) {
        std::string text(n, 'a');
        text[place] = odd;
        texts.push_back(text);
        std::string blanks(n, ' ');
        blanks[place] = odd;
        texts.push_back(blanks);
      }
    }
  }
  // The twin marker at every place in a text, beside a '%' alone.
  for (std::size_t n = 0; n <= 8; ++n) {
    for (std::size_t place = 0; place <= n; ++place) {
      std::string text(n, 'a');
      texts.push_back(text.substr(0, place) + "%UTF8%" + text.substr(place));
      texts.push_back(text.substr(0, place) + "%UTF8" + text.substr(place));
    }
  }
  for (const std::string& text : texts) {
    // A '|' would end the field: the text is then the part before it.
    const std::string stored = text.substr(0, text.find('|'));
    if (stored.empty()) continue;
    const RawFields fields = held_test_fields("|RECORD=4|Text=" + stored);
    EXPECT_EQ(read_fields_write_back_as_kept(fields, SchRecordKind::Label), plain(stored)) << '"' << stored << '"';
  }
}

// Records of one kind are checked one after another, most laid out as the one before; the answer
// for a record must not depend on the records checked before it.
TEST(WrittenBackFields, AnswersDoNotDependOnTheRecordsCheckedBefore) {
  struct Case {
    std::string payload;
    SchRecordKind kind;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"|RECORD=4|Text=a|Location.X=1", SchRecordKind::Label, true},
      {"|RECORD=4|Location.X=1|Text=a", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Location.Y=1", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Bogus=1", SchRecordKind::Label, false},
      // Keys under any spelling, as older writers store them, but a twin's marker.
      {"|RECORD=4|TEXT=a|Location.X=1", SchRecordKind::Label, true},
      {"|RECORD=4|text=a|LOCATION.x=1|%UTF8%TEXT=b", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|%utf8%Text=b", SchRecordKind::Label, false},
      {"|RECORD=27|LOCATIONCOUNT=2|X1=1|X1_FRAC=5|y1=2|X2=3|Y2=4", SchRecordKind::Wire, true},
      // A key spelled as one accepted at its place before is what that one was; one spelled
      // otherwise there, or longer than any allowed key, is looked at anew.
      {"|RECORD=27|LOCATIONCOUNT=2|X1=1|X1_FRAC=5|y1=2|X02=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=4|TEXT=a|LOCATION.X=1|ASPELLINGLONGERTHANANYKEYTHATAKINDALLOWS=1", SchRecordKind::Label, false},
      {"|RECORD=4|TEXT=a|LOCATION.X=1|LOCATION.Y=2", SchRecordKind::Label, true},
      {"|RECORD=1|CurrentPartId=2|LibReference=R", SchRecordKind::Component, true},
      {"|RECORD=1|CurrentPartID=2|LibReference=R", SchRecordKind::Component, true},
      {"|RECORD=1|CURRENTPARTID=2|LIBREFERENCE=R", SchRecordKind::Component, true},
      // An ellipse's writer drops an owner index of 0; an arc's angles are kept as stored.
      {"|RECORD=8|OwnerIndex=3|Radius=2|SecondaryRadius=2|LineWidth=1|IsSolid=T", SchRecordKind::Ellipse, true},
      {"|RECORD=8|OwnerIndex=0|Radius=2", SchRecordKind::Ellipse, false},
      {"|RECORD=12|OwnerIndex=0|Radius=5|Radius_Frac=73606|StartAngle=90.000|EndAngle=360.000", SchRecordKind::Arc,
       true},
      {"|RECORD=12|Radius=5|EndAngle=NaN", SchRecordKind::Arc, false},
      // A model names the entity of every data file it counts; past the count, any.
      {"|RECORD=45|ModelName=R|DatafileCount=1|ModelDatafileEntity0=R|IsCurrent=T", SchRecordKind::Implementation,
       true},
      {"|RECORD=45|ModelName=R|DatafileCount=1|ModelDatafileKind0=PCBLIB", SchRecordKind::Implementation, false},
      {"|RECORD=45|ModelName=R|DatafileCount=1|ModelDatafileEntity0=R|ModelDatafileEntity3=S",
       SchRecordKind::Implementation, true},
      {"|RECORD=45|ModelName=R|UseComponentLibrary=T", SchRecordKind::Implementation, false},
      // A power port's object definition and its net name shown or not; a parameter's negated
      // flags, which their writer drops when false.
      {"|RECORD=17|Text=GND|ObjectDefinitionId=A1|ShowNetName=F", SchRecordKind::PowerPort, true},
      {"|RECORD=17|Text=GND|ObjectDefinitionId=A1|%UTF8%ObjectDefinitionId=A1", SchRecordKind::PowerPort, false},
      {"|RECORD=41|Name=N|Text=v|NotAllowLibrarySynchronize=T", SchRecordKind::Parameter, true},
      {"|RECORD=41|Name=N|Text=v|NOTALLOWLIBRARYSYNCHRONIZE=F", SchRecordKind::Parameter, false},
      // A no-ERC marker as the public sheets hold them, and one turned past its four orientations.
      {"|RECORD=22|IndexInSheet=3|OwnerPartId=-1|Location.X=10|Color=255|Orientation=1|Symbol=Thin Cross|IsActive=T|"
       "SuppressAll=T|UniqueID=ABCD",
       SchRecordKind::NoErc, true},
      {"|RECORD=22|Orientation=4", SchRecordKind::NoErc, false},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID=AB", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID=A B", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID= AB", SchRecordKind::Label, false},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4", SchRecordKind::Wire, true},
      {"|RECORD=27|LocationCount=2|Y1=1|X1=2|X2=3|Y2=4", SchRecordKind::Wire, true},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X02=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X0=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=41|Name=N|Text=v", SchRecordKind::Parameter, true},
      // Texts decoded from the stored bytes, as the sheets of the public projects hold them; an
      // identifier the reader trims is left to the writer.
      {"|RECORD=41|%UTF8%Text=\xc2\xb1" "20%|||Text=\xb1" "20%|Name=Tolerance", SchRecordKind::Parameter, true},
      {"|RECORD=41|Name=N|Text=1\xb5" "F", SchRecordKind::Parameter, true},
      {"|RECORD=41|Name=N|Text=\xa0", SchRecordKind::Parameter, false},
      {"|RECORD=41|Name=N|Text=v|UniqueID=AB\xa0", SchRecordKind::Parameter, false},
      {"|RECORD=41|Name=N|Text=v|UniqueID=A\xe9", SchRecordKind::Parameter, true},
      {"|RECORD=1|LibReference=R|LibraryPath=*|SourceLibraryName=Parts.DBLib|DatabaseTableName=main|"
       "TargetFileName=*|PartIDLocked=F|AllPinCount=2",
       SchRecordKind::Component, true},
      {"|RECORD=1|LibReference=R|SourceLibraryName=Parts.DBLib/Resistors", SchRecordKind::Component, false},
      {"|RECORD=1|LibReference=R|PartIDLocked=TRUE", SchRecordKind::Component, false},
      // A component's kind as each generation of writers stores it, and one past what reads as a kind.
      {"|RECORD=1|LibReference=R|ComponentKind=0|ComponentKindVersion2=5", SchRecordKind::Component, true},
      {"|RECORD=1|LibReference=R|ComponentKind=1", SchRecordKind::Component, true},
      {"|RECORD=1|LibReference=R|ComponentKind=7", SchRecordKind::Component, false},
      {"|RECORD=1|LibReference=R|ComponentKindVersion2=7", SchRecordKind::Component, false},
      {"|RECORD=41|Name=ProbeValueDisplay|Text=v", SchRecordKind::Parameter, false},
      {"|RECORD=41|Text=v|Name=N", SchRecordKind::Parameter, true},
      // Fractions of a coordinate, a pin's logic state and its swap part with a pipe-escaped twin,
      // as the real project's sheets hold them.
      {"|RECORD=41|Location.X=1|Location.X_Frac=91340|Location.Y_Frac=-830|Name=N|Text=v", SchRecordKind::Parameter,
       true},
      {"|RECORD=41|Location.X_Frac=100000|Name=N|Text=v", SchRecordKind::Parameter, false},
      {"|RECORD=2|FormalType=1|Location.X=442|Location.X_Frac=91340|Location.Y_Frac=44096|Name=VCCIO0|"
       "%UTF8%SwapIDPart=\xc2\xa6&\xc2\xa6|||SwapIDPart=\x8e&\x8e",
       SchRecordKind::Pin, true},
      {"|RECORD=2|FormalType=9|Name=A", SchRecordKind::Pin, false},
      // A pin's swap identity and its delay, which its writer refuses when infinite.
      {"|RECORD=2|Name=A|PinPropagationDelay=0.000000E+000|SwapIdPin=1", SchRecordKind::Pin, true},
      {"|RECORD=2|Name=A|PinPropagationDelay=1.000000E+999", SchRecordKind::Pin, false},
      {"|RECORD=2|Name=A|PinPropagationDelay=NaN", SchRecordKind::Pin, false},
      {"|RECORD=2|SwapIDPart=a\x7f|Name=A", SchRecordKind::Pin, false},
      // A pin's symbols on both sides, which its reader takes up to 36, and the placement of its
      // texts by their conglomerate and font alone, not beside a margin of their own.
      {"|RECORD=2|Name=A|SymBol_Inner=1|SymBol_Outer=36|SymBol_InnerEdge=3|SymBol_LineWidth=1", SchRecordKind::Pin,
       true},
      {"|RECORD=2|Name=A|SymBol_Outer=37", SchRecordKind::Pin, false},
      {"|RECORD=2|Name=A|SymBol_LineWidth=4", SchRecordKind::Pin, false},
      {"|RECORD=2|Name=A|PinName_PositionConglomerate=17|Name_CustomFontID=2", SchRecordKind::Pin, true},
      {"|RECORD=2|Name=A|PinName_PositionConglomerate=1|Name_CustomPosition_Margin=2", SchRecordKind::Pin, false},
      // Fractions of a path's vertices, and the same path as a polyline's.
      {"|RECORD=27|LocationCount=2|X1=1|X1_Frac=5|Y1=2|Y1_Frac=-99999|X2=3|Y2=4", SchRecordKind::Wire, true},
      {"|RECORD=27|LocationCount=2|X1=1|X01_Frac=5|Y1=2|X2=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=27|LocationCount=2|X1=1|X1_Frac=100000|Y1=2|X2=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=27|LocationCount=2|X1=1|X_Frac=5|Y1=2|X2=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=6|OwnerIndex=3|IsNotAccesible=T|LocationCount=2|X1=1|X1_Frac=5|Y1=2|X2=3|Y2=4", SchRecordKind::Polyline,
       true},
      {"|RECORD=6|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4|AreaColor=5", SchRecordKind::Polyline, false},
      {"|RECORD=29|Location.X=1|Location.X_Frac=5|Location.Y_Frac=7", SchRecordKind::Junction, true},
  };
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    for (const std::size_t i : order) {
      const RawFields fields = held_test_fields(cases[i].payload);
      EXPECT_EQ(read_fields_write_back_as_kept(fields, cases[i].kind), cases[i].kept) << cases[i].payload;
    }
    std::shuffle(order.begin(), order.end(), random);
  }
}

// Fields that passed the check, read again as a record held since is read for its writing, give
// the reading the check gave them: the same form for each field and the same owner, whatever
// records of other layouts were read in between.
TEST(WrittenBackFields, FieldsReadAgainGiveTheReadingOfTheirCheck) {
  std::size_t taken = 0;
  for (const WrittenBackKindCase& kind_case : written_back_kind_cases()) {
    const auto kind = record_kind_from_number(std::stoul(kind_case.record));
    ASSERT_TRUE(kind.has_value()) << kind_case.record;
    std::vector<RawFields> passed;
    std::vector<WrittenBackReading> readings;
    for (const std::string& text : written_back_sample_records(kind_case)) {
      RawFields fields = held_test_fields(text);
      WrittenBackReading reading;
      if (!read_fields_write_back_as_kept(fields, *kind, reading)) continue;
      passed.push_back(std::move(fields));
      readings.push_back(std::move(reading));
    }
    // Read again last to first, so that each finds the keys of records laid out otherwise.
    for (std::size_t i = passed.size(); i-- > 0;) {
      WrittenBackReading again;
      const std::string text = written_back_field_list(passed[i]);
      ASSERT_TRUE(read_written_back_fields_again(passed[i], *kind, again)) << text;
      EXPECT_TRUE(std::ranges::equal(again.forms(), readings[i].forms())) << text;
      EXPECT_EQ(again.owner_index(), readings[i].owner_index()) << text;
    }
    taken += passed.size();
  }
  EXPECT_GT(taken, 300u);
}

}  // namespace
}  // namespace norvex::sch
