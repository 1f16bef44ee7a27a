#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/artifact_name.hpp"
#include "core/compound_file_error.hpp"
#include "core/compound_file_reader.hpp"
#include "platform/os_error.hpp"
#include "platform/published_files.hpp"

namespace norvex::core {

// The error of every integrated-library operation.
struct IntLibError {
  struct Ole { CompoundFileError error; };
  struct Metadata { std::string message; };
  struct Name { ArtifactNameError error; };
  struct Io { platform::IoError error; };
  std::variant<Ole, Metadata, Name, Io> kind;

  std::string message() const;
  std::string structured() const;
};

template <class T>
using IntLibResult = std::expected<T, IntLibError>;

struct IntLibModel {
  std::string first_text;
  std::string second_text;
  std::optional<std::string> stream_path;
  std::optional<std::string> original_path;
};

struct IntLibComponent {
  std::string first_text;
  std::string library_stream;  // stream path of the component's source library
  std::string third_text;
  std::string library_path;    // the source library's original file path
  std::vector<IntLibModel> models;
};

struct IntLibMetadata {
  CompoundFile container;
  std::filesystem::path path;
  std::vector<IntLibComponent> components;        // empty when the cross-reference is absent or unreadable
  std::optional<std::string> component_parse_error;
};

// One source file packed in the library.
struct IntLibSource {
  std::string kind;         // "SchLib", "PCBLib" or "PCB3DLib"
  std::string stream_path;  // normalized, such as SchLib/Parts.SchLib
  std::string suggested_filename;
  std::optional<std::string> original_path;
  std::optional<std::filesystem::path> output_path;
};

struct IntLibExtractOptions {
  bool overwrite = true;
  bool original_file_names = true;
  bool write_libpkg = true;
};

struct IntLibExtraction {
  std::filesystem::path output_dir;
  std::vector<IntLibSource> sources;
  std::optional<std::filesystem::path> libpkg_path;
  // Its sources, its LibPkg and the kind folders it made, which were not there before it: what
  // a later step of the command that fails takes back, so that nothing it leaves claims to be a
  // whole extraction.
  platform::PublishedFiles published;
};

// What one extraction may produce. Stream payloads carry no size of their own, and many
// directory entries may name the same sectors; beyond these bounds an extraction fails with
// a Metadata error instead of exhausting memory or the disk.
struct IntLibLimits {
  std::uint64_t stream_bytes;  // the inflated payload of one stream
  std::uint64_t total_bytes;   // all payloads written by one extraction together
};

// Judges the payload of one source against the kind it is stored under; an error refuses it.
using IntLibSourceCheck = std::function<IntLibResult<void>(const IntLibSource& source, std::string_view payload)>;

// Inflating a stream beyond `max_inflated_bytes` fails with a Metadata error.
IntLibResult<IntLibMetadata> read_intlib_metadata(const std::filesystem::path& path, std::uint64_t max_inflated_bytes);
// Every source is read, decoded and checked (with `check`, when given) before the first is
// written, so that a library with one source that cannot be taken writes nothing. A failure
// while writing removes what this extraction wrote before it.
IntLibResult<IntLibExtraction> extract_intlib_files(const IntLibMetadata& metadata,
                                                    const std::filesystem::path& output_dir,
                                                    const IntLibExtractOptions& options, const IntLibLimits& limits,
                                                    const IntLibSourceCheck& check = {});
// The payload of a stream: inflated when it is stored compressed.
IntLibResult<std::string> decode_intlib_stream(std::string_view bytes, std::string_view stream_name,
                                               std::uint64_t max_inflated_bytes);
IntLibResult<std::string> read_intlib_stream(const CompoundFile& container, std::string_view stream_path,
                                             std::uint64_t max_inflated_bytes);
// Every source library of the library, each stream once: those the cross-reference names
// first (with their original paths), then the remaining streams under the source storages.
IntLibResult<std::vector<IntLibSource>> collect_intlib_sources(const IntLibMetadata& metadata);
std::string normalize_intlib_stream_path(std::string_view path);

// The project text that lists extracted sources, numbered from 1.
std::string libpkg_text(const std::vector<IntLibSource>& sources);

}  // namespace norvex::core
