/*
 * Checks that the default source yields differing blocks and that a failing one is reported with
 * its exact message and operation.
 */
#include "pcb/records/primitive_identity.hpp"

#include <gtest/gtest.h>

#include <array>

namespace norvex::pcb {
namespace {

TEST(PrimitiveIdentity, BlocksComeFromTheRandomSource) {
  std::array<std::uint8_t, 16> a{};
  std::array<std::uint8_t, 16> b{};
  ASSERT_TRUE(random_identity_bytes(a));
  ASSERT_TRUE(random_identity_bytes(b));
  // Two random 16-byte blocks match with a chance of about 1 in 2^128.
  EXPECT_NE(a, b);
}

TEST(PrimitiveIdentity, AFailingSourceIsMissingEntropyWithoutAStream) {
  std::array<std::uint8_t, 16> out{};
  // A lambda without captures converts to the RandomSource function pointer.
  const auto failed = random_identity_bytes(out, [](std::span<std::uint8_t>) { return false; });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "missing entropy: could not generate a PCB primitive identity: unexpected situation");
  EXPECT_EQ(failed.error().context().operation, "generate PCB primitive identity");
}

}  // namespace
}  // namespace norvex::pcb
