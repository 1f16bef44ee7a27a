/*
 * Folds a library symbol's side streams into its pins and returns what was read, so that a later
 * write can compare against it. read_pin_side_streams drives the work on a copy of the pins, and
 * the later streams build on the earlier ones: PinDesc extends a description that PinWideText may
 * then replace. fold_text_side and derive_side are the two directions between a stored text side
 * and a placement, the second also giving the baseline kept for the writer. One SideStreamTally
 * runs through all the reads and collects counts, losses and the inflation budget.
 */
#include <cmath>

#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/pins/pin_frac.hpp"
#include "sch/pins/pin_parameter_streams.hpp"
#include "sch/pins/pin_side_streams.hpp"
#include "sch/pins/pin_vertical_margin_data.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Ceiling at which the tally counters stop instead of wrapping round to small values.
constexpr std::uint64_t kMax = UINT64_MAX;

// Resets a mode to 0 when the side lacks that part, but leaves the old margin, rotation, font id
// and colour in place. That does no harm to derive_side, which looks at the modes first.
void fold_text_side(PinTextPlacement& placement, const PinTextSide& side, const FontTable& fonts) {
  placement.position_mode = 0;
  if (side.position) {
    placement.position_mode = 1;
    placement.margin_set = true;
    // Margins are stored as ten-thousandths of a mil, so 16 units become 0.0016 mils.
    placement.margin_mils = static_cast<double>(side.position->margin_units) / 10000.0;
    placement.rotation = side.position->rotation;
    placement.rotation_anchor = side.position->rotation_anchor;
  }
  placement.font_mode = 0;
  if (side.font_id) {
    placement.font_mode = 1;
    std::int64_t id = *side.font_id;
    // An id outside 1..1000 counts as font 1, so 1001 is looked up as 1.
    if (id < 1 || id > 1000) id = 1;
    // Ids count from one while the table counts from zero. With a translation of {5, 6, 7}, id 2
    // becomes 6, and id 4 lies past the end and stays 4.
    if (fonts.translation.size() >= static_cast<std::size_t>(id)) id = fonts.translation[static_cast<std::size_t>(id - 1)];
    placement.font_id = id;
    placement.custom_color = side.color.value_or(0);
  }
}

// Checks just the parts whose mode is set, so an oversized colour is ignored while font_mode is 0.
// Each value is range-checked before it is narrowed, and a value that does not fit is an error
// instead of being clipped.
SchResult<PinTextSide> derive_side(const PinTextPlacement& placement, const FontTable& fonts) {
  PinTextSide side;
  if (placement.position_mode != 0) {
    // Rounding goes to the nearest unit with halves away from zero: 0.00005 mils gives 0.5 and
    // becomes 1, and the negative gives -1. An unset margin counts as 0 whatever margin_mils
    // holds.
    const double units = std::round(10000.0 * (placement.margin_set ? placement.margin_mils : 0.0));
    // The test comes before the cast because converting a double outside the int32 range is
    // undefined behaviour. NaN needs isfinite, since both comparisons are false for it.
    if (!std::isfinite(units) || units < -2147483648.0 || units > 2147483647.0) {
      return std::unexpected(invalid_value_error("write PinTextData", "position_margin_mils",
                                                 "custom pin text margin exceeds signed 32-bit KWT range"));
    }
    side.position = PinTextPosition{placement.rotation, static_cast<std::int32_t>(units), placement.rotation_anchor};
  }
  if (placement.font_mode != 0) {
    const std::int64_t id = remap_font_id(fonts, placement.font_id.value_or(1));
    if (id < -32768 || id > 32767) {
      return std::unexpected(
          invalid_value_error("write PinTextData", "FontID", "custom pin text font id exceeds signed 16-bit width"));
    }
    side.font_id = static_cast<std::int16_t>(id);
    // The colour is held in a wider type, so 4294967296 is refused here instead of wrapping to 0
    // in the cast below.
    if (placement.custom_color < 0 || placement.custom_color > 4294967295LL) {
      return std::unexpected(
          invalid_value_error("write PinTextData", "Color", "custom pin text color exceeds unsigned 32-bit width"));
    }
    side.color = static_cast<std::uint32_t>(placement.custom_color);
  }
  return side;
}

// Returns an empty optional when the symbol lacks the stream, which is not an error. Rows whose
// name matches no pin are not folded, but they stay in the returned rows.
SchResult<std::optional<PinRowStream>> read_pin_row_stream(PinRowStreamSlot slot, const SymbolStreamAccess& access,
                                                           std::vector<Pin>& pins, SideStreamTally& tally) {
  using Result = std::optional<PinRowStream>;
  const std::string_view name = kPinRowStreamNames[static_cast<std::size_t>(slot)];
  const std::string* bytes = symbol_stream_data(access, name);
  if (bytes == nullptr) return Result{};
  auto stream = decode_side_stream(*bytes, name, tally);
  if (!stream) return platform::forward_error(stream);
  for (const AuxiliaryRow& row : stream->rows) {
    auto index = row_pin_index(row.name, pins.size());
    if (!index) continue;
    Pin& pin = pins[*index];
    // The flag is false for Desc alone: the writer stores that tail one byte per character, and
    // the other two slots as UTF-16LE.
    auto text = decode_length_prefixed_text(row.data, slot != PinRowStreamSlot::Desc, name);
    if (!text) return platform::forward_error(text);
    switch (slot) {
      case PinRowStreamSlot::Desc:
        // Appended, not assigned, because this stream carries just the part of the description
        // after the first 254 UTF-16 units, which the pin already holds from its record.
        pin.edit_extras().description.value += *text;
        pin.edit_extras().description.value_as_read = pin.extras().description.value;
        break;
      case PinRowStreamSlot::MiscData:
        if (auto value = find_field_value(*text, "PairSwapID")) {
          TrackedText& pair = pin.edit_extras().swap_id_pair;
          pair.value = core::unescape_pipe_characters(std::string(*value));
          pair.value_as_read = pair.value;
          pair.present = true;
        }
        break;
      case PinRowStreamSlot::WideText: {
        // A name's position here is also its index in extra_targets and its bit in wide_text_mask.
        // The writer's text_row_streams lists the names in the same order, so both lists must
        // change together.
        constexpr std::string_view kKinds[] = {"Desc", "Name", "Desig", "SwapId", "SwapIDPart", "DefValue"};
        PinExtras& extras = pin.edit_extras();
        // Slots 1 and 2 are null because the name and designator are set through their own value
        // type below. They must not reach the branch that dereferences this array.
        TrackedText* extra_targets[] = {&extras.description, nullptr, nullptr,
                                        &extras.swap_id_pin, &pin.swap_id_part, &extras.default_value};
        for (std::size_t kind = 0; kind < 6; ++kind) {
          auto value = find_field_value(*text, kKinds[kind]);
          if (!value) continue;
          std::string wide = core::unescape_pipe_characters(std::string(*value));
          if (kind == 1 || kind == 2) {
            (kind == 1 ? pin.name : pin.designator).value.reset(CompactText(wide));
          } else {
            // Replaces the whole text, so a description joined from the record and PinDesc gives
            // way to the full wide one.
            extra_targets[kind]->value = wide;
            extra_targets[kind]->value_as_read = extra_targets[kind]->value;
          }
          if (kind == 3) extra_targets[kind]->present = true;
          // Remembers that the field came in wide form, so the writer keeps it wide while its text
          // is unchanged, even if it is plain ASCII. SwapId is kind 3 and sets bit value 8.
          if (extras.binary_origin) extras.binary_origin->wide_text_mask |= static_cast<std::uint8_t>(1U << kind);
        }
        break;
      }
    }
  }
  return Result{PinRowStream{*bytes, std::move(stream->rows)}};
}

SchResult<std::optional<PinTextDataState>> read_pin_text_data(const SymbolStreamAccess& access,
                                                              std::vector<Pin>& pins, const FontTable& fonts,
                                                              SideStreamTally& tally) {
  using Result = std::optional<PinTextDataState>;
  const std::string* bytes = symbol_stream_data(access, "PinTextData");
  if (bytes == nullptr) return Result{};
  auto stream = decode_side_stream(*bytes, "PinTextData", tally);
  if (!stream) return platform::forward_error(stream);
  PinTextDataState state;
  state.bytes = *bytes;
  if (auto room = reserve_items(state.row_sizes, stream->rows.size(), "read_pin_text_data/row_sizes"); !room) {
    return platform::forward_error(room);
  }
  // Sizes are taken for all rows, including the empty and unusably named ones that the next loop
  // skips.
  for (const AuxiliaryRow& row : stream->rows) state.row_sizes.push_back(row.data.size());
  for (AuxiliaryRow& row : stream->rows) {
    if (row.data.empty()) continue;
    // The upper bound is not checked here, unlike in row_pin_index: a row beyond the last pin is
    // kept in the state and skipped when folding.
    auto index = parse_trimmed_i32(row.name);
    if (!index || *index < 0) continue;
    PinTextDataRow kept;
    kept.pin_index = static_cast<std::uint64_t>(*index);
    std::size_t cursor = 0;
    // Both calls share the cursor, so the designator is read from where the name side ended.
    // Swapping them would exchange the two texts.
    kept.entry.name = read_pin_text_side(row.data, cursor);
    kept.entry.designator = read_pin_text_side(row.data, cursor);
    kept.stored_bytes = std::move(row.stored_bytes);
    state.rows.push_back(std::move(kept));
  }
  // Rows are applied in stream order, so for two rows naming one pin the later one settles the
  // modes.
  for (const PinTextDataRow& row : state.rows) {
    if (row.pin_index >= pins.size()) continue;
    Pin& pin = pins[row.pin_index];
    fold_text_side(pin.edit_extras().name_placement, row.entry.name, fonts);
    fold_text_side(pin.edit_extras().designator_placement, row.entry.designator, fonts);
  }
  // The baseline is derived from every pin after folding, including pins without a row, because a
  // placement may come from the pin's own record. A placement that cannot be stored therefore
  // fails the read already here.
  for (std::size_t k = 0; k < pins.size(); ++k) {
    auto entry = derive_pin_text_data_entry(pins[k], fonts);
    if (!entry) return platform::forward_error(entry);
    if (entry->empty()) continue;
    state.baseline.push_back(PinTextDataRow{k, std::move(*entry), std::nullopt});
  }
  return Result{std::move(state)};
}

}  // namespace

// Comparing with the room left avoids an overflowing sum: two below the ceiling, adding 5 gives
// the ceiling.
void SideStreamTally::add_rows(std::uint64_t count) { rows = count > kMax - rows ? kMax : rows + count; }
void SideStreamTally::add_losses(std::string_view stream, std::int32_t weight, std::span<const AuxiliaryLoss> found) {
  for (std::string& loss : auxiliary_loss_texts(stream, weight, found)) losses.push_back(std::move(loss));
}
void SideStreamTally::add_row_bytes(std::uint64_t count) {
  row_bytes = count > kMax - row_bytes ? kMax : row_bytes + count;
}

// Rows, bytes and losses are counted after a successful decode, so a stream that fails adds none
// of them.
SchResult<AuxiliaryStream> decode_side_stream(std::string_view bytes, std::string_view name, SideStreamTally& tally) {
  auto stream = decode_auxiliary_stream(bytes, name, tally.binary_mode, tally.blobs);
  if (!stream) return stream;
  tally.add_losses(name, stream->weight, stream->losses);
  std::uint64_t body_bytes = 0;
  for (const AuxiliaryRow& row : stream->rows) body_bytes += row.data.size();
  tally.add_rows(stream->rows.size());
  tally.add_row_bytes(body_bytes);
  return stream;
}

std::optional<std::size_t> row_pin_index(std::string_view name, std::size_t pin_count) {
  auto index = parse_trimmed_i32(name);
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= pin_count) return std::nullopt;
  return static_cast<std::size_t>(*index);
}

bool has_lib_additional_stream(const std::vector<std::string>& stream_names) {
  for (const std::string& name : stream_names) {
    if (core::ascii_equal_ignore_case(name, "LibAdditional")) return true;
  }
  return false;
}

SchResult<PinTextDataEntry> derive_pin_text_data_entry(const Pin& pin, const FontTable& fonts) {
  auto name = derive_side(pin.extras().name_placement, fonts);
  if (!name) return platform::forward_error(name);
  auto designator = derive_side(pin.extras().designator_placement, fonts);
  if (!designator) return platform::forward_error(designator);
  return PinTextDataEntry{std::move(*name), std::move(*designator)};
}

SchResult<PinSideStreams> read_pin_side_streams(std::vector<Pin>& pins, const SymbolStreamAccess& access,
                                                const FontTable& fonts, SideStreamTally& tally) {
  // Everything is folded into copies; the pins change only when every stream was read.
  std::vector<Pin> working = pins;
  PinSideStreams kept;

  if (const std::string* bytes = symbol_stream_data(access, "PinFrac")) {
    auto frac = read_pin_frac_stream(*bytes, tally);
    if (!frac) return platform::forward_error(frac);
    fold_pin_frac(*frac, working);
    kept.frac = std::move(*frac);
  }
  // PinWideText is left out of this loop and read further down. Read before PinDesc, its full
  // description would get the tail appended a second time.
  for (PinRowStreamSlot slot : {PinRowStreamSlot::Desc, PinRowStreamSlot::MiscData}) {
    auto stream = read_pin_row_stream(slot, access, working, tally);
    if (!stream) return platform::forward_error(stream);
    kept.row_streams[static_cast<std::size_t>(slot)] = std::move(*stream);
  }
  auto text_data = read_pin_text_data(access, working, fonts, tally);
  if (!text_data) return platform::forward_error(text_data);
  kept.text_data = std::move(*text_data);
  auto wide = read_pin_row_stream(PinRowStreamSlot::WideText, access, working, tally);
  if (!wide) return platform::forward_error(wide);
  kept.row_streams[static_cast<std::size_t>(PinRowStreamSlot::WideText)] = std::move(*wide);
  for (std::size_t i = 0; i < kPinParameterStreamNames.size(); ++i) {
    const std::string* bytes = symbol_stream_data(access, kPinParameterStreamNames[i]);
    if (bytes == nullptr) continue;
    // The loop index doubles as the kind, so PinParameterKind and kPinParameterStreamNames must
    // keep the same order.
    auto stream = read_pin_parameter_stream(static_cast<PinParameterKind>(i), *bytes, working, tally);
    if (!stream) return platform::forward_error(stream);
    kept.parameter_streams[i] = std::move(*stream);
  }
  if (const std::string* bytes = symbol_stream_data(access, "PinVerticalMarginData")) {
    auto rows = read_pin_vertical_margin_stream(*bytes, tally);
    if (!rows) return platform::forward_error(rows);
    fold_pin_vertical_margins(*rows, working);
    kept.vertical_margin_rows = std::move(*rows);
  }
  // Nothing after this point can return an error. On an earlier return the caller's pins are
  // untouched, though the tally keeps what was counted until then.
  pins = std::move(working);
  return kept;
}

}  // namespace norvex::sch
