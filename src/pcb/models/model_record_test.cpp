/*
 * Pins how MODEL records are read from framed bytes, how broken framing is refused, and how
 * records are written back. The writing tests call author_model_record repeatedly on one model,
 * because each call makes the returned bytes its new source and the next call compares against
 * those.
 */
#include "pcb/models/model_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/bytes.hpp"
#include "core/testing_frames.hpp"

namespace norvex::pcb::models {
namespace {

using norvex::testing::framed;

TEST(ModelRecord, ReadsKeysTrimmedUpperCasedAndTheLastOneWins) {
  const std::string data = "xx" + framed(std::string("EMBED=true|ID=x\0\0\0", 18)) +
                           framed("|name = A |NAME=B|ROTX=1e2|ROTY=abc|ROTZ=NaN|DZ=-2.5|CHECKSUM=+7|junk|MODELSOURCE=");
  auto first = parse_model_record(data, 2);
  ASSERT_TRUE(first);
  // Four length bytes, 15 characters of text and 3 NULs make 22, which is also where the next
  // record starts relative to this one.
  EXPECT_EQ(first->second, 22u);
  const ModelRecord& a = first->first;
  EXPECT_TRUE(a.embed);
  EXPECT_EQ(a.id, "x");
  // An absent MODELSOURCE reads as Undefined, while a key present with no value, as in the second
  // record, stays empty.
  EXPECT_EQ(a.model_source, "Undefined");
  EXPECT_EQ(a.name, "");
  EXPECT_EQ(a.rotx, 0);
  EXPECT_EQ(a.checksum, 0);
  auto second = parse_model_record(data, 2 + first->second);
  ASSERT_TRUE(second);
  const ModelRecord& b = second->first;
  // The first piece's key becomes NAME once trimmed and upper-cased, so it is a duplicate and B
  // replaces A.
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.rotx, 100);
  EXPECT_EQ(b.roty, 0);
  EXPECT_TRUE(std::isnan(b.rotz));
  EXPECT_EQ(b.dz, -2.5);
  EXPECT_EQ(b.checksum, 7);
  EXPECT_EQ(b.model_source, "");  // present and empty
  EXPECT_FALSE(b.embed);
}

TEST(ModelRecord, FramingErrors) {
  const std::string data(12, '\0');
  // Only 2 of the 12 bytes lie past offset 10, fewer than the 4 of the length field.
  EXPECT_EQ(parse_model_record(data, 10).error().message(),
            "invalid value: data too short for MODEL record [stream=Models/Data]");
  std::string truncated;
  core::append_le<std::uint32_t>(truncated, 100);
  truncated += std::string(20, 'a');
  auto refused = parse_model_record(truncated, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "MODEL record is truncated");
  EXPECT_EQ(refused.error().context().operation, "author PCB MODEL record");
  // An offset beyond the end must be refused too; there, size minus offset would wrap around.
  EXPECT_FALSE(parse_model_record(data, 13));
}

TEST(ModelRecord, UnchangedRecordsComeBackAsStoredChangedOnesAreWrittenAnew) {
  const std::string stored =
      framed(std::string("ROTX=90|ROTY=0|ROTZ=nan|DZ=-0|CHECKSUM=4294967295|NAME=Body|OTHER=kept\0\0", 72));
  auto parsed = parse_model_record(stored, 0);
  ASSERT_TRUE(parsed);
  ModelRecord model = parsed->first;
  // ROTZ is NaN, which never equals itself, so the comparison has to count two NaNs as unchanged
  // for the stored bytes to return.
  EXPECT_EQ(author_model_record(model), stored);
  model.rotx = 90;  // the same value: still the stored bytes
  model.dz = 0;     // equal to -0
  EXPECT_EQ(author_model_record(model), stored);

  model.checksum += 0;
  model.name = " Body2 ";
  auto written = author_model_record(model);
  ASSERT_TRUE(written);
  // One changed value rewrites the whole record: OTHER is gone, the name is trimmed, one NUL ends
  // the text, and the checksum 4294967295 comes out as its low 32 bits read as signed, -1.
  EXPECT_EQ(*written, framed(std::string("EMBED=FALSE|MODELSOURCE=Undefined|ID=|ROTX=90.000|ROTY=0.000|ROTZ=nan|DZ=0|"
                                         "CHECKSUM=-1|NAME=Body2") +
                             '\0'));
  EXPECT_EQ(author_model_record(model), *written);  // now backed by what it wrote

  struct Case {
    std::function<void(ModelRecord&)> edit;
    const char* piece;
  };
  const Case cases[] = {
      {[](ModelRecord& m) { m.dz = 2.5; }, "|DZ=2.500|"},
      {[](ModelRecord& m) { m.dz = 3; }, "|DZ=3|"},
      {[](ModelRecord& m) { m.dz = -120; }, "|DZ=-120|"},
      {[](ModelRecord& m) { m.dz = -INFINITY; }, "|DZ=-inf|"},
      {[](ModelRecord& m) { m.rotz = -12.5; }, "|ROTZ=-12.500|"},
      {[](ModelRecord& m) { m.rotx = 0.125; }, "|ROTX=0.125|"},
      {[](ModelRecord& m) { m.checksum = -7; }, "|CHECKSUM=-7|"},
      {[](ModelRecord& m) { m.checksum = 0x100000005; }, "|CHECKSUM=5|"},
      {[](ModelRecord& m) { m.embed = true, m.model_source = "Library"; }, "EMBED=TRUE|MODELSOURCE=Library|"},
  };
  for (const Case& c : cases) {
    // A copy per case keeps one edit from showing in the next.
    ModelRecord edited = model;
    c.edit(edited);
    auto text = author_model_record(edited);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(c.piece), std::string::npos) << c.piece << " in " << *text;
  }
}

TEST(ModelRecord, AFreshRecord) {
  ModelRecord model = default_model_record();
  model.name = " A ";
  auto written = author_model_record(model);
  ASSERT_TRUE(written);
  const std::string text =
      "EMBED=FALSE|MODELSOURCE=Undefined|ID=|ROTX=0.000|ROTY=0.000|ROTZ=0.000|DZ=0|CHECKSUM=0|NAME=A";
  EXPECT_EQ(*written, framed(text + '\0'));
  EXPECT_EQ(core::load_le<std::uint32_t>(written->data()), text.size() + 1);
  // The snapshot holds the values as held, not as written.
  model.model_source = "";
  auto again = author_model_record(model);
  // An empty source is written as Undefined, so the bytes stay the same.
  EXPECT_EQ(again, *written);
  EXPECT_EQ(model.source->snapshot.model_source, "");
}

}  // namespace
}  // namespace norvex::pcb::models
