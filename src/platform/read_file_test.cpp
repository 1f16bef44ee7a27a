#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace norvex::platform {
namespace {

TEST(ReadFile, WholeFilesOfEverySize) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-read-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // Empty, small, and large enough to be read into huge pages.
  for (std::size_t size : {std::size_t{0}, std::size_t{70000}, std::size_t{(5u << 20) + 123}}) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131) >> 3);
    const auto path = dir / ("f" + std::to_string(size));
    ASSERT_TRUE(write_file_replacing(path, data).has_value());
    EXPECT_TRUE(read_file(path).value() == data) << size;
  }
  EXPECT_TRUE(read_file(dir).error().is(IoErrorKind::IsADirectory));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace norvex::platform
