#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/stream_frame_test_support.hpp"
#include "sch/fields/written_back_form.hpp"

namespace norvex::sch {
namespace {

// The fields of `payload` read from a stream in which another record comes first, so that the
// fields lie at an offset of their own.
RawFields fields_of(const std::string& payload) {
  const auto stream = std::make_shared<const std::string>(testing::text_record("|RECORD=31|FontIdCount=1") +
                                                          testing::text_record(payload));
  std::optional<RawFields> out;
  visit_raw_record_stream(stream, [&](RawRecord&& record) {
    if (auto* fields = std::get_if<RawFields>(&record)) out = std::move(*fields);
  });
  return std::move(out).value();
}

// Everything a caller can tell of a map: its fields, what it knows of its stored bytes, its
// lookups, and what the record writers make of it as it is and with a changed owner index.
std::string outcome_of(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) {
    out += fmt::format("[{}]=[{}] get:{} ", key, value, fields.get(key).value_or("(none)"));
  }
  out += fmt::format("absent:{} matches:{} same:{} ", fields.get("Absent").has_value(), fields.matches_source(),
                     fields.same_as_stored().value_or(false));
  if (const auto around = fields.stored_payload_around("OwnerIndex")) {
    out += fmt::format("around:[{}][{}] ", around->first, around->second);
  }
  std::string written;
  if (!append_raw_record(written, fields, 0)) written = "(error)";
  std::string edited;
  if (!append_raw_record_with(edited, fields, "OwnerIndex", std::string_view("7"), 0)) edited = "(error)";
  return out + "written:" + written + " edited:" + edited;
}

struct Seen {
  std::string outcome;
  bool kept = false;
  bool kept_as_pin = false;
  bool by_layout = false;
  // How the record parsed from the fields is held.
  std::string held;
};

// The kind of a payload's RECORD number.
SchRecordKind kind_of(const RawFields& fields) {
  return record_kind_from_number(std::stoul(std::string(fields.get("RECORD").value_or("0")))).value_or(SchRecordKind::Label);
}

// Reads `payload` on a thread of its own after the payloads `before` were read and checked on it,
// so that the layouts it may be read by are those of `before` alone.
Seen read_after(const std::vector<std::string>& before, const std::string& payload, SchRecordKind kind) {
  Seen seen;
  std::thread([&] {
    for (const std::string& earlier : before) {
      const RawFields fields = fields_of(earlier);
      (void)read_fields_write_back_as_kept(fields, kind_of(fields));
    }
    const RawFields fields = fields_of(payload);
    seen.by_layout = fields.written_back_number() != 0;
    seen.kept = read_fields_write_back_as_kept(fields, kind);
    seen.kept_as_pin = read_fields_write_back_as_kept(fields, SchRecordKind::Pin);
    seen.outcome = outcome_of(fields);
    const auto record = parse_schematic_record(fields);
    seen.held = record ? fmt::format("variant {} held {}", static_cast<int>(record->variant()), record->held_as_fields())
                       : "error: " + record.error().structured();
  }).join();
  return seen;
}

// A record laid out as one checked before is read by that record's layout when every value has the
// form its kind writes back as stored, and otherwise as if no record had come before; either way
// the map and every answer about it are those of a first reading.
TEST(WrittenBackLayouts, ReadingByALayoutGivesWhatAFirstReadingGives) {
  const std::string label =
      "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=\xCE\xA9|||Text=O|UniqueID=ABCD";
  const std::string parameter = "|RECORD=41|OwnerIndex=2|Name=Value|Text= 10k |IsHidden=T";
  const std::string designator = "|RECORD=34|OwnerIndex=2|Name=Value|Text=R1";
  const std::string wire = "|RECORD=27|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4";
  struct Case {
    std::string taught;
    std::string payload;
    SchRecordKind kind;
    bool by_layout;
  };
  const std::vector<Case> cases = {
      {label, "|RECORD=4|OwnerIndex=22|Location.X=-305|%UTF8%Text=\xCE\xA9x|||Text=Oh|UniqueID=QWER",
       SchRecordKind::Label, true},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O|UniqueID=ABCD|", SchRecordKind::Label, true},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O=P|UniqueID=AB=CD", SchRecordKind::Label, true},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=40000|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=010|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10a|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|location.X=10|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X10|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O|UniqueID=ABCD|Orientation=1",
       SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a||||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=\xCE|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a\xC2\xA6" "b|||Text=O|UniqueID=ABCD",
       SchRecordKind::Label, false},
      {label, "|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=\xE9|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, std::string("|RECORD=4|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O") + '\0' + "P|UniqueID=ABCD",
       SchRecordKind::Label, false},
      {label, "|RECORD=04|OwnerIndex=1|Location.X=10|%UTF8%Text=a|||Text=O|UniqueID=ABCD", SchRecordKind::Label, false},
      {label, "|RECORD=4", SchRecordKind::Label, false},
      {parameter, "|RECORD=41|OwnerIndex=3|Name=Other|Text=x|IsHidden=T", SchRecordKind::Parameter, true},
      {parameter, "|RECORD=41|OwnerIndex=3|Name=ProbeValueDisplay|Text=x|IsHidden=T", SchRecordKind::Parameter, false},
      {parameter, "|RECORD=41|OwnerIndex=3|Name= probevaluedisplay |Text=x|IsHidden=T", SchRecordKind::Parameter, false},
      {parameter, "|RECORD=41|OwnerIndex=3|Name=Other|Text=x|IsHidden=F", SchRecordKind::Parameter, false},
      {parameter, "|RECORD=41|OwnerIndex=3|Name=Other|Text=   |IsHidden=T", SchRecordKind::Parameter, false},
      {designator, "|RECORD=34|OwnerIndex=3|Name=ProbeValueDisplay|Text=R2", SchRecordKind::Designator, true},
      {wire, "|RECORD=27|LocationCount=2|X1=-5|Y1=20|X2=300|Y2=4000", SchRecordKind::Wire, true},
      {wire, "|RECORD=27|LocationCount=2|X1=-5|Y1=20|X2=300|Y02=4000", SchRecordKind::Wire, false},
      {wire, "|RECORD=27|LocationCount=2|X1=-5|Y1=20|X2=300|Y2=4000x", SchRecordKind::Wire, false},
      {"|RECORD=4|Text=b||", "|RECORD=4|Text=c||", SchRecordKind::Label, true},
      {"|RECORD=4|Text=b||", "|RECORD=4|Text=c|x", SchRecordKind::Label, false},
      {"|RECORD=4|Text=O", "|RECORD=4|Text=" + std::string(2100, 'a'), SchRecordKind::Label, false},
      {"|RECORD=4|Text=O", "|RECORD=4x|Text=P", SchRecordKind::Label, false},
      {"|RECORD=4|Text=O", "|RECORD=4xText=P", SchRecordKind::Label, false},
      {"|RECORD=4|Text=O", "|RECORD=256|Text=P", SchRecordKind::Label, false},
      {"|RECORD=25|Text=O", "|RECORD=2560|Text=P", SchRecordKind::NetLabel, false},
      // A bus has a wire's keys, and a layout of its own.
      {wire, "|RECORD=26|LocationCount=2|X1=-5|Y1=20|X2=300|Y2=4000", SchRecordKind::Bus, false},
      // Keys the record writer does not write as their stored bytes.
      {"|RECORD=4|OwnerIndex=1|%UTF8%Text=a|Text=O", "|RECORD=4|OwnerIndex=1|%UTF8%Text=b|Text=P", SchRecordKind::Label,
       false},
      {"|RECORD=4|OwnerIndex=1|Text=O|UNHANDLED1=", "|RECORD=4|OwnerIndex=1|Text=P|UNHANDLED1=", SchRecordKind::Label,
       false},
  };
  for (const Case& c : cases) {
    const Seen taught = read_after({c.taught}, c.payload, c.kind);
    const Seen first = read_after({}, c.payload, c.kind);
    EXPECT_EQ(taught.by_layout, c.by_layout) << c.payload;
    EXPECT_FALSE(first.by_layout) << c.payload;
    EXPECT_EQ(taught.kept, first.kept) << c.payload;
    EXPECT_FALSE(taught.kept_as_pin) << c.payload;
    EXPECT_EQ(taught.outcome, first.outcome) << c.payload;
    EXPECT_EQ(taught.held, first.held) << c.payload;
    // Only records whose every value is as wanted are read by a layout.
    if (c.by_layout) {
      EXPECT_TRUE(taught.kept) << c.payload;
    }
  }
}

// What was found of the fields when they were read holds only while they are as read.
TEST(WrittenBackLayouts, AChangedFieldIsCheckedAgain) {
  const std::string label = "|RECORD=4|OwnerIndex=1|Location.X=10|Text=O";
  std::thread([&] {
    (void)read_fields_write_back_as_kept(fields_of(label), SchRecordKind::Label);
    RawFields fields = fields_of(label);
    ASSERT_EQ(fields.written_back_number(), 4);
    RawFields copy = fields;
    RawFields moved = std::move(copy);
    EXPECT_EQ(moved.written_back_number(), 4);
    const std::array<std::size_t, 4> order{1, 0, 2, 3};
    const std::vector<std::pair<std::string, RawFields>> changed = {
        {"set", [&] {
           RawFields f = fields;
           f.set("Location.X", "40000");
           return f;
         }()},
        {"remove", [&] {
           RawFields f = fields;
           f.remove("Text");
           return f;
         }()},
        {"trimmed", fields.with_trimmed_values()},
        {"reordered", fields.reordered(order)},
        {"another source", [&] {
           RawFields f = fields;
           const RecordSource source = *f.source();
           f.set_source(std::nullopt);
           f.set_matching_source(source);
           return f;
         }()},
        {"placed again", [&] {
           RawFields f = fields;
           const RecordSource source = *f.source();
           f.set_stored_extent(source.start, source.end);
           return f;
         }()},
    };
    for (const auto& [change, f] : changed) EXPECT_EQ(f.written_back_number(), 0) << change;
    EXPECT_FALSE(read_fields_write_back_as_kept(changed.front().second, SchRecordKind::Label));
  }).join();
}

// The layouts of one record number, however many and in whatever order they are met, are each
// kept, those that begin alike sharing their first fields; a record is read by the one it follows.
TEST(WrittenBackLayouts, EveryLayoutOfANumberIsKept) {
  const std::vector<std::string> layouts = {
      "|RECORD=4|%UTF8%Text=a|||Text=b|Location.X=1",
      "|RECORD=4|Text=b|Location.X=1",
      "|RECORD=4|Text=b|Location.Y=1",
      "|RECORD=4|Text=b",
      "|RECORD=4|Text=b|Location.X=1|Location.Y=1",
      "|RECORD=4|Location.Y=1|Text=b",
      "|RECORD=4|Location.X=1|Location.Y=2|Color=3|Text=b|FontID=1",
      "|RECORD=4|Location.X=1|Location.Y=2|Color=3|Text=b|Orientation=1",
  };
  for (const std::string& layout : layouts) {
    std::string other = layout;
    other.replace(other.find("Text=b"), 6, "Text=c");
    const Seen seen = read_after(layouts, other, SchRecordKind::Label);
    EXPECT_TRUE(seen.by_layout) << other;
    EXPECT_EQ(seen.outcome, read_after({}, other, SchRecordKind::Label).outcome) << other;
  }
}

// The layouts of a number are kept up to a bound: past it, those kept are forgotten and the
// layouts met from then on remembered again.
TEST(WrittenBackLayouts, LayoutsPastTheBoundAreForgotten) {
  constexpr int kLayouts = 400;
  const auto layout = [](int i, int value) {
    return fmt::format("|RECORD=4|K{}a={}|K{}b={}", i, value, i, value);
  };
  std::vector<bool> by_layout(kLayouts);
  std::vector<std::string> outcomes(kLayouts);
  std::thread([&] {
    using F = WrittenBackForm;
    const std::array<WrittenBackValue, 3> values{WrittenBackValue{F::RecordNumber}, WrittenBackValue{F::Integer, false, 0, 9},
                                                 WrittenBackValue{F::Integer, false, 0, 9}};
    for (int i = 0; i < kLayouts; ++i) RawFields::remember_written_back_layout(fields_of(layout(i, 1)), 4, values);
    for (int i = 0; i < kLayouts; ++i) {
      const RawFields fields = fields_of(layout(i, 2));
      by_layout[i] = fields.written_back_number() == 4;
      outcomes[i] = outcome_of(fields);
    }
  }).join();
  EXPECT_FALSE(by_layout.front());
  EXPECT_TRUE(by_layout.back());
  EXPECT_LT(std::count(by_layout.begin(), by_layout.end(), true), kLayouts);
  for (int i = 0; i < kLayouts; i += 37) {
    std::string first;
    std::thread([&] { first = outcome_of(fields_of(layout(i, 2))); }).join();
    EXPECT_EQ(outcomes[i], first) << i;
  }
}

// A layout is only remembered for what the plain walk reads as its stored bytes (values other than
// ASCII only in twins, no twin of a twin, empty fields whose value may be empty) and the record
// writer writes as them (no NUL or DEL in a key).
TEST(WrittenBackLayouts, LayoutsTheWalkOrTheWriterCannotRelyOnAreNotRemembered) {
  using F = WrittenBackForm;
  struct Case {
    std::string taught;
    std::vector<WrittenBackValue> values;
    std::string payload;
  };
  const WrittenBackValue number{F::RecordNumber};
  const std::vector<Case> cases = {
      {"|RECORD=4|Text=abc", {number, {F::Twin}}, "|RECORD=4|Text=\xC3\xA9"},
      {"|RECORD=4|%UTF8%%UTF8%Text=abc", {number, {F::Twin}}, "|RECORD=4|%UTF8%%UTF8%Text=\xC3\xA9"},
      {"|RECORD=4||Text=abc", {number, {F::Integer, false, 0, 5}, {F::Text}}, "|RECORD=4||Text=abd"},
      {"|RECORD=4|Text=abc", {number}, "|RECORD=4|Text=abd"},
      {"|RECORD=4|Te\x7Fxt=abc", {number, {F::Text}}, "|RECORD=4|Te\x7Fxt=abd"},
      {std::string("|RECORD=4|Te") + '\0' + "xt=abc", {number, {F::Text}}, std::string("|RECORD=4|Te") + '\0' + "xt=abd"},
      {"|OwnerIndex=4|Text=abc", {{F::Integer, false, 0, 5}, {F::Text}}, "|RECORD=4|Text=abd"},
      {"|RECORD=5|Text=abc", {{F::Text}, {F::Text}}, "|RECORD=4|Text=abd"},
  };
  for (const Case& c : cases) {
    bool by_layout = true;
    std::thread([&] {
      const RawFields taught = fields_of(c.taught);
      RawFields::remember_written_back_layout(taught, 4, c.values);
      by_layout = fields_of(c.payload).written_back_number() != 0;
    }).join();
    EXPECT_FALSE(by_layout) << c.taught;
  }
  // The same calls with values the walk can tell are remembered.
  bool by_layout = false;
  std::thread([&] {
    const std::array<WrittenBackValue, 3> values{number, {F::Empty}, {F::Text}};
    RawFields::remember_written_back_layout(fields_of("|RECORD=4||Text=abc"), 4, values);
    by_layout = fields_of("|RECORD=4||Text=abd").written_back_number() == 4;
  }).join();
  EXPECT_TRUE(by_layout);
}

}  // namespace
}  // namespace norvex::sch
