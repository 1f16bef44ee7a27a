/*
 * Takes stored text records through the full path and back: framed bytes, raw fields, typed
 * record, raw fields, framed bytes. Nothing is edited in between, so the result must equal the
 * input exactly, including unknown keys, odd spellings and padding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_codec.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using norvex::testing::framed_text_record;

// Records of every kind of this family as a design file may store them: unknown keys, keys in
// upper case, "%UTF8%" twins, padded values and the alternative spellings the readers accept.
const std::vector<std::string_view> kStoredRecords = {
    "|RECORD=1|LibReference= R1 |ComponentDescription=Res|%UTF8%ComponentDescription=R\xC3\xA9s|PartCount=2|"
    "DisplayModeCount=1|IndexInSheet=3|OwnerPartId=-1|Location.X=100|Location.Y=-20|CurrentPartId=1|"
    "SourceLibraryName=Parts.DbLib/Resistors|AliasList=B,,A,B|UniqueID=ABCDEFGH|AreaColor=11599871|Color=128|"
    "DesignatorLocked=T|NotUseDBTableName=T|ComponentKind=0|ComponentKindVersion2=5|Vendor=X",
    "|RECORD=1|%UTF8%UniqueID=ABCDEFGH|LIBREFERENCE=X|PARTCOUNT=01|ORIENTATION=3|COMPONENTKINDVERSION3=6|DISPLAYMODECOUNT=1|CUSTOMDISPLAYMODENAME0=Alt",
    "|RECORD=15|Location.X=10|Location.Y=20|XSize=8|XSize_Frac=0|YSize=5|IsSolid=T|SymbolType=DEVICE SHEET|"
    "UniqueID=",
    "|RECORD=16|OwnerIndex=4|Side=1|DistanceFromTop=2|DistanceFromTop_Frac=50000|TextStyle=prefix|"
    "Name=CLK|ArrowKind=TRIANGLE|TextFontID=70000|%UTF8%UniqueID=ABCDEFGH",
    "|RECORD=32|OwnerIndex=4|Location.X=1|Text=Repeat(S,1,4)|NotAutoPosition=T|FontID=2",
    "|RECORD=33|Text=child.SchDoc|Color=8388608",
    "|RECORD=39|UniqueID=ABCDEFGH|FileName=a.dot",
    "|RECORD=44|OwnerIndex=1|OwnerPartId=-1|UniqueID=X",
    "|RECORD=45|OwnerIndex=2|ModelLocation=lib|DatafileCount=40000|ModelName=M|IsCurrent=t",
    "|RECORD=45|ModelName=M|DatafileCount=2|ModelDatafile0=f|ModelDatafileEntity0=E|ModelDatafileEntity1=E|"
    "DatalinksLocked=T|DatabaseDatalinksLocked=T|UseComponentLibrary=T|UniqueID=ABCDEFGH",
    "|RECORD=46|OwnerIndex=3",
    "|RECORD=47|DesImpCount=2|DesImp0=A|DesImp1=B|DesIntf=I|DesImp5=Z",
    "|RECORD=48|OwnerIndex=3",
    "|RECORD=108|Location.X=1|ConnectedWiresUniqueIdsCount=2|ConnectedWireUniqueId1=w2|"
    "ConnectedWireUniqueId2=w1|Text=S|ShowName=F",
    "|RECORD=109|Location.X=1|Text=a~1b|Alignment=x|URL=u|FONTID=2|NotUseLibraryName=T",
    "|RECORD=111|LineWidth=1|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4|Length=3|Length_Frac=50000|ShowBreakSymbol=T",
    "|RECORD=129|OBJECTDEFINITIONID=X|IGNOREONLOAD=1|NOTUSEDBTABLENAME=TRUE|INDEXINSHEET=2",
    "|RECORD=215|Location.X=12|Location.X_Frac=50000|XSize=wide|YSize=50|FontID=0|%UTF8%UniqueID=ABCDEFGH",
    "|RECORD=216|OwnerIndex=5|DistanceFromTop=1|DistanceFromTop_Frac1=250000|TextStyle=PREFIX|Name=A",
    "|RECORD=217|OwnerIndex=5|Text=Bus|Color=8388608",
    "|RECORD=218|LocationCount=1|X1=5|Y1=6|Color=255|AssignedInterface=I",
};

// A reader that normalises a value, such as PARTCOUNT=01 to 1 or the padded LibReference, must
// still leave the stored text alone for the writer. A new spelling that readers learn to accept
// belongs in the table above.
TEST(ComponentFamilyRecords, UnchangedRecordsWriteBackByteForByte) {
  for (std::size_t i = 0; i < kStoredRecords.size(); ++i) {
    const std::string stored = framed_text_record(kStoredRecords[i]);
    auto raw = parse_raw_record_stream(stored);
    // One frame must give one raw record; the check also guards the call to front() below.
    ASSERT_EQ(raw.size(), 1u);
    auto* fields = std::get_if<RawFields>(&raw.front());
    // A raw record can hold something other than text fields, so the variant is tested before it
    // is used.
    ASSERT_NE(fields, nullptr);
    // The fields are moved away here, which is why the later comparison uses the framed string
    // kept in stored.
    auto record = parse_schematic_record(std::move(*fields));
    ASSERT_TRUE(record.has_value()) << kStoredRecords[i] << ": " << record.error().structured();
    // Each step can fail by itself; the message carries the record text because the loop runs over
    // many kinds.
    auto written = serialize_schematic_record(*record);
    ASSERT_TRUE(written.has_value()) << kStoredRecords[i] << ": " << written.error().structured();
    auto bytes = encode_raw_record(RawRecord(std::move(*written)), 0);
    ASSERT_TRUE(bytes.has_value());
    // Comparing whole frames covers the length prefix as well as the field text.
    EXPECT_EQ(*bytes, stored) << kStoredRecords[i];
  }
}

}  // namespace
}  // namespace norvex::sch
