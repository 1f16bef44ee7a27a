/*
 * Exercises checking and applying source field edits on small schematic documents built in memory.
 * Two fixture sheets supply the records that the cases name by UniqueID, and a helper builds each
 * edit. Refusals are pinned by exact text, so rewording a message breaks these tests. Bytes taken
 * before a call show whether the document was left alone, and an applied batch is confirmed by
 * writing, parsing and checking it again with old and new values swapped.
 */
#include "refactor/source_field_edits.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "sch/components/sheet_entry_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::refactor {
namespace {

using sch::schdoc::SchDocument;
namespace fixture = sch::schdoc::testing;

// A sheet with a free port, net labels (one of them twice under one UniqueID, one ignored), a
// sheet symbol with an entry, a power port, a port without a name and a wire.
SchDocument naming_sheet() {
  // OwnerIndex counts records from zero with the sheet as 0, so the entry's 3 is the symbol
  // SYMBOLAA. A record inserted above the symbol shifts that number and gives the entry another
  // owner, which upsets the owner cases below.
  return fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                  std::string(fixture::kSheet),
                                                  "|RECORD=18|Name=IN1|UniqueID=PORTAAAA|Location.X=10|Location.Y=10",
                                                  "|RECORD=25|Text=NET1|UniqueID=LABELAAA|Location.X=20|Location.Y=20",
                                                  "|RECORD=15|UniqueID=SYMBOLAA|Location.X=100|Location.Y=100|XSize=50|YSize=50",
                                                  "|RECORD=16|OwnerIndex=3|Name=ENT|UniqueID=ENTRYAAA|Side=0|DistanceFromTop=1",
                                                  "|RECORD=17|Text=GND|UniqueID=POWERAAA|Location.X=30|Location.Y=30",
                                                  "|RECORD=25|Text=DUP|UniqueID=TWICEAAA|Location.X=40|Location.Y=40",
                                                  "|RECORD=25|Text=DUP|UniqueID=TWICEAAA|Location.X=50|Location.Y=50",
                                                  "|RECORD=18|UniqueID=NONAMEAA|Location.X=60|Location.Y=60",
                                                  "|RECORD=25|Text=HIDDEN|UniqueID=IGNOREDA|IgnoreOnLoad=T|Location.X=70|Location.Y=70",
                                                  "|RECORD=27|UniqueID=WIREAAAA|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",
                                              })}});
}

// The default new value is nonempty, so a case that leaves it out gets past the empty-value
// refusal and reaches the check it is about.
SourceFieldEdit edit(std::string kind, std::string uid, std::string owner, std::string field, std::string old_value,
                     std::string new_value = "RENAMED") {
  return {std::move(kind), std::move(uid), std::move(owner), std::move(field), std::move(old_value), std::move(new_value)};
}

TEST(SourceFieldEdits, EachRefusalNamesWhatIsWrong) {
  const SchDocument document = naming_sheet();
  const SourceFieldEdit port = edit("port", "PORTAAAA", "", "Name", "IN1");
  struct Case {
    std::vector<SourceFieldEdit> edits;
    const char* refusal;
  };
  // Some cases fix less obvious rules. Two edits of PORTAAAA are duplicates even though their new
  // values differ, RENAMED and OTHER. IGNOREDA is found once and still refused, because its record
  // carries IgnoreOnLoad=T. LABELAAA holds NET1, so net1 does not match: the comparison heeds
  // case. Leaving out the owner of ENTRYAAA fails just as naming one for PORTAAAA does.
  for (const Case& c : std::initializer_list<Case>{
           {{edit("port", "PORTAAAA", "", "Name", "IN1", "")}, "Source UID and new value must be nonempty strings"},
           {{edit("port", "", "", "Name", "IN1")}, "Source UID and new value must be nonempty strings"},
           {{port, edit("port", "PORTAAAA", "", "Name", "IN1", "OTHER")}, "Duplicate source-field edit"},
           {{edit("net_label", "TWICEAAA", "", "Text", "DUP")}, "Source UID must resolve exactly one authored object"},
           {{edit("net_label", "MISSINGA", "", "Text", "DUP")}, "Source UID must resolve exactly one authored object"},
           {{edit("net_label", "IGNOREDA", "", "Text", "HIDDEN")}, "Source object is excluded from compiler admission"},
           {{edit("wire", "WIREAAAA", "", "Name", "")}, "Unsupported scalar source-field target"},
           {{edit("port", "NONAMEAA", "", "Name", "")}, "Source kind/property does not match an authored scalar field"},
           {{edit("net_label", "LABELAAA", "", "Name", "NET1")}, "Source kind/property does not match an authored scalar field"},
           {{edit("port", "LABELAAA", "", "Text", "NET1")}, "Source kind/property does not match an authored scalar field"},
           {{edit("sheet_entry", "ENTRYAAA", "", "Name", "ENT")}, "Source owner UID does not match"},
           {{edit("port", "PORTAAAA", "SYMBOLAA", "Name", "IN1")}, "Source owner UID does not match"},
           {{edit("net_label", "LABELAAA", "", "Text", "net1")}, "Expected old source value does not match"},
           // The first edit passes; the batch still fails on the second.
           {{port, edit("power_port", "POWERAAA", "", "Text", "VCC")}, "Expected old source value does not match"},
       }) {
    auto checked = check_source_field_edits(document, c.edits);
    ASSERT_FALSE(checked.has_value()) << c.refusal;
    EXPECT_EQ(checked.error().message(), c.refusal);
    // The structured form wraps the same text in the error's kind, for example
    // InvalidSelector("Duplicate source-field edit"), so each case pins the kind as well as the
    // words.
    EXPECT_EQ(checked.error().structured(), std::string("InvalidSelector(\"") + c.refusal + "\")");
  }
}

TEST(SourceFieldEdits, DryCheckChangesNoByteAndApplyRewritesOnlyTheNamedFields) {
  SchDocument document = naming_sheet();
  // Two records are both renamed to DATA, so different objects in one batch may take equal names.
  // The label's new value holds the bytes C3 A9, which sends non-ASCII text through the write and
  // the read back.
  const std::vector<SourceFieldEdit> edits{
      edit("sheet_entry", "ENTRYAAA", "SYMBOLAA", "Name", "ENT", "DATA"),
      edit("port", "PORTAAAA", "", "Name", "IN1", "DATA"),
      edit("net_label", "LABELAAA", "", "Text", "NET1", "N\xC3\xA9T"),
      edit("power_port", "POWERAAA", "", "Text", "GND", "AGND"),
  };
  const std::string before = sch::schdoc::build_schdoc_bytes(document).value();
  auto handles = check_source_field_edits(document, edits);
  ASSERT_TRUE(handles.has_value()) << handles.error().message();
  EXPECT_EQ(handles->size(), edits.size());
  ASSERT_TRUE(check_source_field_edit_batch(document, edits).has_value());
  EXPECT_EQ(sch::schdoc::build_schdoc_bytes(document).value(), before);

  auto applied = apply_schematic_object_edits(document, edits);
  ASSERT_TRUE(applied.has_value()) << applied.error().message();
  EXPECT_EQ(*applied, edits.size());
  // What was written reads back with the new names; the old values no longer match.
  const SchDocument reread = norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(sch::schdoc::build_schdoc_bytes(document).value()));
  std::vector<SourceFieldEdit> again = edits;
  // Swapping turns the port's IN1 to DATA into DATA to IN1, so the check passes only if the reread
  // sheet now holds DATA.
  for (auto& e : again) std::swap(e.old_value, e.new_value);
  EXPECT_TRUE(check_source_field_edit_batch(reread, again).has_value());
  // The unswapped port edit still expects IN1, which the reread sheet no longer holds, so it is
  // refused as stale.
  auto stale = check_source_field_edits(reread, {edits[1]});
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error().message(), "Expected old source value does not match");
}

// A harness connector with an entry, a port whose name is stored only under its UTF-8 twin key,
// and one UniqueID given once in each record list.
SchDocument targets_sheet() {
  // The entry's OwnerIndex=1 is the connector, the record right after the sheet. BOTHAAAA stands
  // once in FileHeader and once in Additional, so a search that stopped after the first list would
  // take it for unique.
  return fixture::read_schdoc(
      {{"FileHeader", fixture::warehouse({
                          std::string(fixture::kSheet),
                          "|RECORD=215|Location.X=900|Location.Y=500|XSize=10|YSize=30|UniqueID=HCONNAAA",
                          "|RECORD=216|OwnerIndex=1|Name=SIG|DistanceFromTop=1|UniqueID=HENTRYAA",
                          "|RECORD=18|%UTF8%Name=D\xC3\x9CR|Location.X=10|Location.Y=10|UniqueID=TWINAAAA",
                          "|RECORD=25|Text=ONE|UniqueID=BOTHAAAA|Location.X=20|Location.Y=20",
                      })},
       {"Additional", fixture::warehouse({"|RECORD=25|Text=TWO|UniqueID=BOTHAAAA|Location.X=30|Location.Y=30"})}});
}

TEST(SourceFieldEdits, HarnessEntriesTwinKeysAndBothRecordLists) {
  const SchDocument document = targets_sheet();
  struct Case {
    SourceFieldEdit edit;
    const char* refusal;  // "" when the edit is accepted
  };
  // The harness entry needs its connector's UniqueID as owner, and an empty owner is refused
  // because the connector has one. TWINAAAA has no plain Name key, so its acceptance shows that
  // the text under %UTF8%Name counts as the port's Name.
  for (const Case& c : std::initializer_list<Case>{
           {edit("harness_entry", "HENTRYAA", "HCONNAAA", "Name", "SIG"), ""},
           {edit("harness_entry", "HENTRYAA", "", "Name", "SIG"), "Source owner UID does not match"},
           {edit("port", "TWINAAAA", "", "Name", "D\xC3\x9CR"), ""},
           {edit("net_label", "BOTHAAAA", "", "Text", "ONE"), "Source UID must resolve exactly one authored object"},
       }) {
    auto checked = check_source_field_edits(document, {c.edit});
    EXPECT_EQ(checked ? std::string() : checked.error().message(), c.refusal) << c.edit.object_uid;
  }
}

// A batch replaces the document only once it is whole: an edit that cannot be written fails the
// batch and leaves every record as it was, the edits before it included.
TEST(SourceFieldEdits, AFailingEditLeavesTheDocumentAsItWas) {
  SchDocument document = naming_sheet();
  const std::string before = sch::schdoc::build_schdoc_bytes(document).value();
  // The failing edit stands between two good ones, so traces of a partly applied batch would show.
  // The explicit length 3 keeps the NUL byte inside the text; without it the string would end at N
  // and be an ordinary new name.
  const std::vector<SourceFieldEdit> edits{
      edit("port", "PORTAAAA", "", "Name", "IN1", "DATA"),
      edit("net_label", "LABELAAA", "", "Text", "NET1", std::string("N\0T", 3)),
      edit("power_port", "POWERAAA", "", "Text", "GND", "AGND"),
  };
  auto applied = apply_schematic_object_edits(document, edits);
  ASSERT_FALSE(applied.has_value());
  // The Document kind is expected, not the InvalidSelector of the refusals above: the old values
  // are right, and it is the writing of the NUL that fails.
  EXPECT_TRUE(std::holds_alternative<SourceEditError::Document>(applied.error().kind))
      << applied.error().structured();
  // Each old value still matches, so none of the three names changed. The default RENAMED is not
  // written, since this call only checks.
  EXPECT_TRUE(check_source_field_edit_batch(document, {edit("port", "PORTAAAA", "", "Name", "IN1"),
                                                       edit("net_label", "LABELAAA", "", "Text", "NET1"),
                                                       edit("power_port", "POWERAAA", "", "Text", "GND")})
                  .has_value());
  EXPECT_EQ(sch::schdoc::build_schdoc_bytes(document).value(), before);
}

}  // namespace
}  // namespace norvex::refactor
