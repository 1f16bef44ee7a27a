// Fuzz target: a schematic library opened end to end from a file. Any bytes give a library or
// an error, never a crash, a hang or unbounded memory.
// Built with libFuzzer like compound_file_reader_fuzz.cpp.
#include <cstddef>
#include <cstdint>

#include "core/fuzz_input_file.hpp"
#include "sch/schlib/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto library = norvex::sch::schlib::open_schlib(norvex::testing::fuzz_input_file(data, size, "Input.SchLib"));
  if (!library) (void)library.error().structured();
  return 0;
}
