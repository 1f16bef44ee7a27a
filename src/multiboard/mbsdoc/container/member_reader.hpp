#pragma once

// Reading one named JSON member of a system document archive. Nothing here fails its caller:
// every problem becomes one diagnostic with the severities the caller chose, and the member is
// then absent.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/container/zip_directory.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

struct MbsDocReadContext {
  const ZipCentralDirectory& directory;
  MbsDocDiagnosticSink& sink;
  const std::optional<std::string>& document_name;
  // The known member names, each mapped to the position of its first entry.
  std::unordered_map<std::string, std::size_t> member_index;
};

// A member whose content would pass this is refused before it is decoded, and so is one whose
// JSON values would need more: a declared size of up to 2^64 bytes and deflate's expansion of
// about a thousand to one would otherwise let a small file ask for unbounded memory, and the
// values read from a text take several times its size. It is the sheet reader's limit on one
// inflated stream, so a member costs at most a fixed multiple of it.
std::uint64_t member_size_limit();

// The code of the warning a member raises when one of its nested objects gives a key twice.
inline constexpr std::string_view kJsonRepeatedKey = "json_repeated_key";

// The member's root object, or none with the diagnostic that says why; a member whose objects
// give a key twice is read, with a warning naming the keys.
std::optional<LenientJsonObject> read_mbsdoc_member(MbsDocReadContext& context, std::string_view name,
                                                    MultiboardDiagnosticSeverity unreadable_severity,
                                                    MultiboardDiagnosticSeverity malformed_severity,
                                                    std::span<const std::string_view> text_member_names);

// The content of a deflated member, cut at its declared size; or why the data is corrupt.
std::expected<std::string, ZipArchiveError> inflate_mbsdoc_member(std::string_view compressed,
                                                                  std::uint64_t uncompressed_size);

void push_container_diagnostic(MbsDocDiagnosticSink& sink, const std::optional<std::string>& document,
                               MultiboardDiagnosticCode code, MultiboardDiagnosticSeverity severity,
                               std::string message, std::optional<std::string> subject,
                               std::optional<std::string> detail);

}  // namespace norvex::multiboard::mbsdoc
