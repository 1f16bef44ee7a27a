/*
 * Tests the promise that some records can be written out as the very fields they were read from.
 * Random and hand-picked field texts are wrapped in a stream and scanned; each is judged once from
 * its raw fields before parsing and once as a parsed record. An early yes must be confirmed by the
 * parser, and a record with a late yes is serialized and compared with its kept fields. Counters
 * at the end of each kind make sure that enough records took these paths.
 */
#include "sch/record/written_back_fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sch/record/record_dispatch.hpp"
#include "sch/record_common.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"

namespace norvex::sch {
namespace {

using schdoc::testing::warehouse;

// Values for keys read as numbers, flags and texts: plain ones the writers keep, then odd ones
// and edge cases.
struct WrittenBackValuePool {
  // Used for about nine values in ten, so that many records stay eligible for writing back.
  std::vector<std::string> plain;
  // Used for about one value in ten, to reach the cases where eligibility has to be refused or is
  // hard to judge.
  std::vector<std::string> odd;
};
// Several odd numbers lie on either side of a width limit, such as 127 and 128, 32767 and 32768,
// or 2147483647 and 2147483648. Others spell a number as printing it would not, such as "+5",
// "010" or "10 ", so reading and rewriting them could change the text.
const WrittenBackValuePool kWrittenBackNumberValues{
    {"0", "1", "2", "3"},
    {"-1",  "100",   "-2",    "4",      "7",      "8",     "9",        "127",      "128",        "255",
     "256", "32767", "32768", "-32768", "-32769", "65536", "16777215", "16777216", "2147483647", "2147483648",
     "+5",  " 10",   "10 ",   "010",    "-0",     "T",     "x",        ""}};
// Only "T" is plain; the odd values include other spellings that look true, such as "t" and
// "TRUE".
const WrittenBackValuePool kWrittenBackFlagValues{{"T"}, {"F", "t", "TRUE", "1", ""}};
// Padded texts such as " 10k " are among the plain ones so that the count of padded records
// written back can rise above zero. The odd ones include backspaces and the byte E9, which is not
// valid UTF-8 in that text.
const WrittenBackValuePool kWrittenBackTextValues{
    {"R1", "10k", "Value", "a b", "*", "T", "0", " 10k ", " a", "b ", "  R2", "Q  "},
    {" ", "ProbeValueDisplay", "probevaluedisplay", " ProbeValueDisplay ", "50%", "", "x\x08y", " x\x08", "\xe9t\xe9",
     "\t1"}};
// Values of "%UTF8%" twins: UTF-8 texts, then ones whose folding or writing is not plain.
const WrittenBackValuePool kWrittenBackTwinValues{
    {"\xCE\xA9" "1", "R1", "\xC3\xA9t\xC3\xA9", "a b"},
    {"", " ", " \xCE\xA9 ", "ProbeValueDisplay", "PROBEVALUEDISPLAY", "50%", "%UTF8%", "x\x08y", "a\xC2\xA6" "b", "\xE9"}};

// Points at one of the shared pools above, which are constants at namespace scope and outlive
// every list of keys.
struct WrittenBackCandidateKey {
  std::string key;
  const WrittenBackValuePool* values;
};

// Builds the keys a kind's records draw from: first those tried for every kind, then the kind's
// own. A text key brings its twin along, so "Text" yields both "Text" and "%UTF8%Text", each drawn
// independently; a record can hold either, both or neither.
std::vector<WrittenBackCandidateKey> written_back_candidate_keys(std::initializer_list<const char*> numbers,
                                                                 std::initializer_list<const char*> flags,
                                                                 std::initializer_list<const char*> texts) {
  std::vector<WrittenBackCandidateKey> keys;
  for (const char* k : {"OwnerIndex", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode", "Color", "AreaColor",
                        "Location.X", "Location.Y"}) {
    keys.push_back({k, &kWrittenBackNumberValues});
  }
  keys.push_back({"UniqueID", &kWrittenBackTextValues});
  for (const char* k : numbers) keys.push_back({k, &kWrittenBackNumberValues});
  for (const char* k : flags) keys.push_back({k, &kWrittenBackFlagValues});
  for (const char* k : texts) {
    keys.push_back({k, &kWrittenBackTextValues});
    keys.push_back({std::string("%UTF8%") + k, &kWrittenBackTwinValues});
  }
  return keys;
}

// Records too rare among the random ones whose writers change a text that reads as stored:
// a name or twin that names the probe parameter, a designator's backspace, a twin's pipe escape
// or blanks, a padded identifier.
struct WrittenBackEdge {
  // The RECORD number as text; it must equal a kind case's number for the edge to be run.
  std::string_view record;
  std::string text;
};
// Some literals are split after a hex escape, because the escape takes in every hex digit that
// follows: "\x081" would be one escape and not a backspace followed by 1.
const std::vector<WrittenBackEdge> kWrittenBackEdges{
    {"41", "|RECORD=41|Name=x|%UTF8%Name=ProbeValueDisplay|Text=5"},
    {"41", "|RECORD=41|%UTF8%NAME=probeVALUEdisplay|Text=5"},
    {"41", "|RECORD=41|Name= ProbeValueDisplay |Text=5"},
    {"34", "|RECORD=34|Name=Designator|%UTF8%Text=R\x08" "1|Text=R1"},
    {"34", "|RECORD=34|%UTF8%Text=\x08|Text=R1"},
    {"4", "|RECORD=4|%UTF8%Text= \xCE\xA9 |Text=O"},
    {"4", "|RECORD=4|%UTF8%Text=a\xC2\xA6" "b|Text=ab"},
    {"25", "|RECORD=25|Text=N|%UTF8%Text=\xC2\x8E"},
    {"1", "|RECORD=1|UniqueID= ABC|LibReference=R"},
};

// Spells the fields in stored order for failure messages, giving the same pipe-separated form as
// the input texts.
std::string written_back_field_list(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) out += "|" + std::string(key) + "=" + std::string(value);
  return out;
}

// Records of random fields, each read as a document's record, whenever it is said to write back
// its kept fields, must do so exactly and without an error.
TEST(WrittenBackFields, RecordsSaidToWriteBackTheirFieldsDoSo) {
  struct KindCase {
    const char* record;
    std::vector<WrittenBackCandidateKey> keys;
  };
  const std::vector<KindCase> kinds{
      {"1", written_back_candidate_keys(
                {"PartCount", "DisplayModeCount", "CurrentPartId", "DisplayMode", "Orientation", "PinColor"},
                {"IsMirrored", "ShowHiddenFields", "ShowHiddenPins", "DisplayFieldNames", "PinsMoveable",
                 "OverideColors", "DesignatorLocked", "PartIDLocked"},
                {"LibReference", "DesignItemId", "ComponentDescription", "SourceLibraryName", "TargetFileName"})},
      {"2", written_back_candidate_keys({"PinLength", "Electrical", "PinConglomerate", "FormalType"}, {},
                                        {"Name", "Designator", "Description"})},
      {"4", written_back_candidate_keys({"FontID", "Orientation", "Justification"}, {"IsMirrored", "IsHidden"},
                                        {"Text", "URL"})},
      {"13", written_back_candidate_keys({"Corner.X", "Corner.Y", "LineWidth", "LineStyle", "LineStyleExt"}, {}, {})},
      {"14",
       written_back_candidate_keys({"Corner.X", "Corner.Y", "LineWidth", "LineStyle"}, {"IsSolid", "Transparent"}, {})},
      {"26", written_back_candidate_keys({"LineWidth", "LocationCount", "X1", "Y1", "X2", "Y2", "X01", "X0"}, {}, {})},
      {"27", written_back_candidate_keys({"LineWidth", "LocationCount", "X1", "Y1", "X2", "Y2", "X3", "Y3"}, {}, {})},
      {"25",
       written_back_candidate_keys({"FontID", "Orientation", "Justification"}, {"IsMirrored", "IsHidden"}, {"Text"})},
      {"17", written_back_candidate_keys({"FontID", "Orientation", "Style", "Justification"},
                                         {"ShowNetName", "IsMirrored", "IsHidden", "IsCrossSheetConnector"},
                                         {"Text", "URL"})},
      {"29", written_back_candidate_keys({"Size"}, {"Locked"}, {})},
      {"34", written_back_candidate_keys({"FontID", "Orientation", "ReadOnlyState", "Justification"},
                                         {"IsHidden", "IsMirrored", "NotAutoPosition", "OverrideNotAutoPosition"},
                                         {"Text", "Name"})},
      {"41", written_back_candidate_keys(
                 {"FontID", "Orientation", "ReadOnlyState", "ParamType"},
                 {"IsHidden", "IsMirrored", "ShowName", "NotAutoPosition", "NotAllowLibrarySynchronize"},
                 {"Text", "Name", "Description"})},
  };
  // The fixed seed makes a run repeat the same records, so a failing text can be met again.
  std::mt19937 random(15);
  // A number from 0 to n - 1; n must not be zero. A test of pick(n) against 0 is thus true about
  // once in n.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (const KindCase& kind : kinds) {
    std::vector<std::string> records;
    for (int round = 0; round < 1000; ++round) {
      // About one record in twenty gets a leading zero, as in "RECORD=01", which reads as the same
      // number but is spelled differently.
      std::vector<std::string> fields{std::string("RECORD=") + (pick(20) == 0 ? "0" : "") + kind.record};
      // OwnerIndex is also among the candidate keys, so a record can end up with it twice, with
      // different values.
      if (pick(4) != 0) fields.push_back("OwnerIndex=0");
      for (const WrittenBackCandidateKey& candidate : kind.keys) {
        // Keeps about a quarter of the candidates. RECORD=1 has 33 of them, which makes some eight
        // fields in a typical record.
        if (pick(4) != 0) continue;
        std::string key = candidate.key;
        // Now and then under another spelling.
        if (pick(12) == 0)
          std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
        const auto& values = pick(10) == 0 ? candidate.values->odd : candidate.values->plain;
        fields.push_back(key + "=" + values[pick(values.size())]);
      }
      if (pick(10) == 0) fields.push_back("Extra=1");
      // Empty fields, kept under placeholder keys.
      if (pick(6) == 0) fields.push_back("");
      // Drawn apart from the one above, so a record can have none, one or two empty fields.
      if (pick(20) == 0) fields.push_back("");
      // The copy can be of anything added so far, including RECORD itself or an empty field.
      if (pick(10) == 0) fields.push_back(fields[pick(fields.size())]);  // a duplicate
      // The shuffle leaves out the first element, so that the text still begins with its RECORD
      // field.
      std::shuffle(fields.begin() + 1, fields.end(), random);
      std::string text;
      // Each field is led by a pipe, so an empty one shows as "||", or as a lone pipe at the end
      // of the text.
      for (const std::string& field : fields) text += "|" + field;
      records.push_back(std::move(text));
    }
    // Edges join the random records of their own kind and go through exactly the same checks.
    for (const WrittenBackEdge& edge : kWrittenBackEdges) {
      if (edge.record == kind.record) records.push_back(edge.text);
    }
    std::size_t written_back = 0;
    // Written back with a twin, or with a text that has blanks at an end.
    std::size_t written_back_twin = 0;
    std::size_t written_back_padded = 0;
    std::size_t written_back_empty = 0;
    // Counts records accepted from their raw fields alone, apart from those accepted after
    // parsing.
    std::size_t taken_unparsed = 0;
    // Each record as the record of a FileHeader stream read as a document reads it. Its fields
    // are offered before it is parsed, as json-dump offers them, but parsed all the same.
    for (const std::string& text : records) {
      schdoc::SourceCounts counts;
      const auto stream = std::make_shared<const std::string>(warehouse({text}));
      std::optional<RawFields> taken;
      // Only a starting value; it is read solely when fields were taken, and then the real kind
      // has replaced it.
      SchRecordKind taken_kind = SchRecordKind::Header;
      const schdoc::UntypedRecordTaker offer = [&](const RawFields& fields, SchRecordKind kind) {
        if (read_fields_write_back_as_kept(fields, kind)) {
          // Keeps a copy of the fields, to be compared after the scan with what the parser kept.
          taken = fields;
          taken_kind = kind;
        }
        // False declines the record even when its fields were taken, so that the scan goes on to
        // parse it and the two judgements can be compared.
        return false;
      };
      std::optional<SchRecord> parsed;
      const auto scanned = schdoc::scan_warehouse_stream(
          stream, "FileHeader", counts,
          [&](schdoc::WarehouseEntry&& entry) -> SchResult<void> {
            // Entries without a record are passed over, so they do not clear one already parsed.
            if (entry.record) parsed = std::move(entry.record);
            return {};
          },
          &offer);
      // The check runs one way: fields taken early must parse and be accepted later, while a
      // record accepted only after parsing is no failure.
      if (taken) {
        // Fields taken unparsed are what the parser would have accepted and kept.
        ++taken_unparsed;
        // A failed scan matters only here. Random values may be refused by the parser, as
        // OwnerPartDisplayMode=256 is, but not once the raw fields were accepted.
        ASSERT_TRUE(scanned.has_value()) << text << "\n" << scanned.error().structured();
        ASSERT_TRUE(parsed.has_value()) << text;
        // RECORD 17 has two variants, PowerPort and CrossSheetConnector, so the kind alone does
        // not settle which one the parser chose.
        EXPECT_EQ(parsed->variant(), written_back_variant(taken_kind)) << text;
        EXPECT_TRUE(parsed->common().kept_fields.same_fields(*taken)) << text;
        EXPECT_TRUE(read_record_writes_back_kept_fields(*parsed)) << text;
      }
      // Records that did not parse or are not said to write back carry no promise and count
      // towards nothing below.
      if (!parsed || !read_record_writes_back_kept_fields(*parsed)) continue;
      ++written_back;
      if (text.find("%UTF8%") != std::string::npos) ++written_back_twin;
      if (text.find("||") != std::string::npos) ++written_back_empty;
      // The three searches find a blank at the start of a value, at the end of a value before
      // another field, and at the end of the whole text. A blank inside, as in "a b", does not
      // count.
      if (text.find("= ") != std::string::npos || text.find(" |") != std::string::npos || text.back() == ' ') {
        ++written_back_padded;
      }
      auto serialized = serialize_typed_fields(*parsed);
      if (!serialized) {
        // Recorded without leaving the test, so the remaining records are still checked; the
        // ASSERT lines above end it at once.
        ADD_FAILURE() << text << "\n" << serialized.error().structured();
      } else {
        EXPECT_TRUE(serialized->same_fields(parsed->common().kept_fields))
            << text << "\nwritten: " << written_back_field_list(*serialized);
      }
    }
    // Enough of them are plain for the check to mean something.
    EXPECT_GT(written_back, 25u) << "RECORD=" << kind.record;
    // Without this floor, an early judgement that always said no would pass unnoticed.
    EXPECT_GT(taken_unparsed, 25u) << "RECORD=" << kind.record;
    EXPECT_GT(written_back_empty, 0u) << "RECORD=" << kind.record;
    // Kinds given no text keys, such as 13 and 26, have no twins, and the two counts below would
    // be bound to fail for the twin one.
    const bool has_texts = std::any_of(kind.keys.begin(), kind.keys.end(), [](const WrittenBackCandidateKey& k) {
      return k.key.starts_with("%UTF8%");
    });
    if (has_texts) {
      EXPECT_GT(written_back_twin, 0u) << "RECORD=" << kind.record;
      EXPECT_GT(written_back_padded, 0u) << "RECORD=" << kind.record;
    }
  }
}

}  // namespace
}  // namespace norvex::sch
