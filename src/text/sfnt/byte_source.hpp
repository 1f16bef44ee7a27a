#pragma once

// Where the name readers take font bytes from: a whole file already in memory, or an open file
// read piece by piece, so that indexing a folder reads only the few tables it needs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/readable_file.hpp"

namespace norvex::text::sfnt {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // `length` bytes from `offset`, or nothing when they do not lie inside. The view lives until
  // the next call.
  virtual std::optional<std::string_view> read(std::uint64_t offset, std::uint64_t length) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::string_view> read(std::uint64_t offset, std::uint64_t length) override {
    if (offset > bytes_.size() || length > bytes_.size() - offset) return std::nullopt;
    return bytes_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

 private:
  std::string_view bytes_;
};

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const platform::ReadableFile& file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  std::optional<std::string_view> read(std::uint64_t offset, std::uint64_t length) override {
    if (offset > file_.size() || length > file_.size() - offset) return std::nullopt;
    auto got = file_.read_at(offset, static_cast<std::size_t>(length));
    if (!got) return std::nullopt;
    buffer_ = std::move(*got);
    return std::string_view(buffer_);
  }

 private:
  const platform::ReadableFile& file_;
  std::string buffer_;
};

}  // namespace norvex::text::sfnt
