/*
 * Feeds small annotation texts through the public loader and checks the records, repeated keys and
 * summary state that come out. Most cases go through one helper that loads without a path; the
 * last test calls the loader directly to cover the path and the encoding.
 */
#include "design/internal/annotation/annotation_file.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::annotation {
namespace {

// Default limits and no path; an error makes value() throw, which fails the test that called it.
AnnotationFile load(std::string_view text) { return load_annotation_file(text, std::nullopt, {}).value(); }

// One text mixes accepted and ignored lines, so each expected count also shows which lines left no
// record.
TEST(AnnotationFile, ReadsRowsOfTheThreeSectionKinds) {
  // Row 1 is spelled both "01" and "1" and gets its channel from a section at the very end. Row 4
  // has no unique id, and the keys with a blank, a plus sign or no number are not row keys.
  const AnnotationFile file = load(
      "; comment\nLogicalDesignator1=R1\n[Options]\nUniqueId1=X\n"
      "[DesignatorManager]\nLogicalDesignator10=R10\nUniqueId10=U10\nPhysicalDesignator10=R10_A\n"
      "UniqueId2=U2\nlogicaldesignator01 = R1 \nUniqueId1=U1\nLogicalPartId1=-3\nPhysicalDesignatorLocked1=Yes\n"
      "LogicalDesignator 3=x\nLogicalDesignator+3=x\nLogicalDesignator=x\nLogicalDesignator4=dropped\n"
      "UniqueId18446744073709551615=Max\nUniqueId18446744073709551616=TooBig\nSheetNumberMethod=ignored here\n"
      "[Designator]\nUniqueId5=ignored\n"
      "[sheetnumbermanager2]\nDocumentName1=A.SchDoc\nSheetNumber1=3\nSheetNumber2=9\nSheetNumberMethod=first\n"
      "SheetNumberMethod=second\nSheetNumberOrder=ord\n"
      "[NetNameManager]\nOriginalNetName5=VCC\nOriginalNetName6=GND\nOverrideNetName6=\nOverrideNetName7=X\n"
      "[DesignatorManager7]\nChannelName1=CH\n");

  // The rows left are 1, 2, 10 and the largest 64-bit number, sorted by value and not by their
  // order in the text, where row 10 comes first.
  ASSERT_EQ(file.designators.size(), 4u);
  const auto& r1 = file.designators[0];
  EXPECT_EQ(r1.row, 1u);
  EXPECT_EQ(r1.logical_designator, "R1");
  EXPECT_EQ(r1.channel_name, "CH");
  EXPECT_EQ(r1.logical_part_id, -3);
  EXPECT_TRUE(r1.physical_designator_locked);
  EXPECT_EQ(file.designators[1].row, 2u);
  EXPECT_EQ(file.designators[1].logical_designator, "");
  // A row that sets only its unique id gets part 1 and is not locked.
  EXPECT_EQ(file.designators[1].logical_part_id, 1);
  EXPECT_FALSE(file.designators[1].physical_designator_locked);
  EXPECT_EQ(file.designators[2].row, 10u);
  EXPECT_EQ(file.designators[2].physical_designator, "R10_A");
  // The next larger number, 18446744073709551616, does not fit and its line leaves no row.
  EXPECT_EQ(file.designators[3].row, 18446744073709551615u);

  // Row 2 has a sheet number but neither document name nor id path, so only row 1 remains.
  ASSERT_EQ(file.sheet_numbers.size(), 1u);
  EXPECT_EQ(file.sheet_numbers[0].document_name, "A.SchDoc");
  EXPECT_EQ(file.sheet_numbers[0].sheet_number, "3");
  // The method line in the designator section is ignored; of the two in the sheet section the
  // later one wins.
  EXPECT_EQ(file.sheet_number_method, "second");
  EXPECT_EQ(file.sheet_number_order, "ord");

  // Row 5 lacks an override and row 7 an original name. Row 6 stays because its override is
  // present, though empty.
  ASSERT_EQ(file.net_name_overrides.size(), 1u);
  EXPECT_EQ(file.net_name_overrides[0].original_net_name, "GND");
  EXPECT_EQ(file.net_name_overrides[0].override_net_name, "");
}

// A row's field, or the sheet-number order or method, set again by a later line keeps the later
// value and is listed once, as its first repeat spells it; rows of one kind merge across
// sections, and lines the reader ignores repeat nothing.
TEST(AnnotationFile, ListsTheKeysGivenTwice) {
  const AnnotationFile file = load(
      "UniqueId1=A\nUniqueId1=B\n[Options]\nX=1\nX=2\n"
      "[DesignatorManager]\nUniqueId1=U1\nLogicalDesignator1=R1\nuniqueid01=U2\nUNIQUEID1=U3\nUniqueId2=V\n"
      "[DesignatorManager2]\nLogicalDesignator1=R9\n"
      "[SheetNumberManager]\nSheetNumberOrder=a\nSheetNumberMethod=b\nSheetNumberOrder=c\nSheetNumberOrder=d\n");
  // The unique id of row 1 is given three times: the second line is listed as it is spelled,
  // "uniqueid01", the third is not listed, and its value U3 is the one kept.
  EXPECT_EQ(file.repeated_keys, (std::vector<std::string>{"uniqueid01", "LogicalDesignator1", "SheetNumberOrder"}));
  ASSERT_EQ(file.designators.size(), 2u);
  EXPECT_EQ(file.designators[0].unique_id, "U3");
  EXPECT_EQ(file.designators[0].logical_designator, "R9");
  EXPECT_EQ(file.sheet_number_order, "d");
}

// A file written with CR alone at its line ends reads as the same lines ended by LF.
TEST(AnnotationFile, LinesEndedByCrAloneReadAsLines) {
  struct Case {
    const char* name;
    std::string end;
  };
  // The middle case ends each line with two characters; the reader splits at LF and trims the CR
  // away.
  for (const Case& c : {Case{"LF", "\n"}, Case{"CR LF", "\r\n"}, Case{"CR", "\r"}}) {
    const std::string& e = c.end;
    const AnnotationFile file = load("[DesignatorManager]" + e + "UniqueId1=U1" + e + "LogicalDesignator1=R1" + e +
                                     "[SheetNumberManager]" + e + "DocumentName1=A.SchDoc" + e + "SheetNumber1=3" + e);
    ASSERT_EQ(file.designators.size(), 1u) << c.name;
    EXPECT_EQ(file.designators[0].logical_designator, "R1") << c.name;
    ASSERT_EQ(file.sheet_numbers.size(), 1u) << c.name;
    EXPECT_EQ(file.sheet_numbers[0].sheet_number, "3") << c.name;
  }
}

// Each case puts one part id and one lock text into the same row; the two columns are independent
// of each other.
TEST(AnnotationFile, PartIdsAndLockFlags) {
  struct Case {
    std::string part;
    std::int64_t id;
    std::string locked;
    bool is_locked;
  };
  // The limits are not symmetric: 9223372036854775808 is one above the largest signed value and
  // falls back to 1, while the same digits with a minus sign are exactly INT64_MIN.
  for (const Case& c : std::initializer_list<Case>{{"-3", -3, "TRUE", true},
                                                   {"+7", 7, "On", true},
                                                   {"", 1, "1", true},
                                                   {"-", 1, "2", false},
                                                   {"x1", 1, "y", false},
                                                   {"9223372036854775808", 1, "false", false},
                                                   {"-9223372036854775808", INT64_MIN, "", false}}) {
    const AnnotationFile file = load("[DesignatorManager]\nUniqueId1=U\nLogicalPartId1=" + c.part +
                                     "\nPhysicalDesignatorLocked1=" + c.locked + "\n");
    ASSERT_EQ(file.designators.size(), 1u);
    EXPECT_EQ(file.designators[0].logical_part_id, c.id) << c.part;
    EXPECT_EQ(file.designators[0].physical_designator_locked, c.is_locked) << c.locked;
  }
}

TEST(AnnotationFile, LoadsUnderItsIdentityAndReportsItsState) {
  // The text is UTF-16 with its byte order mark: 2 bytes plus 16 characters of 2 bytes make 34.
  // The length is passed explicitly because the zero bytes would otherwise end the string early.
  const AnnotationFile file =
      load_annotation_file(std::string("\xFF\xFE[\0N\0e\0t\0N\0a\0m\0e\0M\0a\0n\0a\0g\0e\0r\0]\0", 34), "Boards\\Main.Annotation",
                           {})
          .value();
  // The backslash of the given path comes back as a slash.
  EXPECT_EQ(file.path, "Boards/Main.Annotation");
  EXPECT_EQ(file.encoding, project::ProjectTextEncoding::Utf16Le);
  const AnnotationState state = annotation_state_from_file(
                                    load("[DesignatorManager]\nUniqueId1=U\n[NetNameManager]\nOriginalNetName1=A\n"
                                         "OverrideNetName1=B\nOriginalNetName2=C\nOverrideNetName2=\n"))
                                    .value();
  // The counts are one designator, no sheet number and two net names; the override set to nothing
  // counts too.
  EXPECT_EQ(state, (AnnotationState{"loaded", {}, std::nullopt, 1, 0, 2}));
  // A path that normalizes to nothing is refused before the bytes are looked at.
  EXPECT_EQ(load_annotation_file("", "./.", {}).error().structured(),
            "InvalidSourceBundle { field: \"source_identity\", reason: \"source identity normalizes to an empty path\" }");
}

}  // namespace
}  // namespace norvex::design::internal::annotation
