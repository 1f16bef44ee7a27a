/*
 * Reads an integrated library, a compound file whose streams may be zlib-compressed, and writes
 * the source libraries packed in it as separate files. read_intlib_metadata opens the container
 * and parses the cross-reference, collect_intlib_sources merges that with the stream listing into
 * one list, and extract_intlib_files checks the whole list before it writes. Payloads come through
 * read_intlib_stream, which passes the inflation limit down to inflate_payload. A cross-reference
 * that cannot be decoded or parsed does not stop the work: its message is kept in the metadata and
 * the sources are still found by listing.
 */
#include "core/intlib.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "core/error_text.hpp"
#include "core/inflate.hpp"
#include "core/overloaded.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "platform/files.hpp"
#include "platform/io_error_at.hpp"
#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCrossReferenceStream = "LibCrossRef.Txt";
constexpr std::string_view kSourceFallbackName = "source.bin";


IntLibError metadata_error(std::string message) { return IntLibError{IntLibError::Metadata{std::move(message)}}; }

// The problem reads on from the stream's name, as in "IntLib stream LibCrossRef.Txt is empty", so
// callers pass a phrase that starts with a verb.
IntLibError stream_problem(std::string_view stream_name, std::string_view problem) {
  return metadata_error(fmt::format("IntLib stream {} {}", stream_name, problem));
}

// Expects the data with the container's leading marker byte already cut off, so that the zlib
// header's first byte, 0x78, is at index 0. A stream that stops early is an error here and never
// gives a partial payload.
IntLibResult<std::string> inflate_payload(std::string_view data, std::string_view stream_name,
                                          std::uint64_t max_inflated_bytes) {
  if (data.empty() || static_cast<unsigned char>(data[0]) != 0x78) {
    return std::unexpected(stream_problem(stream_name, "has an invalid zlib payload"));
  }
  auto inflated = inflate_zlib(data, max_inflated_bytes, TruncatedStream::Fail);
  if (inflated) return std::move(*inflated);
  switch (inflated.error().kind) {
    case InflateFailure::Kind::Truncated:
      return std::unexpected(stream_problem(stream_name, "has a truncated zlib payload"));
    case InflateFailure::Kind::TooLarge:
      return std::unexpected(
          stream_problem(stream_name, fmt::format("inflates to more than {} bytes", max_inflated_bytes)));
    // Leaves the switch for the return below it, which gives the same text as the failed header
    // test above.
    case InflateFailure::Kind::Invalid:
      break;
  }
  return std::unexpected(stream_problem(stream_name, "has an invalid zlib payload"));
}

// A reader of the cross-reference layout; every read past the end fails alike.
class CrossReferenceCursor {
 public:
  explicit CrossReferenceCursor(std::string_view data) : bytes_(data) {}

  std::optional<std::uint32_t> u32() { return bytes_.u32(); }

  // A u32 byte count n, then n bytes: a length byte L and min(L, n - 1) bytes of text.
  std::optional<std::string> text() {
    const auto n = bytes_.u32();
    if (!n) return std::nullopt;
    if (*n == 0) return std::string();
    // Takes all n bytes even when the text is shorter, so the next read starts at the next field.
    // With n = 6 and a length byte of 3, three bytes become text and two are skipped; with a
    // length byte of 9, the text is cut to the five bytes there are.
    const auto field = bytes_.take(*n);
    if (!field) return std::nullopt;
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>((*field)[0]), field->size() - 1);
    return decode_windows_1252(field->substr(1, length));
  }

  std::size_t remaining() const { return bytes_.remaining(); }

 private:
  ByteReader bytes_;
};

// Gives all the stored components or nothing: one read past the end drops those already parsed.
// Bytes left after the last component are ignored.
std::optional<std::vector<IntLibComponent>> parse_cross_reference(std::string_view payload) {
  CrossReferenceCursor cursor(payload);
  const auto count = cursor.u32();
  if (!count) return std::nullopt;
  std::vector<IntLibComponent> components;
  // A component takes at least 24 bytes, which bounds what a stored count can reserve.
  core::reserve_bounded(components, std::min<std::size_t>(*count, cursor.remaining() / 24));
  // The loop trusts the stored count, not the reservation; a count larger than the data ends at
  // the first read that fails.
  for (std::uint32_t i = 0; i < *count; ++i) {
    IntLibComponent c;
    auto first = cursor.text();
    // Each read runs only if the one before it succeeded, so the fields are taken in stored order
    // and testing the last one covers them all. The minimum of 24 bytes comes from this chain:
    // four empty texts of 4 bytes each and two numbers of 4 bytes each.
    auto library_stream = first ? cursor.text() : std::nullopt;
    // The value goes nowhere, but it must be read to bring the cursor to the next text.
    auto unused = library_stream ? cursor.u32() : std::nullopt;
    auto third = unused ? cursor.text() : std::nullopt;
    auto library_path = third ? cursor.text() : std::nullopt;
    auto model_count = library_path ? cursor.u32() : std::nullopt;
    if (!model_count) return std::nullopt;
    c.first_text = std::move(*first);
    c.library_stream = std::move(*library_stream);
    c.third_text = std::move(*third);
    c.library_path = std::move(*library_path);
    for (std::uint32_t m = 0; m < *model_count; ++m) {
      IntLibModel model;
      auto model_first = cursor.text();
      auto model_second = model_first ? cursor.text() : std::nullopt;
      auto flag = model_second ? cursor.u32() : std::nullopt;
      if (!flag) return std::nullopt;
      model.first_text = std::move(*model_first);
      model.second_text = std::move(*model_second);
      // The two paths are stored only after a flag that is not zero. After a zero flag the next
      // model or component follows at once, and the paths stay unset, which makes
      // collect_intlib_sources pass over the model.
      if (*flag != 0) {
        auto stream_path = cursor.text();
        auto original_path = stream_path ? cursor.text() : std::nullopt;
        if (!original_path) return std::nullopt;
        model.stream_path = std::move(*stream_path);
        model.original_path = std::move(*original_path);
      }
      c.models.push_back(std::move(model));
    }
    components.push_back(std::move(c));
  }
  return components;
}

// A path without a slash comes back whole, and one that ends in a slash gives an empty view.
// Backslashes are not separators here, so callers turn them into slashes first.
std::string_view after_last_slash(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The comparison is exact, upper and lower case included: a storage named "schlib" is not a source
// kind.
bool is_source_kind(std::string_view kind) { return kind == "PCB3DLib" || kind == "SchLib" || kind == "PCBLib"; }

IntLibError io_error(platform::IoError error) { return IntLibError{IntLibError::Io{std::move(error)}}; }

// A failure to write one output, naming that output: "{path}: {system text}".
IntLibError write_error(const fs::path& path, const platform::IoError& error) {
  return io_error(platform::io_error_at(path, error));
}

}  // namespace

std::string IntLibError::message() const {
  return std::visit(Overloaded{
                        [](const Ole& e) { return e.error.message(); },
                        [](const Metadata& e) { return e.message; },
                        [](const Name& e) { return e.error.message(); },
                        [](const Io& e) { return e.error.display(); },
                    },
                    kind);
}

// Wraps the inner error's own form in the name of its alternative. A Metadata message is quoted
// here, while message() gives it bare.
std::string IntLibError::structured() const {
  return std::visit(Overloaded{
                        [](const Ole& e) { return tuple_form("Ole", e.error.structured()); },
                        [](const Metadata& e) { return tuple_form("Metadata", quote_text(e.message)); },
                        [](const Name& e) { return tuple_form("Name", e.error.structured()); },
                        [](const Io& e) { return tuple_form("Io", io_error_form(e.error)); },
                    },
                    kind);
}

IntLibResult<std::string> decode_intlib_stream(std::string_view bytes, std::string_view stream_name,
                                               std::uint64_t max_inflated_bytes) {
  // These two streams start with a marker byte that is dropped either way: 2 means that zlib data
  // follows, and after another value the rest is the payload as it stands.
  if (stream_name == kCrossReferenceStream || stream_name == "Parameters   .bin") {
    if (bytes.empty()) return std::unexpected(stream_problem(stream_name, "is empty"));
    if (bytes[0] == 2) return inflate_payload(bytes.substr(1), stream_name, max_inflated_bytes);
    return std::string(bytes.substr(1));
  }
  // Returned before the test below, so its bytes stay untouched even if they happen to begin like
  // a compressed stream.
  if (stream_name == "Version.Txt") return std::string(bytes);
  // Other streams carry no certain marker, so both the 2 and the zlib header byte must be there. A
  // stream that starts with 2 and something else is returned whole, first byte included.
  if (bytes.size() >= 2 && bytes[0] == 0x02 && static_cast<unsigned char>(bytes[1]) == 0x78) {
    return inflate_payload(bytes.substr(1), stream_name, max_inflated_bytes);
  }
  return std::string(bytes);
}

// Brings the spellings of one stream path to a single form, which collect_intlib_sources uses as
// its key for duplicates. " .\SchLib\Parts.SchLib " becomes "SchLib/Parts.SchLib", and a path of
// nothing but slashes becomes empty.
std::string normalize_intlib_stream_path(std::string_view path) {
  std::string out(trim_unicode_white_space(path));
  // Must come before the "./" test, so that a leading ".\" is dropped as well.
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.starts_with("./")) out.erase(0, 2);
  const std::size_t begin = out.find_first_not_of('/');
  if (begin == std::string::npos) return std::string();
  const std::size_t end = out.find_last_not_of('/');
  return out.substr(begin, end - begin + 1);
}

IntLibResult<std::string> read_intlib_stream(const CompoundFile& container, std::string_view stream_path,
                                             std::uint64_t max_inflated_bytes) {
  // The normalized path serves both the lookup and the decoding, since decode_intlib_stream picks
  // its rule by exact stream name.
  const std::string normalized = normalize_intlib_stream_path(stream_path);
  auto bytes = container.read_stream(normalized);
  if (!bytes) return std::unexpected(IntLibError{IntLibError::Ole{std::move(bytes.error())}});
  return decode_intlib_stream(*bytes, normalized, max_inflated_bytes);
}

IntLibResult<IntLibMetadata> read_intlib_metadata(const fs::path& path, std::uint64_t max_inflated_bytes) {
  auto container = open_compound_file(path);
  if (!container) return std::unexpected(IntLibError{IntLibError::Ole{std::move(container.error())}});
  IntLibMetadata metadata{std::move(*container), path, {}, std::nullopt};
  // A library without a cross-reference is accepted: components stay empty and no parse error is
  // set, which tells it apart from one whose cross-reference is unreadable.
  if (!metadata.container.find_entry(kCrossReferenceStream)) return metadata;
  auto bytes = metadata.container.read_stream(kCrossReferenceStream);
  if (!bytes) return std::unexpected(IntLibError{IntLibError::Ole{std::move(bytes.error())}});
  auto payload = decode_intlib_stream(*bytes, kCrossReferenceStream, max_inflated_bytes);
  // From here on a failure is recorded and the metadata is still returned; failing to open the
  // container or to read the raw stream, above, is an error of the whole call.
  if (!payload) {
    metadata.component_parse_error = payload.error().message();
    return metadata;
  }
  auto components = parse_cross_reference(*payload);
  if (!components) {
    metadata.component_parse_error = "Unexpected end of IntLib cross-reference stream";
    return metadata;
  }
  metadata.components = std::move(*components);
  return metadata;
}

IntLibResult<std::vector<IntLibSource>> collect_intlib_sources(const IntLibMetadata& metadata) {
  std::vector<IntLibSource> sources;
  std::unordered_set<std::string> taken;
  // Adds one stream to the list, or passes over it without error when it is not under a source
  // storage or is already taken. Only a failed name ends the collection.
  auto consider = [&](std::string_view stream, const std::optional<std::string>& original) -> IntLibResult<void> {
    std::string normalized = normalize_intlib_stream_path(stream);
    const std::size_t slash = normalized.find('/');
    if (slash == std::string::npos || slash + 1 == normalized.size() ||
        !is_source_kind(std::string_view(normalized).substr(0, slash))) {
      return {};
    }
    // The first mention wins, so the passes below must run with the cross-reference ahead of the
    // listing; otherwise a source would be entered without its original path.
    if (taken.contains(normalized)) return {};
    std::string original_name;
    if (original) {
      std::string slashed = *original;
      // The original path may use backslashes, and only its last part is wanted:
      // "C:\Lib\Parts.SchLib" gives "Parts.SchLib". If nothing is left, the stream's own name is
      // used.
      std::replace(slashed.begin(), slashed.end(), '\\', '/');
      original_name = after_last_slash(slashed);
    }
    const std::string_view base = original_name.empty() ? after_last_slash(normalized) : original_name;
    auto suggested = portable_artifact_name(base, kSourceFallbackName);
    if (!suggested) return std::unexpected(IntLibError{IntLibError::Name{std::move(suggested.error())}});
    taken.insert(normalized);
    sources.push_back(IntLibSource{normalized.substr(0, slash), normalized, std::move(*suggested), original, std::nullopt});
    return {};
  };
  for (const IntLibComponent& c : metadata.components) {
    if (auto r = consider(c.library_stream, c.library_path); !r) return platform::forward_error(r);
  }
  for (const IntLibComponent& c : metadata.components) {
    for (const IntLibModel& m : c.models) {
      if (!m.stream_path) continue;
      if (auto r = consider(*m.stream_path, m.original_path); !r) return platform::forward_error(r);
    }
  }
  for (const std::string& stream : metadata.container.list_entries(true, false)) {
    if (auto r = consider(stream, std::nullopt); !r) return platform::forward_error(r);
  }
  return sources;
}

// A source of kind SchLib named Parts.SchLib, first in the list, gives "[Document1]" and
// "DocumentPath=SchLib\Parts.SchLib". The path is relative to the output folder and matches where
// extract_intlib_files puts the file, provided suggested_filename already holds the final name.
std::string libpkg_text(const std::vector<IntLibSource>& sources) {
  std::string text = "[Design]\nVersion=1.0\nHierarchyMode=0\nOutputPath=Project Outputs\n\n";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    text += fmt::format("[Document{}]\nDocumentPath={}\\{}\nDocumentUniqueId=\n\n", i + 1, sources[i].kind,
                        sources[i].suggested_filename);
  }
  return text;
}

IntLibResult<IntLibExtraction> extract_intlib_files(const IntLibMetadata& metadata, const fs::path& output_dir,
                                                    const IntLibExtractOptions& options, const IntLibLimits& limits,
                                                    const IntLibSourceCheck& check) {
  // The sources are found by listing the streams: an entry no listing gives may be a source
  // that would be missing from the extraction, unsaid.
  if (const std::vector<std::string> lost = unlisted_entry_texts(metadata.container); !lost.empty()) {
    return std::unexpected(metadata_error(utf8_lossy(metadata.path.native()) + " holds what was not read: " + lost.front()));
  }
  if (auto r = platform::create_directory_tree(output_dir); !r) return std::unexpected(io_error(r.error()));
  auto sources = collect_intlib_sources(metadata);
  if (!sources) return platform::forward_error(sources);

  // First every source is named, read, decoded and checked, one payload held at a time; only a
  // library whose every source passes is written.
  std::vector<fs::path> targets;
  core::reserve_bounded(targets, sources->size());
  std::uint64_t total_bytes = 0;
  // Names need to be unique only within their folder, so a SchLib and a PCBLib source may share
  // one.
  std::map<std::string, ArtifactNameRegister> registers;  // one per kind folder
  for (IntLibSource& source : *sources) {
    std::string base = source.suggested_filename;
    if (!options.original_file_names) {
      auto portable = portable_artifact_name(after_last_slash(source.stream_path), kSourceFallbackName);
      if (!portable) return std::unexpected(IntLibError{IntLibError::Name{std::move(portable.error())}});
      base = std::move(*portable);
    }
    auto name = unique_artifact_name(base, registers[source.kind]);
    if (!name) return std::unexpected(IntLibError{IntLibError::Name{std::move(name.error())}});
    const fs::path target = output_dir / source.kind / *name;
    // Finds an existing target before anything is written. One that appears later is met by the
    // write itself, which reports the same AlreadyExists error.
    if (!options.overwrite && platform::status_of_link(target).has_value()) {
      return std::unexpected(io_error(platform::IoError::simple(platform::IoErrorKind::AlreadyExists, target.string())));
    }
    // Tested even when overwriting is allowed, because the write would then put a source in place
    // of the library it is being read from.
    if (platform::is_same_file(target, metadata.path)) {
      return std::unexpected(io_error(platform::IoError::simple(
          platform::IoErrorKind::InvalidInput, fmt::format("{}: output would replace the input file", target.string()))));
    }
    auto payload = read_intlib_stream(metadata.container, source.stream_path, limits.stream_bytes);
    if (!payload) return platform::forward_error(payload);
    total_bytes += payload->size();
    // A sum equal to the limit passes: with a limit of 100, payloads of 60 and 40 are accepted and
    // 60 and 41 refused. The sum is taken after decoding, so it counts inflated bytes.
    if (total_bytes > limits.total_bytes) {
      return std::unexpected(metadata_error(fmt::format("IntLib sources exceed {} bytes in total", limits.total_bytes)));
    }
    if (check) {
      if (auto checked = check(source, *payload); !checked) return platform::forward_error(checked);
    }
    // Set after the check, which therefore sees the suggested name. From here the field holds the
    // name on disk, and libpkg_text depends on that.
    source.suggested_filename = std::move(*name);
    targets.push_back(target);
  }

  IntLibExtraction extraction{output_dir, {}, std::nullopt, {}};
  // Each error returned from here on goes through this, so that what has been published so far is
  // taken back before the error reaches the caller.
  const auto failed = [&](IntLibError error) -> IntLibResult<IntLibExtraction> {
    extraction.published.take_back();
    return std::unexpected(std::move(error));
  };
  for (std::size_t i = 0; i < sources->size(); ++i) {
    IntLibSource& source = (*sources)[i];
    const fs::path& target = targets[i];
    const fs::path folder = target.parent_path();
    // Has to come before the folders are created; afterwards none would be missing, and a failed
    // run could not tell its own folders from those that were there.
    extraction.published.add_missing_folders(folder);
    if (auto r = platform::create_directory_tree(folder); !r) return failed(io_error(r.error()));
    // Read again rather than held from the check, so that one payload at a time is in memory.
    auto payload = read_intlib_stream(metadata.container, source.stream_path, limits.stream_bytes);
    if (!payload) return failed(std::move(payload.error()));
    // Each file is written under a temporary name and then renamed into place, or, when
    // nothing may be replaced, linked into place so that of two runs exactly one wins.
    auto written = options.overwrite ? platform::write_file_replacing(target, *payload)
                                     : platform::write_file_without_replacing(target, *payload);
    if (!written) {
      const platform::PublishError& failure = written.error();
      // Only a clash while putting the finished file in place means that the target exists. Other
      // failures, and any while overwriting, keep their own cause and name the target.
      if (!options.overwrite && failure.step == platform::PublishError::Step::Publish &&
          failure.source.is(platform::IoErrorKind::AlreadyExists)) {
        return failed(io_error(platform::IoError::simple(platform::IoErrorKind::AlreadyExists, target.string())));
      }
      return failed(write_error(target, failure.source));
    }
    source.output_path = target;
    // Recorded only after the write succeeded, so that a file this run did not write is not taken
    // back.
    extraction.published.add_file(target);
    // The move comes last, since it empties the entry in the working list; output_path must be set
    // before it.
    extraction.sources.push_back(std::move(source));
  }

  // Written after the sources, from the list of those actually extracted, so it names no file that
  // is not there.
  if (options.write_libpkg) {
    // Named after the library, with its last extension replaced: Parts.IntLib gives Parts.LibPkg,
    // beside the kind folders.
    const fs::path libpkg = output_dir / (metadata.path.filename().stem().string() + ".LibPkg");
    if (auto r = platform::write_file_replacing(libpkg, libpkg_text(extraction.sources)); !r) {
      return failed(write_error(libpkg, r.error().source));
    }
    extraction.libpkg_path = libpkg;
    extraction.published.add_file(libpkg);
  }
  return extraction;
}

}  // namespace norvex::core
