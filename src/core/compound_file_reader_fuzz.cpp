// Fuzz target: any bytes handed to the compound-file reader must give a file or an error,
// never a crash, a hang or an allocation beyond the input's size.
//
// The libFuzzer build needs clang 16 (Debian packages clang-16 and libclang-rt-16-dev), told
// that libstdc++'s <expected> may be used (one command line):
//   CXX=clang++-16 CC=clang-16 cmake -S . -B build/fuzz -G Ninja -DNORVEX_FUZZ=ON -DNORVEX_BENCH=OFF
//     -DCMAKE_CXX_FLAGS="-D__cpp_concepts=202002L -Wno-macro-redefined -fsanitize=fuzzer-no-link,address,undefined"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
//   cmake --build build/fuzz --target compound_file_reader_fuzz
//   build/fuzz/src/core/compound_file_reader_fuzz -rss_limit_mb=2048 CORPUS_COPY testdata/fuzz/compound_file_reader_fuzz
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
