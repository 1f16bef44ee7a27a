/*
 * Checks how pictures travel between the Storage stream and the Image records: on reading, on a
 * commit that rebuilds the rows, on a commit that leaves them alone, and at the decompression
 * limits. Most cases start from the small document `read_pictures` parses, change a copy of one
 * record and hand it to `edit_record`, then look at the document or at what is written from it.
 * One further case follows a new font into the sheet record.
 */
#include "sch/schdoc/schdoc_images.hpp"

#include <gtest/gtest.h>

#include "sch/primitives/image_record.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::sch::schdoc {
namespace {

using testing::compound_file;
using testing::kSheet;
using testing::warehouse;

// The eight signature bytes are what format detection has to recognise as PNG; the text after them
// only makes the payload distinct.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "first picture";

std::string storage_stream(const std::vector<AuxiliaryRow>& rows) {
  auto bytes = encode_auxiliary_stream("Icon storage", rows);
  EXPECT_TRUE(bytes.has_value());
  return *bytes;
}

// Sheet, two Image records naming one file in different letter case, one picture that is
// not embedded, and a Storage stream with that file and a row nothing uses.
SchDocument read_pictures() {
  // The second row, unused.bmp, is there to tell the two kinds of commit apart: a rebuild drops
  // it, while a commit that leaves the storage alone keeps it.
  auto document = parse_schdoc_bytes(compound_file(
      {{"FileHeader", warehouse({std::string(kSheet), "|RECORD=30|OwnerIndex=0|FileName=logo.png|EmbedImage=T",
                                 "|RECORD=30|OwnerIndex=0|FileName=LOGO.PNG|EmbedImage=T",
                                 "|RECORD=30|OwnerIndex=0|FileName=linked.png"})},
       {"Storage", storage_stream({{"logo.png", kPng, std::nullopt}, {"unused.bmp", "BMxx", std::nullopt}})}}));
  EXPECT_TRUE(document.has_value()) << document.error().structured();
  return std::move(*document);
}

// Positions count all FileHeader records, so the sheet is 0 and the Image records are 1 to 3. The
// record at `position` must be an Image, as the result of `get_if` is dereferenced unchecked.
const ImageRecord& image_at(const SchDocument& document, std::size_t position) {
  return *document.in(Warehouse::FileHeader).records[position].get_if<SchRecordVariant::Image>();
}

TEST(SchDocImages, ReadingBindsOneSharedPayloadPerStorageEntry) {
  const SchDocument document = read_pictures();
  // One entry per Image record: logo.png and LOGO.PNG both match row 0, and the picture that is
  // not embedded has no row.
  EXPECT_EQ(document.image_storage_index,
            (std::vector<std::optional<std::size_t>>{std::size_t{0}, std::size_t{0}, std::nullopt}));
  const ImageRecord& first = image_at(document, 1);
  const ImageRecord& second = image_at(document, 2);
  ASSERT_NE(first.payload, nullptr);
  EXPECT_EQ(*first.payload, kPng);
  // Pointers are compared, not text, because equal contents would also pass if each record held
  // its own copy.
  EXPECT_EQ(first.payload.get(), second.payload.get());
  // The records hold the storage row's own bytes, not a second copy of them.
  EXPECT_EQ(first.payload.get(), &document.image_storage[0].data.str());
  EXPECT_EQ(first.image_format, std::optional(ImageFormat::Png));
  EXPECT_EQ(image_at(document, 3).payload, nullptr);
  // Two rows with different names under a matching header are regular; the unused row does not
  // count against the storage.
  EXPECT_FALSE(document.storage_irregular);
}

TEST(SchDocImages, EditedImageRebuildsTheStorageOnCommit) {
  SchDocument document = read_pictures();
  // Copied before the edit, because the commit replaces the rows it is read from.
  const std::optional<std::string> logo_bytes = document.image_storage[0].stored_bytes;
  // A copy is edited, so the document changes only through `edit_record`.
  SchRecord edited = document.in(Warehouse::FileHeader).records[1];
  ImageRecord& image = *edited.get_if<SchRecordVariant::Image>();
  // With a new name, this record no longer shares a row with LOGO.PNG, so the two different
  // payloads do not conflict.
  image.file_name.value = "new.gif";
  image.payload = std::make_shared<const std::string>("GIF89a new picture");
  ASSERT_TRUE(edit_record(document, document.in(Warehouse::FileHeader).handles[1], std::move(edited)).has_value());

  // The rows follow the Image records: the unused row is gone, the untouched row keeps the
  // compressed bytes it was read with.
  ASSERT_EQ(document.image_storage.size(), 2u);
  EXPECT_EQ(document.image_storage[0].name, "new.gif");
  // The row was read as logo.png; it now takes its name from the one record still using it, in
  // that record's letter case.
  EXPECT_EQ(document.image_storage[1].name, "LOGO.PNG");
  EXPECT_EQ(document.image_storage[1].stored_bytes, logo_bytes);
  // The first two records shared row 0 before the edit and now have a row each, so the index has
  // to be worked out again along with the rows.
  EXPECT_EQ(document.image_storage_index,
            (std::vector<std::optional<std::size_t>>{std::size_t{0}, std::size_t{1}, std::nullopt}));

  auto bytes = build_schdoc_bytes(document);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().structured();
  auto reread = parse_schdoc_bytes(std::move(*bytes));
  ASSERT_TRUE(reread.has_value()) << reread.error().structured();
  EXPECT_EQ(*image_at(*reread, 1).payload, "GIF89a new picture");
  // The format comes from the leading GIF89a bytes when the written file is read back; the test
  // never sets it.
  EXPECT_EQ(image_at(*reread, 1).image_format, std::optional(ImageFormat::Gif));
  EXPECT_EQ(*image_at(*reread, 2).payload, kPng);
  EXPECT_FALSE(reread->storage_irregular);
}

TEST(SchDocImages, ConflictingPayloadsFailTheEditAndKeepTheDocument) {
  SchDocument document = read_pictures();
  SchRecord edited = document.in(Warehouse::FileHeader).records[1];
  // The name stays logo.png while the record at position 2 still holds the PNG under LOGO.PNG.
  // Names match ignoring case, so one row would need two different payloads, and the build
  // refuses.
  edited.get_if<SchRecordVariant::Image>()->payload = std::make_shared<const std::string>("other bytes");
  auto result = edit_record(document, document.in(Warehouse::FileHeader).handles[1], std::move(edited));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().structured(),
            "InvalidValue { operation: \"build embedded IMAGE Storage\", field: \"data\", reason: \"conflicting "
            "embedded IMAGE payloads for logo.png\" }");
  // The failed edit must leave no trace: no pending rewrite, both rows still present and the
  // record's old payload in place.
  EXPECT_FALSE(document.rewrite_storage);
  EXPECT_EQ(document.image_storage.size(), 2u);
  EXPECT_EQ(*image_at(document, 1).payload, kPng);
}

TEST(SchDocImages, CommitWithoutStorageFlagLeavesTheStorageAlone) {
  SchDocument document = read_pictures();
  // The sheet record is committed unchanged, so nothing about the pictures calls for a rebuild.
  SchRecord sheet = document.in(Warehouse::FileHeader).records[0];
  ASSERT_TRUE(edit_record(document, document.in(Warehouse::FileHeader).handles[0], std::move(sheet)).has_value());
  EXPECT_EQ(document.image_storage.size(), 2u);
  EXPECT_EQ(document.image_storage[1].name, "unused.bmp");
  auto streams = build_schdoc_streams(document);
  ASSERT_TRUE(streams.has_value());
  // Written bytes are compared with the stream as it was read, which shows that the rows were not
  // encoded afresh.
  EXPECT_EQ(*streams->at("Storage"), *document.stored_streams.at("Storage"));
}

TEST(SchDocCommit, NewFontsReachTheSheetRecord) {
  auto read = parse_schdoc_bytes(
      compound_file({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0|Text=a"})}}));
  ASSERT_TRUE(read.has_value());
  SchDocument document = std::move(*read);
  FontEntry arial;
  arial.font_name = "Arial";
  arial.size = 12;
  arial.bold = true;
  // Font ids count from 1 and the sheet already has one font, so Arial becomes id 2 and sits at
  // `fonts[1]` after rereading.
  ASSERT_EQ(add_font_id(document.fonts, arial).value(), 2);
  SchRecord label = document.in(Warehouse::FileHeader).records[1];
  ASSERT_TRUE(set_font_id(*label.get_if<SchRecordVariant::Label>(), 2).has_value());
  // Only the label is edited, yet the new font must end up in the sheet record when the document
  // is written.
  ASSERT_TRUE(edit_record(document, document.in(Warehouse::FileHeader).handles[1], std::move(label)).has_value());

  auto bytes = build_schdoc_bytes(document);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().structured();
  auto reread = parse_schdoc_bytes(std::move(*bytes));
  ASSERT_TRUE(reread.has_value()) << reread.error().structured();
  ASSERT_EQ(reread->fonts.fonts.size(), 2u);
  EXPECT_EQ(reread->fonts.fonts[1], arial);
  EXPECT_EQ(reread->fonts.fonts[0].font_name, "Times New Roman");
  // The first font's keys stay where they were.
  const RawFields& sheet = reread->in(Warehouse::FileHeader).records[0].common().kept_fields;
  // Fields are checked by position, so the count must be updated in place rather than moved to the
  // end.
  EXPECT_EQ(sheet.fields()[1], (std::pair<std::string, std::string>{"FontIdCount", "2"}));
  EXPECT_EQ(sheet.fields()[2], (std::pair<std::string, std::string>{"Size1", "10"}));
}

TEST(SchDocImages, StorageRowsInflateOnlyWithinTheDocumentLimits) {
  // Each row inflates to 2000 bytes, 4000 together, which the limits below meet exactly or miss by
  // one.
  const StreamMap streams{
      {"Storage", std::make_shared<const std::string>(storage_stream({{"a.bmp", std::string(2000, 'a'), std::nullopt},
                                                                     {"b.bmp", std::string(2000, 'b'), std::nullopt}}))}};
  struct Case {
    std::uint64_t blob_limit;
    std::uint64_t total_limit;
    const char* resource;  // none: the stream reads
  };
  // Limits are inclusive: 2000 and 4000 pass. At 1999 a single row is too large; at 3999 each row
  // fits, but the second brings the total to 4000.
  for (const Case& c : {Case{2000, 4000, nullptr}, Case{1999, 4000, "decompressed_blob_bytes"},
                        Case{2000, 3999, "total_decompressed_blob_bytes"}}) {
    SchDocument document;
    document.limits.decompressed_blob_bytes = c.blob_limit;
    document.limits.total_decompressed_blob_bytes = c.total_limit;
    auto read = read_storage_stream(streams, document);
    if (c.resource == nullptr) {
      ASSERT_TRUE(read.has_value()) << read.error().structured();
      EXPECT_EQ(document.image_storage.size(), 2u);
      EXPECT_EQ(document.source_counts.storage_row_bytes, 4000u);
      continue;
    }
    ASSERT_FALSE(read.has_value()) << c.resource;
    // Only the start of the error is compared, enough to tell which of the two limits was hit.
    EXPECT_TRUE(read.error().structured().starts_with(std::string("LimitExceeded { resource: \"") + c.resource + "\""))
        << read.error().structured();
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
