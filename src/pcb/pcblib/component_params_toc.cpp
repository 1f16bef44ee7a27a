/*
 * Rebuilds the component parameters table as a single row for the selected footprint under a new
 * name. The pad count comes from the footprint's decoded data, the height and description from its
 * parameters record if it has one. The row is first framed with the catalog name, then checked,
 * renamed and framed again, so its length always matches the final text. Any failure along the way
 * ends the build with an error and no partial table.
 */
#include "pcb/pcblib/component_params_toc.hpp"

#include <fmt/format.h>

#include <limits>
#include <vector>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/records/property_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

std::unexpected<PcbError> toc_failure(std::string_view message) {
  PcbErrorContext context;
  context.operation = "extract PcbLib footprints";
  return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message));
}

// Decodes the value so that it can be joined with other text and encoded once for the whole row;
// the fallback is used when the key is not found.
std::string field_or(std::string_view text, std::string_view key, std::string_view fallback) {
  PropertyPairIter iter(text, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, key);
  return value ? core::decode_windows_1252(*value) : std::string(fallback);
}

PcbResult<std::string> frame_row(std::string_view text, std::string_view too_long) {
  // Checked before the cast below, which would otherwise cut the length short.
  if (text.size() > core::kU32Max) return toc_failure(too_long);
  std::string row;
  if (!platform::try_reserve(row, text.size() + 4)) return toc_failure("could not reserve rebuilt TOC row");
  // The length counts the text alone, not its own four bytes: 44 bytes of text make a row of 48.
  core::append_le<std::uint32_t>(row, static_cast<std::uint32_t>(text.size()));
  row += text;
  return row;
}

// The framed row with its name replaced; the row must carry its own length and begin with
// "Name=".
PcbResult<std::string> rename_row(std::string_view row, std::string_view new_name) {
  const auto length = core::read_le<std::uint32_t>(row, 0);
  // The length must have been read before 4 is taken from the row size, hence the order of the
  // tests. A row of 48 bytes has to carry exactly 44.
  if (!length || *length != row.size() - 4 || row.size() < 5 || !row.substr(4).starts_with("Name=")) {
    PcbErrorContext context;
    context.stream = "Library/ComponentParamsTOC/Data";
    return std::unexpected(make_pcb_error(PcbErrorKind::MalformedRecord, std::move(context), "noncanonical table row"));
  }
  const std::string_view text = row.substr(4);
  // The explicit size 2 keeps the NUL in the search set; a plain literal would end at it and
  // search for "|" alone.
  const std::size_t name_end = text.find_first_of(std::string_view("|\0", 2));
  const std::string_view rest = name_end == std::string_view::npos ? std::string_view{} : text.substr(name_end);
  // The rest keeps its leading separator and is already encoded, so just the new name is encoded
  // here. "Name=R1|Pad Count=2" renamed to R20 becomes "Name=R20|Pad Count=2", with a new length
  // for the longer text.
  return frame_row("Name=" + core::encode_windows_1252(new_name) + std::string(rest), "combined table row is too long");
}

}  // namespace

PcbResult<std::string> rebuild_component_params_toc(std::span<const PcbLibFootprint> catalog,
                                                    std::size_t entry_count, std::size_t selected,
                                                    std::string_view new_name) {
  std::vector<std::string> rows;
  // Room for the one row is reserved up front, so running out of memory gives an error result here
  // and the later push_back needs no allocation.
  if (!platform::try_reserve(rows, 1)) return toc_failure("could not reserve selected component parameters rows");
  // The index has to lie within both limits before the catalog is accessed.
  if (selected >= entry_count || selected >= catalog.size()) return toc_failure("footprint index is outside the catalog");
  const PcbLibFootprint& footprint = catalog[selected];
  if (!footprint.data || !footprint.data_path) return toc_failure("cannot rebuild TOC without footprint Data");

  auto data = parse_pcblib_footprint_data(*footprint.data, *footprint.data_path);
  if (!data) return platform::forward_error(data);
  const PrimitiveFrameIndex& frames = data->frames;
  std::uint64_t pads = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const PrimitiveFrame frame = frames[i];
    if (frame.kind != PrimitiveKind::Pad) continue;
    // The decoded Pad is not used, but decoding makes a malformed one fail the build instead of
    // being counted.
    if (auto pad = primitives::decode_pad_primitive(frame, frames.context, i); !pad) {
      return platform::forward_error(pad);
    }
    ++pads;
  }

  // These stand when there is no parameters record, and the row then reads Height=0 with an empty
  // description.
  std::string height = "0mil";
  std::string description;
  if (const auto& parameters = footprint.parameters_record(); parameters && *parameters) {
    // Trailing NULs are dropped so that they do not become part of the last property's value.
    std::string_view text = (*parameters)->record.payload;
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    height = field_or(text, "HEIGHT", "0mil");
    description = field_or(text, "DESCRIPTION", "");
  }
  // The row holds the number without its unit: "39.37mil" becomes "39.37", while a height with
  // another ending is kept whole.
  if (height.size() >= 3 && height.ends_with("mil")) height.resize(height.size() - 3);

  // Name has to come first, since the renaming step refuses a row that starts with anything else.
  std::string text = core::encode_windows_1252(fmt::format("Name={}|Pad Count={}|Height={}|Description={}",
                                                           footprint.name, pads, height, description));
  // The line end and the NUL belong to the text and are counted in its length. For R1 with two
  // Pads, height 0 and no description, 41 bytes become 44.
  text.append("\r\n", 2);
  text.push_back('\0');
  auto row = frame_row(text, "rebuilt TOC row is too long");
  if (!row) return platform::forward_error(row);
  auto renamed = rename_row(*row, new_name);
  if (!renamed) return platform::forward_error(renamed);
  rows.push_back(std::move(*renamed));

  std::uint64_t total = 0;
  for (const std::string& r : rows) {
    // An unsigned sum that wraps comes out smaller than before, which is how the overflow is
    // noticed before memory is reserved.
    if (total + r.size() < total) return toc_failure("selected component parameters table length overflowed");
    total += r.size();
  }
  std::string table;
  if (!platform::try_reserve(table, total)) return toc_failure("could not reserve selected component parameters table");
  for (const std::string& r : rows) table += r;
  return table;
}

}  // namespace norvex::pcb::pcblib
