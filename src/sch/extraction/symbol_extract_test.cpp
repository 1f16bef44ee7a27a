/*
 * Runs the symbol extraction on small documents written as record text and checks the library and
 * the error lines that come out. The extract helper reads the document, captures standard error
 * around the extraction and returns both results, and the tests then look at symbols, root fields
 * and fonts. The last test calls set_extraction_header_reference directly on a bare symbol.
 */
#include "sch/extraction/symbol_extract.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "sch/extraction/extraction_test_support.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/writer.hpp"

namespace norvex::sch::extraction {
namespace {

using testing::field_or_absent;
using testing::first_record_of;
using testing::read_document;
using testing::written_fields;

// Holds the library together with what was printed, since a group that fails shows up only on
// standard error and not in the return value.
struct Extracted {
  schlib::SchLibrary library;
  std::string errors;
};

// The document is read before the capture starts, so errors holds only what the extraction prints.
// It is destroyed on return, so the tests see only what the library itself holds.
Extracted extract(const std::vector<std::string>& file_header, const std::vector<std::string>& additional = {},
                  std::string_view sheet = schdoc::testing::kSheet) {
  const schdoc::SchDocument document = read_document(file_header, additional, sheet);
  ::testing::internal::CaptureStderr();
  auto library = extract_schdoc_symbols(document);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(library.has_value());
  // A missing library is replaced by an empty one, so that the test is marked as failed by the
  // expectation above but can still run on.
  return Extracted{library ? std::move(*library) : schlib::SchLibrary{}, std::move(errors)};
}

// Relies on the root Component being the first record of the symbol.
RawFields root_of(const schlib::SchLibSymbol& symbol) { return written_fields(symbol.records.records().front()); }

TEST(SymbolExtraction, RepresentativeIsTheLeastTurnedUnmirroredPlacement) {
  // Each placement owns a line drawn 100 mils right of its origin; only the representative's
  // line reaches the symbol, and its position tells which placement that was.
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    const char* line_end;  // Corner.X, Corner.Y of the carried line in the symbol
  };
  // In the first case the ranks are 1 and 0, so the second placement is taken and its line stays
  // at 10 0. In the second they are 10 and 3, and undoing orientation 3 turns the offset 10 0 into
  // 0 10. In the third both are 2, and undoing the half turn gives -10 0.
  for (const Case& c : std::initializer_list<Case>{
           {"unrotated beats rotated", "|Orientation=1", "", "10 0"},
           {"unmirrored at 3 beats mirrored at 0", "|IsMirrored=T", "|Orientation=3", "0 10"},
           {"first of equals", "|Orientation=2", "|Orientation=2", "-10 0"},
       }) {
    // OwnerIndex counts the sheet record as 0 and the first string here as 1, so the lines with 1
    // and 3 belong to the first and second component.
    const Extracted out = extract({
        std::string("|RECORD=1|OwnerIndex=0|LibReference=P|Location.X=100|Location.Y=100") + c.first,
        "|RECORD=13|OwnerIndex=1|Location.X=100|Location.Y=100|Corner.X=110|Corner.Y=100",
        std::string("|RECORD=1|OwnerIndex=0|LibReference=P|Location.X=500|Location.Y=500") + c.second,
        "|RECORD=13|OwnerIndex=3|Location.X=500|Location.Y=500|Corner.X=510|Corner.Y=500|LineWidth=2",
    });
    ASSERT_EQ(out.library.symbols.size(), 1u) << c.name;
    // Three records are the root Component, the ImplementationList and one line; a fourth would
    // mean that the other placement's line was carried too.
    ASSERT_EQ(out.library.symbols[0].records.size(), 3u) << c.name;
    const RawFields line = written_fields(first_record_of(out.library.symbols[0], SchRecordVariant::Line));
    EXPECT_EQ(field_or_absent(line, "Corner.X") + " " + field_or_absent(line, "Corner.Y"), c.line_end) << c.name;
  }
}

// The records form three groups: two placements of OPAMP, then LIB/REF, then a 40-character key.
// The symbols are expected in the order in which the keys first appear.
TEST(SymbolExtraction, RootComponentFieldsAndNames) {
  const Extracted out = extract({
      // The first placement gives CurrentPartId; the second, unrotated, is the representative.
      "|RECORD=1|OwnerIndex=0|LibReference=OPAMP|Orientation=1|CurrentPartId=3|PartCount=9",
      "|RECORD=1|OwnerIndex=0|LibReference=OPAMP|DesignItemId=OPAMP|%UTF8%DesignItemId=\xCE\xB1\xCE\xB2/1"
      "|PartCount=0|DisplayModeCount=0|ComponentDescription=Dual|AreaColor=0|Color=255|UNHANDLED7=|UNHANDLEDX="
      "|UnhandledKeep=v|PartIDLocked=T",
      "|RECORD=2|OwnerIndex=2|Location.X=0|Location.Y=0|PinLength=30|Name=A|Designator=1",
      "|RECORD=1|OwnerIndex=0|LibReference=LIB/REF|SourceLibraryName=",
      "|RECORD=1|OwnerIndex=0|LibReference=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd|TargetFileName=T.SchLib",
  });
  EXPECT_EQ(out.errors, "");
  ASSERT_EQ(out.library.symbols.size(), 3u);

  const schlib::SchLibSymbol& opamp = out.library.symbols[0];
  // The name comes from the "%UTF8%" twin of DesignItemId, with the slash replaced for storage;
  // the library reference keeps the plain key and the header reference keeps the slash.
  EXPECT_EQ(opamp.storage_name, "\xCE\xB1\xCE\xB2_1");
  EXPECT_EQ(opamp.library_reference, "OPAMP");
  EXPECT_EQ(opamp.header_reference.value_or("(none)"), "\xCE\xB1\xCE\xB2/1");
  EXPECT_EQ(opamp.description, "Dual");
  EXPECT_EQ(opamp.part_count, 2);
  const RawFields root = root_of(opamp);
  struct Expect {
    const char* key;
    const char* value;
  };
  // PartCount 9 belongs to the placement that was not chosen; the representative's 0 is raised to
  // 2, and its DisplayModeCount 0 to 1. AreaColor=0 counts as not set and gives the default, while
  // Color=255 is carried.
  for (const Expect& e : std::initializer_list<Expect>{{"LibReference", "OPAMP"},
                                                       {"DesignItemId", "OPAMP"},
                                                       {"PartCount", "2"},
                                                       {"DisplayModeCount", "1"},
                                                       {"CurrentPartId", "3"},
                                                       {"AreaColor", "11599871"},
                                                       {"Color", "255"},
                                                       {"PartIDLocked", "T"},
                                                       {"AllPinCount", "1"},
                                                       {"SourceLibraryName", "\xCE\xB1\xCE\xB2_1.SchLib"},
                                                       {"UNHANDLED7", "(absent)"},
                                                       {"UNHANDLEDX", ""},
                                                       {"UnhandledKeep", "v"},
                                                       {"%UTF8%DesignItemId", "\xCE\xB1\xCE\xB2/1"},
                                                       {"LibraryPath", "(absent)"}}) {
    EXPECT_EQ(field_or_absent(root, e.key), e.value) << e.key;
  }

  const schlib::SchLibSymbol& lib_ref = out.library.symbols[1];
  EXPECT_EQ(lib_ref.storage_name, "LIB_REF");
  // The placement stored this field empty, so it stays empty instead of becoming LIB_REF.SchLib.
  EXPECT_EQ(field_or_absent(root_of(lib_ref), "SourceLibraryName"), "");
  const schlib::SchLibSymbol& long_name = out.library.symbols[2];
  // The storage name is cut to the first 30 of the key's 40 characters.
  EXPECT_EQ(long_name.storage_name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(field_or_absent(root_of(long_name), "TargetFileName"), "T.SchLib");
}

// Keys are grouped with case, but names are compared in lower case, so abc and ABC are two groups
// and the second collides. The pin of FAR lies 30000 - (-30000) = 60000 from its origin, beyond
// the 32767 that a signed 16-bit field can hold.
TEST(SymbolExtraction, FailingGroupsAreReportedAndLeaveNoSymbol) {
  const Extracted out = extract({
      "|RECORD=1|OwnerIndex=0|LibReference=abc",
      "|RECORD=1|OwnerIndex=0|LibReference=ABC",
      // A pin moved out of the range a compact pin record can hold cannot be carried.
      "|RECORD=1|OwnerIndex=0|LibReference=FAR|Location.X=-30000|Location.Y=0",
      "|RECORD=2|OwnerIndex=3|Location.X=30000|Location.Y=0|PinLength=30|Name=A|Designator=1",
      // The failed symbol was taken out again, so its name is free for this one.
      "|RECORD=1|OwnerIndex=0|LibReference=far",
      "|RECORD=1|OwnerIndex=0|LibReference=LAST",
  });
  std::string names;
  for (const auto& symbol : out.library.symbols) names += symbol.library_reference + " ";
  // Shows both effects at once: far is accepted although FAR came before it, and LAST is still
  // extracted after two failures.
  EXPECT_EQ(names, "abc far LAST ");
  EXPECT_NE(out.errors.find("Cannot extract symbol ABC: InvalidValue { operation: \"edit SchLib symbol\", field: "
                            "\"name\", reason: \"symbol storage key or library reference already exists\" }\n"),
            std::string::npos)
      << out.errors;
  EXPECT_NE(out.errors.find("Cannot extract symbol FAR: "), std::string::npos) << out.errors;
  EXPECT_NE(out.errors.find("combined coordinate must fit a signed 16-bit field"), std::string::npos) << out.errors;
  EXPECT_EQ(out.errors.find("Cannot extract symbol LAST"), std::string::npos) << out.errors;
}

// A text record is no component, so no group is formed and nothing marks the library as changed;
// the font table is copied all the same.
TEST(SymbolExtraction, DocumentWithoutComponentsGivesAnEmptyLibraryWithItsFonts) {
  const Extracted out = extract({"|RECORD=4|OwnerIndex=0|Text=x"}, {},
                                "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Times New Roman|Size2=14|FontName2=Arial"
                                "|Bold2=T");
  EXPECT_TRUE(out.library.symbols.empty());
  ASSERT_EQ(out.library.fonts.fonts.size(), 2u);
  EXPECT_EQ(out.library.fonts.fonts[1].font_name, "Arial");
  EXPECT_TRUE(out.library.fonts.fonts[1].bold);
  EXPECT_TRUE(out.library.header_in_sync);
  EXPECT_FALSE(out.library.symbols_changed);
}

TEST(SymbolExtraction, HeaderReferenceMustMapToTheStorageName) {
  schlib::SchLibSymbol symbol;
  symbol.storage_name = "A_B";
  EXPECT_TRUE(set_extraction_header_reference(symbol, "A/B").has_value());
  EXPECT_EQ(symbol.header_reference.value_or(""), "A/B");
  auto refused = set_extraction_header_reference(symbol, "C");
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("extraction header reference does not map to the current storage name"),
            std::string::npos);
  // The refused reference must not have overwritten the one accepted before.
  EXPECT_EQ(symbol.header_reference.value_or(""), "A/B");
}

}  // namespace
}  // namespace norvex::sch::extraction
