/*
 * Refuses an SVG text at the first rule it breaks. Size, UTF-8 and declarations are tested on the
 * raw bytes before the parse. The parsed tree is then walked twice, first for node limits, element
 * names and attributes, then for text. Both walks use the same CSS reference test, whose white
 * space matching leans on the earlier UTF-8 check.
 */
#include "schematic/source/source_image/svg_resource_check.hpp"

#include <pugixml.hpp>

#include <vector>

#include "core/unicode_text.hpp"

namespace norvex::schematic {
namespace {

// Only A to Z change, so multi-byte UTF-8 sequences stay whole and offsets in the copy match the
// original.
std::string ascii_lower(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return copy;
}

// Unicode white space as UTF-8: the ASCII set, NEL, NBSP and the spaces of U+1680, U+2000..200A,
// U+2028, U+2029, U+202F, U+205F and U+3000. Gives the bytes the space at `at` takes, 0 if none.
std::size_t white_space_at(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  const auto byte = [&](std::size_t k) { return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0; };
  if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;
  // The third byte needs no lower bound: in valid UTF-8 it is at least 0x80, so up to 0x8A means
  // U+2000 to U+200A.
  if (c == 0xE2 && byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF)) {
    return 3;
  }
  if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;
  if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t n = white_space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  s.remove_prefix(begin);
  // Trailing: step back over whole spaces.
  for (bool trimmed = true; trimmed && !s.empty();) {
    trimmed = false;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      // A match counts only when the space starting n bytes back is exactly n bytes long. For a
      // text ending in NBSP (C2 A0), n = 1 sees a lone A0 and gets 0, then n = 2 sees C2 and gets
      // 2.
      if (white_space_at(s, s.size() - n) == n) {
        s.remove_suffix(n);
        trimmed = true;
        break;
      }
    }
  }
  return s;
}

}  // namespace

std::string_view xml_local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool has_external_css_reference(std::string_view text) {
  const std::string copy = ascii_lower(text);
  const std::string_view s = copy;
  if (s.find("@import") != std::string_view::npos) return true;
  std::size_t from = 0;
  while (true) {
    const std::size_t url = s.find("url", from);
    if (url == std::string_view::npos) return false;
    std::size_t at = url + 3;
    while (at < s.size()) {
      const std::size_t n = white_space_at(s, at);
      if (n == 0) break;
      at += n;
    }
    if (at >= s.size() || s[at] != '(') {
      from = url + 3;
      continue;
    }
    const std::size_t close = s.find(')', at + 1);
    // Without a closing parenthesis the target cannot be told, so it counts as external.
    if (close == std::string_view::npos) return true;
    // For url( '#g' ) the trim leaves '#g' with its quotes, and unquoting gives #g, which passes.
    // White space inside the quotes stays, so url(' #g') is refused.
    std::string_view inner = trim_white_space(s.substr(at + 1, close - at - 1));
    while (!inner.empty() && (inner.front() == '\'' || inner.front() == '"')) inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == '\'' || inner.back() == '"')) inner.remove_suffix(1);
    if (inner.empty() || inner.front() != '#' || inner.size() == 1) return true;
    from = close + 1;
  }
}

std::expected<void, std::string> check_svg_resource(std::string_view svg) {
  if (svg.size() > kSvgByteLimit) return std::unexpected("SVG resource exceeds the XML size limit");
  if (!core::is_valid_utf8(svg)) return std::unexpected("SVG resource is not UTF-8");
  const std::string lower = ascii_lower(svg);
  // The search covers the whole text, so these words refuse a file even inside a comment or CDATA.
  if (lower.find("<!doctype") != std::string::npos || lower.find("<!entity") != std::string::npos) {
    return std::unexpected("SVG resource contains DTD or entity declarations");
  }
  pugi::xml_document document;
  // The added flags turn comments, processing instructions and declarations into nodes that count
  // towards the node limit; parse_default alone drops them.
  const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                         pugi::parse_doctype;
  const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size(), flags, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(std::string("SVG resource XML failed: ") + parsed.description());
  const pugi::xml_node root = document.document_element();
  if (!root || xml_local_name(root.name()) != "svg") return std::unexpected("SVG resource root is not svg");

  // Document order without recursion: down to the first child, else to the next sibling of
  // the nearest node that has one.
  std::size_t visits = 0;
  // Nodes from the current one up to the document node, both included: one more on the way down,
  // one less for each step up, unchanged for a sibling.
  std::size_t chain = 1;
  pugi::xml_node node = document;
  while (node) {
    if (++visits > kSvgNodeLimit || chain > kSvgChainLimit) {
      return std::unexpected("SVG resource exceeds the XML tree limit");
    }
    if (node.type() == pugi::node_doctype) return std::unexpected("SVG resource contains DTD or entity declarations");
    if (node.type() == pugi::node_element) {
      const std::string_view local = xml_local_name(node.name());
      // The prefix is already cut off, so x:use is refused like use.
      if (local == "use" || local == "foreignObject" || local == "script") {
        return std::unexpected("SVG resource contains active content");
      }
      for (const pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view value = attribute.value();
        if (xml_local_name(attribute.name()) == "href" && (value.empty() || value.front() != '#')) {
          return std::unexpected("SVG resource contains an external reference");
        }
        if (has_external_css_reference(value)) return std::unexpected("SVG resource contains an external reference");
      }
    }
    if (node.first_child()) {
      node = node.first_child();
      ++chain;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --chain;
    }
    if (node) node = node.next_sibling();
  }
  // This walk needs no limits of its own, because the first has already returned for a tree past
  // them. Text under every element is tested, so a desc holding url(x.png) is refused like a
  // style.
  for (pugi::xml_node text = document; text;) {
    if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata) {
      if (has_external_css_reference(text.value())) {
        return std::unexpected("SVG resource contains an external reference");
      }
    }
    if (text.first_child()) {
      text = text.first_child();
      continue;
    }
    while (text && !text.next_sibling()) text = text.parent();
    if (text) text = text.next_sibling();
  }
  return {};
}

}  // namespace norvex::schematic
