/*
 * Pins how stored field texts are read and compared, by running the readers and witnesses on small
 * record texts and checking the value or the exact failure. Failures pass through one helper that
 * flattens them to text, so an expectation fixes both the reason and, where the failure carries
 * one, the slot. The witness cases pair a stored text with typed data that agrees or differs in
 * one place, which shows which check fires first. The last group renders the folded view as a
 * string, so its order and key spelling count too.
 */
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/record/record_common.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::schematic::native_sheet_param_witness {
namespace {

using sch::testing::record;

// An appearance failure prints as slot, space, reason; any other failure prints its reason alone.
// An expected text without a leading number therefore also asserts that the failure is not tied to
// a slot.
template <class T>
std::string outcome(const NativeImportResult<T>& result) {
  if (result) return "ok";
  if (const auto* a = result.error().appearance()) return std::to_string(a->slot) + " " + std::string(a->reason);
  return std::string(result.error().reason());
}

sch::SchRecord parsed(std::string_view text) { return sch::parse_schematic_record(record(text)).value(); }

TEST(StoredFieldReaders, ReadColoursFontIdsAndScaledFieldsAsStored) {
  // Absent and negative both give 0, so a caller cannot tell them from a stored 0.
  EXPECT_EQ(parse_original_integer_or_zero(1, record("|A=1"), "Color").value(), 0u);
  EXPECT_EQ(parse_original_integer_or_zero(1, record("|Color=-5"), "Color").value(), 0u);
  EXPECT_EQ(parse_original_integer_or_zero(1, record("|Color=16777215"), "Color").value(), 16777215u);
  EXPECT_EQ(parse_original_integer_or_one(1, record("|A=1"), "FontID").value(), 1);
  // The strict reader runs first, so an empty text is refused before it could read as 1.
  EXPECT_EQ(outcome(parse_original_integer_or_one(1, record("|FontID="), "FontID")),
            "1 unqualified_port_original_height_scalar_spelling");
  // Past the signed 32-bit range the fallback 1 applies, but 65539 is in range and keeps its low
  // 16 bits: 65539 - 65536 = 3. A stored 0 stays 0.
  EXPECT_EQ(parse_original_integer_or_one(1, record("|FontID=99999999999"), "FontID").value(), 1);
  EXPECT_EQ(parse_original_integer_or_one(1, record("|FontID=65539"), "FontID").value(), 3);
  EXPECT_EQ(parse_original_integer_or_one(1, record("|FontID=0"), "FontID").value(), 0);
  // The whole part enters as its low 16 bits, the sum wraps at 32 bits.
  EXPECT_EQ(read_original_scaled_field(1, record("|X=12|X_Frac=345"), "X").value(), 1200345);
  // 65537 has 1 as its low 16 bits, so the result is 1 * 100000.
  EXPECT_EQ(read_original_scaled_field(1, record("|X=65537"), "X").value(), 100000);
  // 30000 * 100000 is 3000000000, which wraps to -1294967296; the unsigned product avoids signed
  // overflow in the expectation itself.
  EXPECT_EQ(read_original_scaled_field(1, record("|X=30000|X_Frac=0"), "X").value(),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(30000) * 100000u));
  // The companion goes through the strict reader as well, and the failure names the slot passed
  // in, here 4.
  EXPECT_EQ(outcome(read_original_scaled_field(4, record("|X=1|X_Frac=1a"), "X")),
            "4 unqualified_port_original_height_scalar_spelling");
  // A non-zero DistanceFromTop_Frac wins; only without it does DistanceFromTop_Frac1 count.
  EXPECT_EQ(read_original_distance(1, record("|DistanceFromTop=3|DistanceFromTop_Frac=5|DistanceFromTop_Frac1=7")).value(),
            3000050);
  // Frac counts in tens and Frac1 in ones: 3 * 1000000 + 5 * 10 above, 3 * 1000000 + 7 here. A
  // stored zero Frac counts as not given.
  EXPECT_EQ(read_original_distance(1, record("|DistanceFromTop=3|DistanceFromTop_Frac=0|DistanceFromTop_Frac1=7")).value(),
            3000007);
  // The caller's own reason text comes back unchanged, with no slot.
  EXPECT_EQ(outcome(original_byte(1, record("|LineWidth=-1"), "LineWidth", "byte")), "byte");
}

// The typed list holds three points, (1,2), (3,4) and (5,6), and each case changes only the stored
// side.
TEST(StoredFieldWitness, ConnectionVerticesAreReadBeforeTheyAreCompared) {
  const sch::VertexList two_plus_one{{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}, {{5, 0}, {6, 0}}};
  // X1 Y1 X2 Y2, then the numbering runs on with the E prefix.
  EXPECT_EQ(outcome(witness_connection_vertices(
                2, record("|LineWidth=1|LocationCount=2|ExtraLocationCount=1|X1=1|Y1=2|X2=3|Y2=4|EX3=5|EY3=6"), 1,
                two_plus_one)),
            "ok");
  // Without ExtraLocationCount the stored total is 2 against three typed points.
  EXPECT_EQ(outcome(witness_connection_vertices(2, record("|LineWidth=1|LocationCount=2|X1=1|Y1=2|X2=3|Y2=4"), 1,
                                                two_plus_one)),
            "2 unqualified_current_connection_import_getters");
  // A spelling fault anywhere wins over a count that does not match.
  EXPECT_EQ(outcome(witness_connection_vertices(2, record("|LineWidth=1|LocationCount=1|X1=12a"), 1, two_plus_one)),
            "2 unqualified_port_original_height_scalar_spelling");
  // 40000 is above the signed 16-bit maximum of 32767 and is refused as a negative count, before
  // any comparison with the typed list.
  EXPECT_EQ(outcome(witness_connection_vertices(2, record("|LineWidth=1|LocationCount=40000"), 1, two_plus_one)),
            "2 unqualified_native_connection_negative_vertex_counts");
  // The width is refused first, although the three announced vertices are missing too.
  EXPECT_EQ(outcome(witness_connection_vertices(2, record("|LineWidth=-1|LocationCount=3"), 1, two_plus_one)),
            "native connection original scalar exceeds Byte");
  // The counts agree at three, so the failure comes from the last point alone: stored Y3 is 7,
  // typed is 6.
  EXPECT_EQ(outcome(witness_connection_vertices(
                2, record("|LineWidth=1|LocationCount=3|X1=1|Y1=2|X2=3|Y2=4|X3=5|Y3=7"), 1, two_plus_one)),
            "2 unqualified_current_connection_import_vertices");
}

TEST(StoredFieldWitness, NoteAndHarnessRecordsAgreeWithTheirStoredFields) {
  EXPECT_EQ(outcome(witness_note_fields(3, parsed("|RECORD=209|Alignment=1|Location.X=5|Corner.X=9"))), "ok");
  sch::SchRecord note = parsed("|RECORD=209|Alignment=1");
  // Changing the kept text after parsing leaves the typed alignment at 1 and the stored one at 2,
  // a mismatch that parsing alone would not produce.
  note.common_mut().kept_fields.set("Alignment", "2");
  EXPECT_EQ(outcome(witness_note_fields(3, note)), "3 unqualified_native_note_current_alignment_import_context");
  // The parser accepts 300; the byte range is enforced by the witness.
  EXPECT_EQ(outcome(witness_note_fields(3, parsed("|RECORD=209|SelectionMemory=300"))),
            "native Note original scalar exceeds Byte");
  EXPECT_EQ(outcome(witness_connection_family(1, parsed("|RECORD=27"))), "native Bus import family differs");
  EXPECT_EQ(outcome(witness_sheet_fields(1, parsed("|RECORD=27"))), "native sheet import witness family differs");
  // The kind is accepted here, so the check gets past the family test and stops at the record's
  // missing unique id.
  EXPECT_EQ(outcome(witness_sheet_fields(5, parsed("|RECORD=15|XSize=10|YSize=10"))),
            "5 unqualified_native_sheet_factory_uid_context");
}

TEST(FoldedFieldView, TwinsFoldIntoTheirPlainKeys) {
  // The folded keys are views into the stored fields, so the fields must stay alive until the
  // output string is built.
  const auto view = [](std::string_view text) {
    const sch::RawFields fields = record(text);
    const auto folded = fold_utf8_twin_fields(fields);
    if (!folded) return std::string("absent");
    std::string out;
    for (const auto& f : *folded) out += std::string(f.key) + "=" + std::string(f.text()) + ";";
    return out;
  };
  // The literal is split before the b because a hex escape would otherwise take it as another
  // digit.
  EXPECT_EQ(view("|Text=a?b|%UTF8%Text=a\xE2\x82\xAC" "b"), "Text=a\xE2\x82\xAC" "b;%UTF8%Text=a\xE2\x82\xAC" "b;");
  // Key case is ignored when pairing, and the plain field keeps its stored spelling and place.
  EXPECT_EQ(view("|uniqueid=X|%UTF8%UniqueID=Y"), "uniqueid=Y;%UTF8%UniqueID=Y;");
  // The record layer keeps the later of two equal keys; the later twin wins.
  EXPECT_EQ(view("|%UTF8%Text=1|%UTF8%Text=2|Text=0"), "%UTF8%Text=2;Text=2;");
  // A twin without a plain field adds one at the end.
  EXPECT_EQ(view("|A=1|%UTF8%Name=N"), "A=1;%UTF8%Name=N;Name=N;");
  // The prefix itself must be upper case, so nothing is folded here.
  EXPECT_EQ(view("|%utf8%Text=1|Text=0"), "absent");
  EXPECT_EQ(view("|Text=a |B=1"), "Text=a;B=1;");
  // The marker blocks trimming even inside a value, so the space after a stays.
  EXPECT_EQ(view("|Text=a |B=%UTF8%"), "absent");
  EXPECT_EQ(view("|Text=a|B=1"), "absent");
  // Surrounded at either end, by ASCII or other white space; a value of one white character too.
  EXPECT_EQ(view("|Text=\ta|B=1"), "Text=a;B=1;");
  // The trailing bytes are U+3000, the ideographic space.
  EXPECT_EQ(view("|Text=a\xE3\x80\x80|B=1"), "Text=a;B=1;");
  EXPECT_EQ(view("|Text=\xC3\xA9|B= "), "Text=\xC3\xA9;B=;");
  // The control character 0x1C does not count as white space.
  EXPECT_EQ(view("|Text=\xC3\xA9|B=\x1c"), "absent");
}

}  // namespace
}  // namespace norvex::schematic::native_sheet_param_witness
