/*
 * Decodes the raw bytes of a project by the byte order mark they begin with, and names the
 * encoding found. The mark itself is left out of the decoded text.
 */
#include "design/source_names.hpp"

#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::design::internal::project {

std::string_view project_text_encoding_name(ProjectTextEncoding encoding) {
  switch (encoding) {
    case ProjectTextEncoding::Utf8Bom: return "Utf8Bom";
    case ProjectTextEncoding::Utf16Le: return "Utf16Le";
    case ProjectTextEncoding::Utf16Be: return "Utf16Be";
    case ProjectTextEncoding::Utf32Le: return "Utf32Le";
    case ProjectTextEncoding::Utf32Be: return "Utf32Be";
    case ProjectTextEncoding::Windows1252: return "Windows1252";
  }
  return "Windows1252";
}

DecodedProjectText decode_project_text(std::string_view bytes) {
  using core::ByteOrder;
  if (bytes.starts_with("\xEF\xBB\xBF")) return {core::utf8_lossy(bytes.substr(3)), ProjectTextEncoding::Utf8Bom};
  // This test must come before the UTF-16 one, because FF FE 00 00 also begins with FF FE. The
  // length is given since the literal contains NUL bytes, at which an implicit length would stop.
  if (bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) {
    return {core::decode_utf32_bytes(bytes.substr(4), ByteOrder::Little), ProjectTextEncoding::Utf32Le};
  }
  if (bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) {
    return {core::decode_utf32_bytes(bytes.substr(4), ByteOrder::Big), ProjectTextEncoding::Utf32Be};
  }
  if (bytes.starts_with("\xFF\xFE")) return {core::decode_utf16_bytes(bytes.substr(2), ByteOrder::Little), ProjectTextEncoding::Utf16Le};
  if (bytes.starts_with("\xFE\xFF")) return {core::decode_utf16_bytes(bytes.substr(2), ByteOrder::Big), ProjectTextEncoding::Utf16Be};
  // Bytes without a mark are read as Windows-1252, even if they would form valid UTF-8.
  return {core::decode_windows_1252(bytes), ProjectTextEncoding::Windows1252};
}

}  // namespace norvex::design::internal::project
