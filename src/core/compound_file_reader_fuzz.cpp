// Fuzz target: any bytes handed to the compound-file reader must give a file or an error,
// never a crash, a hang or an allocation beyond the input's size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/compound_file_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = norvex::core::parse_compound_file(std::string(reinterpret_cast<const char*>(data), size));
  if (!file) return 0;
  for (const std::string& path : file->list_entries(true, true)) {
    auto bytes = file->read_stream(path);
    if (!bytes) (void)bytes.error().message();
  }
  (void)file->read_stream("FileHeader");
  return 0;
}
