/*
 * Checks the JSON text of schematic documents by building small compound files in memory, parsing
 * them and comparing what is rendered. The first tests look for exact pieces of text and exact
 * errors from the document held whole. The later ones send the same bytes down two roads through
 * json_dump_outcomes: the whole document parsed and then serialized, and the streams rendered
 * while they are read. The whole document is the reference there, so a change in what one road
 * shows must be matched in the other. Failures are compared as text too, which makes the wording
 * and numbers of an error part of what is held fixed.
 */
#include "core/testing_frames.hpp"
#include "sch/json/schdoc_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>

#include "core/testing_expected.hpp"
#include "platform/files.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::sch::json {
namespace {

using schdoc::testing::compound_file;
using schdoc::testing::warehouse;

// The path handed to the parser mixes both kinds of separator, so the tests that look at
// "Filename" also see that it is cut after the last one, whichever kind that is:
// "dir/sub\Board.SchDoc" gives "Board.SchDoc".
schdoc::SchDocument read(const std::map<std::string, std::string>& streams) {
  return norvex::testing::value_or_fail(schdoc::parse_named_schdoc_bytes(compound_file(streams), "dir/sub\\Board.SchDoc"));
}

TEST(SchDocJson, HeaderCountsAndRecordObjects) {
  // Four records in FileHeader take positions 0 to 3, so the net label that opens Additional gets
  // 4 and ObjectCount is 5. The two RECORD=17 lines differ in IsCrossSheetConnector=T, which moves
  // the second from the power port count to the connector count.
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31|FontIdCount=2|Size1=10|FontName1=Arial|Bold1=T|Underline1=T|Rotation1=90"
                                      "|Size2=8|FontName2=Courier",
                                      "|RECORD=17|OwnerIndex=0|Style=7", "|RECORD=17|OwnerIndex=0|IsCrossSheetConnector=T",
                                      "|RECORD=27|OwnerIndex=0|Count=123|Code=007|Width=1.5|Flag=T|ObjectIndex=9"})},
            {"Additional", warehouse({"|RECORD=25|OwnerIndex=0|Text=N\t1"})}});
  auto text = serialize_schdoc_json(document);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  EXPECT_NE(text->find(R"("Header": {
    "Filename": "Board.SchDoc",
    "ObjectCount": 5,)"),
            std::string::npos)
      << *text;
  // The wire sits at position 3 but carries ObjectIndex=9, and its own field wins. Its other
  // fields show how a value's form picks its JSON type: 123 becomes a number, 007 and 1.5 stay
  // strings because a number would not give back the same text, and T becomes true.
  for (const char* expected : {R"("PowerPortCount": 1,)", R"("CrossSheetConnectorCount": 1,)", R"("WireCount": 1,)",
                               R"("NetLabelCount": 1,)", R"("FontCount": 2,)",
                               R"("FontID": 1,
        "FontName": "Arial",
        "FontSize": 10,
        "Bold": true
      },)",
                               R"("ObjectType": "Wire",
      "ObjectIndex": 9,
      "OwnerIndex": 0,
      "Count": 123,
      "Code": "007",
      "Width": "1.5",
      "Flag": true)",
                               R"("ObjectType": "Net Label",
      "ObjectIndex": 4,)",
                               R"("Text": "N\t1")"}) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
  // The record's kind is shown as "ObjectType", so the raw key must not come out a second time
  // among the fields.
  EXPECT_EQ(text->find("\"RECORD\""), std::string::npos);
  // The font entry leaves out the underline even though Underline1=T was read. The quote after the
  // name keeps this search from matching a member called "Underline1".
  EXPECT_EQ(text->find("\"Underline\": true"), std::string::npos);
  EXPECT_EQ(text->back(), '}');
}

TEST(SchDocJson, TaggedFormAndItsLowerLimit) {
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31"})}});
  auto untagged = serialize_schdoc_json(document);
  ASSERT_TRUE(untagged.has_value());
  auto tagged = serialize_schdoc_json_tagged(document, document.limits.json_output_bytes);
  ASSERT_TRUE(tagged.has_value());
  // Wrapping moves the untagged document one level in: "Header" stands at four spaces here and at
  // two in the untagged text.
  EXPECT_TRUE(tagged->starts_with("{\n  \"schema\": \"norvex_tembly.schdoc.interop.a0\",\n  \"document\": {\n    \"Header\""));

  // The opening brace, the newline, the indented key and the quoted schema name come to 47 bytes,
  // so a limit of 40 is passed inside the schema name, before a byte of the document itself is
  // written.
  auto refused = serialize_schdoc_json_tagged(document, 40);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("resource: \"json_output_bytes\""), std::string::npos);
  EXPECT_NE(refused.error().structured().find("limit: 40,"), std::string::npos);

  // The document nests only a few levels, far fewer than 129, so the error comes from checking the
  // setting itself and not from a depth reached while writing. The limit is changed on a copy to
  // leave the first document as it was read.
  schdoc::SchDocument over = document;
  over.limits.json_recursion_depth = 129;
  auto invalid = serialize_schdoc_json(over);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_NE(invalid.error().structured().find("json_recursion_depth"), std::string::npos);
}

TEST(SchDocJson, IntegerOutOfRangeFailsTheRendering) {
  // The value is 2^63, one more than the largest signed 64-bit integer. Unlike 007 or 1.5 it is
  // not shown as a string instead: it has the form of a plain integer, so being out of range fails
  // the whole text.
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31|Big=9223372036854775808"})}});
  auto text = serialize_schdoc_json(document);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().structured(),
            "InvalidValue { operation: \"serialize schematic JSON\", field: \"numeric field\", reason: \"integer "
            "9223372036854775808 exceeds signed i64\" }");
}

TEST(SchDocJson, FieldsShowWhatEachRecordWritesBack) {
  // A sheet symbol writes its location as a number again; a net label keeps the text it read.
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=15|OwnerIndex=0|Location.X= 10|Location.Y=0010",
                                      "|RECORD=25|OwnerIndex=0|Location.X= 10|Text=A"})}});
  // An edited record shows its new value in the place of the old one.
  document.in(schdoc::Warehouse::FileHeader).records[2].common_mut().owner_index = 1;
  // Position 2 is the net label, the sheet being 0 and the sheet symbol 1. Its owner was read as 0
  // and is now 1, and the new number must stand where the old one stood, before Location.X.
  auto text = serialize_schdoc_json(document);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  // " 10" and "0010" both become the number 10 in the sheet symbol, while the net label shows the
  // string " 10" with its space. The second piece ends without a comma because the net label is
  // the last object.
  for (const char* expected : {R"("ObjectType": "Sheet Symbol",
      "ObjectIndex": 1,
      "OwnerIndex": 0,
      "Location.X": 10,
      "Location.Y": 10
    },)",
                               R"("ObjectType": "Net Label",
      "ObjectIndex": 2,
      "OwnerIndex": 1,
      "Location.X": " 10",
      "Text": "A"
    })"}) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
}

TEST(SchDocJson, OutputLimitRefusesTheFirstPieceBeyondIt) {
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=25|Text=abcdefgh"})}});
  auto whole = serialize_schdoc_json_tagged(document, document.limits.json_output_bytes);
  ASSERT_TRUE(whole.has_value()) << whole.error().structured();
  // The limit is inclusive: a text of exactly that many bytes is still given, and it is the same
  // text as under the larger limit.
  EXPECT_EQ(serialize_schdoc_json_tagged(document, whole->size()).value(), *whole);
  // The text of a value goes out as one piece, so a limit inside it reports where it ends.
  const std::uint64_t text_at = whole->find("abcdefgh");
  struct Case {
    std::uint64_t limit;
    std::uint64_t actual;
  };
  // With one byte too few, the last piece is refused and the size reported is that of the whole
  // text. A limit three bytes into the eight of "abcdefgh" reports text_at + 8, the end of the
  // value. With a limit of 0 the opening brace is refused, so the size is 1.
  for (const Case& c : {Case{whole->size() - 1, whole->size()}, Case{text_at + 3, text_at + 8}, Case{0, 1}}) {
    auto refused = serialize_schdoc_json_tagged(document, c.limit);
    ASSERT_FALSE(refused.has_value()) << c.limit;
    EXPECT_EQ(refused.error().structured(),
              fmt::format("LimitExceeded {{ resource: \"json_output_bytes\", actual: {}, limit: {}, stream: None, "
                          "record_index: None, byte_offset: None }}",
                          c.actual, c.limit));
  }
}

// A record unchanged since it was read is shown from the fields it keeps: it must show what
// writing it back shows, whole or cut short by the output limit anywhere, with the same error.
TEST(SchDocJson, UnchangedRecordsShowWhatWritingThemBackShows) {
  const std::map<std::string, std::string> streams{
      {"FileHeader",
       warehouse({std::string(schdoc::testing::kSheet), "|RECORD=1|Location.X=10|LibReference=R|CURRENTPARTID=2|PartCount=2",
                  "|RECORD=2|OwnerIndex=1|Name=A|PinLength=10", "|RECORD=41|OwnerIndex=1|Text=10k|Name=Value",
                  "|RECORD=25|OwnerIndex=0|Location.X=10|Text=say \"hi\"", "|RECORD=25|Location.X= 10|Text=\xe9",
                  "|RECORD=27|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0", "|RECORD=13|LineWidth=+1",
                  "|RECORD=17|Text=GND|Style=2|IsCrossSheetConnector=T", "|RECORD=12|Radius=5|EndAngle=360.000"})}};
  // As read, the records the reader holds as their fields among them, and the same typed, as a
  // reader of their values holds them; all still unchanged.
  const schdoc::SchDocument as_read = read(streams);
  schdoc::SchDocument typed = read(streams);
  for (SchRecord& record : typed.in(schdoc::Warehouse::FileHeader).records) record.hold_typed();
  // The same records, each marked as possibly changed, are written back to be shown.
  schdoc::SchDocument marked = read(streams);
  for (SchRecord& record : marked.in(schdoc::Warehouse::FileHeader).records) record.common_mut();
  // Folds a result into one string so that a text and an error can be compared with the same
  // check. The two cannot be confused, since a JSON text here opens with a brace.
  const auto text_or_error = [](const SchResult<std::string>& text) {
    return text ? *text : "error: " + text.error().structured();
  };
  // Its size bounds the loop below, so it is rendered first under the document's own limit.
  const auto whole = serialize_schdoc_json_tagged(marked, marked.limits.json_output_bytes);
  ASSERT_TRUE(whole.has_value()) << whole.error().structured();
  for (const schdoc::SchDocument* unchanged : std::initializer_list<const schdoc::SchDocument*>{&as_read, &typed}) {
    // Every length from 0 to the full size is tried: the last gives the text and the ones before
    // it give an error. Since the error reports the size reached, the two ways must agree not just
    // on the bytes but on how they are split into pieces. Writing a value in two pieces on one
    // side would already show here.
    for (std::uint64_t limit = 0; limit <= whole->size(); ++limit) {
      EXPECT_EQ(text_or_error(serialize_schdoc_json_tagged(*unchanged, limit)),
                text_or_error(serialize_schdoc_json_tagged(marked, limit)))
          << limit;
    }
    EXPECT_EQ(text_or_error(serialize_schdoc_json(*unchanged)), text_or_error(serialize_schdoc_json(marked)));
  }
}

TEST(SchDocJson, ARefusedValueOutranksTheLimits) {
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=25|Text=a", "|RECORD=25|Big=9223372036854775808"})}});
  // Ten bytes are used up inside the schema name, long before the record at position 2, yet the
  // error names that record's value. Rendering therefore cannot simply stop with the limit's error
  // at the first piece that does not fit; the values after it still have to be looked at.
  auto refused = serialize_schdoc_json_tagged(document, 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("InvalidValue"), std::string::npos) << refused.error().structured();

  // The same order holds for a setting that is out of range: it is reported ahead of the output
  // limit, which this small document also passes.
  schdoc::SchDocument small = read({{"FileHeader", warehouse({"|RECORD=31"})}});
  small.limits.json_recursion_depth = 129;
  auto invalid = serialize_schdoc_json_tagged(small, 10);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_NE(invalid.error().structured().find("json_recursion_depth"), std::string::npos);
}

// What the document read whole gives, text or error, beside what json-dump's road gives and
// whether its one pass gave it.
struct JsonDumpOutcome {
  // Either the JSON text or the error's text after "error: ". The callers tell success from
  // failure by that prefix.
  std::string reference;
  // Has the same form as the reference, but stays empty when the streams could not be taken from
  // the file at all.
  std::string streamed;
  bool in_one_pass = false;
};

// Runs one file down both roads and records what came out, leaving the comparison to the caller.
// It makes one check itself: where the single pass gives a text, the full road must give that same
// text.
JsonDumpOutcome json_dump_outcomes(const std::string& bytes, bool tagged) {
  const auto text_or_error = [](const SchResult<std::string>& text) {
    return text ? *text : "error: " + text.error().structured();
  };
  JsonDumpOutcome out;
  auto document = schdoc::parse_schdoc_bytes(bytes);
  out.reference = !document ? "error: " + document.error().structured()
                  : tagged  ? text_or_error(serialize_schdoc_json_tagged(*document, document->limits.json_output_bytes))
                            : text_or_error(serialize_schdoc_json(*document));
  auto streams = schdoc::parse_schdoc_streams(bytes);
  // The reference always holds some text by now, so the empty string left in `streamed` cannot
  // equal it, and a caller comparing the two fails instead of passing unnoticed.
  if (!streams) return out;
  // This call only borrows the streams and so has to come before the next one, which takes them by
  // move.
  const auto one_pass = render_schdoc_streams_json_in_one_pass(*streams, tagged);
  out.in_one_pass = one_pass.has_value();
  auto streamed = render_schdoc_streams_json(std::move(*streams), tagged);
  out.streamed = streamed ? std::string(streamed->text()) : "error: " + streamed.error().structured();
  if (one_pass) {
    EXPECT_EQ(one_pass->text(), out.streamed);
  }
  return out;
}

// json-dump renders each record as soon as it is read; it must print what the document read
// whole prints, and fail where that fails, with the same error.
TEST(SchDocJson, RenderingWhileReadingGivesWhatTheWholeDocumentGives) {
  const std::string sheet(schdoc::testing::kSheet);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  const std::string storage =
      encode_auxiliary_stream("Icon storage", std::vector<AuxiliaryRow>{{"logo.png", png, std::nullopt}}).value();
  // The same with the picture's row framed too short to hold a name: the row follows the
  // header record, whose length leads the stream.
  std::string broken_storage = storage;
  // The stream opens with the header record's four-byte length, of which just the lowest byte is
  // read. That is enough while the header is shorter than 256 bytes; the cast keeps a byte of 128
  // or more from turning negative.
  const std::size_t row = 4 + static_cast<std::uint8_t>(storage[0]);
  // The explicit length of 4 matters, since the bytes contain zeros and a plain C string would end
  // at the first. Replacing four bytes by four leaves the rest of the stream in its place.
  broken_storage.replace(row, 4, std::string("\x02\x00\x00\x01", 4));
  // A sheet of many fonts, whose header and object come to several KiB.
  std::string many_fonts = "|RECORD=31|FontIdCount=100";
  // The numbers run from 1 to 100 to match FontIdCount=100, with {0} putting the same number in
  // both keys and in the name.
  for (int i = 1; i <= 100; ++i) many_fonts += fmt::format("|Size{0}=10|FontName{0}=Font number {0}", i);
  struct Case {
    const char* name;
    std::map<std::string, std::string> streams;
    // Stands for two expectations at once: the whole document gives an error, and the single pass
    // gives nothing.
    bool fails;
  };
  // Each entry pairs a name, shown when a check fails, with the streams of one file. Where two
  // things are wrong, the order of errors is what is tested: a value in FileHeader that cannot be
  // shown comes before a reading error in Additional, but the whole document is read before it is
  // rendered, so its reading error is the one both roads must report, although the streaming road
  // meets the other first.
  const std::vector<Case> cases{
      {"owners: placeholders, dropped records and renumbering",
       {{"FileHeader", warehouse({sheet, "|RECORD=4|OwnerIndex=0", "|RECORD=99", "|RECORD=1|OwnerIndex=0",
                                  "|RECORD=2|OwnerIndex=3", "|RECORD=4|OwnerIndex=-1", "|RECORD=13|OwnerIndex=9",
                                  "|RECORD=220", "|RECORD=41|OwnerIndex=5"})}},
       false},
      {"a sheet of many fonts", {{"FileHeader", warehouse({many_fonts, "|RECORD=4|OwnerIndex=0|Text=x"})}}, false},
      {"two sheets, the later one first", {{"FileHeader", warehouse({"|RECORD=31|Marker=first", "|RECORD=4", sheet})}}, false},
      {"an ignored sheet", {{"FileHeader", warehouse({"|RECORD=4", "|RECORD=31|IgnoreOnLoad=T|FontIdCount=0"})}}, false},
      {"no sheet", {{"FileHeader", warehouse({"|RECORD=4|OwnerIndex=0"})}}, false},
      {"Additional after FileHeader, with its own sheet slot",
       {{"FileHeader", warehouse({sheet, "|RECORD=1|OwnerIndex=0"})},
        {"Additional", warehouse({"|RECORD=31", "|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=1|OwnerIndexAdditionalList=T",
                                  "|RECORD=2|OwnerIndex=1|OwnerIndexAdditionalList=t", "|RECORD=17|IsCrossSheetConnector=T"})},
        {"ObjectDefinitions", warehouse({"|RECORD=1"})}},
       false},
      {"fields written back differently from how they were read",
       {{"FileHeader", warehouse({sheet, "|RECORD=15|OwnerIndex=0|Location.X= 10|Location.Y=0010|XSize=+5|Transparent=T",
                                  "|RECORD=25|OwnerIndex=0|Location.X= 10|Text=A", "|RECORD=27|X1=1|Location.X=4|LineWidth=+1",
                                  "|RECORD=4|%UTF8%Text=\xc3\xa9|Text=e", "|RECORD=1|CurrentPartID=2|LibReference=R"})}},
       false},
      {"records of the kinds shown from their kept fields, plain or changed when written",
       {{"FileHeader",
         warehouse({sheet, "|RECORD=1|OwnerIndex=0|Location.X=10|Location.Y=20|LibReference=R|CurrentPartId=1|UniqueID=ABCD",
                    "|RECORD=14|OwnerIndex=1|Location.X=-5|Location.Y=0|Corner.X=20|Corner.Y=30|IsSolid=T|Color=128",
                    "|RECORD=2|OwnerIndex=1|Location.X=10|Location.Y=20|PinLength=10|Name=A|Designator=1|Electrical=4",
                    "|RECORD=34|OwnerIndex=1|Location.X=1|Text=R1|Name=Designator|NotAutoPosition=T",
                    "|RECORD=41|OwnerIndex=1|Text=10k|Name=Value|IsHidden=T|ReadOnlyState=1",
                    "|RECORD=41|OwnerIndex=1|Text=10k|Name=ProbeValueDisplay",
                    "|RECORD=41|OwnerIndex=1|Text=x|Name=Value|IsHidden=F|IndexInSheet=-2",
                    "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0|Location.X=4",
                    "|RECORD=26|OwnerIndex=0|LocationCount=1|X1=0|Y1=0|LineWidth=+1",
                    "|RECORD=25|OwnerIndex=0|Location.X=010|Text=N|IsHidden=T",
                    "|RECORD=25|OwnerIndex=0|Text=\xe9|%UTF8%Text=\xc3\xa9", "|RECORD=25|OwnerIndex=0|Text=x|Text=y",
                    "|RECORD=25|OwnerIndex=0|TEXT=N|Location.X=32767|FontID=2", "|RECORD=1|OwnerIndex=0|CurrentPartID=2",
                    "|RECORD=1|OwnerIndex=0|LibReference=R|CURRENTPARTID=3|PartCount=4",
                    "|RECORD=8|OwnerIndex=1|Location.X=5|Radius=2|SecondaryRadius=2|Color=255|IsSolid=T",
                    "|RECORD=8|OwnerIndex=0|Radius=3|SecondaryRadius=3",
                    "|RECORD=12|OwnerIndex=1|Radius=5|Radius_Frac=73606|StartAngle=90.000|EndAngle=360.000",
                    "|RECORD=45|OwnerIndex=1|Description=Chip|ModelName=R0603|ModelType=PCBLIB|DatafileCount=1|"
                    "ModelDatafileEntity0=R0603|ModelDatafileKind0=PCBLib|IsCurrent=T|UniqueID=ABCDEFGH",
                    "|RECORD=45|OwnerIndex=1|ModelName=R0603|DatafileCount=1|UseComponentLibrary=T",
                    "|RECORD=17|OwnerIndex=0|Text=GND|ObjectDefinitionId=ABCD|ShowNetName=F|Style=4",
                    "|RECORD=41|OwnerIndex=1|Text=x|Name=Value|NotAllowLibrarySynchronize=T",
                    "|RECORD=41|OwnerIndex=1|Text=x|Name=Value|NOTALLOWLIBRARYSYNCHRONIZE=F",
                    "|RECORD=22|OwnerPartId=-1|Location.X=10|Orientation=1|Symbol=Thin Cross|IsActive=T|SuppressAll=F|"
                    "ConnectionPairsToSuppress=PNB_PNO"})}},
       false},
      {"records shown unparsed among parsed ones: owners, dropped owners and counts",
       {{"FileHeader",
         warehouse({"|RECORD=1|OwnerIndex=0|Location.X=1", "|RECORD=2|OwnerIndex=0|Name=A",
                    "|RECORD=41|OwnerIndex=1|Text=x|Name=Value", "|RECORD=14|OwnerIndex=0", "|RECORD=13|OwnerIndex=3",
                    "|RECORD=1|OwnerIndex=40", "|RECORD=2|OwnerIndex=5|Name=B", sheet, "|RECORD=17|OwnerIndex=0|Text=GND",
                    "|RECORD=17|OwnerIndex=0|Text=X|IsCrossSheetConnector=T", "|RECORD=25|OwnerIndex=0|Text= N"})},
        {"Additional", warehouse({"|RECORD=2|OwnerIndex=0|Name=C", "|RECORD=34|OwnerIndex=0|Text=U1",
                                  "|RECORD=31", "|RECORD=29|OwnerIndex=2", "|RECORD=41|OwnerIndex=0|OwnerIndexAdditionalList=T",
                                  "|RECORD=4|OwnerIndex=3|OwnerIndexAdditionalList=T"})}},
       false},
      {"records whose keys are in capitals, as older writers store them, or in small letters",
       {{"FileHeader",
         warehouse({sheet, "|RECORD=1|INDEXINSHEET=1|OWNERPARTID=-1|LOCATION.X=360|LIBREFERENCE=CC|UNIQUEID=XVQJ",
                    "|RECORD=2|OWNERINDEX=1|OWNERPARTID=1|PINLENGTH=30|LOCATION.X=390|NAME=RF_P|DESIGNATOR=37",
                    "|RECORD=41|OWNERINDEX=1|INDEXINSHEET=1|COLOR=8388608|ISHIDDEN=T|TEXT=*|NAME=CurrentTime",
                    "|RECORD=41|OWNERINDEX=1|TEXT=1|NAME=PROBEVALUEDISPLAY",
                    "|RECORD=27|INDEXINSHEET=121|LINEWIDTH=1|LOCATIONCOUNT=2|X1=680|Y1=420|X2=740|Y2=420|X1_FRAC=5",
                    "|record=25|ownerindex=0|location.x=5|text=N|%UTF8%text=N", "|RECORD=25|OwnerIndex=0|%utf8%Text=N",
                    "|RECORD=29|OWNERINDEX=0|LOCATION.X=010|SIZE=1", "|RECORD=1|CURRENTPARTID=2|LIBREFERENCE=R"})}},
       false},
      {"texts longer than the blocks they are copied in, texts with escapes, and texts at the stream's end",
       {{"FileHeader",
         warehouse({sheet, "|RECORD=41|OwnerIndex=1|Text=a value longer than sixteen bytes|Name=Value|UniqueID=ABCDEFGH",
                    "|RECORD=4|OwnerIndex=0|Text=say \"hi\" \\ there|Location.X=1",
                    "|RECORD=1|OwnerIndex=0|LibReference=A name of twenty-nine letters|IsMirrored=T",
                    "|RECORD=4|OwnerIndex=0|Location.X=12345"})}},
       false},
      {"a pin its writer refuses", {{"FileHeader", warehouse({sheet, "|RECORD=2|OwnerIndex=0|PinLength=40000"})}}, true},
      {"an embedded picture",
       {{"FileHeader", warehouse({sheet, "|RECORD=30|OwnerIndex=0|FileName=logo.png|EmbedImage=T"})},
        {"Storage", storage}},
       false},
      {"a record that cannot be shown", {{"FileHeader", warehouse({sheet, "|RECORD=25|Big=9223372036854775808"})}}, true},
      {"a plain record that cannot be shown",
       {{"FileHeader", warehouse({sheet, "|RECORD=25|OwnerIndex=0|Text=9223372036854775808"})}}, true},
      {"a reading error after a record that cannot be shown",
       {{"FileHeader", warehouse({sheet, "|RECORD=25|Big=9223372036854775808"})},
        {"Additional", warehouse({"|RECORD=1|OwnerPartDisplayMode=300"})}},
       true},
      {"a header checked after the records", {{"FileHeader", norvex::testing::framed_text_record("|HEADER=Other|Weight=2") + norvex::testing::framed_text_record("|RECORD=31") + norvex::testing::framed_text_record("|RECORD=4")}}, true},
      {"ObjectDefinitions that do not read",
       {{"FileHeader", warehouse({sheet})}, {"ObjectDefinitions", warehouse({"|RECORD=1|OwnerPartDisplayMode=300"})}},
       true},
      {"a font table that does not read", {{"FileHeader", warehouse({"|RECORD=31|FontIdCount=1000", "|RECORD=4"})}}, true},
      {"a Storage stream that does not read", {{"FileHeader", warehouse({sheet})}, {"Storage", broken_storage}}, true},
  };
  for (const Case& c : cases) {
    for (bool tagged : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tagged ? ", tagged" : ""));
      const auto outcome = json_dump_outcomes(compound_file(c.streams), tagged);
      EXPECT_EQ(outcome.reference.starts_with("error: "), c.fails) << outcome.reference;
      // Without this check a single pass that gave up on everything would go unnoticed, because
      // the full road would then read the document whole and still print the right text.
      EXPECT_EQ(outcome.in_one_pass, !c.fails);
      EXPECT_EQ(outcome.streamed, outcome.reference);
    }
  }
  // A real file from the source tree, found through a path set by the build, is run as well as the
  // built ones. The test stops if it cannot be read, since its bytes are dereferenced right after.
  const auto example = platform::read_file(std::string(NORVEX_SOURCE_DIR) + "/examples/Example.SchDoc");
  ASSERT_TRUE(example.has_value());
  for (bool tagged : {false, true}) {
    const auto outcome = json_dump_outcomes(*example, tagged);
    EXPECT_FALSE(outcome.reference.starts_with("error: ")) << outcome.reference;
    EXPECT_TRUE(outcome.in_one_pass);
    EXPECT_EQ(outcome.streamed, outcome.reference);
  }
}

// Each field text shows as the same value whether its record is shown from its fields unparsed
// (a parameter of the keys its writer keeps) or parsed and written (the same with one key more),
// on json-dump's road and from the document read whole.
TEST(SchDocJson, FieldTextsShowAsTheSameValuesOnEveryRoad) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // A number is shown as one when it is a plain decimal integer, up to both ends of the signed
  // 64-bit range; -0 loses its sign. A leading zero, a plus sign, a decimal point or a letter
  // makes it a string. Only capital T and F are booleans, so "t" and "TRUE" stay strings.
  for (const Case& c : std::initializer_list<Case>{{"T", "true"},
                                                   {"F", "false"},
                                                   {"t", "\"t\""},
                                                   {"TRUE", "\"TRUE\""},
                                                   {"123", "123"},
                                                   {"-5", "-5"},
                                                   {"0", "0"},
                                                   {"-0", "0"},
                                                   {"007", "\"007\""},
                                                   {"1.5", "\"1.5\""},
                                                   {"+5", "\"+5\""},
                                                   {"123456789012345678", "123456789012345678"},
                                                   {"9223372036854775807", "9223372036854775807"},
                                                   {"-9223372036854775808", "-9223372036854775808"},
                                                   {"10k", "\"10k\""},
                                                   {"a\"b\\c", "\"a\\\"b\\\\c\""}}) {
    // Both records go into the same document and differ by Odd=1 alone, so one rendering shows the
    // text on both paths.
    const std::string plain = std::string("|RECORD=41|OwnerIndex=0|Text=") + c.text + "|Name=Value";
    const std::string bytes = compound_file({{"FileHeader", warehouse({std::string(schdoc::testing::kSheet), plain,
                                                                       plain + "|Odd=1"})}});
    const auto outcome = json_dump_outcomes(bytes, false);
    ASSERT_TRUE(outcome.in_one_pass) << c.text << "\n" << outcome.reference;
    EXPECT_EQ(outcome.streamed, outcome.reference) << c.text;
    // The comma closes the value, so a longer number that begins with the same digits does not
    // match. It is there because Name follows Text in both records.
    const std::string member = std::string("\"Text\": ") + c.shown + ",";
    const std::size_t first = outcome.streamed.find(member);
    ASSERT_NE(first, std::string::npos) << member << "\n" << outcome.streamed;
    // Searching on from one past the first match asks for a second one. If the two records showed
    // the text differently, a single match would be found and this would fail.
    EXPECT_NE(outcome.streamed.find(member, first + 1), std::string::npos) << member << "\n" << outcome.streamed;
  }
}

// A field that names a first member gives it its value there, ahead of the fields before it; a
// value that cannot be shown is still reported in the fields' order.
TEST(SchDocJson, AFieldNamedLikeAFirstMemberTakesItsPlace) {
  // Checks that both roads agree on a sheet followed by this one record, and returns the text, or
  // the error, for the caller to search.
  const auto text_of = [](const std::string& record) {
    const auto outcome = json_dump_outcomes(
        compound_file({{"FileHeader", warehouse({std::string(schdoc::testing::kSheet), record})}}), false);
    EXPECT_EQ(outcome.streamed, outcome.reference) << record;
    return outcome.streamed;
  };
  // The two fields come last in the record but fill the first two members, and the object ends
  // right after Text, so they are not repeated there. They follow the usual rules for values: T
  // gives true even for an index, and 007 stays a string.
  EXPECT_NE(text_of("|RECORD=25|OwnerIndex=0|Text=N|ObjectIndex=T|ObjectType=007")
                .find(R"("ObjectType": "007",
      "ObjectIndex": true,
      "OwnerIndex": 0,
      "Text": "N"
    })"),
            std::string::npos);
  // Both values in each record are out of range, and the one ending in 808 is the first in field
  // order. In the first record ObjectType would be written ahead of Big, so checking values in
  // output order would report 809 instead.
  for (const char* record : {"|RECORD=25|Big=9223372036854775808|ObjectType=9223372036854775809",
                             "|RECORD=25|ObjectIndex=9223372036854775808|Big=9223372036854775809"}) {
    EXPECT_NE(text_of(record).find("reason: \"integer 9223372036854775808 exceeds signed i64\""), std::string::npos)
        << record;
  }
}

// json-dump shows how many pictures a sheet holds and nothing of them: a picture is never
// inflated, so a damaged one is counted like a sound one.
TEST(SchDocJson, PicturesAreCountedWithoutBeingInflated) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, 'p');
  const std::string storage =
      encode_auxiliary_stream("Icon storage", std::vector<AuxiliaryRow>{{"logo.png", png, std::nullopt}}).value();
  // The first byte of the row's compressed body: after the header record, the row's frame word,
  // marker, name length, name and compressed size.
  std::string damaged = storage;
  // The terms are the header's length word and its bytes, the row's four-byte frame word, two
  // bytes for marker and name length, eight for "logo.png" and four for the compressed size. A
  // different file name needs a different 8. A zlib stream names its compression method in its
  // first byte, and 0 is not a valid one, so inflating fails at once.
  damaged[4 + static_cast<std::uint8_t>(storage[0]) + 4 + 2 + 8 + 4] = 0;
  const auto sheet_with = [](const std::string& pictures) {
    return compound_file({{"FileHeader", warehouse({std::string(schdoc::testing::kSheet),
                                                    "|RECORD=30|OwnerIndex=0|FileName=logo.png|EmbedImage=T"})},
                          {"Storage", pictures}});
  };
  // Reading the document whole does inflate pictures, so its failure proves the damage is real.
  // The two roads differ on purpose here, which is why this test does not use json_dump_outcomes.
  auto whole = schdoc::parse_schdoc_bytes(sheet_with(damaged));
  ASSERT_FALSE(whole.has_value());
  EXPECT_NE(whole.error().structured().find("decompress zlib blob"), std::string::npos) << whole.error().structured();

  for (bool tagged : {false, true}) {
    auto sound = render_schdoc_streams_json(schdoc::parse_schdoc_streams(sheet_with(storage)).value(), tagged);
    auto counted = render_schdoc_streams_json(schdoc::parse_schdoc_streams(sheet_with(damaged)).value(), tagged);
    ASSERT_TRUE(sound.has_value() && counted.has_value());
    EXPECT_NE(sound->text().find("\"EmbeddedImageCount\": 1"), std::string::npos) << sound->text();
    // Equal texts show that the damage leaves no trace at all, neither in the count nor among the
    // document's issues.
    EXPECT_EQ(counted->text(), sound->text());
  }
}

// Documents of random records, most of them plain enough to be shown from their fields unparsed,
// some parsed, owning one another across FileHeader and Additional: json-dump's road must give
// what the document read whole gives.
TEST(SchDocJson, RandomDocumentsGiveWhatTheWholeDocumentGives) {
  // Kinds that may own others (Component, Pin, PowerPort) and kinds that may not, plain or not.
  const std::vector<std::string> bodies{
      "|RECORD=1|Location.X=10|LibReference=R", "|RECORD=1|CurrentPartID=2", "|RECORD=2|Name=A|PinLength=10",
      "|RECORD=2|Name= A", "|RECORD=17|Text=GND|Style=2", "|RECORD=17|Text=X|IsCrossSheetConnector=T",
      "|RECORD=41|Text=10k|Name=Value", "|RECORD=41|Text=x|Name=ProbeValueDisplay", "|RECORD=34|Text=R1|Name=Designator",
      "|RECORD=27|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0", "|RECORD=14|Corner.X=20|Corner.Y=30", "|RECORD=13|LineWidth=+1",
      "|RECORD=25|Text=N", "|RECORD=25|Text=\xe9", "|RECORD=18|Name=P", "|RECORD=29", "|RECORD=99", "|RECORD=220",
      "|RECORD=1|LibReference=R|CURRENTPARTID=2|PartCount=2", "|RECORD=8|Radius=2|SecondaryRadius=2|IsSolid=T",
      "|RECORD=12|Radius=5|EndAngle=360.000", "|RECORD=45|ModelName=M|DatafileCount=1|ModelDatafileEntity0=M",
      "|RECORD=45|ModelName=M|DatafileCount=1"};
  // The seed is fixed, so the same documents come up on every run and a failing round can be
  // repeated. Adding, removing or reordering draws, or changing the list of bodies, changes the
  // documents that follow.
  std::mt19937 random(7);
  // Gives a number from 0 to n - 1, so n must not be 0. The plain remainder is slightly uneven,
  // which does not matter here, and unlike the standard distributions it gives the same numbers
  // with every library.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const auto records = [&](std::size_t count, bool additional) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
      std::string record = bodies[pick(bodies.size())];
      // Seven records in eight get an owner, from -1 to `count`: for 12 records that is -1 to 12.
      // So an owner may be the record itself, one that comes later or none. The cast comes before
      // the subtraction because 0 - 1 in an unsigned type would wrap to a huge number.
      if (pick(8) != 0) record += "|OwnerIndex=" + std::to_string(static_cast<int>(pick(count + 2)) - 1);
      // The draw is made for Additional records alone, as the test before it cuts the expression
      // short. About half of them carry the flag, so owners with and without it are mixed in one
      // stream.
      if (additional && pick(2) == 0) record += "|OwnerIndexAdditionalList=T";
      out.push_back(std::move(record));
    }
    return out;
  };
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> file_header = records(12, false);
    // The + 1 lets the sheet land behind the last record as well as before or between the others,
    // so records are also met before any sheet was read.
    file_header.insert(file_header.begin() + static_cast<std::ptrdiff_t>(pick(file_header.size() + 1)),
                       std::string(schdoc::testing::kSheet));
    std::vector<std::string> additional = records(10, true);
    // Half of the documents get a second sheet record, in Additional. Without the + 1 used above
    // it lands before an existing record and not at the end.
    if (pick(2) == 0) additional.insert(additional.begin() + static_cast<std::ptrdiff_t>(pick(additional.size())), "|RECORD=31");
    const bool tagged = pick(2) == 0;
    const auto outcome = json_dump_outcomes(
        compound_file({{"FileHeader", warehouse(file_header)}, {"Additional", warehouse(additional)}}), tagged);
    // The bodies are chosen to render without error. If one did not, the roads would merely be
    // compared on error texts, so the test stops instead.
    ASSERT_FALSE(outcome.reference.starts_with("error: ")) << outcome.reference;
    EXPECT_TRUE(outcome.in_one_pass);
    EXPECT_EQ(outcome.streamed, outcome.reference) << "round " << round;
  }
}

}  // namespace
}  // namespace norvex::sch::json
