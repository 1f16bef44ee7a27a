// Fuzz target: record framing, field decoding, typing and writing back of one record stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"

// Cuts arbitrary bytes into records, encodes them as read, then types each text record and encodes
// its typed form; refusals are dropped, so only a crash or sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvex::sch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto records = parse_raw_record_stream(bytes);
  (void)encode_raw_record_stream(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto* fields = std::get_if<RawFields>(&records[i]);
    // A binary record holds no fields to type.
    if (fields == nullptr) continue;
    auto record = parse_schematic_record(*fields);
    if (!record) continue;
    auto written = serialize_schematic_record(*record);
    // Unlike the whole-stream call, this encodes fields rebuilt from the typed record; `i` is the
    // position an error reports.
    if (written) (void)encode_raw_record(RawRecord(std::move(*written)), i);
  }
  return 0;
}
