/*
 * Runs whole extractions on small literal documents and checks the records of the resulting symbol
 * as they would be written, then tests the text and coordinate helpers directly. Most cases place
 * the component at (1000, 2000), so an expected value is the sheet value less that origin, turned
 * or mirrored as the placement asks. Points are compared as strings in which a missing field shows
 * as "(absent)", which tells a zero that was written from one that was left out.
 */
#include "sch/extraction/symbol_transform.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "sch/extraction/extraction_test_support.hpp"
#include "sch/extraction/symbol_extract.hpp"
#include "sch/primitives/parameter_records.hpp"

namespace norvex::sch::extraction {
namespace {

using testing::field_or_absent;
using testing::first_record_of;
using testing::read_document;
using testing::written_fields;

// The one symbol extracted from a component at (1000, 2000) (units of 10 mils) with the given
// placement fields and children (each owned by the component unless it says otherwise).
schlib::SchLibSymbol extract_single(const std::string& placement, const std::vector<std::string>& children) {
  // The component comes first and is record 1, which is why the children passed in name it with
  // OwnerIndex=1.
  std::vector<std::string> records{"|RECORD=1|OwnerIndex=0|LibReference=PART|Location.X=1000|Location.Y=2000" +
                                   placement};
  records.insert(records.end(), children.begin(), children.end());
  const schdoc::SchDocument document = read_document(records);
  auto library = extract_schdoc_symbols(document);
  // The checks here do not stop the function, because the fatal ASSERT macros of GoogleTest need a
  // function that returns void. An empty symbol is returned when there is none, and the caller's
  // own record count then fails.
  EXPECT_TRUE(library.has_value());
  EXPECT_EQ(library->symbols.size(), 1u);
  return library->symbols.empty() ? schlib::SchLibSymbol{} : std::move(library->symbols.front());
}

// Gives X, its fraction, Y and its fraction, each followed by a space, so two points can be joined
// and compared as one string.
std::string point_of(const RawFields& fields, std::string_view name) {
  std::string out;
  for (std::string_view axis : {".X", ".X_Frac", ".Y", ".Y_Frac"}) {
    out += field_or_absent(fields, std::string(name) + std::string(axis)) + " ";
  }
  return out;
}

// Checks that points and pin directions are turned back by the same placement. With Orientation=3,
// a pin of orientation 1 gives 1 - 3 = -2, which wraps to 2, and the label offset (10, 0) becomes
// (0, 10). The last row combines mirror and turn and would fail if the two were undone in the
// wrong order.
TEST(SymbolTransform, PlacementIsUndoneForPointsAndPins) {
  struct Case {
    const char* placement;
    const char* label;  // Location.X, X_Frac, Y, Y_Frac of a label 100 mils right of the origin
    const char* pin_conglomerate;
    const char* pin_orientation;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "10 (absent) 0 (absent) ", "0", "0"},
           {"|Orientation=1", "0 (absent) -10 (absent) ", "1", "0"},
           {"|Orientation=2", "-10 (absent) 0 (absent) ", "0", "2"},
           {"|Orientation=3", "0 (absent) 10 (absent) ", "1", "2"},
           {"|IsMirrored=T", "-10 (absent) 0 (absent) ", "0", "2"},
           {"|IsMirrored=T|Orientation=1", "0 (absent) 10 (absent) ", "2", "3"},
       }) {
    const schlib::SchLibSymbol symbol = extract_single(
        c.placement, {"|RECORD=4|OwnerIndex=1|Location.X=1010|Location.Y=2000|Text=L",
                      std::string("|RECORD=2|OwnerIndex=1|Location.X=1000|Location.Y=2000|PinLength=30|Name=A|"
                                  "Designator=1|PinConglomerate=") +
                          c.pin_conglomerate});
    // The four are the component, the label, the pin and one record 44 that the extraction adds by
    // itself; a later test lists these numbers.
    ASSERT_EQ(symbol.records.size(), 4u) << c.placement;
    EXPECT_EQ(point_of(written_fields(first_record_of(symbol, SchRecordVariant::Label)), "Location"), c.label)
        << c.placement;
    const Pin* pin = first_record_of(symbol, SchRecordVariant::Pin).get_if<SchRecordVariant::Pin>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(std::to_string(pin->orientation.value), c.pin_orientation) << c.placement;
  }
}

TEST(SymbolTransform, CoordinatesKeepFractionsAndCornersAreOrdered) {
  // Sixty vertices cross the limit between plain and "E" keys. Vertex i lies at (1000 + i, 2001),
  // so after the move its X equals its own number and its Y is 1, and a key with a wrong prefix or
  // number shows at once.
  std::string polyline = "|RECORD=6|OwnerIndex=1|LocationCount=50|ExtraLocationCount=10";
  for (int i = 1; i <= 60; ++i) {
    const std::string prefix = i > 50 ? "E" : "";
    polyline += "|" + prefix + "X" + std::to_string(i) + "=" + std::to_string(1000 + i) + "|" + prefix + "Y" +
                std::to_string(i) + "=2001";
  }
  const schlib::SchLibSymbol symbol =
      extract_single("", {"|RECORD=13|OwnerIndex=1|Location.X=1010|Location.Y=2000|Corner.X=1010|Corner.Y=2050",
                          "|RECORD=4|OwnerIndex=1|Location.X=998|Location.X_Frac=77000|Location.Y=2002|Text=F",
                          polyline});
  ASSERT_EQ(symbol.records.size(), 5u);
  const RawFields line = written_fields(first_record_of(symbol, SchRecordVariant::Line));
  EXPECT_EQ(point_of(line, "Location") + point_of(line, "Corner"),
            "10 (absent) 0 (absent) 10 (absent) 50 (absent) ");
  // 998 with fraction 77000 is 998.77 units; less 1000 that is -1.23, written as -1 and -23000.
  EXPECT_EQ(point_of(written_fields(first_record_of(symbol, SchRecordVariant::Label)), "Location"),
            "-1 -23000 2 (absent) ");
  // X51 must be absent: the number 51 belongs to the "E" keys only.
  const RawFields path = written_fields(first_record_of(symbol, SchRecordVariant::Polyline));
  EXPECT_EQ(field_or_absent(path, "X50") + " " + field_or_absent(path, "EX51") + " " + field_or_absent(path, "EX60") +
                " " + field_or_absent(path, "EY60") + " " + field_or_absent(path, "X51"),
            "50 51 60 1 (absent)");

  // Turned half a revolution, the rectangle's Location lies above and right of its Corner
  // until the two are ordered again.
  const schlib::SchLibSymbol turned = extract_single(
      "|Orientation=2", {"|RECORD=14|OwnerIndex=1|Location.X=1010|Location.Y=2010|Corner.X=1020|Corner.Y=2030"});
  ASSERT_EQ(turned.records.size(), 3u);
  const RawFields rectangle = written_fields(first_record_of(turned, SchRecordVariant::Rectangle));
  // Relative to the origin the corners are (10, 10) and (20, 30). Half a turn makes them (-10,
  // -10) and (-20, -30), and the ordering then puts the smaller values in Location.
  EXPECT_EQ(point_of(rectangle, "Location") + point_of(rectangle, "Corner"),
            "-20 (absent) -30 (absent) -10 (absent) -10 (absent) ");
}

// A vertex moved onto the symbol's origin keeps a zero coordinate in a curve, whose writer writes
// zero whole parts, and loses it in a polyline or polygon, whose writers leave them out.
TEST(SymbolTransform, MovedVerticesAreWrittenByTheirKindsWriter) {
  struct Case {
    SchRecordVariant kind;
    const char* record;
    const char* vertex;  // X1, Y1, X2, Y2 as written
  };
  // The three kinds get the same two vertices, (0, 0) and (10, 0) after the move, so a difference
  // in the result comes from the kind's writer alone.
  for (const Case& c : std::initializer_list<Case>{
           {SchRecordVariant::Bezier, "|RECORD=5|OwnerIndex=1|LocationCount=2|X1=1000|Y1=2000|X2=1010|Y2=2000",
            "0 0 10 0"},
           {SchRecordVariant::Polyline, "|RECORD=6|OwnerIndex=1|LocationCount=2|X1=1000|Y1=2000|X2=1010|Y2=2000",
            "(absent) (absent) 10 (absent)"},
           {SchRecordVariant::Polygon, "|RECORD=7|OwnerIndex=1|LocationCount=2|X1=1000|Y1=2000|X2=1010|Y2=2000",
            "(absent) (absent) 10 (absent)"},
       }) {
    const schlib::SchLibSymbol symbol = extract_single("", {c.record});
    const RawFields shape = written_fields(first_record_of(symbol, c.kind));
    EXPECT_EQ(field_or_absent(shape, "X1") + " " + field_or_absent(shape, "Y1") + " " + field_or_absent(shape, "X2") +
                  " " + field_or_absent(shape, "Y2"),
              c.vertex)
        << c.record;
  }
}

// Each record but the pin and the designator has its own reason to stay behind: the image has no
// stored picture, records 41 and 3 are of kinds that are not carried, the label belongs to the
// pin, which is record 5, and the last one belongs to no component.
TEST(SymbolTransform, OnlyDirectChildrenOfCarriedKindsFollow) {
  const schlib::SchLibSymbol symbol = extract_single(
      "", {
              "|RECORD=30|OwnerIndex=1|Location.X=1000|Location.Y=2000|Corner.X=1010|Corner.Y=2010|FileName=a.bmp",
              "|RECORD=41|OwnerIndex=1|Name=Value|Text=10k",
              "|RECORD=3|OwnerIndex=1|Location.X=1000|Location.Y=2000",
              "|RECORD=2|OwnerIndex=1|Location.X=1000|Location.Y=2000|PinLength=30|Name=A|Designator=1",
              "|RECORD=4|OwnerIndex=5|Location.X=1000|Location.Y=2000|Text=on the pin",
              "|RECORD=34|OwnerIndex=1|Location.X=1000|Location.Y=2000|Name=Designator|Text=IC5B",
              "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=1000|Y1=2000|X2=1010|Y2=2000",
          });
  std::string kinds;
  for (const SchRecord& record : symbol.records.records()) kinds += std::to_string(record.record_number()) + " ";
  EXPECT_EQ(kinds, "1 2 34 44 ");
  const auto* designator = first_record_of(symbol, SchRecordVariant::Designator).get_if<SchRecordVariant::Designator>();
  ASSERT_NE(designator, nullptr);
  EXPECT_EQ(designator->text.value, "IC?");
  // Carried records lose their sheet id on the way, so a filled one here shows that each record
  // was given an id again in the library.
  for (const SchRecord& record : symbol.records.records()) {
    EXPECT_TRUE(record.common().unique_id && !record.common().unique_id->empty());
  }
}

// Only the first image has a stored picture, so the second is dropped and the symbol keeps one
// image record and one attached picture.
TEST(SymbolTransform, EmbeddedImageFollowsWithItsPicture) {
  schdoc::SchDocument document = read_document({
      "|RECORD=1|OwnerIndex=0|LibReference=LOGO|Location.X=100|Location.Y=100",
      "|RECORD=30|OwnerIndex=1|Location.X=110|Location.Y=100|Corner.X=120|Corner.Y=110|FileName=a.png|EmbedImage=T",
      "|RECORD=30|OwnerIndex=1|Location.X=100|Location.Y=100|Corner.X=120|Corner.Y=110|FileName=b.png",
  });
  const std::string picture = "\x89PNG\r\n\x1a\nrest";
  document.image_storage = {AuxiliaryRow{"a.png", picture, std::nullopt}};
  // One entry for each image record, in document order: the first uses row 0 and the second has no
  // row.
  document.image_storage_index = {0, std::nullopt};
  auto library = extract_schdoc_symbols(document);
  ASSERT_TRUE(library.has_value());
  ASSERT_EQ(library->symbols.size(), 1u);
  const schlib::SchLibSymbol& symbol = library->symbols[0];
  ASSERT_EQ(symbol.records.size(), 3u);
  const SchRecord& image = first_record_of(symbol, SchRecordVariant::Image);
  EXPECT_EQ(point_of(written_fields(image), "Corner"), "20 (absent) 10 (absent) ");
  ASSERT_EQ(symbol.images.size(), 1u);
  EXPECT_EQ(*symbol.images[0].image->payload, picture);
  // The token ties the attached picture to its record, and the tie has to survive the reordering
  // of the symbol's records.
  EXPECT_EQ(symbol.images[0].record.common().collection_token, image.common().collection_token);
}

// Covers each branch: blank text, text with a "?", text that starts with a letter, and text cut at
// its trailing digits. "123" and the single Arabic-Indic digit are digits throughout, so they are
// kept and only gain the "?". In "U\b?" the backspace is taken out at the end.
TEST(SymbolTransform, DesignatorTextBecomesItsLibraryForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{"R12", "R?"},
                                                   {"  ", "U?"},
                                                   {"", "U?"},
                                                   {"U?", "U?"},
                                                   {"#12", "#?"},
                                                   {"123", "123?"},
                                                   {"U\b?", "U?"},
                                                   {" IC5B ", "IC?"},
                                                   {"_\xD9\xA3\xD9\xA4", "_?"},  // Arabic-Indic digits
                                                   {"\xD9\xA3", "\xD9\xA3?"}}) {
    EXPECT_EQ(normalize_designator_text(c.in), c.out) << c.in;
  }
}

TEST(SymbolTransform, CoordinateFieldWritesFractionOnlyWhenNotZero) {
  RawFields fields = RawFields::from_pairs({{"Location.X", "1"}, {"Location.X_Frac", "5"}, {"Other", "x"}});
  set_coordinate_field(fields, "Location.X", -1, -23000);
  set_coordinate_field(fields, "Location.Y", 2, 0);
  std::string order;
  for (const auto& [key, value] : fields.fields()) order.append(key).append("=").append(value).append(" ");
  // Location.X keeps its place, while its fraction moves behind Other because it is removed and
  // set anew. Location.Y has a zero fraction and so gets no second key.
  EXPECT_EQ(order, "Location.X=-1 Other=x Location.X_Frac=-23000 Location.Y=2 ");

  // A present value that is not an integer, such as "1.5", is an error, whereas absent keys read
  // as 0; the second pair has just the Y fraction, which lands in the last element.
  EXPECT_FALSE(read_coordinate_pair(RawFields::from_pairs({{"Corner.X", "1.5"}}), "Corner.X", "Corner.Y").has_value());
  const auto pair = read_coordinate_pair(RawFields::from_pairs({{"Corner.Y_Frac", "-7"}}), "Corner.X", "Corner.Y");
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(*pair, (std::array<std::int64_t, 4>{0, 0, 0, -7}));
}

}  // namespace
}  // namespace norvex::sch::extraction
