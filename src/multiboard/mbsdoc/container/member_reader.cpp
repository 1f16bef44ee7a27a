/*
 * Fetches one archive member by name and parses it into a JSON object, turning each failure into a
 * diagnostic in the caller's sink. The name is looked up in the context's member index, which must
 * have been filled beforehand, and the directory entry found there leads to the local header. Once
 * the header and the sizes have passed their checks, stored bytes are copied or deflated ones
 * expanded, and the text goes to the lenient parser. Errors on the way to the bytes travel as
 * ZipArchiveError values and become text in read_mbsdoc_member.
 */
#include "multiboard/mbsdoc/container/member_reader.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "core/bytes.hpp"
#include "core/inflate.hpp"
#include "multiboard/mbsdoc/json/lenient_reader.hpp"
#include "sch/storage/blob.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

constexpr std::uint64_t kFirstInflateReserve = 65536;

using Fault = ZipArchiveError::Fault;

std::unexpected<ZipArchiveError> malformed(Fault fault) {
  return std::unexpected(ZipArchiveError{ZipArchiveError::Malformed{fault}});
}
std::unexpected<ZipArchiveError> unsupported(std::uint16_t method) {
  return std::unexpected(ZipArchiveError{ZipArchiveError::UnsupportedMethod{method}});
}

// The member's bytes, or the reason it cannot be read.
std::expected<std::string, ZipArchiveError> member_content(const ZipCentralDirectory& directory, const ZipEntry& entry) {
  // Deflate64 is refused only once the local header has been found sound, so a corrupt header
  // is told first.
  if (entry.method != 0 && entry.method != 8 && entry.method != 9) return unsupported(entry.method);
  // The offset below counts within the disk the member starts on, so for another disk it would
  // point at unrelated bytes here.
  if (entry.disk_number_start != directory.disk_number) return malformed(Fault::spanned);
  const std::string_view archive = directory.data;
  const std::uint64_t len = archive.size();
  const std::uint64_t h = entry.local_header_offset;
  const auto corrupt = [] { return malformed(Fault::local_header_corrupt); };
  // The cast catches offsets from 2^63 upwards. h > len is tested before the subtraction, which
  // would otherwise wrap around in unsigned arithmetic. 30 bytes is the fixed part of a local
  // header, so the loads at offsets 0, 26 and 28 stay inside the archive.
  if (static_cast<std::int64_t>(h) < 0 || h > len || len - h < 30) return corrupt();
  if (core::load_le<std::uint32_t>(archive.data() + h) != 0x04034b50) return corrupt();
  // Both lengths are taken from the local header, since its extra field may be longer or shorter
  // than the one in the central directory.
  const std::uint64_t name_length = core::load_le<std::uint16_t>(archive.data() + h + 26);
  const std::uint64_t extra_length = core::load_le<std::uint16_t>(archive.data() + h + 28);
  // Cannot overflow: h is at most len - 30 and each length at most 65535. A header at 0 with the
  // name 'logical.json' and no extra field puts the data at 30 + 12 = 42.
  const std::uint64_t data_start = h + 30 + name_length + extra_length;
  if (data_start > len) return corrupt();
  // Written as a subtraction because data_start plus a huge declared size could wrap around; the
  // line above guarantees that len - data_start does not.
  if (entry.compressed_size > len - data_start) return corrupt();
  if (entry.method == 9) return unsupported(entry.method);
  const std::string_view data = archive.substr(data_start, entry.compressed_size);
  // A stored member is measured by the bytes it occupies, a deflated one by the size it declares.
  const std::uint64_t size = entry.method == 0 ? entry.compressed_size : entry.uncompressed_size;
  // Comes before the copy and the inflation, so an oversized member costs no memory. A size equal
  // to the limit passes.
  if (size > member_size_limit()) {
    return std::unexpected(ZipArchiveError{ZipArchiveError::OverLimit{entry.method == 0, size, member_size_limit()}});
  }
  if (entry.method == 0) return std::string(data);
  return inflate_mbsdoc_member(data, entry.uncompressed_size);
}

}  // namespace

// The same limit is given to the JSON parser, so the bytes and their parsing are bounded alike.
std::uint64_t member_size_limit() { return sch::kDecompressedBlobBytesCeiling; }

void push_container_diagnostic(MbsDocDiagnosticSink& sink, const std::optional<std::string>& document,
                               MultiboardDiagnosticCode code, MultiboardDiagnosticSeverity severity,
                               std::string message, std::optional<std::string> subject,
                               std::optional<std::string> detail) {
  // The severity is stored as passed in, without going through resolve_diagnostic_severity, so the
  // caller's choice is final. The document name is copied because the caller uses it again for
  // later diagnostics.
  sink.diagnostics.push_back(MultiboardDiagnostic{
      .message = std::move(message),
      .document = document,
      .subject = std::move(subject),
      .module_id = std::nullopt,
      .object_id = std::nullopt,
      .detail = std::move(detail),
      .code = std::move(code),
      .severity = severity,
  });
}

// The output ends at uncompressed_size even if the stream holds more: with 6 declared, "{a:
// 12345}" comes out as "{a: 12". The size is not checked against the member limit here;
// member_content does that before calling.
std::expected<std::string, ZipArchiveError> inflate_mbsdoc_member(std::string_view compressed,
                                                                  std::uint64_t uncompressed_size) {
  auto inflated = core::inflate_raw(compressed, uncompressed_size, kFirstInflateReserve);
  if (!inflated) return std::unexpected(ZipArchiveError{ZipArchiveError::CorruptDeflate{std::move(inflated.error().reason)}});
  return std::move(*inflated);
}

// An empty result means that a diagnostic has been pushed, so callers need not report again.
// unreadable_severity applies to a member that is absent, cannot be extracted or exceeds the
// parser's limit; malformed_severity applies to text that does not parse or whose root is not an
// object.
std::optional<LenientJsonObject> read_mbsdoc_member(MbsDocReadContext& context, std::string_view name,
                                                    MultiboardDiagnosticSeverity unreadable_severity,
                                                    MultiboardDiagnosticSeverity malformed_severity,
                                                    std::span<const std::string_view> text_member_names) {
  const auto found = context.member_index.find(std::string(name));
  if (found == context.member_index.end()) {
    push_container_diagnostic(context.sink, context.document_name, MultiboardCode::container_member_missing,
                              unreadable_severity, fmt::format("required member '{}' is missing", name),
                              std::string(name), std::nullopt);
    return std::nullopt;
  }
  const ZipEntry& entry = context.directory.entries[found->second];
  // The path can differ from the name asked for: 'core.json' may have been found as
  // 'docs/core.json', and the diagnostics below show where it really lies.
  std::string path = entry.name;
  std::replace(path.begin(), path.end(), '\\', '/');

  auto content = member_content(context.directory, entry);
  if (!content) {
    push_container_diagnostic(context.sink, context.document_name, MultiboardCode::container_member_unreadable,
                              unreadable_severity, fmt::format("member '{}' cannot be read: {}", path, content.error().message()),
                              path, std::nullopt);
    return std::nullopt;
  }
  std::vector<std::string> repeated_keys;
  auto parsed = parse_lenient_json(*content, text_member_names, member_size_limit(), &repeated_keys);
  // Releases the text as soon as it is parsed, so a large member is not held in memory beside its
  // parsed value. Nothing below may use *content.
  content->clear();
  content->shrink_to_fit();
  std::string reason;
  std::optional<std::string> detail;
  // Exceeding the limit is a matter of size, not of syntax, so it is reported as unreadable and
  // returns before the json_malformed report at the end.
  if (!parsed && parsed.error().over_limit) {
    push_container_diagnostic(context.sink, context.document_name, MultiboardCode::container_member_unreadable,
                              unreadable_severity,
                              fmt::format("member '{}' cannot be read: {} ({})", path, parsed.error().message, kMemberLimitName),
                              path, std::nullopt);
    return std::nullopt;
  }
  if (!parsed) {
    reason = std::move(parsed.error().message);
    detail = std::move(parsed.error().detail);
  } else if (!*parsed || !(*parsed)->is_object()) {
    // Reached by a root of another type, such as [1], and by a text that holds no value at all.
    reason = "the root is not a JSON object";
  } else {
    if (!repeated_keys.empty()) {
      // The reader kept the last value of each; the member is read, and what it gave twice told.
      push_container_diagnostic(context.sink, context.document_name,
                                MultiboardDiagnosticCode::free_text(std::string(kJsonRepeatedKey)),
                                MultiboardDiagnosticSeverity::warning,
                                fmt::format("'{}' gives a key twice in one object, the last value kept: {}", path,
                                            fmt::join(repeated_keys, ", ")),
                                path, std::nullopt);
    }
    // The get cannot throw, because is_object() was checked above.
    return std::get<LenientJsonObject>(std::move((*parsed)->value));
  }
  // Parse errors and unsuitable roots meet here; detail can be set for a parse error, for example
  // "max_depth 64".
  push_container_diagnostic(context.sink, context.document_name, MultiboardCode::json_malformed, malformed_severity,
                            fmt::format("'{}' is not valid JSON: {}", path, reason), path, std::move(detail));
  return std::nullopt;
}

}  // namespace norvex::multiboard::mbsdoc
