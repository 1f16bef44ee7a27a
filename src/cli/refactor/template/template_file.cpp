#include "cli/refactor/template/template_file.hpp"

namespace norvex::cli::refactor::template_output {

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}  // namespace

std::expected<void, RefactorError> CreatedFile::drain() {
  if (buffer_.empty()) return {};
  auto written = file_.write_all(buffer_);
  buffer_.clear();
  if (!written) return std::unexpected(RefactorError::from_io_error(written.error()));
  return {};
}

std::expected<void, RefactorError> CreatedFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) {
    if (auto drained = drain(); !drained) return drained;
    if (bytes.size() >= kBufferBytes) {
      auto written = file_.write_all(bytes);
      if (!written) return std::unexpected(RefactorError::from_io_error(written.error()));
      return {};
    }
  }
  buffer_.append(bytes);
  return {};
}

std::expected<void, RefactorError> CreatedFile::finish() {
  if (auto drained = drain(); !drained) return drained;
  if (auto closed = file_.close(); !closed) return std::unexpected(RefactorError::from_io_error(closed.error()));
  return {};
}

std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    if (auto made = platform::create_directory_tree(parent); !made) {
      return std::unexpected(RefactorError::from_io_error(made.error()));
    }
  }
  auto file = platform::create_new_file(path);
  if (!file) return std::unexpected(RefactorError::from_io_error(file.error()));
  CreatedFile created(std::move(*file));
  created.buffer_.reserve(kBufferBytes);
  return created;
}

std::expected<void, RefactorError> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = create_output_file(path);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(bytes); !written) return written;
  return file->finish();
}

}  // namespace norvex::cli::refactor::template_output
