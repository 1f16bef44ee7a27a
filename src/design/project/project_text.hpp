#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace norvex::design::project {

// The text encodings of project and annotation files, by the one-byte code they are reported
// with.
enum class ProjectTextEncoding : std::uint8_t {
  Utf8Bom = 0,
  Utf16Le = 1,
  Utf16Be = 2,
  Utf32Le = 3,
  Utf32Be = 4,
  Windows1252 = 5,
};

std::string_view project_text_encoding_name(ProjectTextEncoding encoding);

struct DecodedProjectText {
  std::string text;
  ProjectTextEncoding encoding = ProjectTextEncoding::Windows1252;
};

// The text of a project file: UTF-8, UTF-32 or UTF-16 after the matching byte-order mark (the
// UTF-32 marks tested first), Windows-1252 otherwise. Text without a mark is never taken for
// UTF-8. What a decoder cannot read becomes U+FFFD; it never fails.
DecodedProjectText decode_project_text(std::string_view bytes);

}  // namespace norvex::design::project
