/*
 * Checks the two texts of PcbError and PcbTextError, the context helpers, and that copies share no
 * detail. The expected texts are compared whole, so a change of wording, spacing or field order in
 * either form fails here.
 */
#include "pcb/pcb_error.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb {
namespace {

TEST(PcbError, EveryKindPrintsItsOwnLabel) {
  const char* labels[] = {"decode",           "decompression",   "invalid JSON syntax", "invalid JSON value",
                          "invalid layer",    "invalid ownership", "invalid value",     "invariant",
                          "I/O",              "malformed record", "missing entropy",    "OLE",
                          "truncated record", "unknown record type", "unsupported version"};
  // The index is cast to a kind, so labels must keep the enum's order and have an entry for each
  // of the kinds counted by kPcbErrorKindCount.
  for (std::size_t tag = 0; tag < kPcbErrorKindCount; ++tag) {
    const PcbError error = make_pcb_error(static_cast<PcbErrorKind>(tag), {}, "m");
    EXPECT_EQ(error.message(), std::string(labels[tag]) + ": m") << tag;
  }
}

TEST(PcbError, StreamAndOffsetAppearOnlyWhenTheContextNamesAStream) {
  struct Case {
    std::optional<std::string> stream;
    std::optional<std::uint64_t> offset;
    const char* text;
  };
  // The third case has an offset but no stream and loses the whole bracket.
  for (const Case& c : std::initializer_list<Case>{
           {"Pads6/Data", 12, "truncated record: needed 4 bytes, only 2 remain [stream=Pads6/Data, offset=12]"},
           {"Pads6/Data", std::nullopt, "truncated record: needed 4 bytes, only 2 remain [stream=Pads6/Data]"},
           {std::nullopt, 12, "truncated record: needed 4 bytes, only 2 remain"},
       }) {
    PcbErrorContext context;
    context.stream = c.stream;
    context.byte_offset = c.offset;
    // Set in each case though the expected texts never mention them: operation and field must stay
    // out of the printed line.
    context.operation = "read";
    context.field = "subrecord_length";
    EXPECT_EQ(make_pcb_error(PcbErrorKind::TruncatedRecord, context, "needed 4 bytes, only 2 remain").message(), c.text);
  }
}

TEST(PcbError, ContextAtFieldReplacesTheFieldOfACopy) {
  PcbErrorContext base = error_context_for_stream("parse", "Arcs6", "Arcs6/Data");
  base.field = "old";
  const PcbErrorContext located = error_context_at_field(base, 7, "record_type");
  EXPECT_EQ(located.field, "record_type");
  EXPECT_EQ(located.byte_offset, 7u);
  EXPECT_EQ(located.section, "Arcs6");
  // The helper works on a copy, so the base keeps its old field and gains no offset.
  EXPECT_EQ(base.field, "old");
  EXPECT_FALSE(base.byte_offset);
}

TEST(PcbError, FromDetailGivesIndependentCopies) {
  PcbErrorDetail detail = new_error_detail(error_context_for_stream("op", "S", "S/Data"), "broken");
  PcbError a = pcb_error_from_detail(PcbErrorKind::Invariant, detail);
  PcbError b = pcb_error_from_detail(PcbErrorKind::Invariant, detail);
  // Changing the caller's detail after both errors exist shows that they took copies of its text.
  detail.message = "changed";
  EXPECT_EQ(a.detail().message, "broken");
  EXPECT_NE(&a.detail(), &b.detail());
  PcbError c = a;
  EXPECT_EQ(c.detail(), a.detail());
  // Equal contents at a different address: the copy constructor allocates its own detail.
  EXPECT_NE(&c.detail(), &a.detail());
}

TEST(PcbError, StructuredFormListsEveryContextField) {
  PcbErrorContext context = error_context_for_stream("op", "Arcs6", "Arcs6/Data");
  context.record_type = 1;
  // Fields that were never set print as None, strings are quoted, and the number 1 is not. The
  // quotes inside the message come out escaped with a backslash.
  EXPECT_EQ(make_pcb_error(PcbErrorKind::MissingEntropy, context, "no \"bytes\"").structured(),
            "MissingEntropy(PcbErrorDetail { context: PcbErrorContext { operation: Some(\"op\"), path: None, "
            "stream: Some(\"Arcs6/Data\"), section: Some(\"Arcs6\"), record_index: None, byte_offset: None, "
            "record_type: Some(1), field: None }, message: \"no \\\"bytes\\\"\" })");
}

TEST(PcbTextError, MessagesAndStructuredForms) {
  struct Case {
    PcbTextError error;
    const char* message;
    const char* structured;
  };
  // Each alternative of the variant appears once, because each has its own branch in both
  // functions.
  for (const Case& c : std::initializer_list<Case>{
           {{PcbTextError::Truncated{9}}, "string at offset 9 runs past its data", "Truncated { offset: 9 }"},
           {{PcbTextError::TooLong{300}}, "string is 300 bytes; at most 255 fit", "TooLong { bytes: 300 }"},
           {{PcbTextError::OddLength{3}}, "UTF-16 text has an odd byte count (3)", "OddLength { bytes: 3 }"},
           {{PcbTextError::UnpairedSurrogate{4}}, "UTF-16 text has an unpaired surrogate at byte 4",
            "UnpairedSurrogate { offset: 4 }"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

}  // namespace
}  // namespace norvex::pcb
