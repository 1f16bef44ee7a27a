/*
 * Checks the component field readers against small hand-written records. The first tests hand raw
 * field text to the part-count witness, the key scans, the load flag and the integer reader. The
 * last one parses a whole record and then changes its kept fields, so the scalar reader sees
 * values the parse itself was not given.
 */
#include "schematic/source/source_component_native/source_component_native.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/record/record_common.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::schematic::source_component_native {
namespace {

using sch::testing::record;

// The count 65538 is 2 modulo 65536 and passes as a single part, while 3 does not. Absent, empty
// and negative counts pass too, but text with a stray character does not.
TEST(ComponentFieldReaders, SinglePartWitnessReadsTheStoredPartCount) {
  struct Case {
    const char* fields;
    bool single;
  };
  for (const Case& c : {Case{"|PartCount=65538", true}, Case{"|PartCount=1a", false}, Case{"|PartCount=+", false},
                        Case{"|PartCount=2|%UTF8%PartCount=2", false}, Case{"|PartCount=99999999999", true},
                        Case{"|PartCount=3", false}, Case{"|PartCount=", true}, Case{"|A=1", true},
                        Case{"|PartCount=-7", true}}) {
    EXPECT_EQ(single_part_witness(record(c.fields)), c.single) << c.fields;
  }
}

// A percent sign counts when it stands in a key, as in A%B, and not when it stands in a value, as
// in Comment=%x.
TEST(ComponentFieldReaders, CanonicalKeysAndKeptOnLoad) {
  struct Case {
    const char* fields;
    bool canonical;
    bool percent;  // told only for canonical keys
  };
  for (const Case& c :
       {Case{"|Name=a|%UTF8%Name=b", true, true}, Case{"| Name=a", false, false},
        Case{"|%UTF8%%UTF8%Name=a", false, false}, Case{"|Na%UTF8%me=a", false, false},
        Case{"|%utf8%Name=a", true, true}, Case{"|%UTF8% Name=a", false, false}, Case{"|Name\r=a", false, false},
        Case{"|Name\x1c=a", true, false}, Case{"|N\xc3\xa9=a", false, false}, Case{"|A%B=1|C=2", true, true},
        Case{"|Designator=a|Descripti\xc3\xb3nText=b", false, false}, Case{"|Designator=a|Location.X=10", true, false},
        Case{"|Location.X=10|Comment=%x", true, false}}) {
    EXPECT_EQ(has_canonical_field_keys(record(c.fields)), c.canonical) << c.fields;
    const FieldKeyScan scan = scan_field_keys(record(c.fields));
    EXPECT_EQ(scan.canonical, c.canonical) << c.fields;
    if (c.canonical) EXPECT_EQ(scan.any_percent, c.percent) << c.fields;
  }
  EXPECT_TRUE(is_kept_on_load(record("|IgnoreOnLoad=F")));
  EXPECT_FALSE(is_kept_on_load(record("|IgnoreOnLoad=T")));
  EXPECT_FALSE(is_kept_on_load(record("|%UTF8%IgnoreOnLoad=F")));
  // The plain and the prefixed key hold the same value here, and the read is still refused.
  EXPECT_EQ(read_stored_integer(2, record("|OwnerIndex=3|%UTF8%OwnerIndex=3"), "OwnerIndex").error().appearance()->reason,
            "unqualified_native_multicomponent_numeric_read_context");
}

TEST(ComponentFieldReaders, ComponentScalarsMustBeBytesWhereTheFileHoldsBytes) {
  auto component = sch::parse_schematic_record(record("|RECORD=1|DisplayMode=255|CurrentPartId=1")).value();
  const auto scalars = read_component_scalars(1, component);
  ASSERT_TRUE(scalars.has_value());
  EXPECT_EQ(scalars->display_mode, 255);
  EXPECT_EQ(scalars->current_part_id, 1);
  // The stored CurrentPartId is kept as its low 16 bits.
  component.common_mut().kept_fields.set("CurrentPartId", "65538");
  // 65538 - 65536 = 2.
  EXPECT_EQ(read_component_scalars(1, component)->current_part_id, 2);
  // 255 passed above as the upper end of a byte; -1 lies just below the lower end and must be an
  // error, not wrap to 255.
  component.common_mut().kept_fields.set("DisplayMode", "-1");
  const auto refused = read_component_scalars(1, component);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().reason(), "native Component original scalar exceeds Byte");
}

}  // namespace
}  // namespace norvex::schematic::source_component_native
