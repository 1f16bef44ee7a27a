/*
 * Unpacks the source libraries held in an integrated library and writes a JSON manifest that tells
 * what was found and where it went. The metadata is read first, then the extraction passes each
 * source payload through a check that opens it with the reader for its kind. Losses noted by that
 * check are kept aside until the manifest is on disk, then reported against the written files. The
 * manifest is built from the finished extraction, since it needs the output paths, and if it
 * cannot be written the published sources are taken back.
 */
#include "cli/commands/extract/intlib_extract.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cli/commands/extract/path_text.hpp"
#include "cli/commands/pcblib_footprint_files.hpp"
#include "cli/console.hpp"
#include "cli/sheet_reading_warning.hpp"
#include "core/compound_file_reader.hpp"
#include "core/checked_reserve.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/schlib/reader.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

namespace {

using core::json_rows::RowOf;

// One extracted source: what the library calls it and where it was written, if anywhere.
struct ManifestSource {
  // The views borrow text from the extraction, which must outlive this row. The two output paths
  // are owned strings because they are built during conversion and have no other holder.
  std::string_view kind;
  std::string_view stream_path;
  std::optional<std::string_view> original_path;
  std::string_view suggested_filename;
  // Stays empty, together with the relative path, for a source that was not written to disk.
  std::optional<std::string> output_path;
  std::optional<std::string> output_relative_path;
};
constexpr auto describe(RowOf<ManifestSource>) {
  using R = ManifestSource;
  using core::json_rows::field;
  using core::json_rows::nullable;
  // The members held as std::optional are described with nullable, the others with field; a new
  // member has to be added here as well to reach the manifest.
  return core::json_rows::row_fields("ManifestSource", field("kind", &R::kind), field("stream_path", &R::stream_path),
                                     nullable("original_path", &R::original_path),
                                     field("suggested_filename", &R::suggested_filename),
                                     nullable("output_path", &R::output_path),
                                     nullable("output_relative_path", &R::output_relative_path));
}

// The integrated library extracted: its path, file name and stem.
struct ManifestInput {
  std::string path;
  std::string name;
  std::string stem;
};
constexpr auto describe(RowOf<ManifestInput>) {
  using R = ManifestInput;
  using core::json_rows::field;
  return core::json_rows::row_fields("ManifestInput", field("path", &R::path), field("name", &R::name),
                                     field("stem", &R::stem));
}

// The root row of the manifest. The component parse error is a view into the metadata, so the row
// must not outlive the metadata or the extraction it was filled from.
struct IntLibManifest {
  ManifestInput source;
  std::string output_dir;
  std::uint64_t component_count = 0;
  std::optional<std::string_view> component_parse_error;
  std::uint64_t source_count = 0;
  std::optional<std::string> libpkg_path;
  std::vector<ManifestSource> sources;
};
constexpr auto describe(RowOf<IntLibManifest>) {
  using R = IntLibManifest;
  using core::json_rows::field;
  using core::json_rows::nullable;
  return core::json_rows::row_fields(
      "IntLibManifest", core::json_rows::constant("schema", "norvex_skelder.extract.intlib.a0"),
      field("source", &R::source), field("output_dir", &R::output_dir), field("component_count", &R::component_count),
      nullable("component_parse_error", &R::component_parse_error), field("source_count", &R::source_count),
      nullable("libpkg_path", &R::libpkg_path), field("sources", &R::sources));
}

// Wraps a reader's reason in a metadata error that names the stream and the expected kind, so the
// user can tell which source of the library was refused.
core::IntLibError refused_source(const core::IntLibSource& source, std::string_view why) {
  return core::IntLibError{
      core::IntLibError::Metadata{fmt::format("IntLib stream {} is not a {}: {}", source.stream_path, source.kind, why)}};
}

// Whether the payload is a library of the kind its storage names: a compound file that the
// library's reader takes. What the reader could not take of a library it read goes to
// `findings`, "{what}: {why}" one a line.
core::IntLibResult<void> check_source(const core::IntLibSource& source, std::string_view payload,
                                      std::vector<std::string>& findings) {
  // Tested before the readers run, so that an empty payload gets this plain reason instead of a
  // reader's parse error.
  if (payload.empty()) return std::unexpected(refused_source(source, "its payload is empty"));
  if (source.kind == "PCBLib") {
    // The PCBLib branch opens the payload through its own reader and returns early; the other
    // kinds share the compound file parse below. The payload is copied into a string because it
    // arrives as a view.
    auto file = pcb::pcblib::open_pcblib_bytes(std::string(payload), source.suggested_filename);
    if (!file) return std::unexpected(refused_source(source, file.error().message()));
    auto library = pcb::pcblib::parse_pcblib(file->inventory);
    if (!library) return std::unexpected(refused_source(source, library.error().message()));
    for (const FootprintLoss& loss : pcblib_losses(*library)) findings.push_back(loss.what + ": " + loss.why);
    return {};
  }
  auto file = core::parse_compound_file(std::string(payload));
  if (!file) return std::unexpected(refused_source(source, file.error().message()));
  // The kind is compared with exact case. A kind that is neither PCBLib nor SchLib passes once its
  // payload parses as a compound file, with no findings.
  if (source.kind == "SchLib") {
    auto library = sch::schlib::read_schlib(*file);
    if (!library) return std::unexpected(refused_source(source, library.error().structured()));
    for (std::string& finding : sch::schlib::unread_symbol_findings(*library)) findings.push_back(std::move(finding));
  }
  return {};
}

// The written path relative to the output folder when it lies below it, else the whole path;
// always with forward slashes.
std::string relative_output_text(const fs::path& output, const fs::path& folder) {
  // Compares whole path components, not characters: for folder /out and file /out/a/b.SchLib the
  // folder is used up first and the text is "a/b.SchLib", while /outer/b.SchLib differs at the
  // second component and keeps its full path. A path equal to the folder is not below it either.
  const auto [folder_end, output_end] = std::mismatch(folder.begin(), folder.end(), output.begin(), output.end());
  const bool below = folder_end == folder.end() && output_end != output.end();
  std::string text = lossy_path_text(below ? output.lexically_relative(folder) : output);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

// Fills the row structure from the metadata and the extraction, then serialises it in one go. The
// views in the rows stay valid because both arguments outlive the local manifest.
std::string intlib_manifest_text(const fs::path& intlib_path, const core::IntLibMetadata& metadata,
                                 const core::IntLibExtraction& extraction) {
  IntLibManifest manifest{
      .source = {.path = lossy_path_text(intlib_path),
                 .name = lossy_path_text(intlib_path.filename()),
                 .stem = file_stem_text(intlib_path)},
      .output_dir = lossy_path_text(extraction.output_dir),
      .component_count = metadata.components.size(),
      .component_parse_error = metadata.component_parse_error,
      .source_count = extraction.sources.size(),
      .libpkg_path = extraction.libpkg_path ? std::optional(lossy_path_text(*extraction.libpkg_path)) : std::nullopt,
  };
  core::reserve_bounded(manifest.sources, extraction.sources.size());
  for (const core::IntLibSource& s : extraction.sources) {
    ManifestSource& source = manifest.sources.emplace_back(ManifestSource{
        .kind = s.kind, .stream_path = s.stream_path, .original_path = s.original_path,
        .suggested_filename = s.suggested_filename});
    // Both output paths are set together or left empty together, so a reader of the manifest can
    // test either one.
    if (s.output_path) {
      source.output_path = lossy_path_text(*s.output_path);
      source.output_relative_path = relative_output_text(*s.output_path, extraction.output_dir);
    }
  }
  std::string text;
  core::JsonStringSink sink(text);
  core::json_rows::write_row(sink, manifest, core::json_rows::PrettyPlace<>{});
  return text;
}

std::expected<bool, std::string> extract_intlib_sources(const fs::path& intlib_path, const ExtractOptions& options) {
  print_error_line("Extracting IntLib sources from: " + intlib_path.string());
  auto metadata = core::read_intlib_metadata(intlib_path, decompressed_blob_bytes);
  if (!metadata) return std::unexpected(metadata.error().message());
  // The command line states exceptions while the extractor takes positive settings, hence the
  // three negations; with no flags given all three are true.
  const core::IntLibExtractOptions extract_options{
      .overwrite = !options.no_overwrite,
      .original_file_names = !options.stream_filenames,
      .write_libpkg = !options.no_libpkg,
  };
  // What the readers could not take of each source, by its stream path, in extraction order.
  std::vector<std::pair<std::string, std::vector<std::string>>> findings;
  // Runs during the extraction, so it copies the stream path instead of keeping a reference to the
  // source. Findings are stored just for sources that passed with something lost; a refused source
  // is reported through the returned error.
  const core::IntLibSourceCheck check = [&findings](const core::IntLibSource& source, std::string_view payload) {
    std::vector<std::string> found;
    auto checked = check_source(source, payload, found);
    if (checked && !found.empty()) findings.emplace_back(source.stream_path, std::move(found));
    return checked;
  };
  // The first limit bounds one decompressed blob at 256 MiB and the second bounds all of them
  // together at 512 MiB, so many blobs of acceptable size can still exceed the total.
  auto extraction = core::extract_intlib_files(*metadata, options.output_dir, extract_options,
                                               {decompressed_blob_bytes, total_decompressed_blob_bytes}, check);
  if (!extraction) return std::unexpected(extraction.error().message());

  // For a library named parts.IntLib this gives parts_intlib_extract_manifest.json in the output
  // folder.
  const fs::path manifest_path =
      options.output_dir / (file_stem_text(intlib_path) + "_intlib_extract_manifest.json");
  // Written under a temporary name and renamed into place, like the sources.
  if (auto r = platform::write_file_replacing(manifest_path, intlib_manifest_text(intlib_path, *metadata, *extraction));
      !r) {
    // Sources without their manifest would pass for a whole extraction.
    extraction->published.take_back();
    return std::unexpected(fmt::format("{}: {}", manifest_path.string(), r.error().source.display()));
  }
  // A source is written as it is stored, but what its reader could not take of it is told, and
  // the extraction is no success.
  for (const auto& [stream_path, found] : findings) {
    // Findings know just the stream path, so the written file is looked up again to name it in the
    // warning. A source without an output path gets no warning here, but its findings still make
    // the result false.
    for (const core::IntLibSource& source : extraction->sources) {
      if (source.stream_path == stream_path && source.output_path) warn_sheet_read_in_part(*source.output_path, found);
    }
  }
  print_error_line(fmt::format("  Extracted {} source file(s)\n  Wrote manifest: {}", extraction->sources.size(),
                               manifest_path.string()));
  // False is not an error: the files and the manifest stay in place, but either no source was
  // found or some content could not be read.
  return !extraction->sources.empty() && findings.empty();
}

}  // namespace norvex::cli
