#include "cli/commands/extract/intlib_extract.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cli/commands/extract/path_text.hpp"
#include "cli/console.hpp"
#include "core/json.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;
using core::JsonValue;

namespace {

JsonValue text_or_null(const std::optional<std::string>& text) {
  return text ? JsonValue::string(*text) : JsonValue();
}

JsonValue count(std::size_t n) { return JsonValue::unsigned_integer(n); }

// The written path relative to the output folder when it lies below it, else the whole path;
// always with forward slashes.
std::string relative_output_text(const fs::path& output, const fs::path& folder) {
  const auto [folder_end, output_end] = std::mismatch(folder.begin(), folder.end(), output.begin(), output.end());
  const bool below = folder_end == folder.end() && output_end != output.end();
  std::string text = lossy_path_text(below ? output.lexically_relative(folder) : output);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::string intlib_manifest_text(const fs::path& intlib_path, const core::IntLibMetadata& metadata,
                                 const core::IntLibExtraction& extraction) {
  JsonValue::Array sources;
  for (const core::IntLibSource& s : extraction.sources) {
    std::optional<std::string> output_path;
    std::optional<std::string> relative;
    if (s.output_path) {
      output_path = lossy_path_text(*s.output_path);
      relative = relative_output_text(*s.output_path, extraction.output_dir);
    }
    sources.push_back(JsonValue::object({
        {"kind", JsonValue::string(s.kind)},
        {"stream_path", JsonValue::string(s.stream_path)},
        {"original_path", text_or_null(s.original_path)},
        {"suggested_filename", JsonValue::string(s.suggested_filename)},
        {"output_path", text_or_null(output_path)},
        {"output_relative_path", text_or_null(relative)},
    }));
  }
  const std::optional<std::string> libpkg =
      extraction.libpkg_path ? std::optional(lossy_path_text(*extraction.libpkg_path)) : std::nullopt;
  const JsonValue manifest = JsonValue::object({
      {"schema", JsonValue::string("norvex_skelder.extract.intlib.a0")},
      {"source", JsonValue::object({
                     {"path", JsonValue::string(lossy_path_text(intlib_path))},
                     {"name", JsonValue::string(lossy_path_text(intlib_path.filename()))},
                     {"stem", JsonValue::string(file_stem_text(intlib_path))},
                 })},
      {"output_dir", JsonValue::string(lossy_path_text(extraction.output_dir))},
      {"component_count", count(metadata.components.size())},
      {"component_parse_error", text_or_null(metadata.component_parse_error)},
      {"source_count", count(extraction.sources.size())},
      {"libpkg_path", text_or_null(libpkg)},
      {"sources", JsonValue::array(std::move(sources))},
  });
  return core::write_json_pretty(manifest);
}

std::expected<bool, std::string> extract_intlib_sources(const fs::path& intlib_path, const ExtractOptions& options) {
  print_error_line("Extracting IntLib sources from: " + intlib_path.string());
  auto metadata = core::read_intlib_metadata(intlib_path, decompressed_blob_bytes);
  if (!metadata) return std::unexpected(metadata.error().message());
  const core::IntLibExtractOptions extract_options{
      .overwrite = !options.no_overwrite,
      .original_file_names = !options.stream_filenames,
      .write_libpkg = !options.no_libpkg,
  };
  auto extraction = core::extract_intlib_files(*metadata, options.output_dir, extract_options,
                                               {decompressed_blob_bytes, total_decompressed_blob_bytes});
  if (!extraction) return std::unexpected(extraction.error().message());

  const fs::path manifest_path =
      options.output_dir / (file_stem_text(intlib_path) + "_intlib_extract_manifest.json");
  // Written under a temporary name and renamed into place, like the sources.
  if (auto r = platform::write_file_replacing(manifest_path, intlib_manifest_text(intlib_path, *metadata, *extraction));
      !r) {
    return std::unexpected(fmt::format("{}: {}", manifest_path.string(), r.error().source.display()));
  }
  print_error_line(fmt::format("  Extracted {} source file(s)\n  Wrote manifest: {}", extraction->sources.size(),
                               manifest_path.string()));
  return !extraction->sources.empty();
}

}  // namespace norvex::cli
