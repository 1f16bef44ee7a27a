/*
 * Checks a port's stored fields against the port imported from them and returns either success or
 * an error. Fourteen fields are read as integers, six of them must fit a byte, and the stored
 * width and height are rebuilt and compared with the imported ones. The last checks look at the
 * imported port alone. The first check that fails decides the error the caller sees.
 */
#include "schematic/source_contacts/port_scalar_witness.hpp"

#include <string_view>

#include "sch/primitives/port_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/native_sheet_param_witness/stored_field_witness.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using source_document::NativeImportError;
using source_document::NativeImportResult;

// Joins a size in steps of 1/100000: whole 10 and fraction 50000 give 1050000. The sum runs in
// uint32_t, where overflow wraps instead of being undefined: whole 21475 comes back as
// -2147467296.
constexpr std::int32_t wrap_size(std::int64_t whole, std::int64_t fraction) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) * 100000u + static_cast<std::uint32_t>(fraction));
}

}  // namespace

NativeImportResult<> read_port_original_scalars(std::uint64_t slot, const sch::SchRecord& record) {
  const auto* port = record.get_if<sch::SchRecordVariant::Port>();
  const sch::RawFields& fields = record.common().kept_fields;
  if (port == nullptr || fields.get("RECORD") != std::optional<std::string_view>("18")) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_port_original_scalar_witness"));
  }
  // The order matters: width and height are picked by position below, 6 and 7, then 11 and 12.
  static constexpr std::string_view kKeys[] = {"OwnerPartId", "OwnerPartDisplayMode", "SelectionMemory", "Style",
                                               "IOType",      "Alignment",            "Width",           "Width_Frac",
                                               "Location.X",  "Location.Y",           "FontID",          "Height",
                                               "Height_Frac", "BorderWidth"};
  std::int32_t values[std::size(kKeys)] = {};
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    auto v = native_sheet_param_witness::original_integer(slot, fields.get(kKeys[i]));
    if (!v) return platform::forward_error(v);
    const std::string_view key = kKeys[i];
    const bool byte = key == "OwnerPartDisplayMode" || key == "SelectionMemory" || key == "Style" ||
                      key == "IOType" || key == "Alignment" || key == "BorderWidth";
    if (byte && (*v < 0 || *v > 255)) {
      return std::unexpected(NativeImportError::invalid_source("native Port original scalar exceeds Byte"));
    }
    values[i] = *v;
  }
  const auto stored = [&](std::size_t whole, std::size_t fraction) {
    // The whole part is cut to a signed 16-bit value first, so 65537 counts as 1 and 40000 as
    // -25536. The imported side gets no such cut.
    return wrap_size(static_cast<std::int16_t>(static_cast<std::uint16_t>(values[whole])), values[fraction]);
  };
  if (stored(6, 7) != wrap_size(port->width.value.whole, port->width.value.fraction)) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_port_current_width_import_context"));
  }
  std::int32_t height = stored(11, 12);
  // A stored height of zero or less counts as 10 whole units, so it matches an imported height of
  // 10 with fraction 0. Width has no such default.
  if (height <= 0) height = 1000000;
  if (height != wrap_size(port->height.value.whole, port->height.value.fraction)) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_port_current_height_import_context"));
  }
  if (!port->object_definition_id.value.view().empty()) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_port_custom_context"));
  }
  if (port->font_id.value == 0) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_native_port_font_zero_namespace"));
  }
  if (port->name.value.view().find_first_of("\r\n") != std::string_view::npos) {
    return std::unexpected(NativeImportError::unsupported(slot, "unimplemented_native_port_multiline_text"));
  }
  return {};
}

}  // namespace norvex::schematic::source_contacts
