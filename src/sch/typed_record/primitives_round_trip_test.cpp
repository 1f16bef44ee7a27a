/*
 * Proves that reading a record into its typed form and writing it back unedited loses and changes
 * nothing. Both tests walk the same list of stored texts through parse_schematic_record and
 * serialize_schematic_record. The first builds the fields of each text directly and compares field
 * text; the second joins all texts into one framed stream, so that the stream reader and the
 * encoder take part, and compares bytes. A sample added to the list is therefore covered by both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using testing::record;
using testing::text_of;

// One stored record of every primitive kind, with the oddities stored files hold: keys in
// upper case, "%UTF8%" twins, unknown keys, false flags spelled "F", values the kinds keep
// without reading and fractions.
const std::vector<std::string>& stored_records() {
  // The list is built once, on the first call, and lives until the program ends, so the returned
  // reference stays valid. Several values lie outside what a kind would accept or understand and
  // must still come back as stored: LineStyle=9 on RECORD=14, Y3=abc on RECORD=7,
  // CustomXZones=3000000000, which exceeds a signed 32-bit integer, and flags spelled t, TRUE or
  // 1. Correcting such a value would remove the case it stands for. In the RECORD=4 text the
  // escape \xA9 ends at the l, since l is no hex digit.
  static const std::vector<std::string> records = {
      "|RECORD=3|OwnerIndex=1|IsNotAccesible=T|Location.X=10|Location.Y=20|Symbol=5|ScaleFactor=6|Color=128|Mirror=F",
      "|RECORD=4|Location.X=100|Location.Y=-30|Color=8388608|FontID=2|Text=Hello|%UTF8%Text=H\xC3\xA9llo|UniqueID=ABCDEFGH|URL=x",
      "|RECORD=5|OwnerIndex=2|LineWidth=1|Color=255|LocationCount=4|X1=0|Y1=0|X2=10|Y2=10|X3=20|Y3=0|X4=30|Y4=5|UniqueID=BEZIERAA",
      // Curves of real libraries leave out a zero coordinate of their last point, or both.
      "|RECORD=5|ISNOTACCESIBLE=T|OWNERPARTID=1|LINEWIDTH=1|COLOR=16711680|LOCATIONCOUNT=4|X1=-6|Y1=13|X2=-4|Y2=15|X3=-2|Y3=13|Y4=10",
      "|RECORD=5|ISNOTACCESIBLE=T|OWNERPARTID=1|LINEWIDTH=1|COLOR=16711680|LOCATIONCOUNT=4|X1=-6|Y1=3|X2=-4|Y2=1|X3=-2|Y3=1",
      "|RECORD=6|LineWidth=2|LineStyle=1|StartLineShape=6|LineShapeSize=3|Color=0|LocationCount=2|X1=1|X1_Frac=5|Y1=0|X2=70000|Y2=2|LineStyleExt=1|UniqueID=POLYLINE",
      "|RECORD=7|LineWidth=3|Color=255|AreaColor=16711680|IsSolid=T|Transparent=F|LocationCount=3|X1=1|Y1=1|X2=40000|Y2=1|X3=5|Y3=abc",
      "|RECORD=8|OwnerIndex=7|Location.X=5|Location.Y=5|Radius=10|Radius_Frac=5|SecondaryRadius=3|LineWidth=1|Color=1|AreaColor=2|IsSolid=t|UniqueID=ELLIPSEA",
      "|RECORD=9|Location.X=5|Location.Y=5|Radius=10|LineWidth=1|StartAngle=30.000|EndAngle=320.5|Color=1|AreaColor=2|IsSolid=T",
      "|RECORD=10|Location.X=0|Location.Y=0|Corner.X=50|Corner.Y=50|CornerXRadius=20|CornerYRadius=20|LineWidth=0|Color=16711680|AreaColor=12632256|IsSolid=T|UniqueID=ROUNDREC",
      "|RECORD=11|LOCATION.X=10|LOCATION.Y=10|RADIUS=10|SECONDARYRADIUS=5|LINEWIDTH=1|STARTANGLE=90|ENDANGLE=180|COLOR=16711680",
      "|RECORD=12|Location.X=10|Location.Y=10|Radius=10|LineWidth=1|StartAngle=90.5|EndAngle=0|Color=16711680|AreaColor=77|UniqueID=ARCARCAR",
      "|RECORD=13|Location.X=1|Location.Y=2|Corner.X=3|Corner.Y=4|LineWidth=1|LineStyle=2|LineStyleExt=3|Color=16711680|UniqueID=LINELINE",
      "|RECORD=14|Location.X=100|Location.Y=50|Corner.X=20|Corner.Y=80|LineWidth=0|LineStyle=9|Color=128|AreaColor=11599871|IsSolid=T|UniqueID=RECTANGL",
      "|RECORD=17|Style=5|Location.X=10|Location.Y=10|Orientation=0|Color=128|FontID=1|Text=GND|UniqueID=POWERPOR",
      "|RECORD=17|Style=7|ShowNetName=T|Location.X=10|Location.Y=10|Color=128|FontID=0|Text=X|IsCrossSheetConnector=T|UniqueID=CROSSSHE",
      "|RECORD=18|Style=7|IOType=2|Alignment=1|Width=50|Location.X=10|Location.Y=10|Color=128|FontID=1|AreaColor=8454143|TextColor=128|Name=P1|UniqueID=PORTPORT|Height=10|AutoSize=T",
      "|RECORD=22|Location.X=10|Location.Y=20|Color=255|Orientation=1|Symbol=Checkbox|IsActive=T|SuppressAll=F|ErrorKindSetToSuppress=Unconnected wires,Off-grid object|ConnectionPairsToSuppress=pto_pni;SEU_SEU|UniqueID=NOERCNOE",
      "|RECORD=25|Location.X=10|Location.Y=20|Color=128|FontID=1|Text=NET1|IsMirrored=T|UniqueID=NETLABEL",
      "|RECORD=26|LineWidth=1|Color=8388608|LocationCount=2|X1=10|Y1=10|X2=20|Y2=10|UniqueID=BUSBUSBU",
      "|RECORD=27|LineWidth=1|Color=8388608|UniqueID=WIREWIRE|X1=40000|Y1=10|X2=20|Y2=10",
      "|RECORD=28|Location.X=10|Location.Y=20|Corner.X=100|Corner.Y=50|Color=0|AreaColor=16777215|FontID=70000|IsSolid=T|Alignment=1|WordWrap=T|ClipToRect=T|Text=Line one~1two ~2 ~~|TextMargin_Frac=5|UniqueID=TEXTFRAM",
      "|RECORD=29|Location.X=10|Location.Y=20|Size=5|Color=128|Locked=F|UniqueID=JUNCTION",
      "|RECORD=30|Location.X=10|Location.Y=20|Corner.X=400|Corner.Y=50|Color=16777216|IsSolid=t|KeepAspect=TRUE|EmbedImage=1|FileName=a.png|%UTF8%UniqueID=IMAGEIMA|RotationAngle=90",
      "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Times New Roman|Size2=8|Bold2=T|FontName2=Arial|UseMBCS=T|IsBOC=T|HotSpotGridOn=T|HotSpotGridSize=10|SheetStyle=5|SystemFont=3|SheetNumberSpaceSize=20|AreaColor=16317695|Display_Unit=4|CustomXZones=3000000000",
      "|RECORD=34|OwnerIndex=1|Location.X=10|Location.Y=20|Color=8388608|FontID=1|Text=R1|Name=Designator|ReadOnlyState=1|UniqueID=DESIGNAT|OverrideNotAutoPosition=T",
      "|RECORD=37|UniqueID=BUSENTRY|Location.X=10|Location.Y=20|Corner.X=20|Corner.Y=30|LineWidth=1|Color=8388608|AreaColor=5",
      "|RECORD=41|OwnerIndex=1|Location.X=10|Location.Y=20|Color=8388608|FontID=1|Text=10k|Name=Value|ParamType=99|NotAllowLibrarySynchronize=T|UniqueID=PARAMETE",
      "|RECORD=43|Location.X=10|Location.Y=20|Color=255|Orientation=0|Name=Set|Style=1|UniqueID=PARAMSET",
      "|RECORD=209|Location.X=10|Location.Y=20|Corner.X=100|Corner.Y=50|LineWidth=2|AreaColor=9895935|FontID=1|ShowBorder=F|Alignment=1|Text=Note~1text|Collapsed=T|Author=Me|UniqueID=NOTENOTE",
      "|RECORD=211|UniqueID=COMPILEM|Location.X=10|Location.Y=20|Corner.X=100|Corner.Y=50|Color=128|Collapsed=F",
      "|RECORD=225|Location.X=10|Location.Y=20|Corner.X=30|Corner.Y=40|Color=255|AreaColor=16777215|LineStyle=1|LineStyleExt=3|UniqueID=BLANKETA",
      "|RECORD=226|Location.X=10|Location.Y=20|Color=8388608|FontID=1|Text=link|URL=http://x|UniqueID=HYPERLIN",
  };
  return records;
}

TEST(PrimitiveRecords, UneditedRecordsWriteBackTheirStoredFields) {
  for (const std::string& text : stored_records()) {
    auto parsed = parse_schematic_record(record(text));
    // A failed parse has no record to dereference, so the test must stop here; the message carries
    // the text because the loop gives no other hint of which sample failed.
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().structured();
    auto written = serialize_schematic_record(*parsed);
    ASSERT_TRUE(written) << text << ": " << written.error().structured();
    // The expected side goes through record and text_of as well, so only a difference in the
    // fields counts and not one in how the text is rendered.
    EXPECT_EQ(text_of(*written), text_of(record(text)));
  }
}

TEST(PrimitiveRecords, UneditedStreamsWriteBackByteForByte) {
  std::string stream;
  // Framing puts four bytes ahead of each payload and one after it, and these must be reproduced
  // too.
  for (const std::string& text : stored_records()) stream += norvex::testing::framed_text_record(text);
  auto raw = parse_raw_record_stream(stream);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // std::get throws if the stream reader returned a sample as anything but text fields. The
    // fields are moved out, so raw[i] must not be read again afterwards.
    auto parsed = parse_schematic_record(std::get<RawFields>(std::move(raw[i])));
    ASSERT_TRUE(parsed);
    auto written = serialize_schematic_record(*parsed);
    ASSERT_TRUE(written);
    // The records are appended in the order they were read, which the comparison with the whole
    // stream depends on. A failed encoding makes value() throw and so fails the test.
    out += encode_raw_record(RawRecord(std::move(*written)), i).value();
  }
  // The loop runs over the records the reader found, so it would pass quietly if one were missing;
  // only this comparison of the whole stream shows a dropped or added record.
  EXPECT_EQ(out, stream);
}

}  // namespace
}  // namespace norvex::sch
