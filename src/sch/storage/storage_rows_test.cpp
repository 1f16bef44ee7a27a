/*
 * Checks the storage keys, the rows built from images, the rows assigned back to images and the
 * removal of repeated names. Images and rows are made in memory with small helpers, and results
 * are compared mostly by row name or row index.
 */
#include "sch/storage/storage_rows.hpp"

#include <gtest/gtest.h>

namespace norvex::sch::schlib {
namespace {

std::shared_ptr<const std::string> bytes(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// Payload defaults to null, as it is for images that are only being matched to rows.
ImageReference image(std::string name, std::uint32_t orientation, std::shared_ptr<const std::string> payload = nullptr,
                     bool embedded = true) {
  return ImageReference{orientation, std::move(name), std::move(payload), embedded};
}

std::vector<std::string> names(const std::vector<AuxiliaryRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.name);
  return out;
}

TEST(StorageRows, KeysRotatedImagesByFileNameAndOrientation) {
  EXPECT_EQ(image_storage_key("logo.bmp", 1), "FileName=logo.bmp|Orientation=90 Degrees");
  EXPECT_EQ(image_storage_key("logo.bmp", 3), "FileName=logo.bmp|Orientation=270 Degrees");
  EXPECT_EQ(image_storage_key("logo.bmp", 0), "logo.bmp");
}

TEST(StorageRows, BuildsOneRowPerFileAndOrientation) {
  auto a = bytes("A"), b = bytes("B");
  {
    // Both spellings fall into one group, and the rotated key is built from the spelling seen
    // first, Logo.png.
    std::vector<ImageReference> images{image("Logo.png", 0, a), image("LOGO.PNG", 1, b)};
    auto rows = build_image_storage(images, {});
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(names(*rows), (std::vector<std::string>{"Logo.png", "FileName=Logo.png|Orientation=90 Degrees"}));
    EXPECT_EQ((*rows)[1].data, "B");
  }
  {
    // Only a rotated copy: its payload is stored under the plain name too.
    std::vector<ImageReference> images{image("x.bmp", 2, a)};
    auto rows = build_image_storage(images, {});
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(names(*rows), (std::vector<std::string>{"x.bmp", "FileName=x.bmp|Orientation=180 Degrees"}));
    EXPECT_EQ((*rows)[0].data, "A");
    // Read back, the image takes the plain row, the lower index.
    auto assigned = assign_image_storage_keys(*rows, std::vector<ImageReference>{image("X.BMP", 2)});
    EXPECT_EQ(assigned, (std::vector<std::optional<std::size_t>>{0}));
  }
  {
    // Each of the three is skipped for its own reason: not embedded, an empty payload, an empty
    // file name.
    std::vector<ImageReference> images{image("off.png", 0, a, false), image("empty.png", 0, bytes("")),
                                       image("", 0, a)};
    auto rows = build_image_storage(images, {});
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
  }
}

TEST(StorageRows, RefusesConflictingPayloadsAndNames) {
  // Both images land in slot 0 of one group with different bytes; the message names the first
  // spelling.
  std::vector<ImageReference> images{image("a.png", 0, bytes("1")), image("A.PNG", 0, bytes("2"))};
  auto conflict = build_image_storage(images, {});
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().structured(),
            "InvalidValue { operation: \"build embedded IMAGE Storage\", field: \"data\", reason: "
            "\"conflicting embedded IMAGE payloads for a.png\" }");

  // The existing rows are checked before any image is looked at, so the conflict is reported even
  // with no images.
  std::vector<AuxiliaryRow> existing{{"p.png", "1", std::nullopt}, {"P.PNG", "2", std::nullopt}};
  auto names_conflict = build_image_storage({}, existing);
  ASSERT_FALSE(names_conflict.has_value());
  EXPECT_NE(names_conflict.error().structured().find("case-insensitive IMAGE Storage names conflict"),
            std::string::npos);
}

TEST(StorageRows, KeepsStoredBytesOfUnchangedRows) {
  // LOGO.png matches logo.png with equal data and keeps its stored bytes; other.png has new data
  // and must lose them.
  std::vector<AuxiliaryRow> existing{{"LOGO.png", "same", std::string("zlib-same")},
                                     {"other.png", "old", std::string("zlib-old")}};
  std::vector<ImageReference> images{image("logo.png", 0, bytes("same")), image("other.png", 0, bytes("new"))};
  auto rows = build_image_storage(images, existing);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ((*rows)[0].stored_bytes, "zlib-same");
  EXPECT_FALSE((*rows)[1].stored_bytes.has_value());
}

TEST(StorageRows, AssignsRowsToEmbeddedImagesOnly) {
  std::vector<AuxiliaryRow> rows{{"logo.png", "0", std::nullopt},
                                 {"FileName=logo.png|Orientation=90 Degrees", "90", std::nullopt}};
  // The second image uses the file unrotated, so the first may take only its 90-degree row, index
  // 1. The third is not embedded and the fourth has no row, so both stay empty.
  std::vector<ImageReference> images{image("LOGO.png", 1), image("logo.png", 0), image("logo.png", 0, nullptr, false),
                                     image("missing.png", 0)};
  auto assigned = assign_image_storage_keys(rows, images);
  EXPECT_EQ(assigned, (std::vector<std::optional<std::size_t>>{1, 0, std::nullopt, std::nullopt}));
}

TEST(StorageRows, DedupeKeepsTheFirstOfEachName) {
  // The Greek pair needs full lower-casing: a capital sigma at the end of a word becomes the final
  // form ς. Mapping letter by letter would give σασ, which differs from σας, and both rows would
  // be kept.
  std::vector<AuxiliaryRow> rows{{"logo.png", "1", std::nullopt}, {"LOGO.PNG", "2", std::nullopt},
                                 {"ΣΑΣ", "3", std::nullopt}, {"σας", "4", std::nullopt}};
  auto kept = dedupe_rows_ignoring_case(std::move(rows));
  EXPECT_EQ(names(kept), (std::vector<std::string>{"logo.png", "ΣΑΣ"}));
}

}  // namespace
}  // namespace norvex::sch::schlib
