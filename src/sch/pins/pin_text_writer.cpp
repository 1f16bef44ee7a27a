/*
 * Turns a pin into the field map of a text record. The values are range-checked first, then each
 * group of keys is written into a map that starts from the record's common part. One flag,
 * preserve, steers the whole run: a pin read from a text record has only its changed values
 * rewritten, while an authored pin or one from a binary record has its keys written in full and
 * then put into a fixed order. Zero, false and empty values are expressed by leaving the key out.
 */
#include <cmath>
#include <string>
#include <vector>

#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/field_key.hpp"
#include "sch/pins/pin.hpp"
#include "sch/pins/pin_number_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The key order of a pin written in full (read from a binary record, or authored).
constexpr std::string_view kPinKeyOrder[] = {
    "RECORD", "OwnerIndex", "OwnerPartId", "OwnerPartDisplayMode", "SymBol_InnerEdge", "SymBol_OuterEdge",
    "SymBol_Inner", "SymBol_Outer", "Description", "FormalType", "Electrical", "PinConglomerate", "PinLength",
    "PinLength_Frac", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Color", "Name",
    "Designator", "SwapIdPin", "SwapIDPart", "DefaultValue", "SwapIdPair", "PinName_PositionConglomerate",
    "Name_CustomPosition_Margin", "Name_CustomPosition_Margin_Frac", "Name_CustomPosition_VerticalMargin",
    "Name_CustomPosition_VerticalMargin_Frac", "Name_CustomFontID", "Name_CustomColor",
    "PinDesignator_PositionConglomerate", "Designator_CustomPosition_Margin",
    "Designator_CustomPosition_Margin_Frac", "Designator_CustomPosition_VerticalMargin",
    "Designator_CustomPosition_VerticalMargin_Frac", "Designator_CustomFontID", "Designator_CustomColor",
    "SymBol_LineWidth", "PinPackageLength", "PinPackageLength_Frac", "PinPropagationDelay", "UniqueID",
    "HidePinNameAsFunction", "PinSelectedFunctionsCount"};

// In preserve mode an unchanged field is not touched, so even a stored "0" stays as it was.
// Otherwise the old key goes first, and a value of 0 ends as no key at all.
template <class Tracked>
void write_numeric_key(RawFields& out, std::string_view key, const Tracked& field, bool preserve) {
  if (preserve && !changed(field)) return;
  out.remove(key);
  if (field.value != 0) out.set(key, IntegerText(field.value));
}

// Works like write_numeric_key, with "T" for true and a missing key for false.
void write_flag_key(RawFields& out, std::string_view key, const TrackedBool& field, bool preserve) {
  if (preserve && !changed(field)) return;
  out.remove(key);
  if (field.value) out.set(key, "T");
}

struct PackageParts {
  std::int64_t whole;
  std::int64_t fraction;
};
// Division truncates toward zero, so both parts carry the sign of the input: 250001 gives 2 and
// 50001, -250001 gives -2 and -50001.
PackageParts split_package_length(std::int64_t combined) {
  const std::int64_t whole = combined / 100000;
  return {whole, combined - whole * 100000};
}

// Empty text does not count as digits, so a bare prefix is never taken for a numbered key.
bool is_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// Both keys are removed before either is written, so a fraction left from the old value cannot
// combine with the new whole part. For 10 and 0 only the whole key remains. Callers that have
// already tested for a change pass true for `changed`.
void write_coordinate_pair(RawFields& out, std::string_view key, std::string_view fraction_key, std::int64_t whole,
                           std::int64_t fraction, bool changed, bool preserve) {
  if (!changed && preserve) return;
  out.remove(key);
  out.remove(fraction_key);
  if (whole != 0) out.set(key, IntegerText(whole));
  if (fraction != 0) out.set(fraction_key, IntegerText(fraction));
}

void write_plain_text_field(RawFields& out, std::string_view key, const TrackedText& text, bool preserve) {
  if (preserve && !changed(text)) return;
  out.remove(key);
  if (!text.value.empty()) out.set(key, text.value);
}

// Here `force` is the opposite of `preserve` in the other writers. The twin key is removed along
// with the plain one, since it would otherwise keep the old text beside the new.
void write_text_dropping_twin(RawFields& out, std::string_view key, const TrackedText& text, bool force) {
  if (!force && !changed(text)) return;
  out.remove(key);
  out.remove(twin_field_key(key));
  if (!text.value.empty()) out.set(key, text.value);
}

// Finds the keys made of the prefix, compared without regard to ASCII case, and digits alone after
// it. With PinSelectedFunction, "PINSELECTEDFUNCTION12" matches, but "PinSelectedFunctionsCount"
// does not, because "sCount" is no number. The keys are returned as copies in their stored
// spelling, so the caller may remove fields while going through them.
std::vector<std::string> numbered_field_keys(const RawFields& fields, std::string_view prefix) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.fields()) {
    if (key.size() <= prefix.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < prefix.size() && match; ++i) {
      char a = key[i], b = prefix[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      match = a == b;
    }
    if (match && is_ascii_digits(std::string_view(key).substr(prefix.size()))) keys.emplace_back(key);
  }
  return keys;
}

// Numbering starts at 1, and an empty entry keeps its place without a key: {"A", "", "C"} gives
// count 3 and the keys 1 and 3. The count is therefore the length of the list, not the number of
// keys.
void write_numbered_list(RawFields& out, std::string_view count_key, std::string_view prefix,
                         const TrackedTextList& list, bool preserve) {
  if (preserve && !changed(list)) return;
  out.remove(count_key);
  // Every old numbered key goes, whatever the old count said, so a list cut from five entries to
  // two leaves no keys 3 to 5 behind.
  for (const std::string& key : numbered_field_keys(out, prefix)) out.remove(key);
  if (list.value.empty()) return;
  out.set(count_key, std::to_string(list.value.size()));
  for (std::size_t i = 0; i < list.value.size(); ++i) {
    if (!list.value[i].empty()) out.set(std::string(prefix) + std::to_string(i + 1), list.value[i]);
  }
}

// The first error ends the write, and since the map is a local value the caller never receives a
// half-written one.
SchResult<RawFields> write_text_pin(const Pin& pin) {
  const RecordCommon& common = pin.common;
  if (!pin_value_fits(common.owner_index, INT32_MIN, INT32_MAX)) return std::unexpected(pin_value_error("OwnerIndex", kPinFit32));
  if (common.owner_part_id() && !pin_value_fits(*common.owner_part_id(), -32768, 32767)) {
    return std::unexpected(pin_value_error("OwnerPartId", kPinFit16));
  }
  const PinExtras& extras = pin.extras();
  // The colour is held in a wider signed type, so both ends of the unsigned 32-bit range are
  // tested here.
  if (extras.color.value < 0 || extras.color.value > 4294967295LL) {
    return std::unexpected(pin_value_error("Color", "value must fit an unsigned 32-bit field"));
  }
  const SchPoint& location = pin.location.value;
  const SchCoord& length = pin.pin_length.value;
  if (!pin_value_fits(location.x.whole, -32768, 32767)) return std::unexpected(pin_value_error("Location.X", kPinFit16));
  if (!pin_value_fits(location.y.whole, -32768, 32767)) return std::unexpected(pin_value_error("Location.Y", kPinFit16));
  if (!pin_value_fits(length.whole, -32768, 32767)) return std::unexpected(pin_value_error("PinLength", kPinFit16));
  if (!pin_value_fits(location.x.fraction, INT32_MIN, INT32_MAX)) return std::unexpected(pin_value_error("Location.X_Frac", kPinFit32));
  if (!pin_value_fits(location.y.fraction, INT32_MIN, INT32_MAX)) return std::unexpected(pin_value_error("Location.Y_Frac", kPinFit32));
  if (!pin_value_fits(length.fraction, INT32_MIN, INT32_MAX)) return std::unexpected(pin_value_error("PinLength_Frac", kPinFit32));
  // The limits apply to the two parts and not to the combined length: 3276799999 splits into 32767
  // and 99999 and passes, while one more gives 32768 and is refused.
  const PackageParts package = split_package_length(extras.package_length.value);
  if (!pin_value_fits(package.whole, -32768, 32767)) return std::unexpected(pin_value_error("PinPackageLength", kPinFit16));
  if (!pin_value_fits(package.fraction, INT32_MIN, INT32_MAX)) return std::unexpected(pin_value_error("PinPackageLength_Frac", kPinFit32));
  if (auto r = check_pin_text_placement("Name", extras.name_placement); !r) return platform::forward_error(r);
  if (auto r = check_pin_text_placement("Designator", extras.designator_placement); !r) {
    return platform::forward_error(r);
  }
  // NaN and infinities stop here. NaN would also compare unequal to itself in the change test
  // further down.
  if (!std::isfinite(extras.propagation_delay.value)) {
    return std::unexpected(pin_value_error("PinPropagationDelay", "pin propagation delay must be finite"));
  }

  // A pin from a binary record counts as having no stored text fields to preserve, so it is
  // written in full like an authored one.
  const bool preserve = pin.from_record && !pin.from_binary_record;
  RawFields out = write_record_common_leaving_unique_id(common, 2);

  // UniqueID: an unchanged identity is written exactly as stored, which the copy of the stored
  // fields holds already.
  const RawFields& stored = common.kept_fields;
  // A missing identity is treated as empty text, so removing the identity of a pin that had one
  // counts as a change.
  const std::string_view current_id = common.unique_id ? *common.unique_id : std::string_view();
  const std::string_view id_as_read = pin.unique_id_as_read;
  if (!pin.from_record || current_id != id_as_read) {
    out.remove("UniqueID");
    out.remove("%UTF8%UniqueID");
    // An authored pin gets an identity only when the common part forces it; otherwise both keys
    // stay removed.
    if (pin.from_record || common.force_unique_id) {
      if (pin.unique_id_utf8_present && pin.unique_id_plain_present) {
        // When the record had both forms, the stored plain value goes back under its stored
        // spelling before the twin is written. It is taken from the kept fields, because the copy
        // in `out` was removed just above.
        if (const auto value = stored.get("UniqueID")) out.set(*stored.stored_key("UniqueID"), *value);
      }
      write_utf8_twin(out, "UniqueID", current_id, id_as_read, !pin.from_record);
    }
  }

  write_pin_conglomerate(out, pin, preserve);

  // The location is tracked as one value, so a change in X alone rewrites all four keys.
  if (changed(pin.location) || !preserve) {
    write_coordinate_pair(out, "Location.X", "Location.X_Frac", location.x.whole, location.x.fraction, true, preserve);
    write_coordinate_pair(out, "Location.Y", "Location.Y_Frac", location.y.whole, location.y.fraction, true, preserve);
  }
  if (!preserve || changed(pin.pin_length)) {
    write_coordinate_pair(out, "PinLength", "PinLength_Frac", length.whole, length.fraction, true, preserve);
  }
  // The slot numbers are those pin_slot_text expects and do not follow the order of this loop.
  for (auto [key, slot] : {std::pair<std::string_view, std::size_t>{"Name", 1}, {"Designator", 2}, {"Description", 0}}) {
    const PinSlotText text = pin_slot_text(pin, slot);
    if (preserve && text.value == text.as_read) continue;
    write_utf8_twin(out, key, text.value, text.as_read, !preserve);
  }
  write_numeric_key(out, "Electrical", pin.electrical, preserve);
  write_numeric_key(out, "FormalType", pin.formal_type, preserve);
  write_numeric_key(out, "Color", extras.color, preserve);
  write_numeric_key(out, "SymBol_Inner", extras.symbol_inner, preserve);
  write_numeric_key(out, "SymBol_Outer", extras.symbol_outer, preserve);
  write_numeric_key(out, "SymBol_InnerEdge", extras.symbol_inner_edge, preserve);
  write_numeric_key(out, "SymBol_OuterEdge", extras.symbol_outer_edge, preserve);
  write_plain_text_field(out, "SwapIdPin", extras.swap_id_pin, preserve);
  // These two writers take the force flag, hence the negated preserve.
  write_text_dropping_twin(out, "SwapIDPart", pin.swap_id_part, !preserve);
  write_text_dropping_twin(out, "DefaultValue", extras.default_value, !preserve);
  write_plain_text_field(out, "SwapIdPair", extras.swap_id_pair, preserve);
  if (auto r = write_pin_text_placement(out, "Name", extras.name_placement, extras.name_placement_as_read, preserve);
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = write_pin_text_placement(out, "Designator", extras.designator_placement,
                                        extras.designator_placement_as_read, preserve);
      !r) {
    return platform::forward_error(r);
  }
  write_numeric_key(out, "SymBol_LineWidth", extras.symbol_line_width, preserve);
  if (!preserve || changed(extras.package_length)) {
    write_coordinate_pair(out, "PinPackageLength", "PinPackageLength_Frac", package.whole, package.fraction, true,
                          preserve);
  }
  // The comparison is exact, so an untouched delay keeps its stored digits and is not formatted
  // again.
  if (!preserve || extras.propagation_delay.value != extras.propagation_delay.value_as_read) {
    out.remove("PinPropagationDelay");
    if (extras.propagation_delay.value != 0.0) {
      out.set("PinPropagationDelay", format_propagation_delay(extras.propagation_delay.value));
    }
  }
  write_flag_key(out, "HidePinNameAsFunction", extras.hide_name_as_function, preserve);
  write_numbered_list(out, "PinSelectedFunctionsCount", "PinSelectedFunction", extras.selected_functions, preserve);
  write_numbered_list(out, "PinDefinedFunctionsCount", "PinDefinedFunction", extras.defined_functions, preserve);
  write_plain_text_field(out, "PinSymbolicName", extras.symbolic_name, preserve);
  write_flag_key(out, "ShowPinSymbolicNameAsFunction", extras.show_symbolic_name_as_function, preserve);
  // A preserved record leaves before the reordering, which would otherwise disturb the order its
  // fields already have.
  if (preserve) return out;

  // The fixed list ends with PinSelectedFunctionsCount, so the numbered keys added next follow
  // their count directly, and the defined functions repeat that pattern. Names of empty entries
  // are listed too, although no field was written for them.
  std::vector<std::string> order(std::begin(kPinKeyOrder), std::end(kPinKeyOrder));
  for (std::size_t i = 1; i <= extras.selected_functions.value.size(); ++i) {
    order.push_back("PinSelectedFunction" + std::to_string(i));
  }
  order.push_back("PinDefinedFunctionsCount");
  for (std::size_t i = 1; i <= extras.defined_functions.value.size(); ++i) {
    order.push_back("PinDefinedFunction" + std::to_string(i));
  }
  order.push_back("PinSymbolicName");
  order.push_back("ShowPinSymbolicNameAsFunction");
  order.push_back("IsSchematicBlockObject");
  // The views point into the strings of `order`, so they may be made only after the last
  // push_back; growing the vector could move those strings.
  std::vector<std::string_view> views(order.begin(), order.end());
  return reorder_fields(out, views);
}

}  // namespace norvex::sch
