/*
 * Runs the iterators over small boards built in memory from header and data streams. Helpers
 * produce one framed record per primitive, with payloads just filled in enough for the decoders,
 * and a short or wrong record provokes a failure. Most tests share one error slot between a walk
 * and its final checks, since an empty slot is what distinguishes a normal end from an aborted
 * one.
 */
#include "pcb/extraction/document_iterators.hpp"

#include <gtest/gtest.h>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using pcb::testing::Payload;
using pcb::testing::record;

// Frames that decode: a Pad with a 118-byte main payload, a Via, a Text with a code-page string
// and a wide-string index, a Region with a three-vertex contour.
std::string pad_on_net(std::uint16_t net) {
  Payload main(118);
  main.put<std::uint8_t>(0, 1).put<std::uint16_t>(3, net).put<std::uint16_t>(7, 2);
  // The literals are split after the length byte because a hex escape takes in as many hex digits
  // as follow; "\x02A1" would be read as one character.
  return record(2, {"\x02" "A1", std::string(1, '\0'), "\x04|&|0", std::string(1, '\0'), main, ""});
}
std::string via(std::int32_t x) { return record(3, {Payload(321).put<std::uint8_t>(0, 74).put<std::int32_t>(13, x)}); }
std::string text(std::string_view code_page, std::uint32_t wide_index) {
  // The code-page string must arrive with its length byte already in front; the wide index sits at
  // offset 115 in the last four bytes of the 119-byte payload.
  return record(5, {Payload(119).put<std::uint8_t>(0, 33).put<std::uint32_t>(115, wide_index), code_page});
}
std::string layer_region(std::uint8_t layer) {
  std::string payload = Payload(18).put<std::uint8_t>(0, layer).str();
  core::append_le<std::uint32_t>(payload, 3);
  payload += "A=1";
  core::append_le<std::uint32_t>(payload, 0);
  return record(11, {payload});
}
// A record of another kind, placed between pads to show that the walk passes over it without
// decoding it.
std::string plain_track() { return record(4, {Payload(45)}); }

PcbDocument board(std::initializer_list<std::pair<std::string, std::string>> streams) {
  auto document = parse_pcbdoc(pcb::testing::inventory_of(streams));
  EXPECT_TRUE(document);
  return std::move(*document);
}

// The header stream holds the record count, which has to agree with the number of records put into
// the matching data stream.
std::string header(std::uint32_t count) { return pcb::testing::u32(count); }

TEST(DocumentIterators, PadsSkipOtherKindsAndKeepTheirSectionPositions) {
  const PcbDocument document = board({{"Pads6/Header", header(3)}, {"Pads6/Data", pad_on_net(7) + plain_track() + pad_on_net(9)}});
  std::optional<PcbError> slot;
  DocumentPadIter pads(document, slot);
  std::vector<std::uint64_t> offsets;
  while (auto p = next_document_pad(pads)) offsets.push_back(p->source.byte_offset);
  // The second pad starts after the first pad and the skipped track, so its offset is the sum of
  // both sizes.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, pad_on_net(7).size() + plain_track().size()}));
  EXPECT_FALSE(slot);
  // Asking again after the end is allowed and keeps giving nothing.
  EXPECT_FALSE(next_document_pad(pads));
}

TEST(DocumentIterators, AFrameThatDoesNotDecodeEndsTheWalkWithItsError) {
  // The middle record has the right kind but just five bytes of payload, so it is selected and
  // then fails to decode. The valid third record shows that the walk does not resume behind it.
  const PcbDocument document =
      board({{"Regions6/Header", header(3)}, {"Regions6/Data", layer_region(1) + record(11, {"short"}) + layer_region(1)}});
  std::optional<PcbError> slot;
  DocumentRegionIter regions(document, slot);
  EXPECT_TRUE(next_document_region(regions));
  EXPECT_FALSE(next_document_region(regions));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->kind(), PcbErrorKind::TruncatedRecord);
  // The index counts from zero within the section, so the second record reports 1.
  EXPECT_EQ(slot->context().record_index, 1u);
  EXPECT_EQ(slot->context().stream, "Regions6/Data");
  // The error has latched the iterator; a further call must not go on to the third record.
  EXPECT_FALSE(next_document_region(regions));
}

TEST(DocumentIterators, ViasAreNumberedAndAbsentSectionsYieldNothing) {
  const PcbDocument document = board({{"Vias6/Header", header(3)}, {"Vias6/Data", via(1) + via(2) + via(3)}});
  std::optional<PcbError> slot;
  DocumentViaIter vias(document, slot);
  std::vector<std::uint64_t> numbers;
  while (auto v = next_document_via(vias)) numbers.push_back(v->number);
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_FALSE(slot);

  // This board has no Texts6 section, so the walk ends at once and leaves the shared slot empty.
  DocumentTextIter texts(document, slot);
  EXPECT_FALSE(next_document_text(texts));
  EXPECT_FALSE(slot);
}

TEST(DocumentIterators, TextsResolveThroughTheBoardsWideStrings) {
  // One table entry: index 4, a byte length of 6, then "Wz" in UTF-16LE with its two-byte
  // terminator. The s suffix keeps the embedded NULs, which a plain C string would cut off at the
  // first one.
  const std::string wide = pcb::testing::u32(4) + pcb::testing::u32(6) + "W\0z\0\0\0"s;
  const auto streams = std::initializer_list<std::pair<std::string, std::string>>{
      {"Texts6/Header", header(1)}, {"Texts6/Data", text("\x02" "cp", 4)}};
  const PcbDocument without = board(streams);
  std::optional<PcbError> slot;
  DocumentTextIter plain(without, slot);
  auto code_page = next_document_text(plain);
  ASSERT_TRUE(code_page);
  // The text refers to wide string 4, but this board has no table, so its code-page string is
  // used.
  EXPECT_EQ(code_page->text, "cp");

  const PcbDocument with = board({{"Texts6/Header", header(1)},
                                  {"Texts6/Data", text("\x02" "cp", 4)},
                                  {"WideStrings6/Header", header(1)},
                                  {"WideStrings6/Data", wide}});
  DocumentTextIter resolved(with, slot);
  auto wide_text = next_document_text(resolved);
  ASSERT_TRUE(wide_text);
  // The same record now finds entry 4, and the wide string takes precedence over "cp".
  EXPECT_EQ(wide_text->text, "Wz");
  EXPECT_FALSE(slot);
}

TEST(DocumentIterators, RegionWalksTakeRegionFramesFromTheirOwnSections) {
  const PcbDocument document = board({{"Regions6/Header", header(2)},
                                      {"Regions6/Data", layer_region(1) + layer_region(32)},
                                      {"ShapeBasedRegions6/Header", header(1)},
                                      {"ShapeBasedRegions6/Data", layer_region(1)}});
  std::optional<PcbError> slot;
  DocumentRegionIter regions(document, slot);
  int count = 0;
  while (next_document_region(regions)) ++count;
  // Both records count although their layers differ, because the walk filters by kind and not by
  // layer.
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(slot);
  DocumentShapeBasedRegionIter shaped(document, slot);
  // The frame passes the kind filter, since both region sections use the same kind, and is then
  // refused by the decoder. That is why the slot is filled here and not left empty as at a normal
  // end.
  EXPECT_FALSE(next_document_shape_based_region(shaped));
  EXPECT_TRUE(slot);  // a plain Region record is no shape-based one
}

TEST(DocumentIterators, CatalogNamesStopAtTheFirstNameTooLong) {
  // 255 is the largest length that a single length byte can express, so the two names lie on
  // either side of the limit.
  const std::string max(255, 'n');
  const std::string too_long(256, 'n');
  const std::string_view names[] = {"A", max, too_long, "B"};
  std::optional<PcbError> slot;
  CatalogNameIter iter{names, &slot};
  auto first = next_encoded_catalog_name(iter);
  ASSERT_TRUE(first);
  // The frame length 2 covers the length byte and the one character; it is followed by the length
  // 1 and the letter itself.
  EXPECT_EQ(*first, "\x02\0\0\0\x01" "A"s);
  auto second = next_encoded_catalog_name(iter);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), 4u + 1u + 255u);
  EXPECT_FALSE(next_encoded_catalog_name(iter));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->message(), "invalid value: string is 256 bytes; at most 255 fit");
  EXPECT_EQ(slot->context().field, "catalog_name");
  EXPECT_EQ(slot->context().operation, "extract source footprint library");
  // "B" would encode, but the walk ended at the long name before it.
  EXPECT_FALSE(next_encoded_catalog_name(iter));
}

TEST(DocumentIterators, ExpansionPairsDropTheManualPasteKeyOnlyWhenAsked) {
  const std::array<std::pair<std::string, std::string>, 7> pairs = {{{"A", "1"},
                                                                     {"PASTEMASKEXPANSION_MANUAL", "TRUE"},
                                                                     {"pastemaskexpansion_manual", "x"},
                                                                     {"B", "2"},
                                                                     {"C", "3"},
                                                                     {"D", "4"},
                                                                     {"E", "5"}}};
  for (bool skip : {false, true}) {
    // Each round copies the array into a fresh iterator, so moving pairs out in the first round
    // does not empty them for the second.
    ExpansionPairIter iter{pairs, skip};
    int count = 0;
    while (next_expansion_property_pair(iter)) ++count;
    // Of the two similar keys just the upper-case one is dropped, which leaves 7 - 1 = 6 pairs.
    EXPECT_EQ(count, skip ? 6 : 7);
  }
}

}  // namespace
}  // namespace norvex::pcb::extraction
