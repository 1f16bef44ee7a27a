/*
 * Builds small compound files in memory, parses them and checks what the SchDoc reader keeps,
 * drops, reports or refuses. Text records are framed behind a header whose Weight counts them, put
 * into named streams and read back. Two outcomes are kept apart: a document that reads and lists
 * what it left out in reading_findings, and a failed parse whose SchError is inspected. The later
 * tests compare two reading modes and check shared bytes, record tokens and copies that outlive
 * their document.
 */
#include "sch/schdoc/schdoc_reader.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_test_support.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::sch::schdoc {
namespace {

using testing::compound_file;
using testing::read_schdoc;
using testing::header_record;
using testing::kSheet;
using testing::framed_text_record;
using testing::warehouse;

// Writes a space after each number, the last one included, so expected strings end in a space and
// a warehouse without records gives an empty string.
std::string record_numbers(const SchDocument& document, Warehouse w) {
  std::string out;
  for (const auto& r : document.in(w).records) out += std::to_string(r.record_number()) + " ";
  return out;
}

// Gives one entry per kept record: "-" for a record without an owner, otherwise the owner's
// warehouse and its index among the kept records. A sheet owning one label reads "- FileHeader:0
// ".
std::string refs(const SchDocument& document, Warehouse w) {
  std::string out;
  for (const auto& ref : document.in(w).owner_refs) {
    out += ref ? std::string(warehouse_stream_name(ref->warehouse)) + ":" + std::to_string(ref->index) : std::string("-");
    out += " ";
  }
  return out;
}

// Records that owner resolution leaves out are findings of the document: none of them reaches
// anything made of it, so the reader names them by their object record index.
TEST(SchDocReader, OwnerTreeKeepsAttachedRecordsAndRenumbers) {
  // The records are given without framing or header. Findings count positions in the stream as
  // written, while the refs count positions after dropped records are gone, so the two numberings
  // differ once something is left out.
  struct Case {
    const char* name;
    std::vector<std::string> file_header;
    std::vector<std::string> additional;
    const char* file_header_records;
    const char* file_header_refs;
    const char* additional_refs;
    std::vector<std::string> findings;
  };
  const std::string sheet(kSheet);
  // In the first case RECORD=99 is dropped but still counts for OwnerIndex: the pin's 3 means the
  // component, which ends up at index 2, hence FileHeader:2. RECORD=220 counts for nothing: the
  // component behind it is at position 1, so the pin's OwnerIndex=2 names the pin itself and it is
  // left out. The finding still calls it object record 3, and RECORD=220 gets no finding. In
  // Additional, an OwnerIndex points into FileHeader unless OwnerIndexAdditionalList is exactly T;
  // a lower-case t leaves it pointing to FileHeader:1.
  for (const Case& c : std::initializer_list<Case>{
           {"renumbered past a placeholder",
            {sheet, "|RECORD=4|OwnerIndex=0", "|RECORD=99", "|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=3"},
            {},
            "31 4 1 2 ",
            "- FileHeader:0 FileHeader:0 FileHeader:2 ",
            "",
            {"FileHeader stream: 1 object record left out, of no record kind this reader knows (object record 2)"}},
           {"missing owner index means position 0",
            {sheet, "|RECORD=4"},
            {},
            "31 4 ",
            "- FileHeader:0 ",
            "",
            {}},
           {"negative, forward and non-container owners leave records out",
            {sheet, "|RECORD=4|OwnerIndex=-1", "|RECORD=4|OwnerIndex=2", "|RECORD=13|OwnerIndex=0",
             "|RECORD=41|OwnerIndex=3"},
            {},
            "31 13 ",
            "- FileHeader:0 ",
            "",
            {"FileHeader stream: 3 object records left out, not attached to the sheet through their owners "
             "(object records 1, 2 and 4)"}},
           {"a pin of a dropped component is dropped",
            {sheet, "|RECORD=1|OwnerIndex=-1", "|RECORD=2|OwnerIndex=1"},
            {},
            "31 ",
            "- ",
            "",
            {"FileHeader stream: 2 object records left out, not attached to the sheet through their owners "
             "(object records 1 and 2)"}},
           {"a dropped record takes no slot",
            {sheet, "|RECORD=220", "|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=2"},
            {},
            "31 1 ",
            "- FileHeader:0 ",
            "",
            {"FileHeader stream: 1 object record left out, not attached to the sheet through its owner (object record 3)"}},
           {"two sheets: the last one is the document's sheet",
            {"|RECORD=31|Marker=first", "|RECORD=4|OwnerIndex=0", sheet},
            {},
            "31 4 ",
            "- FileHeader:0 ",
            "",
            {"FileHeader stream: 1 object record left out, a sheet record before the last one, which is the sheet's "
             "(object record 0)"}},
           {"no sheet: one is made",
            {"|RECORD=4|OwnerIndex=0"},
            {},
            "31 ",
            "- ",
            "",
            {"FileHeader stream: 1 object record left out, not attached to the sheet through its owner (object record 0)"}},
           {"Additional owned inside Additional only with exactly T",
            {sheet, "|RECORD=1|OwnerIndex=0"},
            {"|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=0|OwnerIndexAdditionalList=T",
             "|RECORD=2|OwnerIndex=1|OwnerIndexAdditionalList=t"},
            "31 1 ",
            "- FileHeader:0 ",
            "FileHeader:0 Additional:0 FileHeader:1 ",
            {}},
           {"Additional records with no owner left out",
            {sheet, "|RECORD=1|OwnerIndex=0"},
            {"|RECORD=2|OwnerIndex=5", "|RECORD=2|OwnerIndex=1", "|RECORD=7|OwnerIndex=0", "|RECORD=2|OwnerIndex=2|OwnerIndexAdditionalList=T"},
            "31 1 ",
            "- FileHeader:0 ",
            "FileHeader:1 FileHeader:0 ",
            {"Additional stream: 2 object records left out, not attached to the sheet through their owners "
             "(object records 0 and 3)"}},
       }) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> streams{{"FileHeader", warehouse(c.file_header)}};
    // A case without additional records leaves the stream out of the file altogether, rather than
    // adding one with Weight=0. The Additional warehouse must then still be there to ask, and be
    // empty.
    if (!c.additional.empty()) streams["Additional"] = warehouse(c.additional);
    SchDocument document = read_schdoc(streams);
    EXPECT_EQ(record_numbers(document, Warehouse::FileHeader), c.file_header_records);
    EXPECT_EQ(refs(document, Warehouse::FileHeader), c.file_header_refs);
    EXPECT_EQ(refs(document, Warehouse::Additional), c.additional_refs);
    // The whole list is compared, so a finding too many fails the case just as a missing one does.
    EXPECT_EQ(document.reading_findings, c.findings);
  }
}

// The label names position 0, where the first sheet stood. The Marker field exists only on that
// first sheet, so its absence from record 0 shows that the last sheet took the place, not that the
// two were merged.
TEST(SchDocReader, SecondSheetInheritsChildrenOfTheFirst) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({"|RECORD=31|Marker=first", "|RECORD=4|OwnerIndex=0", std::string(kSheet)})}});
  EXPECT_FALSE(document.in(Warehouse::FileHeader).records[0].common().kept_fields.contains("Marker"));
}

TEST(SchDocReader, HandlesAreNumberedAcrossWarehousesAndOwnersResolved) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0"})},
                               {"Additional", warehouse({"|RECORD=2|OwnerIndex=1"})}});
  const auto& fh = document.in(Warehouse::FileHeader);
  const auto& add = document.in(Warehouse::Additional);
  // Serials start at 1 and run on from one warehouse to the next: the two FileHeader records take
  // 1 and 2, the pin in Additional takes 3, and 4 is the next to hand out.
  EXPECT_EQ(fh.handles[0].serial, 1u);
  EXPECT_EQ(add.handles[0].serial, 3u);
  EXPECT_EQ(document.next_object_serial, 4u);
  // Owners are held as handles, not positions, so a record in Additional can name one in
  // FileHeader: the pin's OwnerIndex=1 becomes the handle of the component. The sheet has no
  // owner.
  EXPECT_FALSE(fh.owners[0].has_value());
  EXPECT_EQ(fh.owners[1], fh.handles[0]);
  EXPECT_EQ(add.owners[0], fh.handles[1]);
  EXPECT_TRUE(fh.records[1].common().identity_lock);
  EXPECT_NE(fh.records[0].common().collection_token, fh.records[1].common().collection_token);

  // Each read gives its document an id of its own, so two documents can be told apart even though
  // their serials both start at 1.
  SchDocument other = read_schdoc({{"FileHeader", warehouse({std::string(kSheet)})}});
  EXPECT_NE(other.document_id, document.document_id);
}

// The Weight bounds the records read; a Weight that disagrees with the records that follow is a
// finding of the document, naming what was left unread.
TEST(SchDocReader, WeightBoundsTheRecordsReadAndTellsWhatItLeftUnread) {
  const std::string sheet = framed_text_record(kSheet);
  const std::string label = framed_text_record("|RECORD=4|OwnerIndex=0");
  const std::string no_weight = framed_text_record("|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0");
  const std::string weight_minus_one =
      framed_text_record("|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0|Weight=-1");
  // `records` counts what the document holds, which can include a sheet the reader made itself and
  // is therefore not always the number read from the stream.
  struct Case {
    std::string stream;
    std::size_t records;
    bool irregular;
    std::vector<std::string> findings;
  };
  // Weight=2 before five records reads the sheet and one label and leaves 3 unread. With no
  // Weight, or with -1, nothing is read, and the one record held is the sheet the reader makes
  // when it finds none. Weight=5 before two records reads both; nothing is left over, so the
  // finding has no "not read" part, but the Weight still counts as irregular.
  for (const Case& c : std::initializer_list<Case>{
           {header_record(2) + sheet + label + label + label + label, 2, true,
            {"FileHeader stream: Weight=2 but 5 object records follow, 3 not read"}},
           {no_weight + sheet + label, 1, true,
            {"FileHeader stream: no Weight that reads as a number but 2 object records follow, 2 not read"}},
           {weight_minus_one + sheet + label, 1, true,
            {"FileHeader stream: Weight=-1 but 2 object records follow, 2 not read"}},
           {header_record(5) + sheet + label, 2, true, {"FileHeader stream: Weight=5 but 2 object records follow"}},
           {header_record(2) + sheet + label, 2, false, {}},
       }) {
    SchDocument document = read_schdoc({{"FileHeader", c.stream}});
    EXPECT_EQ(document.in(Warehouse::FileHeader).records.size(), c.records);
    EXPECT_EQ(document.file_header_weight_irregular, c.irregular);
    EXPECT_EQ(document.reading_findings, c.findings);
  }
  // The same rule holds for Additional. FileHeader is regular here, so the single finding can only
  // come from the other stream.
  SchDocument additional = read_schdoc({{"FileHeader", warehouse({std::string(kSheet)})}, {"Additional", no_weight + label}});
  EXPECT_EQ(additional.reading_findings,
            std::vector<std::string>{
                "Additional stream: no Weight that reads as a number but 1 object record follows, 1 not read"});
}

// A stream whose directory entry records another kind holds bytes no listing of streams gives:
// the sheet reads on without them, and its findings name the entry first.
TEST(SchDocReader, TellsAStreamRecordedAsAnotherKind) {
  // The 111 bytes in the findings are this Additional stream: 84 for the header (a 4-byte prefix,
  // 79 characters and a NUL) and 27 for the label (4, 22 and 1). Changing either text changes the
  // expected number.
  const std::string label = framed_text_record("|RECORD=4|OwnerIndex=0");
  const std::string bytes = compound_file({{"FileHeader", warehouse({std::string(kSheet)})},
                                           {"Additional", header_record(1) + label}});
  for (const auto& [type, finding] : std::initializer_list<std::pair<std::uint8_t, std::string>>{
           {1, "entry Additional is recorded as a storage but holds 111 bytes, not read"},
           {9, "entry Additional is recorded as object type 9, neither stream nor storage; its 111 bytes are not read"}}) {
    // Only the recorded type of the Additional entry differs from the intact file, and the parse
    // must still succeed: a stream that is lost this way costs its records, not the whole
    // document.
    auto document = parse_schdoc_bytes(core::testing::with_entry_type(bytes, "Additional", type));
    ASSERT_TRUE(document.has_value()) << document.error().structured();
    EXPECT_TRUE(document->in(Warehouse::Additional).records.empty());
    EXPECT_EQ(document->reading_findings, std::vector<std::string>{finding});
  }
  // The unchanged bytes are read as a control. They give one Additional record and no findings, so
  // the empty warehouse above is due to the entry type and not to the fixture.
  auto intact = parse_schdoc_bytes(bytes);
  ASSERT_TRUE(intact.has_value()) << intact.error().structured();
  EXPECT_EQ(intact->in(Warehouse::Additional).records.size(), 1u);
  EXPECT_TRUE(intact->reading_findings.empty());
}

// A record whose length prefix is damaged ends the read with an error naming the stream, the
// object record and the offset of its prefix, instead of silently ending the stream there.
TEST(SchDocReader, RefusesARecordFrameThatDoesNotHoldTogether) {
  // Weight=3 matches the sheet and the two labels, so nothing but the damaged framing can upset
  // the read.
  const std::string header = header_record(3);
  const std::string sheet = framed_text_record(kSheet);
  const std::string label = framed_text_record("|RECORD=4|OwnerIndex=0|Text=abc");
  const std::string whole = header + sheet + label + label;
  const std::size_t at = header.size() + sheet.size();  // the first label's prefix: object record 1
  // Overwrites four bytes in a copy of the stream. The size and every later offset stay the same,
  // so the expected byte_offset can be computed from the undamaged parts.
  const auto with_prefix = [&](std::size_t offset, std::uint32_t prefix) {
    std::string damaged = whole;
    damaged.replace(offset, 4, norvex::testing::u32(prefix));
    return damaged;
  };
  // The prefix counts the payload with its closing NUL but not its own four bytes. The label's 31
  // characters therefore give 32.
  const auto length = static_cast<std::uint32_t>(label.size() - 4);
  struct Case {
    const char* damage;
    std::string stream;
    std::uint64_t record_index;
    std::size_t byte_offset;
    const char* reason;
  };
  // With a payload of 32, "too short" declares 29 and the text is cut off after the "a" of abc, so
  // no NUL ends it. "Too long" declares 38, which takes in the label's own NUL at payload byte 31
  // and runs into the next record. 0xFFFFFF is the largest length the low 24 bits can hold. The
  // stray bytes come after all three records and are still refused, as object record 3 at the end
  // of the stream. A damaged header is reported with index 0 as well, so its reason has to say
  // that the header is meant.
  for (const Case& c : std::initializer_list<Case>{
           {"zero", with_prefix(at, 0), 1, at, "text record's length prefix is 0"},
           {"too short", with_prefix(at, length - 3), 1, at, "text record does not end in NUL"},
           {"too long", with_prefix(at, length + 6), 1, at, "text record holds a NUL at payload byte"},
           {"past the end", with_prefix(at, 0xFFFFFF), 1, at,
            "record frame runs past the end of the stream: its length prefix declares 16777215 payload bytes"},
           {"stray bytes", whole + std::string("\x01\x02", 2), 3, whole.size(),
            "record frame runs past the end of the stream: 2 byte(s) left"},
           {"header", with_prefix(0, 0), 0, 0, "header record: text record's length prefix is 0"},
       }) {
    auto document = parse_schdoc_bytes(compound_file({{"FileHeader", c.stream}}));
    ASSERT_FALSE(document.has_value()) << c.damage;
    // The error kind is checked before its fields are read; another kind gives null here and stops
    // the test with the full error text.
    const auto* malformed = std::get_if<SchError::MalformedRecord>(&document.error().kind);
    ASSERT_NE(malformed, nullptr) << c.damage << ": " << document.error().structured();
    EXPECT_EQ(malformed->stream, "FileHeader") << c.damage;
    EXPECT_EQ(malformed->record_index, c.record_index) << c.damage;
    EXPECT_EQ(malformed->byte_offset, c.byte_offset) << c.damage;
    // The reason is searched for a fragment, because some messages go on with details such as the
    // payload byte at which the NUL was found.
    EXPECT_NE(malformed->reason.find(c.reason), std::string::npos) << c.damage << ": " << malformed->reason;
  }
  // The other warehouses are held to their framing as well.
  auto additional = parse_schdoc_bytes(
      compound_file({{"FileHeader", warehouse({std::string(kSheet)})}, {"Additional", header_record(0) + "\x07"}}));
  // Weight=0 promises no records, yet the single byte left after the header is refused. Framing is
  // checked to the end of the stream, not just as far as Weight reaches.
  ASSERT_FALSE(additional.has_value());
  EXPECT_NE(additional.error().structured().find("stream: \"Additional\", record_index: 0"), std::string::npos)
      << additional.error().structured();
  // The undamaged stream parses, which ties each refusal above to its damage.
  EXPECT_TRUE(parse_schdoc_bytes(compound_file({{"FileHeader", whole}})).has_value());
}

TEST(SchDocReader, RefusesMalformedFiles) {
  // Each case stops the whole parse, in contrast to the findings tested above. `error` is a
  // fragment of the structured error text, enough to tell the causes apart.
  struct Case {
    std::map<std::string, std::string> streams;
    const char* error;
  };
  const std::string sheet(kSheet);
  // A RECORD outside 0 to 255 is an error, while an unknown number inside that range, such as 99,
  // is only a finding. In the binary cases the four prefix bytes 01 00 00 01 are little-endian:
  // the low 24 bits give a length of 1 and the top byte marks the record as binary. Placed after a
  // valid header this is an unsupported object record; placed first it is read as the header and
  // fails there.
  for (const Case& c : std::initializer_list<Case>{
           {{{"Additional", warehouse({sheet})}}, "SchDoc is missing required warehouse"},
           {{{"FileHeader", ""}}, "UnsupportedVersion { document_kind: \"SchDoc\", version: \"\" }"},
           {{{"FileHeader", framed_text_record("|HEADER=Other|Weight=0")}}, "version: \"Other\""},
           {{{"FileHeader", warehouse({sheet, "|RECORD=256"})}}, "RECORD 256 is outside 0 to 255"},
           {{{"FileHeader", warehouse({sheet, "|RECORD=-1"})}}, "RECORD -1 is outside 0 to 255"},
           {{{"FileHeader", warehouse({sheet})}, {"FILEHEADER", warehouse({sheet})}},
            "root entry names collide case-insensitively"},
           {{{"FileHeader", header_record(1) + std::string("\x01\x00\x00\x01\x05", 5)}},
            "SchDoc binary object records are not supported"},
           {{{"FileHeader", std::string("\x01\x00\x00\x01\x00", 5)}}, "binary field runs past its record"},
           // A board's header saved under a sheet's name: framed otherwise, told by its text.
           {{{"FileHeader", norvex::testing::u32(0x1B) + "\x1bPCB 6.0 Binary File"}}, "UnsupportedVersion { document_kind: \"SchDoc\""},
       }) {
    auto document = parse_schdoc_bytes(compound_file(c.streams));
    ASSERT_FALSE(document.has_value()) << c.error;
    EXPECT_NE(document.error().structured().find(c.error), std::string::npos) << document.error().structured();
  }
}

TEST(SchDocReader, SpecialRecordNumbers) {
  const std::string sheet(kSheet);
  // The stream is named in lower case and still found as FileHeader. Of its five records only the
  // last, the sheet with IgnoreOnLoad=T, is kept. RECORD=abc and RECORDEX=99 are unknown kinds,
  // RECORDEX=221 is dropped without a finding, and the first sheet gives way to the last one.
  SchDocument document = read_schdoc({{"fileheader", warehouse({sheet, "|RECORD=abc", "|RECORD=254|RECORDEX=221",
                                                          "|RECORD=254|RECORDEX=99", "|RECORD=31|IgnoreOnLoad=T"})},
                               {"Additional", warehouse({"|RECORD=31|OwnerIndex=zz", "|RECORD=4|OwnerIndex=0|OwnerIndexAdditionalList=T"})}});
  // The ignored sheet is the document's sheet; the label owned by Additional's sheet entry is kept.
  EXPECT_EQ(record_numbers(document, Warehouse::FileHeader), "31 ");
  // There is one entry for two records: the sheet record in Additional is not kept, and the label
  // that named it as owner is attached to the document's sheet instead.
  EXPECT_EQ(refs(document, Warehouse::Additional), "FileHeader:0 ");
  EXPECT_EQ(document.in(Warehouse::FileHeader).records[0].common().kept_fields.get("IgnoreOnLoad"),
            std::optional<std::string_view>("T"));
  // The numbers read as no kind are told; the RECORDEX the reader drops on purpose is not.
  EXPECT_EQ(document.reading_findings,
            (std::vector<std::string>{
                "FileHeader stream: 2 object records left out, of no record kind this reader knows (object records 1 and 3)",
                "FileHeader stream: 1 object record left out, a sheet record before the last one, which is the sheet's "
                "(object record 0)"}));

  // RECORD=254 with a RECORDEX of 4, a number the reader does know as a RECORD, is not dropped
  // like 221 or 99: it fails the whole read.
  auto known = parse_schdoc_bytes(compound_file({{"FileHeader", warehouse({sheet, "|RECORD=254|RECORDEX=4"})}}));
  ASSERT_FALSE(known.has_value());
  EXPECT_NE(known.error().structured().find("UnknownRecordType { record_id: 254"), std::string::npos)
      << known.error().structured();
}

// Each stream is held once: the records read from it and the streams built for writing share
// the document's stored bytes.
// A reader that types the pins, parameters and designators as it reads them holds the records a
// reader typing them when asked holds: the same kinds, owners, typed values and written fields,
// and the same written sheet; only they are no longer held as their fields. Twins, untrimmed
// values and a record whose fields do not write back as read are among them.
TEST(SchDocReader, TypingPinsAndParametersAtReadHoldsTheSameRecords) {
  // Besides the sheet and its component there are two pins, three parameters and a designator,
  // which are the six records the typing mode affects, and a RECORD=25 that it does not. The
  // spaces in " B " and "x " and the second, %UTF8% form of Text are there to be lost if typing
  // early were to normalise values.
  const std::string file = compound_file(
      {{"FileHeader",
        warehouse({std::string(kSheet), "|RECORD=1|LibReference=R|CurrentPartId=1|PartCount=1|UniqueID=ABCDEFGH",
                   "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Name=A|Designator=1|Location.X=10|Location.Y=20|"
                   "PinLength=30|PinConglomerate=1|Electrical=4|UniqueID=PINPINPI",
                   "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Name= B |Designator=2|PinPropagationDelay=0",
                   "|RECORD=41|OwnerIndex=1|Name=Value|Text=10k|Location.X=5|Location.Y=5",
                   "|RECORD=41|OwnerIndex=1|Name=Comment|Text=a|%UTF8%Text=\xC3\xA4",
                   "|RECORD=41|OwnerIndex=1|Name= Note |Text=x |IsHidden=T",
                   "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1|UniqueID=DESIGNAT",
                   "|RECORD=25|OwnerIndex=0|Text=NET|Location.X=1|Location.Y=2"})}});
  // Parses the file afresh for each mode, so neither document can lean on work done for the other.
  const auto read = [&](TypedAtRead typed) {
    auto streams = parse_schdoc_streams(file);
    EXPECT_TRUE(streams.has_value());
    auto document = read_schdoc_streams(std::move(*streams), RowBodies::Inflated, typed);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    return std::move(*document);
  };
  const SchDocument asked = read(TypedAtRead::AsAsked);
  const SchDocument typed = read(TypedAtRead::PinsAndParameters);
  EXPECT_EQ(refs(typed, Warehouse::FileHeader), refs(asked, Warehouse::FileHeader));
  const auto& asked_records = asked.in(Warehouse::FileHeader).records;
  const auto& typed_records = typed.in(Warehouse::FileHeader).records;
  ASSERT_EQ(typed_records.size(), asked_records.size());
  // Comparing the two sizes alone would also pass if both readers dropped the same record; the
  // fixed count of 9 rules that out.
  ASSERT_EQ(typed_records.size(), 9u);
  std::size_t held_before = 0;
  for (std::size_t i = 0; i < typed_records.size(); ++i) {
    const SchRecord& a = asked_records[i];
    const SchRecord& t = typed_records[i];
    ASSERT_EQ(t.variant(), a.variant()) << i;
    const bool typed_kind = t.variant() == SchRecordVariant::Pin || t.variant() == SchRecordVariant::Parameter ||
                            t.variant() == SchRecordVariant::Designator;
    if (typed_kind) {
      EXPECT_EQ(t.held_fields(), nullptr) << i;
      // Counts the records that the other mode still holds as fields, for the check after the
      // loop.
      if (a.held_fields() != nullptr) ++held_before;
    }
    EXPECT_EQ(t.common().owner_index, a.common().owner_index) << i;
    const auto unique_id = [](const SchRecord& r) {
      return r.common().unique_id.has_value() ? std::string(r.common().unique_id.view()) : std::string("(none)");
    };
    EXPECT_EQ(unique_id(t), unique_id(a)) << i;
    EXPECT_EQ(t.common().owner_part_id(), a.common().owner_part_id()) << i;
    const auto a_written = serialize_schematic_record(a);
    const auto t_written = serialize_schematic_record(t);
    ASSERT_TRUE(a_written && t_written) << i;
    EXPECT_EQ(t_written->fields(), a_written->fields()) << i;
    // The records are compared through both serializers, since equal output from one would not
    // show that the other agrees.
    const auto a_typed = serialize_typed_fields(a);
    const auto t_typed = serialize_typed_fields(t);
    ASSERT_TRUE(a_typed && t_typed) << i;
    EXPECT_EQ(t_typed->fields(), a_typed->fields()) << i;
  }
  // The reader asked to type when asked held most of them as their fields.
  EXPECT_GE(held_before, 4u);
  const auto asked_streams = build_schdoc_streams(asked);
  const auto typed_streams = build_schdoc_streams(typed);
  ASSERT_TRUE(asked_streams && typed_streams);
  // The pointers are dereferenced, so this compares the written bytes and not whether the two
  // documents share a buffer.
  EXPECT_EQ(*typed_streams->at("FileHeader"), *asked_streams->at("FileHeader"));
}

TEST(SchDocReader, RecordsAndWrittenStreamsShareTheStoredBytes) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0|Text=a",
                                                         "|RECORD=4|OwnerIndex=0|Text=b"})},
                               {"Notes", "kept as read"}});
  // This test compares addresses with get(). Equal contents would not be enough, because a copy of
  // the bytes would also have them.
  const StreamBytes& stored = document.stored_streams.at("FileHeader");
  const auto& records = document.in(Warehouse::FileHeader).records;
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& source = records[i].common().kept_fields.source();
    ASSERT_TRUE(source.has_value()) << i;
    EXPECT_EQ(source->stream.get(), stored.get()) << i;
  }
  auto streams = build_schdoc_streams(document);
  ASSERT_TRUE(streams.has_value());
  // For a document read and not edited, writing hands back the very buffer that was read. Notes, a
  // stream that is no warehouse, is passed on in the same way.
  EXPECT_EQ(streams->at("FileHeader").get(), stored.get());
  EXPECT_EQ(streams->at("Notes").get(), document.stored_streams.at("Notes").get());
}

TEST(SchDocReader, EveryRecordGetsATokenOfItsOwn) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0",
                                                         "|RECORD=4|OwnerIndex=1"})},
                               {"Additional", warehouse({"|RECORD=4|OwnerIndex=0"})},
                               {"ObjectDefinitions", warehouse({"|RECORD=129|OwnerIndex=-1"})}});
  // The set drops duplicates, so it reaches the number of records only if no two records share a
  // token, within a warehouse or across them.
  std::set<CollectionToken> tokens;
  std::size_t records = 0;
  for (const auto& warehouse : document.warehouses) {
    for (const SchRecord& record : warehouse.records) {
      ++records;
      EXPECT_TRUE(record.common().identity_lock);
      tokens.insert(record.common().collection_token);
    }
  }
  // Three records from FileHeader and one each from Additional and ObjectDefinitions. The last is
  // kept although its OwnerIndex is -1, which would leave a record out of FileHeader.
  EXPECT_EQ(records, 5u);
  EXPECT_EQ(tokens.size(), records);
  // A default-constructed token must not occur either, since one record left without a token of
  // its own would still be unique in the set.
  EXPECT_FALSE(tokens.contains(CollectionToken{}));
  // A copy's records carry the same tokens, so that they are known as the same records.
  const SchDocument copy = document.clone();
  EXPECT_EQ(copy.in(Warehouse::Additional).records[0].common().collection_token,
            document.in(Warehouse::Additional).records[0].common().collection_token);
}

// The texts are long on purpose: the test below needs values held as views into the stream, and a
// short text may be stored inline instead. It also relies on the order, with the pin at index 2
// and the parameter at index 3.
std::string document_with_long_texts() {
  const std::vector<std::string> records{
      std::string(kSheet),
      "|RECORD=1|OwnerIndex=0|Location.X=10|Location.Y=10|LibReference=A library reference longer than inline",
      "|RECORD=2|OwnerIndex=1|Location.X=10|Location.Y=10|PinLength=10|Designator=1|Name=A pin name longer than inline",
      "|RECORD=41|OwnerIndex=1|Location.X=10|Location.Y=20|Name=Value|Text=A parameter value longer than inline",
  };
  return compound_file({{"FileHeader", warehouse(records)}});
}

// Texts read from a document view its stored stream; a copied record must keep those bytes alive
// after the document and the file's bytes are gone, and an edit must be written back.
TEST(SchDocReader, RecordCopiesOutliveTheirDocument) {
  // Declared outside the block, so that the document and the temporary file bytes are destroyed at
  // its end while the copies live on.
  std::vector<SchRecord> copies;
  {
    auto document = parse_schdoc_bytes(document_with_long_texts());
    ASSERT_TRUE(document.has_value()) << document.error().structured();
    for (const SchRecord& record : document->in(Warehouse::FileHeader).records) copies.push_back(record);
  }
  ASSERT_EQ(copies.size(), 4u);
  Pin* pin = copies[2].get_if<SchRecordVariant::Pin>();
  ParameterRecord* parameter = copies[3].get_if<SchRecordVariant::Parameter>();
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(parameter, nullptr);
  // The name is still a view at this point, so the comparison that follows reads the stored bytes,
  // which the copied record alone must now keep alive.
  EXPECT_TRUE(pin->name.value.is_view());
  EXPECT_EQ(pin->name.value, "A pin name longer than inline");
  EXPECT_TRUE(parameter->text.value.is_view());
  EXPECT_EQ(parameter->text.value_as_read(), "A parameter value longer than inline");

  // Taken before the edit, to show that copies do not share their typed values: changing the name
  // in copies[2] must not reach this one.
  const SchRecord second_copy = copies[2];
  pin->name.value = "Edited";
  auto written = serialize_schematic_record(copies[2]);
  ASSERT_TRUE(written.has_value()) << written.error().structured();
  EXPECT_EQ(written->get("Name"), std::optional<std::string_view>("Edited"));
  auto unchanged = serialize_schematic_record(second_copy);
  ASSERT_TRUE(unchanged.has_value()) << unchanged.error().structured();
  // The untouched copy writes its old name, and its Designator too, so fields nobody edited also
  // survive the loss of the document.
  EXPECT_EQ(unchanged->get("Name"), std::optional<std::string_view>("A pin name longer than inline"));
  EXPECT_EQ(unchanged->get("Designator"), std::optional<std::string_view>("1"));
}

}  // namespace
}  // namespace norvex::sch::schdoc
