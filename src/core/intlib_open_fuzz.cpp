// Fuzz target: an integrated library opened and extracted end to end from a file. Any bytes
// give the sources written or an error, never a crash, a hang or unbounded memory.
// Built with libFuzzer like compound_file_reader_fuzz.cpp.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/fuzz_input_file.hpp"
#include "core/intlib.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t kStreamLimit = 1u << 20;
  const auto path = norvex::testing::fuzz_input_file(data, size, "Input.IntLib");
  auto metadata = norvex::core::read_intlib_metadata(path, kStreamLimit);
  if (!metadata) return 0;
  const auto out = norvex::testing::fuzz_folder() / "out";
  auto extraction = norvex::core::extract_intlib_files(*metadata, out, {}, {kStreamLimit, 4 * kStreamLimit});
  if (!extraction) (void)extraction.error().message();
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  return 0;
}
