// Fuzz target: a schematic document opened end to end from a file. Any bytes give a document
// or an error, never a crash, a hang or unbounded memory.
// Built with libFuzzer like compound_file_reader_fuzz.cpp.
#include <cstddef>
#include <cstdint>

#include "core/fuzz_input_file.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = norvex::sch::schdoc::open_schdoc(norvex::testing::fuzz_input_file(data, size, "Input.SchDoc"));
  if (!document) (void)document.error().structured();
  return 0;
}
