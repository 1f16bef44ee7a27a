#pragma once

// A sheet that shows an embedded picture, written through the SchDoc writer, for the tests of
// the pictures decoded ahead of the pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/image/png_codec.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design_review::graphics::testing {

// A 2 x 2 picture: red, green, blue and white.
inline std::string four_pixels() {
  const std::string pixels("\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff\xff\xff\xff", 16);
  return core::encode_png_rgba8(2, 2, pixels, 1 << 20).value();
}

// A sheet showing the picture, whose storage also holds a row that is no picture.
inline void write_picture_sheet(const std::filesystem::path& path) {
  const std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=30|OwnerIndex=0|Location.X=100|Location.Y=100|Corner.X=200|Corner.Y=200|FileName=logo.png"
      "|EmbedImage=T|KeepAspect=T|UniqueID=IMG"};
  const std::vector<sch::AuxiliaryRow> storage{{"logo.png", four_pixels(), std::nullopt},
                                               {"notes.txt", "not a picture", std::nullopt}};
  const std::map<std::string, std::string> streams{
      {"FileHeader", sch::schdoc::testing::warehouse(records)},
      {"Storage", sch::encode_auxiliary_stream("Icon storage", storage).value()}};
  const auto document = sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file(streams));
  ASSERT_TRUE(document.has_value());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
}

}  // namespace norvex::design_review::graphics::testing
