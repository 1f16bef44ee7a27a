#include "schematic/source/source_document/native_import_error.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic::source_document {
namespace {

using E = NativeImportError;
using R = SourceRenderError;

TEST(NativeImportError, ConvertsEachVariantToTheRenderFailureOfItsName) {
  const R appearance = to_source_render_error(E::unsupported(7, "unqualified_document_import_chronology"));
  const auto* a = std::get_if<R::UnsupportedAppearance>(&appearance.kind);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->slot, 7u);
  EXPECT_EQ(a->reason, "unqualified_document_import_chronology");

  EXPECT_EQ(std::get<R::InvalidSource>(to_source_render_error(E::invalid_source("x")).kind).reason, "x");
  EXPECT_EQ(std::get<R::InvalidOptions>(to_source_render_error(E::invalid_options("o")).kind).reason, "o");
  EXPECT_EQ(std::get<R::Limit>(to_source_render_error(E::limit(kAllocationLimit)).kind).reason, kAllocationLimit);
  EXPECT_EQ(std::get<R::InvalidGeometry>(to_source_render_error(E::invalid_geometry("g")).kind).reason, "g");
  EXPECT_TRUE(std::holds_alternative<R::MissingPreparedFact>(to_source_render_error(E{E::MissingPreparedFact{}}).kind));
  EXPECT_TRUE(std::holds_alternative<R::Svg>(
      to_source_render_error(E{E::Svg{svg::SvgRenderError{svg::SvgRenderError::MissingViewport{}}}}).kind));
}

TEST(NativeImportError, ResourceFailuresBecomeTheirOwnRenderVariants) {
  EXPECT_EQ(std::get<R::Limit>(to_source_render_error(E{E::Resource{E::Resource::Limit{"image_limit"}}}).kind).reason,
            "image_limit");
  EXPECT_EQ(std::get<R::ResourceInvalidSource>(
                to_source_render_error(E{E::Resource{E::Resource::InvalidSource{"bad png"}}}).kind)
                .reason,
            "bad png");
  EXPECT_EQ(
      std::get<R::ResourceBackend>(to_source_render_error(E{E::Resource{E::Resource::Backend{"decoder"}}}).kind).reason,
      "decoder");
}

TEST(NativeImportError, RenderFailuresComeBackAsTheVariantOfTheirName) {
  const E appearance = from_source_render_error(R{R::UnsupportedAppearance{4, "unsupported_font_metrics"}});
  ASSERT_NE(appearance.appearance(), nullptr);
  EXPECT_EQ(appearance.appearance()->slot, 4u);
  EXPECT_EQ(from_source_render_error(R{R::Limit{"utf16_unit_limit"}}).reason(), "utf16_unit_limit");
  const E backend = from_source_render_error(R{R::ResourceBackend{"font file"}});
  const R back = to_source_render_error(backend);
  EXPECT_EQ(std::get<R::ResourceBackend>(back.kind).reason, "font file");
}

TEST(NativeImportError, ReasonAndAppearanceReadTheFixedText) {
  const E refused = E::unsupported(3, "unimplemented_source_family");
  ASSERT_NE(refused.appearance(), nullptr);
  EXPECT_EQ(refused.appearance()->slot, 3u);
  EXPECT_EQ(refused.reason(), "unimplemented_source_family");
  EXPECT_EQ(E::invalid_source("owner table length differs").appearance(), nullptr);
  EXPECT_EQ(E::invalid_source("owner table length differs").reason(), "owner table length differs");
  EXPECT_EQ(E{E::Resource{E::Resource::Backend{"decoder"}}}.reason(), "");
  const R render{R::UnsupportedAppearance{3, "unimplemented_source_family"}};
  EXPECT_EQ(refused.structured(), render.structured());
}

}  // namespace
}  // namespace norvex::schematic::source_document
