#pragma once

// The names that identify the faces of a font file: the face table of a collection and the
// family, subfamily and full names of one face. Nothing here fails: a broken file only yields
// fewer faces or names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/sfnt/byte_source.hpp"

namespace norvex::text::font_resolver {

// A collection holds at most this many faces; a file claiming more holds none.
inline constexpr std::uint32_t kMaxCollectionFaces = 256;

// The byte offset of every face's table directory: one face at 0 for a single-face file, the
// stored offsets of a "ttcf" collection, none for a file too short or claiming too many faces.
std::vector<std::uint32_t> collection_face_offsets(sfnt::ByteSource& file);
std::vector<std::uint32_t> collection_face_offsets(std::string_view file);

// Names with IDs 1, 2, 4, 16 and 17 of the face at `face_offset`, in record order, each text
// once (compared exactly).
std::vector<std::string> read_face_names(sfnt::ByteSource& file, std::uint64_t face_offset);
std::vector<std::string> read_face_names(std::string_view file, std::uint64_t face_offset);

// Big-endian UTF-16 as UTF-8, every surrogate paired; nothing for an odd length or a lone
// surrogate.
std::optional<std::string> decode_strict_utf16_be(std::string_view bytes);
// One byte of Mac OS Roman as a code point.
char32_t mac_roman_code_point(std::uint8_t byte);

}  // namespace norvex::text::font_resolver
