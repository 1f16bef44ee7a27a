#include "sch/record/record_identity.hpp"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <bit>

#include "core/checked_reserve.hpp"
#include "core/stable_hash.hpp"
#include "platform/process.hpp"

namespace norvex::sch {

namespace {

std::atomic<std::uint64_t> g_seed_counter{0};

}  // namespace

SchResult<std::uint64_t> identity_seed_from(std::chrono::nanoseconds since_epoch, std::uint32_t process_id) {
  if (since_epoch.count() < 0) {
    const auto early = std::chrono::duration<double>(-since_epoch).count();
    return std::unexpected(invariant_error("generate-unique-id", fmt::format("system clock is before Unix epoch: {}s", early)));
  }
  const std::uint64_t counter = g_seed_counter.fetch_add(1, std::memory_order_relaxed);
  const auto nanos = static_cast<std::uint64_t>(since_epoch.count());
  return std::rotl(counter, 37) ^ (std::uint64_t{process_id} << 17) ^ nanos;
}

SchResult<std::uint64_t> next_identity_seed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return identity_seed_from(std::chrono::duration_cast<std::chrono::nanoseconds>(now), platform::process_id());
}

std::string next_unique_id(std::uint64_t& state) {
  std::uint64_t z = core::split_mix_next(state);
  std::string id(8, 'A');
  for (char& letter : id) {
    letter = static_cast<char>('A' + z % 26);
    z /= 26;
  }
  return id;
}

std::string new_guid_text(std::uint64_t& state) {
  const std::uint64_t z1 = core::split_mix_next(state);
  const std::uint64_t z2 = core::split_mix_next(state);
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<std::uint8_t>(z1 >> (56 - 8 * i));
    b[8 + i] = static_cast<std::uint8_t>(z2 >> (56 - 8 * i));
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  std::string out;
  core::reserve_bounded(out, 36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out += fmt::format("{:02x}", b[i]);
  }
  return out;
}

}  // namespace norvex::sch
