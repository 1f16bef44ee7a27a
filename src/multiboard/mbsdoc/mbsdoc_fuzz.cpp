// Fuzz target: any bytes read as a system document (the archive, its members inflated, core.json
// and logical.json through the tolerant JSON reader, the logical model and its lookups) give a
// document with diagnostics, never a crash, a hang or an allocation beyond the reader's limits.
// Built by a NORVEX_FUZZ build (see core/compound_file_reader_fuzz.cpp for the command line).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "multiboard/mbsdoc/mbsdoc_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvex::multiboard::mbsdoc;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const MbsDocument document = load_mbsdoc(bytes, std::optional<std::string>("Fuzz.MbsDoc"));
  (void)find_module(document, ObjectId{});
  return 0;
}
