/*
 * Reads and writes the side streams that carry one kind of pin parameter each, as rows named by
 * pin ordinal that hold a field text. Reading decodes the rows, folds their values into the pins
 * and then takes a snapshot of the value of each pin next to the original bytes. Writing goes from
 * such a list of values to rows, leaving out values equal to the default. The function lists use a
 * count field followed by numbered item fields, shared by both directions through the counted list
 * helpers.
 */
#include "sch/pins/pin_parameter_streams.hpp"

#include <unordered_map>

#include "core/record_pairs.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "core/windows_1252.hpp"
#include "sch/kind_fields/counted_list.hpp"
#include "sch/pins/pin_number_text.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The fields of a field text by upper-cased key, first occurrence winning, so that a list of
// many items is read in one pass.
std::unordered_map<std::string, std::string_view> index_fields(std::string_view text) {
  // The values are views into `text`, which must outlive the map; the keys are copies of their
  // own.
  std::unordered_map<std::string, std::string_view> index;
  core::RecordPairWalker walker(text, core::PropertyTrim::Raw);
  while (const auto field = walker.next()) index.emplace(core::ascii_upper(field->key), field->value);
  return index;
}

void append_items(const std::unordered_map<std::string, std::string_view>& index, std::size_t text_size,
                  std::string_view count_key, std::string_view prefix, std::vector<std::string>& items) {
  auto count_text = index.find(core::ascii_upper(count_key));
  if (count_text == index.end()) return;
  auto count = parse_trimmed_i32(core::unescape_pipe_characters(std::string(count_text->second)));
  // A missing, unreadable, zero or negative count adds nothing, even when item fields are present.
  if (!count || *count <= 0) return;
  // A count beyond the limit of a function list is cut to it, as is one beyond the text.
  const std::size_t taken =
      std::min({static_cast<std::size_t>(*count), static_cast<std::size_t>(kMaxPinFunctionCount), text_size});
  auto lookup = [&index](std::string_view key) -> std::optional<std::string> {
    auto item = index.find(std::string(key));
    if (item == index.end()) return std::nullopt;
    return core::unescape_pipe_characters(std::string(item->second));
  };
  // The prefix is upper-cased to match the keys of the index, as the lookup itself is an exact
  // one.
  for (std::string& item : read_numbered_items(core::ascii_upper(prefix), 1, taken, lookup)) {
    items.push_back(std::move(item));
  }
}

std::optional<std::string_view> key_value(std::string_view text, std::string_view key) {
  return find_field_value(text, key);
}

}  // namespace

std::string write_counted_text_list(std::string_view count_key, std::string_view item_prefix,
                                    const std::vector<std::string>& items) {
  // An empty list writes no count field either, which lets the caller recognise a pin without
  // functions by its empty text.
  if (items.empty()) return {};
  std::string out = format_field_text(count_key, std::to_string(items.size()));
  std::string key(item_prefix);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Cuts the number of the previous item off again, so that "PinDefinedFunction1" becomes
    // "PinDefinedFunction2" and not "PinDefinedFunction12".
    key.resize(item_prefix.size());
    key += std::to_string(i + 1);
    out += format_field_text(key, items[i]);
  }
  return out;
}

void read_counted_text_list(std::string_view field_text, std::string_view count_key, std::string_view item_prefix,
                            std::vector<std::string>& items) {
  append_items(index_fields(field_text), field_text.size(), count_key, item_prefix, items);
}

// The alternative held by the result follows from `kind`; pin_parameter_rows relies on that
// pairing, since std::get throws on another alternative.
PinParameterValue pin_parameter_value(PinParameterKind kind, const Pin& pin) {
  switch (kind) {
    case PinParameterKind::SymbolLineWidth:
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(pin.extras().symbol_line_width.value));
    case PinParameterKind::PackageLength: return pin.extras().package_length.value;
    case PinParameterKind::PropagationDelay: return pin.extras().propagation_delay.value;
    case PinParameterKind::FunctionData: break;
  }
  return PinFunctionLists{pin.extras().selected_functions.value, pin.extras().defined_functions.value};
}

SchResult<PinParameterStream> read_pin_parameter_stream(PinParameterKind kind, std::string_view bytes,
                                                        std::vector<Pin>& pins, SideStreamTally& tally) {
  const std::string_view name = kPinParameterStreamNames[static_cast<std::size_t>(kind)];
  auto stream = decode_side_stream(bytes, name, tally);
  if (!stream) return platform::forward_error(stream);
  for (const AuxiliaryRow& row : stream->rows) {
    auto index = row_pin_index(row.name, pins.size());
    // A row whose name gives no index into the pins is skipped, whereas a row text that cannot be
    // decoded ends the read. Rows before the failing one have been folded into `pins` by then.
    if (!index) continue;
    auto text = decode_length_prefixed_text(row.data, true, name);
    if (!text) return platform::forward_error(text);
    Pin& pin = pins[*index];
    switch (kind) {
      case PinParameterKind::SymbolLineWidth:
        if (auto value = key_value(*text, "SymBol_LineWidth")) {
          auto width = parse_trimmed_i32(*value);
          // Text that is no number resets the width to 0, but a number outside 0 to 3, such as 7,
          // leaves the width the pin already has.
          if (!width) {
            pin.edit_extras().symbol_line_width.value = 0;
          } else if (*width >= 0 && *width <= 3) {
            pin.edit_extras().symbol_line_width.value = static_cast<std::uint64_t>(*width);
          }
        }
        break;
      case PinParameterKind::PackageLength:
        if (auto value = key_value(*text, "PinPackageLength")) {
          pin.edit_extras().package_length.value = parse_trimmed_i32(*value).value_or(0);
        }
        break;
      case PinParameterKind::PropagationDelay:
        if (auto value = key_value(*text, "PinPropagationDelay")) {
          pin.edit_extras().propagation_delay.value = parse_propagation_delay(*value);
        }
        break;
      case PinParameterKind::FunctionData: {
        const auto index_of_fields = index_fields(*text);
        // Items are appended, so two rows for one pin add up their lists, while for the other
        // kinds a later row replaces the value of an earlier one.
        append_items(index_of_fields, text->size(), "PinSelectedFunctionsCount", "PinSelectedFunction",
                     pin.edit_extras().selected_functions.value);
        append_items(index_of_fields, text->size(), "PinDefinedFunctionsCount", "PinDefinedFunction",
                     pin.edit_extras().defined_functions.value);
        break;
      }
    }
  }
  PinParameterStream kept;
  kept.bytes = std::string(bytes);
  if (auto room = reserve_items(kept.values, pins.size(), "read_pin_parameter_stream/values"); !room) {
    return platform::forward_error(room);
  }
  // Taken after all rows are folded in and for pins without a row too, so that position k in
  // `values` is the pin with ordinal k.
  for (const Pin& pin : pins) kept.values.push_back(pin_parameter_value(kind, pin));
  return kept;
}

std::vector<AuxiliaryRow> pin_parameter_rows(PinParameterKind kind, const std::vector<PinParameterValue>& values) {
  std::vector<AuxiliaryRow> rows;
  for (std::size_t k = 0; k < values.size(); ++k) {
    std::string text;
    const PinParameterValue& value = values[k];
    switch (kind) {
      case PinParameterKind::SymbolLineWidth:
        // 0 is the default of the three number kinds and gets no row.
        if (std::get<std::uint64_t>(value) != 0) {
          text = format_field_text("SymBol_LineWidth", std::to_string(std::get<std::uint64_t>(value)));
        }
        break;
      case PinParameterKind::PackageLength:
        if (std::get<std::int64_t>(value) != 0) {
          text = format_field_text("PinPackageLength", std::to_string(std::get<std::int64_t>(value)));
        }
        break;
      case PinParameterKind::PropagationDelay:
        // A NaN differs from 0 and so gets a row with the text "NaN"; a negative zero equals 0 and
        // gets none.
        if (std::get<double>(value) != 0.0) {
          text = format_field_text("PinPropagationDelay", format_propagation_delay(std::get<double>(value)));
        }
        break;
      case PinParameterKind::FunctionData: {
        const auto& lists = std::get<PinFunctionLists>(value);
        text = write_counted_text_list("PinSelectedFunctionsCount", "PinSelectedFunction", lists.selected) +
               write_counted_text_list("PinDefinedFunctionsCount", "PinDefinedFunction", lists.defined);
        break;
      }
    }
    if (text.empty()) continue;
    // The name is the ordinal of the pin, not of the row: values 5, 0, 7 give rows "0" and "2".
    // The text is stored as UTF-16LE behind its byte count.
    rows.push_back(AuxiliaryRow{std::to_string(k), prefix_byte_count(core::utf8_to_utf16le_bytes(text)), std::nullopt});
  }
  return rows;
}

}  // namespace norvex::sch
