/*
 * Checks the via structure writers byte for byte against expected property records, from single
 * records up to the pair of footprint streams. The expected bytes come from `property_record`,
 * which supplies the length and the NUL, and from `count`, which makes the stream prefix. Refused
 * input is checked by its exact message, so rewording an error in the encoder means changing it
 * here too.
 */
#include "pcb/streams/via_structure.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/bytes.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb {
namespace {

using pcb::testing::property_record;

// The little-endian u32 that opens each companion stream.
std::string count(std::uint32_t n) {
  std::string out;
  core::append_le<std::uint32_t>(out, n);
  return out;
}

TEST(ViaStructures, StandardRecordsAndLinks) {
  std::string standard;
  ASSERT_TRUE(write_standard_via_structure(standard, 3));
  const std::string text =
      "|STRUCTURETYPE=3|FEATURESCOUNT=5|TYPE0=0|SIDE0=0|MATERIAL0=|TYPE1=1|SIDE1=0|MATERIAL1=|TYPE2=2|SIDE2=2|"
      "MATERIAL2=|TYPE3=3|SIDE3=2|MATERIAL3=|TYPE4=4|SIDE4=2|MATERIAL4=";
  // Guards the expected text itself: 167 characters plus the NUL give the stored length of 168.
  ASSERT_EQ(text.size(), 167u);
  EXPECT_EQ(standard, property_record(text));
  EXPECT_EQ(core::load_le<std::uint32_t>(standard.data()), 168u);
  // The writer takes its lengths from constants, so every known type is compared with the bytes
  // really written. The 4 subtracted are the length field, which does not count itself.
  for (Ipc4761Type type = 1; type <= 12; ++type) {
    std::string record;
    ASSERT_TRUE(write_standard_via_structure(record, type));
    EXPECT_EQ(core::load_le<std::uint32_t>(record.data()), record.size() - 4) << type;
  }
  std::string refused;
  EXPECT_EQ(write_standard_via_structure(refused, 0).error().detail().message,
            "source-free Via structure records require a known non-NONE IPC-4761 type");
  // The type is tested before anything is appended, so a refusal leaves the buffer empty.
  EXPECT_TRUE(refused.empty());

  std::string link;
  ASSERT_TRUE(write_via_structure_link(link, 12, 0));
  EXPECT_EQ(link, property_record("|PRIMITIVEINDEX=12|VIASTRUCTUREINDEX=0"));
  // 16 + 2 characters for the primitive index, 19 + 1 for the structure index and the NUL make 39.
  EXPECT_EQ(core::load_le<std::uint32_t>(link.data()), 39u);
}

TEST(ViaStructures, EncodingSharesIdenticalDefinitions) {
  // The second site of type 3 reuses definition 0, the site of type 0 leaves no trace, and type 10
  // becomes definition 1. That makes two definitions but three links.
  const ViaStructureSite sites[] = {
      {3, 0, std::nullopt}, {3, 5, std::nullopt}, {0, 6, std::nullopt}, {10, 7, std::nullopt}};
  auto streams = encode_via_structures(sites);
  ASSERT_TRUE(streams);
  EXPECT_EQ(streams->structure_count, 2u);
  EXPECT_EQ(streams->link_count, 3u);
  std::string manager;
  ASSERT_TRUE(write_standard_via_structure(manager, 3));
  ASSERT_TRUE(write_standard_via_structure(manager, 10));
  EXPECT_EQ(streams->manager_records, manager);
  EXPECT_EQ(streams->link_records, property_record("|PRIMITIVEINDEX=0|VIASTRUCTUREINDEX=0") +
                                       property_record("|PRIMITIVEINDEX=5|VIASTRUCTUREINDEX=0") +
                                       property_record("|PRIMITIVEINDEX=7|VIASTRUCTUREINDEX=1"));

  // Explicit rows are written as given and read back the same.
  const ViaStructure rows{2, {{1, 3, "Epoxy"}}};
  const ViaStructureSite explicit_site[] = {{2, 1, rows}};
  auto written = encode_via_structures(explicit_site);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->manager_records,
            property_record("|STRUCTURETYPE=2|FEATURESCOUNT=1|TYPE0=3|SIDE0=1|MATERIAL0=Epoxy"));

  struct Case {
    ViaStructureSite site;
    const char* message;
  };
  // The three refused materials hold a separator, a control character and the UTF-8 bytes of a
  // character Windows-1252 lacks. The last index is 2^32, one more than a u32 can hold.
  const Case cases[] = {
      {{0, 0, rows}, "IPC-4761 feature rows require a non-NONE via type"},
      {{13, 0, std::nullopt}, "source-free Via IPC-4761 type must be one of the known values 0 through 12"},
      {{4, 0, ViaStructure{3, {}}}, "Via IPC-4761 structure type differs from its primitive type"},
      {{2, 0, ViaStructure{2, {{0, 0, "A|B"}}}},
       "via structure material must be framing-safe text in the PCB code page"},
      {{2, 0, ViaStructure{2, {{0, 0, "A\t"}}}},
       "via structure material must be framing-safe text in the PCB code page"},
      {{2, 0, ViaStructure{2, {{0, 0, "\xE4\xB8\xAD"}}}},
       "via structure material must be framing-safe text in the PCB code page"},
      {{3, 4294967296u, std::nullopt}, "source-free Via structure primitive index exceeds u32"},
  };
  // Each site is encoded alone, as a span of one, so no case can hide the error of another.
  for (const Case& c : cases) {
    auto refused = encode_via_structures(std::span(&c.site, 1));
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().operation, "author source-free Via structures");
  }
}

TEST(ViaStructures, FootprintCompanionStreams) {
  std::vector<StreamTableEntry> streams;
  // Untyped Vias and other primitives need no streams, so the table stays empty.
  const std::optional<Ipc4761Type> none_only[] = {std::nullopt, 0, std::nullopt};
  ASSERT_TRUE(write_via_structure_companions(none_only, "F", streams));
  EXPECT_TRUE(streams.empty());
  // The two Vias of type 1 stand at positions 1 and 4. They share one definition, and their links
  // keep those positions because the entries between them are counted too.
  const std::optional<Ipc4761Type> typed[] = {std::nullopt, 1, std::nullopt, 0, 1};
  ASSERT_TRUE(write_via_structure_companions(typed, "F", streams));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].path, "F/ViaStructureManager");
  std::string manager = count(1);
  ASSERT_TRUE(write_standard_via_structure(manager, 1));
  EXPECT_EQ(streams[0].bytes, manager);
  EXPECT_EQ(streams[1].path, "F/ViaStructures");
  EXPECT_EQ(streams[1].bytes, count(2) + property_record("|PRIMITIVEINDEX=1|VIASTRUCTUREINDEX=0") +
                                  property_record("|PRIMITIVEINDEX=4|VIASTRUCTUREINDEX=0"));
}

}  // namespace
}  // namespace norvex::pcb
