#pragma once

// The one way the inspect command creates its files (object template, rename template,
// inspection JSON): the missing folders made, the file created new (an entry already there,
// even one that appeared a moment ago, is refused, never replaced), bytes written straight into
// it through a buffer, then closed. No temporary name: a failure part-way leaves the partial
// file, which a rerun then refuses to overwrite.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/refactor/refactor_error.hpp"
#include "platform/files.hpp"

namespace norvex::cli::refactor::template_output {

class CreatedFile {
 public:
  // Buffers the bytes; a full buffer goes to the file.
  std::expected<void, RefactorError> write(std::string_view bytes);
  // The rest of the buffer written, and the file closed.
  std::expected<void, RefactorError> finish();

 private:
  friend std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path);
  explicit CreatedFile(platform::WritableFile file) : file_(std::move(file)) {}
  std::expected<void, RefactorError> drain();

  platform::WritableFile file_;
  std::string buffer_;
};

// Folders first (the parent and its missing ancestors), then the file, create-new.
std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path);

// The whole text into a new file at the path.
std::expected<void, RefactorError> write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace norvex::cli::refactor::template_output
