// Fuzz target: compact binary pins, and one side stream read into a small symbol and written back.
// The first byte chooses what the rest is: 0 a binary pin payload, otherwise the side stream
// named by its value.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sch/pins/pin_side_streams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvex::sch;
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0) {
    auto pin = decode_binary_pin(bytes);
    if (pin) (void)encode_binary_pin(*pin);
    if (pin) (void)write_text_pin(*pin);
    return 0;
  }
  const std::string_view name = kPinSideStreamNames[data[0] % kPinSideStreamNames.size()];
  LibraryStreamMap streams;
  streams.replace("S/" + std::string(name), std::string(bytes));
  std::vector<Pin> pins(3);
  static const FontTable fonts = *make_font_table({});
  SideStreamTally tally;
  tally.blobs.blob_bytes = 1 << 20;
  tally.blobs.total_bytes = 4 << 20;
  auto kept = read_pin_side_streams(pins, {"S", &streams}, fonts, tally);
  if (kept) (void)write_symbol_pin_streams(fonts, streams, "S", pins, *kept);
  return 0;
}
