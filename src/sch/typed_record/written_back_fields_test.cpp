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
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using schdoc::testing::warehouse;

// Values for keys read as numbers, flags and texts: plain ones the writers keep, then odd ones
// and edge cases.
struct WrittenBackValuePool {
  std::vector<std::string> plain;
  std::vector<std::string> odd;
};
const WrittenBackValuePool kWrittenBackNumberValues{
    {"0", "1", "2", "3"},
    {"-1",  "100",   "-2",    "4",      "7",      "8",     "9",        "127",      "128",        "255",
     "256", "32767", "32768", "-32768", "-32769", "65536", "16777215", "16777216", "2147483647", "2147483648",
     "+5",  " 10",   "10 ",   "010",    "-0",     "T",     "x",        ""}};
const WrittenBackValuePool kWrittenBackFlagValues{{"T"}, {"F", "t", "TRUE", "1", ""}};
const WrittenBackValuePool kWrittenBackTextValues{
    {"R1", "10k", "Value", "a b", "*", "T", "0", " 10k ", " a", "b ", "  R2", "Q  "},
    {" ", "ProbeValueDisplay", "probevaluedisplay", " ProbeValueDisplay ", "50%", "", "x\x08y", " x\x08", "\xe9t\xe9",
     "\t1", "        ", "         ", "abcdefgh%", "abcdefghijkl\x7f", "abc\x1f" "efghijklmnop", "Value\xe9", "    abc"}};
// Values of "%UTF8%" twins: UTF-8 texts, then ones whose folding or writing is not plain.
const WrittenBackValuePool kWrittenBackTwinValues{
    {"\xCE\xA9" "1", "R1", "\xC3\xA9t\xC3\xA9", "a b"},
    {"", " ", " \xCE\xA9 ", "ProbeValueDisplay", "PROBEVALUEDISPLAY", "50%", "%UTF8%", "x\x08y", "a\xC2\xA6" "b", "\xE9"}};

struct WrittenBackCandidateKey {
  std::string key;
  const WrittenBackValuePool* values;
};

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
  std::string_view record;
  std::string text;
};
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

std::string written_back_field_list(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) out += "|" + std::string(key) + "=" + std::string(value);
  return out;
}

struct WrittenBackKindCase {
  const char* record;
  std::vector<WrittenBackCandidateKey> keys;
};

// Every kind whose records may be written back as they are, with the keys its records are made of.
const std::vector<WrittenBackKindCase>& written_back_kind_cases() {
  static const std::vector<WrittenBackKindCase> kinds{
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
  return kinds;
}

// A thousand records of random fields of the kind (plain values mostly, odd ones now and then,
// other spellings, empty fields, duplicates, stray keys), then the kind's rare edge records.
std::vector<std::string> written_back_sample_records(const WrittenBackKindCase& kind) {
  std::mt19937 random(15);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<std::string> records;
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::string> fields{std::string("RECORD=") + (pick(20) == 0 ? "0" : "") + kind.record};
    if (pick(4) != 0) fields.push_back("OwnerIndex=0");
    for (const WrittenBackCandidateKey& candidate : kind.keys) {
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
    if (pick(20) == 0) fields.push_back("");
    if (pick(10) == 0) fields.push_back(fields[pick(fields.size())]);  // a duplicate
    std::shuffle(fields.begin() + 1, fields.end(), random);
    std::string text;
    for (const std::string& field : fields) text += "|" + field;
    records.push_back(std::move(text));
  }
  for (const WrittenBackEdge& edge : kWrittenBackEdges) {
    if (edge.record == kind.record) records.push_back(edge.text);
  }
  return records;
}

// Records of random fields, each read as a document's record, whenever it is said to write back
// its kept fields, must do so exactly and without an error.
TEST(WrittenBackFields, RecordsSaidToWriteBackTheirFieldsDoSo) {
  for (const WrittenBackKindCase& kind : written_back_kind_cases()) {
    const std::vector<std::string> records = written_back_sample_records(kind);
    std::size_t written_back = 0;
    // Written back with a twin, or with a text that has blanks at an end.
    std::size_t written_back_twin = 0;
    std::size_t written_back_padded = 0;
    std::size_t written_back_empty = 0;
    std::size_t taken_unparsed = 0;
    // Each record as the record of a FileHeader stream read as a document reads it. Its fields
    // are offered before it is parsed, as json-dump offers them, but parsed all the same.
    for (const std::string& text : records) {
      schdoc::SourceCounts counts;
      const auto stream = std::make_shared<const std::string>(warehouse({text}));
      std::optional<RawFields> taken;
      SchRecordKind taken_kind = SchRecordKind::Header;
      const schdoc::UntypedRecordTaker offer = [&](const RawFields& fields, SchRecordKind kind) {
        if (read_fields_write_back_as_kept(fields, kind)) {
          taken = fields;
          taken_kind = kind;
        }
        return false;
      };
      std::optional<SchRecord> parsed;
      const auto scanned = schdoc::scan_warehouse_stream(
          stream, "FileHeader", counts,
          [&](schdoc::WarehouseEntry&& entry) -> SchResult<void> {
            if (entry.record) parsed = std::move(entry.record);
            return {};
          },
          &offer);
      if (taken) {
        // Fields taken unparsed are what the parser would have accepted and kept.
        ++taken_unparsed;
        ASSERT_TRUE(scanned.has_value()) << text << "\n" << scanned.error().structured();
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->variant(), written_back_variant(taken_kind)) << text;
        EXPECT_TRUE(parsed->common().kept_fields.same_fields(*taken)) << text;
        EXPECT_TRUE(read_record_writes_back_kept_fields(*parsed)) << text;
      }
      if (!parsed || !read_record_writes_back_kept_fields(*parsed)) continue;
      ++written_back;
      if (text.find("%UTF8%") != std::string::npos) ++written_back_twin;
      if (text.find("||") != std::string::npos) ++written_back_empty;
      if (text.find("= ") != std::string::npos || text.find(" |") != std::string::npos || text.back() == ' ') {
        ++written_back_padded;
      }
      auto serialized = serialize_typed_fields(*parsed);
      if (!serialized) {
        ADD_FAILURE() << text << "\n" << serialized.error().structured();
      } else {
        EXPECT_TRUE(serialized->same_fields(parsed->common().kept_fields))
            << text << "\nwritten: " << written_back_field_list(*serialized);
      }
    }
    // Enough of them are plain for the check to mean something.
    EXPECT_GT(written_back, 25u) << "RECORD=" << kind.record;
    EXPECT_GT(taken_unparsed, 25u) << "RECORD=" << kind.record;
    EXPECT_GT(written_back_empty, 0u) << "RECORD=" << kind.record;
    const bool has_texts = std::any_of(kind.keys.begin(), kind.keys.end(), [](const WrittenBackCandidateKey& k) {
      return k.key.starts_with("%UTF8%");
    });
    if (has_texts) {
      EXPECT_GT(written_back_twin, 0u) << "RECORD=" << kind.record;
      EXPECT_GT(written_back_padded, 0u) << "RECORD=" << kind.record;
    }
  }
}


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
      }
    }
    EXPECT_GT(held_of_kind, 25u) << "RECORD=" << kind.record;
    held += held_of_kind;
  }
  EXPECT_GT(held, 300u);
}

// A label's text is kept as stored when it is printable ASCII without a '%' and not only blanks,
// whatever its length and wherever an odd byte lies in it.
TEST(WrittenBackFields, TextsKeptAsStoredAtEveryLengthAndPlace) {
  const auto plain = [](const std::string& text) {
    bool blank = true;
    for (char c : text) {
      if (c < 0x20 || c > 0x7E || c == '%') return false;
      blank = blank && c == ' ';
    }
    return !blank;
  };
  std::vector<std::string> texts;
  for (std::size_t n = 1; n <= 20; ++n) {
    texts.emplace_back(n, ' ');
    texts.emplace_back(n, 'a');
    for (std::size_t place = 0; place < n; ++place) {
      for (char odd : {'%', '\x1f', '\x7f', '\xe9', ' ', '|'}) {
        std::string text(n, 'a');
        text[place] = odd;
        texts.push_back(text);
        std::string blanks(n, ' ');
        blanks[place] = odd;
        texts.push_back(blanks);
      }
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
      {"|RECORD=4|TEXT=a|Location.X=1", SchRecordKind::Label, false},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID=AB", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID=A B", SchRecordKind::Label, true},
      {"|RECORD=4|Text=a|Location.X=1|%UTF8%Text=b|||UniqueID= AB", SchRecordKind::Label, false},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4", SchRecordKind::Wire, true},
      {"|RECORD=27|LocationCount=2|Y1=1|X1=2|X2=3|Y2=4", SchRecordKind::Wire, true},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X02=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=27|LocationCount=2|X1=1|Y1=2|X0=3|Y2=4", SchRecordKind::Wire, false},
      {"|RECORD=41|Name=N|Text=v", SchRecordKind::Parameter, true},
      {"|RECORD=41|Name=ProbeValueDisplay|Text=v", SchRecordKind::Parameter, false},
      {"|RECORD=41|Text=v|Name=N", SchRecordKind::Parameter, true},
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

}  // namespace
}  // namespace norvex::sch
