// The page's contacts are checked against its document once per painting, however many ports,
// buses and sheet entries ask, and a page whose contacts went stale is refused as before.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/source/source_image/image_resources.hpp"
#include "schematic/page/source_schdoc/document_items.hpp"

namespace norvex::schematic {
namespace {

// A mixed sheet written by our writer and read back: a sheet symbol with three entries (slot 1),
// three ports, and a bus.
sch::schdoc::SchDocument written_mixed_sheet() {
  using sch::schdoc::testing::warehouse;
  // The entries belong to record 1, the sheet symbol, through OwnerIndex. For example, entry("A",
  // 2) gives Name=A, DistanceFromTop=2 and UniqueID=EA.
  const auto entry = [](const char* name, int distance) {
    return std::string("|RECORD=16|OwnerIndex=1|Name=") + name + "|Side=0|DistanceFromTop=" + std::to_string(distance) +
           "|IOType=1|Style=1|Color=128|AreaColor=8454143|TextColor=128|FontID=1|UniqueID=E" + name;
  };
  // The ports share x 600 and differ only in name and y, so they are three separate objects that
  // do not lie on top of each other.
  const auto port = [](const char* name, int y) {
    return std::string("|RECORD=18|OwnerIndex=0|Style=0|IOType=0|Name=") + name +
           "|Location.X=600|Location.Y=" + std::to_string(y) +
           "|Width=60|Height=10|Color=128|AreaColor=8454143|TextColor=128|FontID=1";
  };
  // The order of this list matters to the tests. Counting from the sheet at 0, the symbol is 1,
  // its entries are 2 to 4, its two texts are 5 and 6, and the ports are 7 to 9. The tests change
  // admission 7, which is port P1, so a record inserted before it would move the change to another
  // object.
  const std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet) + "|FontIdCount=1|Size1=10|FontName1=Arial|AreaColor=16777215|Color=0",
      "|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=700|XSize=120|YSize=100|IsSolid=T|LineWidth=1"
      "|Color=128|AreaColor=11599871|UniqueID=SYMA",
      entry("A", 2), entry("B", 4), entry("C", 6),
      "|RECORD=32|OwnerIndex=1|Text=Child|FontID=1|Color=8388608|Location.X=100|Location.Y=710",
      "|RECORD=33|OwnerIndex=1|Text=child.SchDoc|FontID=1|Color=8388608|Location.X=100|Location.Y=585",
      port("P1", 500), port("P2", 400), port("P3", 300),
      "|RECORD=26|OwnerIndex=0|LocationCount=2|X1=100|Y1=200|X2=500|Y2=200|Color=8388608|LineWidth=2"};
  const auto read = sch::schdoc::testing::read_schdoc({{"FileHeader", warehouse(records)}});
  // Writing and parsing again means the tests work on a document that went through both the writer
  // and the reader. A failure in either step is reported by value_or_fail.
  const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
  return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
}

// The walk count is kept beside the result because the tests also read it when the painting was
// refused.
struct Painting {
  SourceRenderResult<void> result;
  std::uint64_t walks = 0;
};

// The page's items through the real painter table, with a page check the test can read.
Painting paint_items(const sch::schdoc::SchDocument& source, const source_document_import::ImportedPage& page) {
  const SourceViewTables tables = source_view_tables(page.document);
  SourceView view = document_view(page.document, &source, tables, NativeShapeFrame::standard());
  view.contacts = &page.contacts;
  view.runtime_service = &page.service;
  // Each painting gets a new check, so its count starts at zero and nothing is remembered from an
  // earlier call.
  source_contacts::PageContactCheck check;
  view.contacts_check = &check;
  paint_ir::PaintIrDocument header;
  header.viewport_mil = paint_ir::NumberList{0, 0, 11000, 8500};
  auto sink = norvex::testing::value_or_fail(PaintSink::set_header(std::move(header)));
  FontRegistry fonts(source.fonts, view.frame);
  ImageResourceRegistry images;
  const PreparedDocumentContext prepared;
  // The items are painted only if the root group opened. The group is left open because no
  // document is finished from this sink; only the result and the count matter.
  Painting out{sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt)};
  if (out.result) out.result = paint_document_items(view, fonts, &images, sink, page.document, default_item_painters(), &prepared);
  out.walks = check.walks();
  return out;
}

TEST(PageContactCheck, APageWalksItsDocumentOnceAndAStalePageIsRefusedAsBefore) {
  const auto source = written_mixed_sheet();
  auto page = norvex::testing::value_or_fail(source_document_import::import_native_page(source, {}));
  // Without mixed contacts the painters would have nothing to check, and the counts below would
  // prove little.
  ASSERT_TRUE(page.contacts.mixed.has_value());

  const Painting drawn = paint_items(source, page);
  ASSERT_TRUE(drawn.result) << drawn.result.error().structured();
  // The symbol, the three ports and the bus all go through the same check, yet the document is
  // walked a single time.
  EXPECT_EQ(drawn.walks, 1U);

  // A port's admission changed after the contacts were made: the first painter that checks
  // refuses the page with what the check itself says.
  page.document.admitted[7] = 0;
  // The expected refusal is taken from a direct call, so the test compares the two texts without
  // fixing their wording.
  const auto direct = page.contacts.check_document(page.document);
  ASSERT_FALSE(direct);
  const Painting stale = paint_items(source, page);
  ASSERT_FALSE(stale.result);
  EXPECT_EQ(stale.result.error().structured(), direct.error().structured());
  // The count is one here too: the refusal ends the painting without a second walk.
  EXPECT_EQ(stale.walks, 1U);
}

TEST(PageContactCheck, TheFirstDocumentIsRememberedAndAnotherIsCheckedOnItsOwn) {
  const auto source = written_mixed_sheet();
  const auto page = norvex::testing::value_or_fail(source_document_import::import_native_page(source, {}));
  // The copy is a second document at its own address, and it differs from the page only in the
  // admission changed below.
  source_document::SourceDocument stale = page.document;
  stale.admitted[7] = 0;
  // The text is held in a local string because the steps keep pointers into it until the loop
  // ends.
  const std::string refusal = page.contacts.check_document(stale).error().structured();

  source_contacts::PageContactCheck check;
  struct Step {
    const source_document::SourceDocument* document;
    const char* refusal;  // empty: accepted
    std::uint64_t walks;
  };
  // One check serves all four steps, so their order is part of the test. The page costs walk 1 and
  // the stale copy walk 2. The page is then still remembered and adds none, while the stale copy
  // is walked again, which makes 3.
  for (const Step& step : std::initializer_list<Step>{{&page.document, "", 1},
                                                      {&stale, refusal.c_str(), 2},
                                                      {&page.document, "", 2},
                                                      {&stale, refusal.c_str(), 3}}) {
    const auto result = check.check(page.contacts, *step.document);
    // Acceptance is mapped to an empty string, so one comparison covers both outcomes.
    EXPECT_EQ(result ? std::string() : result.error().structured(), step.refusal);
    EXPECT_EQ(check.walks(), step.walks);
  }
}

}  // namespace
}  // namespace norvex::schematic
