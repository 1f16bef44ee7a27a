/*
 * Exercises the library model index and the writing of model records. The first test builds an
 * inventory in memory, reads it, and asks for models through body property texts, comparing
 * pointers so that the exact entry is proved. The others start from one valid model, vary it, and
 * compare the written bytes or the error. Refused models must leave the output buffer unchanged.
 */
#include "pcb/models/embedded_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/bytes.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::models {
namespace {

using pcb::testing::property_record;

TEST(LibraryModels, IndexesModelsByIdAndByPlacement) {
  OleInventory inventory;
  inventory.add_stream("Library/Models/Header", std::string(4, '\0'));
  // The first two records share an ID in different case but not a placement, so they compete for
  // one ID entry and get two placement entries. The fourth ID has blanks that reading trims, and
  // its infinite rotation keeps it out of the placement index. The last three bytes are too few
  // for a length field.
  inventory.add_stream("Library/Models/Data", property_record("EMBED=TRUE|ID=abc|ROTX=-0|ROTZ=0|DZ=0") +
                                                  property_record("ID=ABC|ROTZ=90|DZ=2.5") +
                                                  property_record("ID=orphan|ROTZ=0") +
                                                  property_record("ID= abc |ROTX=inf") + "\x01\x02\x03");
  // Stream 2 is left out on purpose, so the orphan record keeps its place in the list but can't be
  // found by ID.
  inventory.add_stream("Library/Models/0", "zip0");
  inventory.add_stream("Library/Models/1", "zip1");
  inventory.add_stream("Library/Models/3", "zip3");
  auto models = read_library_models(inventory);
  ASSERT_TRUE(models) << models.error().message();
  ASSERT_EQ(models->entries.size(), 4u);  // three stray bytes make no entry
  EXPECT_FALSE(models->entries[2].payload_stream);
  EXPECT_EQ(models->entries[1].payload_stream, "zip1");
  EXPECT_EQ(models->id_index.size(), 1u);  // both spellings of abc: the first wins
  EXPECT_EQ(metadata_dz(models->entries[1]), 2.5);
  // The reader reports infinity as stored; the refusal happens when the placement key is built.
  EXPECT_EQ(metadata_rotx(models->entries[3]), std::numeric_limits<double>::infinity());

  struct Case {
    const char* body;
    const LibraryModelEntry* found;
  };
  // A body that leaves out a rotation or offset asks for 0. That is why the second case matches
  // the first record by placement, while the one with 45 degrees finds no placement and falls back
  // to the ID.
  const Case cases[] = {
      {"|MODELID=Abc|MODEL.3D.ROTZ=90|MODEL.3D.DZ=2", &models->entries[1]},  // 2.5 rounds to even 2
      {"|MODELID=abc|MODEL.3D.ROTX=0", &models->entries[0]},                 // -0 stored, 0 asked
      {"|MODELID=abc|MODEL.3D.ROTZ=45", &models->entries[0]},                // by ID alone
      {"|MODELID=abc|MODEL.3D.ROTX=inf", &models->entries[0]},               // not finite: by ID
      {"|MODELID= abc", nullptr},                                            // the body's value is not trimmed
      {"|MODELID=orphan", nullptr},                                          // no payload stream
      {"|MODELID=|MODEL.3D.ROTZ=0", nullptr},
      {"|NAME=x", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(find_body_model(*models, c.body), c.found) << c.body;

  // The last record of the stream claims 400 bytes but has 5. It is accepted with the bytes that
  // are there, instead of failing the whole library.
  OleInventory last_cut;
  std::string cut = property_record("ID=a");
  core::store_le<std::uint32_t>(cut.data(), 400);
  last_cut.add_stream("Library/Models/Data", cut);
  auto short_models = read_library_models(last_cut);
  ASSERT_TRUE(short_models);
  ASSERT_EQ(short_models->entries.size(), 1u);
  EXPECT_EQ(short_models->entries[0].metadata.payload, std::string("ID=a\0", 5));
  // With no streams at all the result is an empty list, not an error.
  EXPECT_TRUE(read_library_models(OleInventory{})->entries.empty());
}

// A valid model chosen to show formatting: an ID without hyphens, a name with blanks to trim, a
// NaN rotation, and a negative offset and checksum.
EmbeddedModel model() {
  EmbeddedModel m;
  m.id = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
  m.name = "  A  ";
  m.compressed_payload = "x";
  m.rotx = 90;
  m.roty = std::nan("");
  m.rotz = -12.5;
  m.dz = -300;
  m.checksum = -7;
  return m;
}

TEST(EmbeddedModels, MetadataRecordsOfCheckedModels) {
  // Four spellings of one UUID must give the same canonical ID, in braces, hyphenated and in upper
  // case.
  for (const char* id : {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                         "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", "urn:uuid:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"}) {
    EmbeddedModel m = model();
    m.id = id;
    EXPECT_EQ(validate_embedded_model(m), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}") << id;
  }
  // The existing text shows that the record is appended and does not replace the buffer.
  std::string buffer = "before";
  ASSERT_TRUE(write_embedded_model_record(model(), buffer));
  EXPECT_EQ(buffer,
            "before" + property_record("EMBED=TRUE|MODELSOURCE=Undefined|ID={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}|"
                                       "ROTX=90.000|ROTY=nan|ROTZ=-12.500|DZ=-300|CHECKSUM=-7|NAME=A"));

  // An edit breaks one thing in an otherwise valid model, so the message can come from one check
  // alone.
  struct Case {
    std::function<void(EmbeddedModel&)> edit;
    const char* message;
  };
  // The first ID is one hex digit short. The name of blanks fails because it is trimmed before the
  // test for empty. The three-byte source is valid UTF-8 for a character that Windows-1252 does
  // not have.
  const Case cases[] = {
      {[](EmbeddedModel& m) { m.id = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f"; }, "embedded model ID is not a UUID"},
      {[](EmbeddedModel& m) { m.name = "   "; },
       "embedded model name must be nonempty text with no pipe or control character"},
      {[](EmbeddedModel& m) { m.name = "A|B"; },
       "embedded model name must be nonempty text with no pipe or control character"},
      {[](EmbeddedModel& m) { m.model_source = "a|b"; },
       "embedded model source must be nonempty framing-safe text in the PCB code page"},
      {[](EmbeddedModel& m) { m.model_source = "\xE4\xB8\xAD"; },
       "embedded model source must be nonempty framing-safe text in the PCB code page"},
      {[](EmbeddedModel& m) { m.compressed_payload.clear(); }, "embedded model compressed payload must not be empty"},
  };
  for (const Case& c : cases) {
    // Built anew for every case, so that an earlier edit can't cause a later refusal.
    EmbeddedModel m = model();
    c.edit(m);
    std::string untouched = "keep";
    auto refused = write_embedded_model_record(m, untouched);
    // An assertion, since reading the error of a successful result below would be undefined.
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), std::string("invalid value: ") + c.message + " [stream=Library/Models/Data]");
    EXPECT_EQ(refused.error().context().operation, "author source-free embedded PCB model");
    EXPECT_EQ(untouched, "keep");
  }
  // An empty context adds no bracketed part to the message, unlike the stream name seen above.
  EXPECT_EQ(model_z_offset_error({}).message(), "invalid value: combined model Z offset exceeds signed native storage");
}

}  // namespace
}  // namespace norvex::pcb::models
