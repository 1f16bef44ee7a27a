/*
 * Turns the raw fields of a bundle record into a HarnessBundle and back. Parsing reads from a
 * trimmed copy but keeps the untrimmed input, and notes beside the values what was read. Writing
 * starts from the wire data's own output and touches a bundle key only when the record is new or
 * its value has changed, so a parsed record keeps its stored spelling. The length can be stored
 * twice, as the pair Length and Length_Frac and as LengthLong; parsing merges the two into one
 * number and writing splits it again.
 */
#include "sch/components/harness_bundle.hpp"

#include <limits>
#include <string>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/fields/field_rewrite.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::int64_t kFractionUnits = 100000;

// Length and Length_Frac as read, in signed 32-bit arithmetic (wrapping as the stored form does).
std::int32_t read_short_length(const RawFields& fields) {
  // Only the low 16 bits of Length count, taken as signed, so a stored 65535 reads as -1.
  const auto whole = static_cast<std::int16_t>(static_cast<std::uint16_t>(stored_i32_or_zero(fields, "Length") & 0xFFFF));
  // The product is formed in unsigned arithmetic because signed overflow would be undefined: 32767
  // × 100000 does not fit 32 signed bits. For Length 3 and Length_Frac 50000 the result is 350000.
  const auto product = static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)) *
                       static_cast<std::uint32_t>(kFractionUnits);
  const auto sum = product + static_cast<std::uint32_t>(stored_i32_or_zero(fields, "Length_Frac"));
  return static_cast<std::int32_t>(sum);
}

// False is stored as an absent key, so clearing a flag just removes it. An unchanged flag of a
// parsed record returns early, which keeps an odd stored text such as "TRUE", read as false, as it
// was.
void write_flag_field(const HarnessBundle& record, RawFields& out, std::string_view key, const TrackedBool& flag) {
  const bool parsed = record.wire.graphical.from_record;
  if (parsed && !changed(flag)) return;
  out.remove(key);
  if (flag.value) set_styled(out, record.wire.graphical.upper_case_keys, key, "T");
}

void write_styled_text_field(const HarnessBundle& record, RawFields& out, std::string_view key,
                             const TrackedText& text) {
  rewrite_text_field(record.wire.graphical.from_record, record.wire.graphical.upper_case_keys, out, key, text);
}

}  // namespace

SchResult<HarnessBundle> parse_harness_bundle(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  HarnessBundle record;
  auto wire = parse_wire_data(fields);
  if (!wire) return platform::forward_error(wire);
  record.wire = std::move(*wire);
  record.wire.graphical.common.kept_fields = input;

  record.short_length = read_short_length(fields);
  const auto long_length = stored_integer(fields, "LengthLong");
  // A LengthLong that is absent, not readable as an integer or 0 gives way to the short pair.
  record.length = long_length && *long_length != 0 ? *long_length : record.short_length;
  record.length_as_read = record.length;
  record.drawn_length = read_i64_field(fields, "DrawnLength");
  record.is_length_set_manually = read_bool_field(fields, "IsLengthSetManually");
  record.show_break_symbol = read_bool_field(fields, "ShowBreakSymbol");
  record.end_vertex1_object = read_text_field(fields, "EndVertex1ConnectedObjectUniqueID");
  record.end_vertex2_object = read_text_field(fields, "EndVertex2ConnectedObjectUniqueID");
  record.designator_locked = read_bool_field(fields, "DesignatorLocked");
  return record;
}

SchResult<RawFields> write_harness_bundle(const HarnessBundle& record) {
  auto written = write_wire_data(record.wire, 111);
  if (!written) return platform::forward_error(written);
  RawFields out = std::move(*written);
  const bool parsed = record.wire.graphical.from_record;
  const bool upper = record.wire.graphical.upper_case_keys;

  // Compares with the length as read, not with the stored keys, so a record whose LengthLong was
  // "0" is not rewritten merely because the length came from the short pair.
  const bool rewrite_length = !(parsed && record.length == record.length_as_read);
  if (rewrite_length) {
    out.remove("Length");
    out.remove("Length_Frac");
    // A length above the 32-bit maximum has no short form: 5000000000 gives 0 here, so both short
    // keys stay out and LengthLong alone carries it.
    const std::int32_t short_form =
        record.length <= std::numeric_limits<std::int32_t>::max()
            ? static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(record.length)))
            : 0;
    // Division and remainder both truncate toward zero, so the two parts share a sign: -250000
    // becomes -2 and -50000. A part that is 0 is left out, as with 99999, which writes just
    // Length_Frac.
    if (short_form >= kFractionUnits || short_form <= -kFractionUnits) {
      set_integer_field(parsed, upper, out, "Length", "LENGTH", short_form / kFractionUnits, true);
    }
    if (short_form % kFractionUnits != 0) {
      set_integer_field(parsed, upper, out, "Length_Frac", "LENGTH_FRAC", short_form % kFractionUnits, true);
    }
  }
  write_flag_field(record, out, "IsLengthSetManually", record.is_length_set_manually);
  write_flag_field(record, out, "ShowBreakSymbol", record.show_break_symbol);
  // Kept apart from the short pair so that a newly added LengthLong follows the two flags above.
  if (rewrite_length) {
    out.remove("LengthLong");
    if (record.length != 0) set_integer_field(parsed, upper, out, "LengthLong", "LENGTHLONG", record.length, true);
  }
  if (!parsed || changed(record.drawn_length)) {
    out.remove("DrawnLength");
    if (record.drawn_length.value != 0) {
      set_integer_field(parsed, upper, out, "DrawnLength", "DRAWNLENGTH", record.drawn_length.value, true);
    }
  }
  write_styled_text_field(record, out, "EndVertex1ConnectedObjectUniqueID", record.end_vertex1_object);
  write_styled_text_field(record, out, "EndVertex2ConnectedObjectUniqueID", record.end_vertex2_object);
  write_flag_field(record, out, "DesignatorLocked", record.designator_locked);
  return out;
}

}  // namespace norvex::sch
