#pragma once

// Whether an embedded SVG picture may be drawn at all: bounded in size and depth, plain XML
// without declarations, an svg root, no active content and no reference that leaves the file.
// Only a picture that passes is ever handed to the SVG library.

#include <expected>
#include <string>
#include <string_view>

namespace norvex::schematic {

inline constexpr std::size_t kSvgByteLimit = 2000000;
inline constexpr std::size_t kSvgNodeLimit = 10000;
inline constexpr std::size_t kSvgChainLimit = 258;

// Success, or the refusal's text.
std::expected<void, std::string> check_svg_resource(std::string_view svg);

// Whether a style text or attribute value imports a style sheet or names, in url( ), anything
// but a fragment of this file.
bool has_external_css_reference(std::string_view text);

// The local name of an XML name: what follows its prefix.
std::string_view xml_local_name(std::string_view name);

}  // namespace norvex::schematic
