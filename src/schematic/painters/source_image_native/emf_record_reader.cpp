/*
 * Decodes little-endian record fields and turns an offset outside the record into an error value.
 * The signed and float readers reinterpret the word from the unsigned one, so its bounds check and
 * its error serve all three. The extent check and the budget compare before they subtract, so
 * hostile or huge numbers cannot wrap around.
 */
#include "schematic/painters/source_image_native/emf_record_reader.hpp"

#include <bit>
#include <cmath>
#include <string>

#include "core/bytes.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

std::unexpected<SourceRenderError> truncated_field() {
  return std::unexpected(SourceRenderError{SourceRenderError::ResourceInvalidSource{"truncated EMF record field"}});
}

bool fits(std::string_view record, std::uint64_t offset, std::uint64_t width) {
  // Adding offset and width could wrap for an offset near 2^64, so the width is compared with what
  // remains. In a 12-byte record, offset 8 with width 4 passes and offset 9 fails, with 3 bytes
  // left.
  return offset <= record.size() && record.size() - offset >= width;
}

}  // namespace

std::uint32_t emf_le32(std::string_view b, std::size_t at) {
  return core::load_le<std::uint32_t>(b.data() + at);
}

// isnormal already rejects zero, subnormals, infinities and NaN; the comparison then drops
// negative values.
bool emf_positive_normal(float v) { return std::isnormal(v) && v > 0; }

SourceRenderResult<std::uint32_t> read_emf_u32(std::string_view record, std::uint64_t offset) {
  if (!fits(record, offset, 4)) return truncated_field();
  return emf_le32(record, static_cast<std::size_t>(offset));
}

SourceRenderResult<std::int32_t> read_emf_i32(std::string_view record, std::uint64_t offset) {
  auto word = read_emf_u32(record, offset);
  if (!word) return platform::forward_error(word);
  // Keeps the bit pattern: 0xFFFFFFFF becomes -1, the value restore_dc looks for.
  return static_cast<std::int32_t>(*word);
}

SourceRenderResult<std::uint16_t> read_emf_u16(std::string_view record, std::uint64_t offset) {
  if (!fits(record, offset, 2)) return truncated_field();
  const auto at = static_cast<std::size_t>(offset);
  // The casts stop a char of 0x80 or above from being sign-extended, which would overwrite the
  // high byte in the OR.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(record[at]) |
                                    (static_cast<unsigned char>(record[at + 1]) << 8));
}

SourceRenderResult<float> read_emf_f32(std::string_view record, std::uint64_t offset) {
  auto word = read_emf_u32(record, offset);
  if (!word) return platform::forward_error(word);
  return std::bit_cast<float>(*word);
}

SourceRenderResult<void> check_emf_fixed_size(std::uint64_t size, std::uint64_t fixed) {
  if (size != fixed) {
    return std::unexpected(SourceRenderError{SourceRenderError::ResourceInvalidSource{"EMF fixed record size differs"}});
  }
  return {};
}

SourceRenderResult<void> check_emf_record_range(std::uint64_t size, std::uint64_t offset, std::uint64_t length,
                                                std::uint64_t min_offset) {
  // The offset of an empty extent is not looked at, so passing this check says nothing about that
  // offset.
  if (length == 0) return {};
  if (offset >= min_offset && offset <= size && size - offset >= length) return {};
  return std::unexpected(
      SourceRenderError{SourceRenderError::ResourceInvalidSource{"truncated EMF declared record extent"}});
}

SourceRenderResult<void> EmfBudget::charge(std::uint64_t cost, std::string_view limit_reason) {
  if (cost > left) return std::unexpected(SourceRenderError{SourceRenderError::Limit{limit_reason}});
  left -= cost;
  return {};
}

SourceRenderError emf_refusal(std::uint64_t slot) {
  return SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kEmfPlaybackReason}};
}

}  // namespace norvex::schematic
