/*
 * Checks the dispatch from raw field maps to typed records and back to framed bytes. Input takes
 * one of two routes: key and value pairs go through the short `parse` helper, or payloads are
 * framed into a stream and split again, which gives the fields stored bytes to be compared with
 * later. The typed record keeps its field map as stored, and the write path is held to that: an
 * unchanged record must come back byte for byte, while an edited one must be written from its
 * typed fields. Refusals are compared by their structured text or by error alternative and field
 * name, so a change of wording or of check order shows up here.
 */
#include "sch/typed_record/record_dispatch.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using namespace std::string_literals;

// Goes through the entry point that folds twins and trims values, so cases may hold padded values
// and twin keys. Cases that compare stored bytes frame a stream instead of using this.
SchResult<SchRecord> parse(FieldList pairs) { return parse_schematic_record(RawFields::from_pairs(std::move(pairs))); }

TEST(RecordDispatch, TypesRecordsByTheirNumber) {
  // One RECORD number can lead to two variants. For 17 the flag IsCrossSheetConnector decides:
  // "TRUE", "t", "1" and "T" count as set, while "F" and "yes" leave a PowerPort. The padded " 2 "
  // must still reach Pin.
  struct Case {
    FieldList fields;
    SchRecordVariant variant;
  };
  const Case cases[] = {
      {{{"RECORD", " 2 "}}, SchRecordVariant::Pin},
      {{{"RECORD", "17"}, {"IsCrossSheetConnector", "TRUE"}}, SchRecordVariant::CrossSheetConnector},
      {{{"RECORD", "17"}, {"IsCrossSheetConnector", "t"}}, SchRecordVariant::CrossSheetConnector},
      {{{"RECORD", "17"}, {"IsCrossSheetConnector", "1"}}, SchRecordVariant::CrossSheetConnector},
      {{{"RECORD", "17"}, {"IsCrossSheetConnector", "F"}}, SchRecordVariant::PowerPort},
      {{{"RECORD", "17"}, {"IsCrossSheetConnector", "yes"}}, SchRecordVariant::PowerPort},
      {{{"RECORD", "226"}}, SchRecordVariant::Hyperlink},
      {{{"RECORD", "48"}}, SchRecordVariant::ImplParams},
      {{{"RECORD", "217"}}, SchRecordVariant::HarnessType},
      {{{"RECORD", "31"}}, SchRecordVariant::Sheet},
  };
  for (const Case& c : cases) {
    auto record = parse(c.fields);
    ASSERT_TRUE(record) << record.error().structured();
    EXPECT_EQ(record->variant(), c.variant);
  }
  // The variant chosen by the flag doesn't alter the number: a CrossSheetConnector still reports
  // 17, the number it was read with.
  EXPECT_EQ(parse({{"RECORD", "17"}, {"IsCrossSheetConnector", "T"}})->record_number(), 17);
}

TEST(RecordDispatch, RefusesHeaderUnknownAndOutOfRange) {
  // A missing RECORD and one that isn't a number, "abc", get the same refusal as the file header,
  // not an error about a bad number. A number in range that has no kind, 19, is an unknown type,
  // and 300 is malformed because it is above 255. These are three different error alternatives, so
  // callers can tell them apart.
  const std::string header =
      R"(InvalidValue { operation: "schematic-record-dispatch", field: "RECORD", reason: "cannot parse FileHeader through SchRecord; use the context-bound Header model" })";
  EXPECT_EQ(parse({}).error().structured(), header);
  EXPECT_EQ(parse({{"RECORD", "abc"}}).error().structured(), header);
  EXPECT_EQ(parse({{"RECORD", "19"}}).error().structured(),
            "UnknownRecordType { record_id: 19, stream: None, record_index: None, byte_offset: None }");
  EXPECT_EQ(parse({{"RECORD", "300"}}).error().structured(),
            R"(MalformedRecord { stream: "record", record_index: 0, byte_offset: 0, reason: "RECORD 300 is outside 0 to 255" })");
}

TEST(RecordDispatch, TwinsAreFoldedForTheParserAndKeptAsStored) {
  // The parser sees the twin's value with its escaped bar restored; the kept map is as stored.
  RawFields fields = RawFields::from_pairs({{"RECORD", "4"}, {"Text", "a?"}, {"%UTF8%Text", "a\xC2\xA6\xCE\xA9"}});
  // The map is passed as an lvalue and so copied into the by-value parameter, which leaves
  // `fields` intact for the comparison below.
  auto record = parse_schematic_record(fields);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->common().kept_fields.fields(), fields.fields());

  // With only the twin stored, folding has to supply a plain Name for the parser. That supplied
  // field must not remain in the kept map, or writing the record back would add a key that was
  // never read.
  auto only_twin = parse({{"RECORD", "4"}, {"%UTF8%Name", "x"}});
  ASSERT_TRUE(only_twin);
  EXPECT_FALSE(only_twin->common().kept_fields.contains("Name"));
  EXPECT_EQ(only_twin->common().kept_fields.get("%UTF8%Name"), "x");
}

TEST(RecordDispatch, TrimmedValuesAreKeptAsStored) {
  // The line colour is read from the trimmed value, yet the kept map must give back " 5 " with its
  // blanks, since an unchanged record is written from it.
  auto record = parse({{"RECORD", "27"}, {"Color", " 5 "}});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->variant(), SchRecordVariant::Wire);
  EXPECT_EQ(record->common().kept_fields.get("Color"), " 5 ");
  // Nothing is trimmed when a value mentions the twin prefix.
  RawFields odd = trim_field_values(RawFields::from_pairs({{"A", " x "}, {"B", "%UTF8%"}}));
  EXPECT_EQ(odd.get("A"), " x ");
  // Trimming takes more than ASCII blanks: the multi-byte character in front of "x" goes along
  // with the trailing space.
  EXPECT_EQ(trim_field_values(RawFields::from_pairs({{"A", "\xE3\x80\x80x "}})).get("A"), "x");
}

TEST(RecordDispatch, UnchangedRecordsSerializeToTheirStoredBytes) {
  using norvex::testing::framed_text_record;
  // The payloads hold what a rewrite would easily lose: a twin placed before its plain field,
  // empty segments between bars, a byte above 0x7F in the plain text, and blanks around a key and
  // its values. Output is gathered over all three records and compared with the whole stream, so
  // order and framing count too.
  const std::string stream = framed_text_record("|RECORD=4|%UTF8%Text=\xC3\xA4|||Text=\xE4| Pad = x ") +
                             framed_text_record("|RECORD=1|UniqueID=AB") + framed_text_record("|RECORD=27| LineWidth = 1 ");
  auto raw = parse_raw_record_stream(stream);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    auto record = parse_schematic_record(std::get<RawFields>(std::move(raw[i])));
    ASSERT_TRUE(record) << record.error().structured();
    auto fields = serialize_schematic_record(*record);
    ASSERT_TRUE(fields);
    out += encode_raw_record(RawRecord(std::move(*fields)), i).value();
  }
  EXPECT_EQ(out, stream);
}

// Appending a record frames exactly what serializing it gives: records held as read (edited or
// not) and records typed at once.
TEST(RecordDispatch, AppendingFramesWhatSerializingGives) {
  using norvex::testing::framed_text_record;
  // The first two payloads hold ordinary fields, and the third has an untrimmed value and an
  // unknown key, so that appending is tried with fields of different shapes.
  // `serialize_schematic_record` followed by `encode_raw_record` is the yardstick for both the
  // edited and the unedited pass.
  const std::string stream = framed_text_record("|RECORD=4|OwnerIndex=3|Location.X=10|Text=held|UniqueID=ABCDEFGH") +
                             framed_text_record("|RECORD=27|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4") +
                             framed_text_record("|RECORD=4|Text= untrimmed |Unknown=1");
  auto raw = parse_raw_record_stream(stream);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    for (const bool edit : {false, true}) {
      // The raw record is copied here, not moved, because the second pass over `edit` parses the
      // same element again.
      auto record = parse_schematic_record(std::get<RawFields>(raw[i]));
      ASSERT_TRUE(record) << record.error().structured();
      // Changing a common field makes the stored fields out of date: the first record goes from
      // owner 3 to 8. Appending must then frame the new value and not take the shortcut of framing
      // the held fields.
      if (edit) record->common_mut().owner_index += 5;
      const auto serialized = serialize_schematic_record(*record);
      ASSERT_TRUE(serialized) << i;
      // Starting from text that is already there shows that appending adds to the end of `out` and
      // doesn't replace it.
      std::string appended = "before";
      ASSERT_TRUE(append_schematic_record(appended, *record, i)) << i;
      EXPECT_EQ(appended, "before" + encode_raw_record(RawRecord(*serialized), i).value()) << i << " " << edit;
    }
  }
}

TEST(RecordDispatch, AnchorPointsMustFitTheirFields) {
  struct Case {
    AnchorPoints points;
    const char* field;  // nullptr when the points fit
  };
  // Parts stand in the order X whole, X fraction, Y whole, Y fraction. The limits themselves fit,
  // and one step past them fails: -32768 is accepted for a whole Y and -32769 is not. In the last
  // case both points are bad and Location.X is named, because Location is checked before Corner
  // and the first misfit ends the check.
  const Case cases[] = {
      {{PointParts{32767, 2147483647, -32768, -2147483648LL}, PointParts{}}, nullptr},
      {{PointParts{40000, 0, 0, 0}, std::nullopt}, "Location.X"},
      {{PointParts{0, 2147483648LL, 0, 0}, std::nullopt}, "Location.X_Frac"},
      {{PointParts{0, 0, -32769, 0}, std::nullopt}, "Location.Y"},
      {{PointParts{}, PointParts{0, 0, 0, -2147483649LL}}, "Corner.Y_Frac"},
      {{PointParts{40000, 0, 0, 0}, PointParts{40000, 0, 0, 0}}, "Location.X"},
  };
  for (const Case& c : cases) {
    const auto result = check_anchor_points(c.points);
    // A case that fits has no error to look into, so it must leave the loop before
    // `result.error()` is reached.
    if (c.field == nullptr) {
      EXPECT_TRUE(result);
      continue;
    }
    ASSERT_FALSE(result) << c.field;
    const auto& e = std::get<SchError::InvalidValue>(result.error().kind);
    EXPECT_EQ(e.operation, "parse-geometry-record");
    EXPECT_EQ(e.field, c.field);
  }
  // The empty braces give no Corner at all, so the reason comes from the Location whole part,
  // 40000, which is above 32767.
  EXPECT_EQ(std::get<SchError::InvalidValue>(check_anchor_points({PointParts{40000, 0, 0, 0}, {}}).error().kind).reason,
            "coordinate whole part must fit a signed 16-bit Param field");
}

TEST(RecordDispatch, CopiesKeepVariantAndIdentity) {
  // This number needs its flag to be told from a PowerPort, so it shows that a clone carries the
  // chosen variant along with the common fields.
  auto record = parse({{"RECORD", "17"}, {"IsCrossSheetConnector", "T"}, {"UniqueID", "QWERTYUI"}});
  ASSERT_TRUE(record);
  const SchRecord copy = record->clone();
  EXPECT_EQ(copy.variant(), SchRecordVariant::CrossSheetConnector);
  EXPECT_EQ(copy.common().unique_id, "QWERTYUI");
  auto component = parse({{"RECORD", "1"}, {"OwnerIndex", "3"}});
  // The edit goes to the clone, which becomes 9, and the source must still say 3: a clone may
  // share nothing that a later edit could change in both.
  SchRecord other = component->clone();
  other.common_mut().owner_index = 9;
  EXPECT_EQ(component->common().owner_index, 3);
}

// Records read from one stream as a reader reads them, so that their fields know their stored
// bytes.
std::vector<SchRecord> dispatch_records_read_from(const std::vector<std::string>& payloads) {
  std::string stream;
  for (const std::string& payload : payloads) stream += norvex::testing::framed_text_record(payload);
  std::vector<SchRecord> records;
  // The returned container lives until the loop ends, so its elements can be bound by reference
  // and moved from one at a time.
  for (RawRecord& raw : parse_raw_record_stream(stream)) {
    auto record = parse_schematic_record(std::get<RawFields>(std::move(raw)));
    // ASSERT_TRUE can't be used in a function that returns a value. A payload that fails to parse
    // is reported and left out, so the result may be shorter than `payloads`; callers check the
    // size before they pair the two by index.
    EXPECT_TRUE(record) << record.error().structured();
    if (record) records.push_back(std::move(*record));
  }
  return records;
}

// The record as written and framed, or the error's text.
std::string dispatch_written_bytes(const SchRecord& record) {
  auto fields = serialize_schematic_record(record);
  // The failure is returned as text so that the caller's EXPECT_EQ prints the reason beside the
  // expected bytes.
  if (!fields) return "failed: " + fields.error().structured();
  return encode_raw_record(RawRecord(std::move(*fields)), 0).value();
}

// The twin-read texts of a text kind and its identifier, each as value, value as read and the
// presence of the twin and the plain field.
std::string twin_read_texts(const SchRecord& record) {
  using V = SchRecordVariant;
  std::string out;
  // Each text becomes "name=value/value as read/flags", where "u" marks a twin and "p" a plain
  // field, with "-" for one that is absent. A plain Name of A gives "Name=A/A/-p ", and a text
  // with neither field gives "URL=//-- ".
  const auto add = [&](std::string_view name, std::string_view value, std::string_view as_read, bool utf8, bool plain) {
    out += fmt::format("{}={}/{}/{}{} ", name, value, as_read, utf8 ? "u" : "-", plain ? "p" : "-");
  };
  const auto add_text = [&](std::string_view name, const auto& text) {
    // Text fields come in two shapes: TrackedText holds the value as read in a member beside the
    // value, while for the others the value itself answers `as_read()`. The branch is chosen at
    // compile time, since neither member exists on both shapes.
    if constexpr (std::is_same_v<std::decay_t<decltype(text)>, TrackedText>) {
      add(name, text.value, text.value_as_read, text.utf8_present, text.plain_present);
    } else {
      add(name, text.value, text.value.as_read(), text.utf8_present, text.plain_present);
    }
  };
  if (const auto* label = record.get_if<V::Label>()) {
    add_text("Text", label->text);
    add_text("URL", label->url);
  } else if (const auto* link = record.get_if<V::Hyperlink>()) {
    add_text("Text", link->text);
    add_text("URL", link->url);
  } else if (const auto* parameter = record.get_if<V::Parameter>()) {
    add_text("Name", parameter->name);
    add_text("Text", parameter->text);
    add_text("Description", parameter->rare().description);
  } else if (const auto* designator = record.get_if<V::Designator>()) {
    add_text("Name", designator->name);
    add_text("Text", designator->text);
  } else if (const auto* pin = record.get_if<V::Pin>()) {
    add_text("Name", pin->name);
    add_text("SwapIDPart", pin->swap_id_part);
  }
  // A kind outside the chain above adds no texts, so a Wire gives just "UniqueID=none".
  return out + "UniqueID=" + record.common().unique_id.value_or("none");
}

TEST(RecordDispatch, TwinsReadInPlaceReadAsFolded) {
  // Text kinds whose twins are all of texts they read through the twin-preferring reader, beside
  // their plain fields, are read without folding; the others are folded. Either way the kind
  // reads what it reads from the folded fields, and keeps the fields as stored.
  struct Case {
    std::string payload;
    std::string texts;
  };
  // The flags describe the fields the parser saw, not the payload: a twin stored alone still gives
  // "up", because folding supplied the plain field. Value and value as read part ways in the
  // Designator case, where the value drops the "\b" that the text as read keeps. The literals
  // split before "d" are needed because a hex escape takes as many hex digits as follow it, so
  // "\xA9d" would be one escape.
  const Case cases[] = {
      {"|RECORD=4|%UTF8%Text=\xCE\xA9|Text=?", "Text=\xCE\xA9/\xCE\xA9/up URL=//-- UniqueID=none"},
      // An escaped bar in the twin, and a twin URL.
      {"|RECORD=4|Text=a?|%UTF8%Text=a\xC2\xA6\xCE\xA9|URL=u|%UTF8%URL=\xCE\xA9u",
       "Text=a|\xCE\xA9/a|\xCE\xA9/up URL=\xCE\xA9u/\xCE\xA9u/up UniqueID=none"},
      // A twin's key in another case still finds its plain field.
      {"|RECORD=226|%UTF8%url=\xCE\xA9|URL=x", "Text=//-- URL=\xCE\xA9/\xCE\xA9/up UniqueID=none"},
      // The last of repeated twins wins.
      {"|RECORD=4|Text=?|%UTF8%Text=a|%UTF8%Text=b", "Text=b/b/up URL=//-- UniqueID=none"},
      // A twin keeps every value untrimmed.
      {"|RECORD=41|Name= N |%UTF8%Name=\xCE\xA9 |Text= 10k |Description=d|%UTF8%Description=\xCE\xA9" "d",
       "Name=\xCE\xA9 /\xCE\xA9 /up Text= 10k / 10k /-p Description=\xCE\xA9" "d/\xCE\xA9" "d/up UniqueID=none"},
      {"|RECORD=34|Name=Designator|Text=R?|%UTF8%Text=R\b\xCE\xA9|UniqueID=AB",
       "Name=Designator/Designator/-p Text=R\xCE\xA9/R\b\xCE\xA9/up UniqueID=AB"},
      // Folded: a twin without its plain field, a twin of a key read otherwise, a twin of a kind
      // without such keys.
      {"|RECORD=4|%UTF8%Text=\xCE\xA9", "Text=\xCE\xA9/\xCE\xA9/up URL=//-- UniqueID=none"},
      {"|RECORD=4|Text=?|%UTF8%Text=\xCE\xA9|UniqueID=A?|%UTF8%UniqueID=A\xCE\xA9",
       "Text=\xCE\xA9/\xCE\xA9/up URL=//-- UniqueID=A\xCE\xA9"},
      {"|RECORD=27|%UTF8%Text=\xCE\xA9|Text=?|Color= 5 ", "UniqueID=none"},
      // Pins read their part swap id through its twin: a pin of the common keys, one of others,
      // an escaped bar and untrimmed values; a twin of a name, which the pin reads otherwise, and
      // a twin without its plain field are folded.
      {"|RECORD=2|OwnerIndex=1|Name=A|SwapIDPart=?|%UTF8%SwapIDPart=\xCE\xA9|UniqueID=P",
       "Name=A/A/-p SwapIDPart=\xCE\xA9/\xCE\xA9/up UniqueID=P"},
      {"|RECORD=2|Name=A |SwapIdPin=s|SwapIDPart=?|%UTF8%SwapIDPart=a\xC2\xA6\xCE\xA9 ",
       "Name=A /A /-p SwapIDPart=a|\xCE\xA9 /a|\xCE\xA9 /up UniqueID=none"},
      {"|RECORD=2|Name=?|%UTF8%Name=\xCE\xA9|SwapIDPart=?|%UTF8%SwapIDPart=\xCE\xA9",
       "Name=\xCE\xA9/\xCE\xA9/up SwapIDPart=\xCE\xA9/\xCE\xA9/up UniqueID=none"},
      {"|RECORD=2|Name=A|%UTF8%SwapIDPart=\xCE\xA9", "Name=A/A/-p SwapIDPart=\xCE\xA9/\xCE\xA9/up UniqueID=none"},
  };
  for (const Case& c : cases) {
    const std::string stream = norvex::testing::framed_text_record(c.payload);
    auto raw = parse_raw_record_stream(stream);
    ASSERT_EQ(raw.size(), 1u);
    // This copy is the yardstick for the kept map. The call below gets its own copy, so whatever
    // dispatch does to the map while reading can't reach this one.
    const RawFields fields = std::get<RawFields>(raw[0]);
    auto record = parse_schematic_record(fields);
    ASSERT_TRUE(record) << c.payload << record.error().structured();
    EXPECT_EQ(twin_read_texts(*record), c.texts) << c.payload;
    // Equal fields alone wouldn't be enough: the source bytes and the answer of `matches_source`
    // must also be as before parsing, so that the folded path leaves no trace in what the record
    // keeps.
    EXPECT_TRUE(record->common().kept_fields.same_fields(fields)) << c.payload;
    EXPECT_EQ(record->common().kept_fields.source_bytes(), fields.source_bytes()) << c.payload;
    EXPECT_EQ(record->common().kept_fields.matches_source(), fields.matches_source()) << c.payload;

    // Folds by hand and calls the kind's parser directly, past the step that chooses between
    // reading in place and folding. The expected texts are the same as above, so the two ways of
    // reading are held to one result. The trim mark is set first because a map with twins keeps
    // its values untrimmed.
    RawFields folded = fields.with_twins_folded();
    folded.mark_trim_settled();
    auto from_folded = parse_record_by_kind(std::move(folded));
    ASSERT_TRUE(from_folded) << c.payload;
    EXPECT_EQ(twin_read_texts(*from_folded), c.texts) << c.payload;
  }
  // Both read the same error.
  for (const char* payload : {"|RECORD=4|%UTF8%Text=\xCE\xA9|Text=?|Orientation=9", "|RECORD=4|%UTF8%Text=x|Orientation=9"}) {
    // The first payload has a plain field beside its twin and is read in place; the second has
    // none and is folded. Orientation 9 is refused in both, with the same text as for a record
    // without a twin. The indexed element belongs to a temporary, which is fine because it is
    // copied into the parameter within the same expression.
    auto record = parse_schematic_record(std::get<RawFields>(parse_raw_record_stream(norvex::testing::framed_text_record(payload))[0]));
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error().structured(), parse({{"RECORD", "4"}, {"Orientation", "9"}}).error().structured());
  }
}

TEST(RecordDispatch, UnchangedRecordsWriteWhatTheirKindsWriterWrites) {
  // Order matters: the final loop takes the first four as payloads that come back as their stored
  // bytes. The later four are held only to agreement between the two writers, so a new payload of
  // the plain sort belongs among the first four, with the loop bound raised to match.
  const std::vector<std::string> payloads{
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Name=A1|Designator=1|Electrical=4|PinLength=30|Location.X=100",
      "|RECORD=27|OwnerPartId=-1|LineWidth=1|Color=8388608|LocationCount=2|X1=10|Y1=20|X2=30|Y2=40",
      "|RECORD=41|OwnerIndex=2|Name=Value|Text=10k|IsHidden=T|ReadOnlyState=0|Location.X=5",
      "|RECORD=1|LibReference=R|PartCount=2|CurrentPartId=1|UniqueID=ABCDEFGH",
      // Fields some writers write otherwise than they were stored.
      "|RECORD=14|Location.X= 10|Corner.X=+5|LineWidth=1",
      "|RECORD=27|LocationCount=1|X1=10|Y1=20|Location.X=3",
      "|RECORD=41|Name=ProbeValueDisplay|Text=1",
      "|RECORD=4|%UTF8%Text=\xCE\xA9|Text=?|OwnerIndex=3",
  };
  const std::vector<SchRecord> records = dispatch_records_read_from(payloads);
  ASSERT_EQ(records.size(), payloads.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Reading and typing must not count as a change. If they did, both calls below would run the
    // kind's writer and the comparison would prove nothing about the kept fields.
    EXPECT_FALSE(records[i].may_have_changed()) << payloads[i];
    const auto written = serialize_schematic_record(records[i]);
    const auto rewritten = serialize_typed_fields(records[i]);
    ASSERT_TRUE(written && rewritten) << payloads[i];
    EXPECT_TRUE(written->same_fields(*rewritten)) << payloads[i] << "\n" << testing::text_of(*rewritten);
  }
  // The plain ones are their stored bytes.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(dispatch_written_bytes(records[i]), norvex::testing::framed_text_record(payloads[i]));
}

// Every access that can change a record read from a stream marks it, so that what it now holds
// is written and never its stored bytes.
TEST(RecordDispatch, EditsThroughEveryMutableAccessAreWritten) {
  using V = SchRecordVariant;
  // `payload` is read from a stream, `edit` changes the record through one kind of access, and
  // `written` is the full payload expected afterwards, including the order of its fields.
  struct Case {
    std::string payload;
    std::function<void(SchRecord&)> edit;
    std::string written;
  };
  const std::string pin = "|RECORD=2|OwnerIndex=1|Name=A1|Designator=1|PinLength=30|Location.X=100";
  const std::string wire = "|RECORD=27|LineWidth=1|Color=8|LocationCount=2|X1=10|Y1=20|X2=30|Y2=40";
  const std::string parameter = "|RECORD=41|OwnerIndex=2|Name=Value|Text=10k|Location.X=5";
  // An edited value of the kind stays in its place, as Name=B2 and X2=50 do, whereas a changed
  // OwnerIndex leaves its place and is written last. Clearing the ownership removes the field
  // altogether. The lambdas use the `get_if` pointer unchecked because each payload fixes the
  // variant.
  const std::vector<Case> cases{
      {pin, [](SchRecord& r) { r.common_mut().owner_index = 7; }, "|RECORD=2|Name=A1|Designator=1|PinLength=30|Location.X=100|OwnerIndex=7"},
      {pin, [](SchRecord& r) { r.get_if<V::Pin>()->name.value = "B2"; }, "|RECORD=2|OwnerIndex=1|Name=B2|Designator=1|PinLength=30|Location.X=100"},
      {pin, [](SchRecord& r) { r.clear_ownership(); }, "|RECORD=2|Name=A1|Designator=1|PinLength=30|Location.X=100"},
      {wire, [](SchRecord& r) { r.get_if<V::Wire>()->vertices[1].x.whole = 50; }, "|RECORD=27|LineWidth=1|Color=8|LocationCount=2|X1=10|Y1=20|X2=50|Y2=40"},
      {parameter, [](SchRecord& r) { r.get_if<V::Parameter>()->text.value = "22k"; }, "|RECORD=41|OwnerIndex=2|Name=Value|Text=22k|Location.X=5"},
      // An edit made through one copy reaches the copies and moves made of it after.
      {parameter,
       [](SchRecord& r) {
         // The edit passes through copy construction, move construction and copy assignment in
         // turn. If one of them lost the mark or the typed fields, `r` would be written with its
         // stored "10k".
         SchRecord edited = r;
         edited.get_if<V::Parameter>()->text.value = "22k";
         SchRecord copied(edited);
         SchRecord moved(std::move(copied));
         r = moved;
       },
       "|RECORD=41|OwnerIndex=2|Name=Value|Text=22k|Location.X=5"},
      {parameter,
       [](SchRecord& r) {
         // Covers move assignment, this time with a common field: the target was unchanged before,
         // and must take over the changed state together with the value.
         SchRecord edited = r;
         edited.common_mut().owner_index = 4;
         r = std::move(edited);
       },
       "|RECORD=41|Name=Value|Text=10k|Location.X=5|OwnerIndex=4"},
  };
  for (const Case& c : cases) {
    std::vector<SchRecord> records = dispatch_records_read_from({c.payload});
    ASSERT_EQ(records.size(), 1u);
    SchRecord& record = records.front();
    // Before the edit the record must give its stored bytes. Without this, a payload that is
    // rewritten anyway could pass as an edit that was noticed.
    ASSERT_EQ(dispatch_written_bytes(record), norvex::testing::framed_text_record(c.payload));
    c.edit(record);
    EXPECT_TRUE(record.may_have_changed()) << c.written;
    EXPECT_EQ(dispatch_written_bytes(record), norvex::testing::framed_text_record(c.written)) << c.written;
  }
}

TEST(SheetKindGroup, ChoosesTheParserByRecordNumber) {
  // Asks for `kind()` where the other cases ask for `variant()`: number 39 must reach the Template
  // parser from the RECORD field alone.
  auto template_record = parse_schematic_record(RawFields::from_pairs({{"RECORD", "39"}}));
  ASSERT_TRUE(template_record.has_value());
  EXPECT_EQ(template_record->kind(), SchRecordKind::Template);
}

}  // namespace
}  // namespace norvex::sch
