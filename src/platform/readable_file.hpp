#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace norvex::platform {

// A regular file opened for reading pieces of it: readers that need only a few tables of a
// large file never hold the whole file. Opened without blocking, so a FIFO cannot hold the run;
// anything but a regular file (links resolved) fails with InvalidInput.
class ReadableFile {
 public:
  ReadableFile() = default;
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  // The size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Exactly `length` bytes from `offset`; a range past the end fails with UnexpectedEof.
  IoResult<std::string> read_at(std::uint64_t offset, std::size_t length) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};
IoResult<ReadableFile> open_regular_file(const std::filesystem::path& path);

}  // namespace norvex::platform
