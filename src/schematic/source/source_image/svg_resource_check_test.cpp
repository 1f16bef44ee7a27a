/*
 * Checks the SVG gate by its exact refusal texts, which pins down not just that a picture is
 * refused but which rule refused it. One test runs a table of small pictures; the other builds
 * pictures right at the size, depth and node limits and one step past them.
 */
#include "schematic/source/source_image/svg_resource_check.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

// The namespace declarations on the root are attributes too and pass through the same checks. They
// are accepted because their local names are not href and their values hold no url( or import.
std::string svg_with(std::string_view inner, std::string_view root_attributes = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
         std::string(root_attributes) + ">" + std::string(inner) + "</svg>";
}

TEST(SvgResourceCheck, AcceptsLocalContentAndRefusesWhatLeavesTheFile) {
  constexpr std::string_view kExternal = "SVG resource contains an external reference";
  constexpr std::string_view kActive = "SVG resource contains active content";
  // Expected texts depend on the order of the checks: the entity and bad UTF-8 rows are answered
  // from the raw text, before the parser could report an error of its own.
  const struct {
    const char* name;
    std::string svg;
    std::string_view refusal;  // empty: accepted
  } cases[] = {
      {"shapes", svg_with("<rect width='1' height='1'/>"), ""},
      {"href to a fragment", svg_with("<linearGradient id='g'/><linearGradient xlink:href='#g'/>"), ""},
      {"quoted local url with spaces", svg_with("<rect style=\"fill: url( '#g' )\"/>"), ""},
      {"url followed by no parenthesis", svg_with("<desc>the url is below</desc>"), ""},
      {"empty href", svg_with("<a href=''/>"), kExternal},
      {"xlink:href to a file", svg_with("<image xlink:href='logo.png'/>"), kExternal},
      {"url holding only the hash", svg_with("<rect fill='url(#)'/>"), kExternal},
      {"url to a file", svg_with("<rect fill='url(other.svg#g)'/>"), kExternal},
      {"url without its closing parenthesis", svg_with("<rect fill='url(#g'/>"), kExternal},
      {"import rule in capitals in a style text", svg_with("<style>@IMPORT 'a.css';</style>"), kExternal},
      {"url in a style text", svg_with("<style>rect { fill: URL(x.png) }</style>"), kExternal},
      {"script", svg_with("<script>alert(1)</script>"), kActive},
      {"use in another namespace", svg_with("<x:use xmlns:x='urn:x'/>"), kActive},
      {"foreignObject", svg_with("<foreignObject/>"), kActive},
      {"doctype in any case", "<!DocType svg><svg/>", "SVG resource contains DTD or entity declarations"},
      {"entity", svg_with("<!ENTITY a 'b'>"), "SVG resource contains DTD or entity declarations"},
      {"not svg at the root", "<html/>", "SVG resource root is not svg"},
      {"not UTF-8", svg_with("\xFF"), "SVG resource is not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_svg_resource(c.svg);
    if (c.refusal.empty()) {
      // The streamed error() is evaluated only when the expectation fails, which is when an error
      // exists.
      EXPECT_TRUE(checked.has_value()) << checked.error();
    } else {
      // Reading error() needs a refusal, so an unexpected acceptance ends the test here.
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), c.refusal);
    }
  }
  // The g element is never closed. Only the start of the message is compared, since the rest is
  // pugixml's own description.
  const auto broken = check_svg_resource("<svg><g></svg>");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("SVG resource XML failed: ")) << broken.error();
}

TEST(SvgResourceCheck, SizeAndTreeLimits) {
  std::string exact = svg_with("");
  // The closing tag is 6 bytes long, so the padding goes in just before it and brings the text to
  // exactly the limit. White space alone makes no node under the parse flags used, so the tree
  // stays small.
  exact.insert(exact.size() - 6, std::string(2000000 - exact.size(), ' '));
  ASSERT_EQ(exact.size(), 2000000u);
  EXPECT_TRUE(check_svg_resource(exact).has_value());
  const auto over = check_svg_resource(exact + " ");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "SVG resource exceeds the XML size limit");

  // The chain from a node to the document node holds at most 258 nodes: the document, the svg
  // root and 256 nested groups pass; one more does not. Deep nesting must not recurse.
  const auto nested = [](int depth) {
    std::string inner;
    for (int i = 0; i < depth; ++i) inner += "<g>";
    for (int i = 0; i < depth; ++i) inner += "</g>";
    return svg_with(inner);
  };
  EXPECT_TRUE(check_svg_resource(nested(256)).has_value());
  // This tree has 259 nodes in all, far below the node limit, so only the chain limit can refuse
  // it.
  EXPECT_EQ(check_svg_resource(nested(257)).error(), "SVG resource exceeds the XML tree limit");
  // 10,000 nodes visited at most: the document, the root and 9,998 children.
  const auto wide = [](int children) {
    std::string inner;
    for (int i = 0; i < children; ++i) inner += "<g/>";
    return svg_with(inner);
  };
  EXPECT_TRUE(check_svg_resource(wide(9998)).has_value());
  // The chain here is only 3 nodes long, so the refusal comes from visit 10,001.
  EXPECT_EQ(check_svg_resource(wide(9999)).error(), "SVG resource exceeds the XML tree limit");
}

}  // namespace
}  // namespace norvex::schematic
