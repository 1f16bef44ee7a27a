/*
 * Pins the exact letters and GUID text drawn from a zero state, and checks that seeds differ and
 * that a negative time is refused.
 */
#include "sch/record/record_identity.hpp"

#include <gtest/gtest.h>

#include "core/stable_hash.hpp"

namespace norvex::sch {
namespace {

TEST(RecordIdentity, SplitMixVectorsFromStateZero) {
  std::uint64_t state = 0;
  EXPECT_EQ(next_unique_id(state), "JJLIVDXT");
  std::uint64_t one_step = 0;
  core::split_mix_next(one_step);
  EXPECT_EQ(state, one_step);
  EXPECT_EQ(next_unique_id(state), "AIJCRIEQ");
  state = 0;
  EXPECT_EQ(new_guid_text(state), "e220a839-7b1d-4daf-ae78-9e6aa1b965f4");
  // Two additions of the SplitMix64 increment 0x9E3779B97F4A7C15, wrapped at 64 bits, give this
  // state.
  EXPECT_EQ(state, 0x3C6EF372FE94F82Aull);
}

TEST(RecordIdentity, SeedsDifferWithinOneClockReading) {
  const auto now = std::chrono::nanoseconds(1'700'000'000'123'456'789);
  const auto a = identity_seed_from(now, 42);
  const auto b = identity_seed_from(now, 42);
  ASSERT_TRUE(a && b);
  // Time and process id are equal here, so only the process-wide counter can tell the seeds apart.
  EXPECT_NE(*a, *b);
}

TEST(RecordIdentity, ClockBeforeEpochIsAnInvariantError) {
  const auto seed = identity_seed_from(std::chrono::nanoseconds(-1'500'000'000), 1);
  ASSERT_FALSE(seed);
  EXPECT_EQ(seed.error().structured(),
            R"(Invariant { operation: "generate-unique-id", reason: "system clock is before Unix epoch: 1.5s" })");
}

}  // namespace
}  // namespace norvex::sch
