/*
 * Checks and encodes the pieces a footprint library is written from: layer numbers, names, and
 * blocks with a length in front. The writers append to the caller's buffer. Failures built here
 * name the same authoring operation, apart from the layer error, whose context is empty.
 */
#include "pcb/pcblib/authored_footprint.hpp"

#include <fmt/format.h>

#include <limits>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::pcblib {

PcbError pcblib_authoring_error(std::optional<std::string_view> section, std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free PcbLib";
  if (section) context.section = std::string(*section);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

std::unexpected<PcbError> library_authoring_failure(std::string_view message) {
  return std::unexpected(pcblib_authoring_error(std::nullopt, message));
}

PcbResult<std::uint8_t> mechanical_layer_number(const LayerReference& layer) {
  // The range check comes before the cast to one byte; otherwise an ordinal of 257 would wrap to
  // 1.
  if (layer.family == LayerFamily::Mechanical && layer.ordinal && *layer.ordinal >= 1 && *layer.ordinal <= 53) {
    return static_cast<std::uint8_t>(*layer.ordinal);
  }
  return std::unexpected(make_pcb_error(PcbErrorKind::InvalidLayer, PcbErrorContext{},
                                        "layer reference must identify Mechanical 1 through Mechanical 53"));
}

std::optional<std::string_view> check_pcb_field_text(std::string_view text) {
  if (text.empty()) return "is empty";
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::next_code_point(text, pos);
    if (c < 32 || c == 127) return "holds a control character";
  }
  if (!fits_code_page(text)) return "holds a character outside the PCB code page";
  // The limit applies to the encoded bytes: 200 letters é take 400 bytes in UTF-8 but 200 here, so
  // they fit. The code-page test comes first so that every character has an encoding.
  if (core::encode_windows_1252(text).size() >= 256) return "exceeds the 255-byte Pascal field";
  return std::nullopt;
}

PcbStatus validate_footprint_name(std::string_view name) {
  std::optional<std::string_view> reason;
  // A pipe is looked for before the general rules, so a name that breaks both is reported for the
  // pipe.
  if (name.find('|') != std::string_view::npos) {
    reason = "must not contain a pipe";
  } else {
    reason = check_pcb_field_text(name);
  }
  if (!reason) return {};
  // The name itself becomes the error's section.
  return std::unexpected(pcblib_authoring_error(name, fmt::format("footprint name {}", *reason)));
}

PcbStatus write_framed_pascal_string(std::string& buffer, std::string_view bytes, std::string_view field) {
  // Tested before anything is appended, so a refusal leaves the buffer as it was. The outer length
  // counts the length byte too: ABC gives 04 00 00 00 03 and then the three letters.
  if (bytes.size() >= 256) {
    return std::unexpected(pcblib_authoring_error(std::nullopt, fmt::format("{} exceeds the 255-byte Pascal field", field)));
  }
  core::append_le<std::uint32_t>(buffer, static_cast<std::uint32_t>(bytes.size() + 1));
  buffer.push_back(static_cast<char>(bytes.size()));
  buffer += bytes;
  return {};
}

PcbError u32_field_error(std::optional<std::string_view> section, std::string_view field) {
  return pcblib_authoring_error(section, fmt::format("{} exceeds the u32 file field", field));
}

PcbStatus write_u32_block(std::string& buffer, std::string_view bytes, std::string_view field,
                          std::optional<std::string_view> section) {
  auto written = write_u32_framed_block(buffer, bytes, field);
  // With a section, the callee's error is replaced by one that names it; without one, the callee's
  // error goes through unchanged.
  if (!written && section) return std::unexpected(u32_field_error(section, field));
  return written;
}

std::string u32_le(std::uint32_t value) {
  std::string out;
  core::append_le<std::uint32_t>(out, value);
  return out;
}

}  // namespace norvex::pcb::pcblib
