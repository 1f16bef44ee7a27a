/*
 * Checks how a raw pin's texts and numbers are bounded and charged to a caller's running byte
 * total, both by the read that copies the fields and by the charge that leaves them in place. The
 * copying read is held to literal results first, then the charge is held to the copying read, and
 * last the charge is held to literal errors and totals of its own, so a mistake common to both
 * would still show. Each call takes the ceiling on one text before the ceiling on the total.
 */
#include "design/internal/components_parts/component_pin_parts.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace norvex::design::internal::components_parts {
namespace {

// 2147483648, the first value past Int32. The maximum is widened before the one is added, since
// the sum would overflow in 32 bits.
constexpr std::int64_t kBeyondInt32 = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

TEST(RawPinFields, CopyTheSignalTextsAndRefuseValuesBeyondInt32) {
  local_scalar::RawPin raw;
  raw.uid = "UID7";
  raw.name = "CLK";
  raw.designator = "A12";
  raw.owner_part_id = 2;
  raw.owner_part_display_mode = 1;
  raw.connection_point = {-40, 70, 0, 0};
  std::uint64_t retained = 3;
  auto pin = read_raw_pin_fields(raw, retained, 100, 100);
  ASSERT_TRUE(pin.has_value()) << pin.error().structured();
  EXPECT_EQ(*pin, (ComponentRawPin{"UID7", "CLK", "A12", 1, 2, -40, 70}));
  EXPECT_EQ(retained, 3u + 4u + 3u);  // the designator is not a signal text

  // The total is held against its ceiling across the texts.
  retained = 0;
  // The uid brings the total to 4, within 6; the name would bring it to 7, which is the total the
  // error reports.
  auto refused = read_raw_pin_fields(raw, retained, 100, 6);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "component_pin_signal_retained_bytes", 7, 6).structured());

  struct Case {
    std::int64_t owner, x, y;
    std::string_view reason;
  };
  // The first case has owner and x both out of range and the third has x and y, so the expected
  // reasons also fix the order of the checks: owner, then x, then y. The negative values are one
  // below the Int32 minimum.
  for (const Case& c : {Case{kBeyondInt32, kBeyondInt32, 0, "raw_pin_owner_part_id is outside Int32"},
                        Case{std::numeric_limits<std::int32_t>::min() - std::int64_t{1}, 0, 0,
                             "raw_pin_owner_part_id is outside Int32"},
                        Case{0, kBeyondInt32, kBeyondInt32, "raw_pin_location_x is outside Int32"},
                        Case{0, 0, -kBeyondInt32 - 1, "raw_pin_location_y is outside Int32"}}) {
    raw.owner_part_id = c.owner;
    raw.connection_point = {c.x, c.y, 0, 0};
    retained = 0;
    refused = read_raw_pin_fields(raw, retained, 100, 100);
    ASSERT_FALSE(refused.has_value()) << c.reason;
    EXPECT_EQ(refused.error().structured(), invariant_failed("compiler_assembly", std::string(c.reason)).structured());
  }
}

// A definition's pins that are only counted are charged in place: every outcome and every byte
// added to the running total must be those of the copying read.
TEST(RawPinFields, ChargingInPlaceMatchesTheCopyingRead) {
  struct Case {
    std::string_view uid, name;
    std::int64_t owner, y;
    std::uint64_t per_text, total;
  };
  // The last case has a name that crosses the total as well as an owner beyond Int32, so both
  // functions must agree on which of the two is reported.
  for (const Case& c : {Case{"UID7", "CLK", 2, 70, 100, 100}, Case{"", "CLK", 0, 0, 100, 100},
                        Case{"UID7", "", 0, 0, 100, 100}, Case{"", "", 0, 0, 0, 0},
                        Case{"UID-LONGER", "CLK", 0, 0, 4, 100}, Case{"UID7", "CLOCK", 0, 0, 4, 100},
                        Case{"UID7", "CLK", 0, 0, 100, 9}, Case{"UID7", "CLK", 0, 0, 100, 6},
                        Case{"UID7", "CLK", 0, 0, 100, 3}, Case{"UID7", "CLK", kBeyondInt32, 0, 100, 100},
                        Case{"UID7", "CLK", 0, -kBeyondInt32 - 1, 100, 100},
                        Case{"UID7", "CLK", kBeyondInt32, 0, 100, 6}}) {
    local_scalar::RawPin raw;
    raw.uid = c.uid;
    raw.name = c.name;
    raw.designator = "A12";
    raw.owner_part_id = c.owner;
    raw.connection_point = {5, c.y, 0, 0};
    std::uint64_t copied_total = 2;
    std::uint64_t charged_total = 2;
    // Both totals start at 2 and the ceiling is raised by the same 2, so a case's total reads as
    // the room left for this pin: 9 leaves 2 of the 7 bytes of UID7 and CLK unused, 6 stops at the
    // name, 3 at the uid.
    const auto copied = read_raw_pin_fields(raw, copied_total, c.per_text, c.total + 2);
    const auto charged = charge_raw_pin_fields(raw, charged_total, c.per_text, c.total + 2);
    const std::string label = std::string(c.uid) + "/" + std::string(c.name) + "/" + std::to_string(c.total);
    ASSERT_EQ(charged.has_value(), copied.has_value()) << label;
    if (!copied) {
      EXPECT_EQ(charged.error().structured(), copied.error().structured()) << label;
    }
    // Compared after a refusal too, because the bytes of a text that passed before it stay in the
    // total.
    EXPECT_EQ(charged_total, copied_total) << label;
  }
}

// A pin charged in place names the first check it fails, the texts in order before the values,
// and keeps what the texts before that check added; a pin that passes adds both texts.
TEST(RawPinFields, ChargingNamesTheFirstCheckThatFailsAndKeepsWhatCameBefore) {
  // Here the total is the ceiling itself, with the 2 bytes already retained counted in it.
  struct Case {
    std::string_view uid, name;
    std::int64_t owner;
    std::uint64_t per_text, total;
    std::uint64_t retained_after;
    std::string error;  // empty: charged
  };
  const auto limit = [](const char* resource, std::uint64_t actual, std::uint64_t ceiling) {
    return limit_exceeded("compiler_assembly", resource, actual, ceiling).structured();
  };
  for (const Case& c : std::initializer_list<Case>{
           {"UID7", "CLK", 0, 4, 9, 9, ""},  // each text at the ceiling on one text, the total reached
           {"UID7", "CLK", 0, 3, 100, 2, limit("component_pin_signal_bytes", 4, 3)},
           {"UID7", "CLOCK", 0, 4, 100, 6, limit("component_pin_signal_bytes", 5, 4)},
           {"UID7", "CLK", 0, 100, 5, 2, limit("component_pin_signal_retained_bytes", 6, 5)},
           {"UID7", "CLK", 0, 100, 8, 6, limit("component_pin_signal_retained_bytes", 9, 8)},
           {"UID7", "CLK", kBeyondInt32, 100, 100, 9,
            invariant_failed("compiler_assembly", "raw_pin_owner_part_id is outside Int32").structured()}}) {
    local_scalar::RawPin raw;
    raw.uid = c.uid;
    raw.name = c.name;
    raw.owner_part_id = c.owner;
    std::uint64_t retained = 2;
    const auto charged = charge_raw_pin_fields(raw, retained, c.per_text, c.total);
    const std::string label = std::string(c.uid) + "/" + std::string(c.name) + "/" + std::to_string(c.total);
    // A charged pin yields an empty string, so one comparison covers success and the exact error
    // alike.
    EXPECT_EQ(charged ? std::string() : charged.error().structured(), c.error) << label;
    EXPECT_EQ(retained, c.retained_after) << label;
  }
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
