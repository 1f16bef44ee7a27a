#pragma once

// The one way the inspect command creates its files (object template, rename template,
// inspection JSON): the bytes gathered while the document is written, then published at once
// through a staged file beside the destination, linked under its name without replacing
// anything (an entry already there, even one that appeared a moment ago, is refused and left as
// it was), the missing folders made first. A failure part-way leaves no file behind, so a
// rerun is never refused by a half-written one.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "refactor/refactor_error.hpp"

namespace norvex::refactor::template_output {

class CreatedFile {
 public:
  // Appends the bytes to what the file will hold.
  std::expected<void, RefactorError> write(std::string_view bytes);
  // Publishes every byte written as the new file.
  std::expected<void, RefactorError> finish();

 private:
  friend std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path);
  explicit CreatedFile(std::filesystem::path destination) : destination_(std::move(destination)) {}

  std::filesystem::path destination_;
  std::string bytes_;
};

// A file to be written at the path; nothing is created until finish().
std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path);

// The whole text as a new file at the path.
std::expected<void, RefactorError> write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace norvex::refactor::template_output
