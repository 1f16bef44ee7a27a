#pragma once

// The front door of how design names its sources, kept light for the readers of other project
// kinds (a System's PrjMbd and MbsDoc) that must name design documents exactly as design does,
// and for every stage inside design: what it gives is declared here, and this door includes
// nothing of design's stages.
//
// Takes: a path or a name as a file wrote it, or a project file's bytes. Gives:
// - the one written form of a document path (`normalize_source_identity_path`) and its
//   resolution against the folder of the source that names it (`resolve_source_path`);
// - the case-insensitive key forms under a byte limit (`lowercase_with_limit`,
//   `case_fold_with_limit` and their lengths);
// - the text of a project file in the encoding its byte-order mark names
//   (`decode_project_text`);
// - `PairedConnector` and `EndpointResolution`, a child board's connector that a System pairs and
//   where its pin joins that board's nets (resolved by the prepared design's door).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/errors.hpp"

namespace norvex::design {

// The `limit` for lowercase_with_limit and make_name_key where no ceiling applies.
inline constexpr std::uint64_t kNoLimit = UINT64_MAX;

// The canonical strings of design sources: one written form of a document path, its
// resolution against the folder of the source that names it, and two case-insensitive key
// forms built under a byte limit.

// Separators written "/", no empty or "." segments, ".." kept only as leading segments of a
// path without a root, and one of the roots "//", "C:/", "C:" or "/". Never fails; the empty
// text is a valid result.
std::string normalize_source_identity_path(std::string_view path);

// The path normalized and, unless it is rooted ("/...") or has a drive ("C:..."), joined to the
// base folder, so that its ".." segments consume segments of the base. An empty base leaves
// the path on its own.
std::string resolve_source_path(std::string_view base_folder, std::string_view path);

// A copy lower-cased character by character (Unicode 16.0 full lowercase mappings, no context
// rules). The length is measured first: above `limit` bytes it fails with LimitExceeded
// (resource "generated_string_bytes") before anything is allocated; overflow gives
// ArithmeticOverflow and a failed allocation AllocationFailed, both with `resource`.
DesignResult<std::string> lowercase_with_limit(std::string_view text, std::string_view phase, std::string_view resource,
                                               std::uint64_t limit);

// The same with each character replaced by its simple (one to one) lowercase mapping, and the
// length of that copy, measured without making it.
DesignResult<std::string> simple_lowercase_with_limit(std::string_view text, std::string_view phase,
                                                      std::string_view resource, std::uint64_t limit);
DesignResult<std::uint64_t> simple_lowercase_length(std::string_view text, std::string_view phase,
                                                    std::string_view resource);

// The byte length of the case-folded copy, for callers that charge a running total before they
// build it; fails only with ArithmeticOverflow.
DesignResult<std::uint64_t> case_folded_length(std::string_view text, std::string_view phase,
                                               std::string_view resource);

// A case-folded copy (Unicode 16.0 full case folding, character by character), measured,
// limited and allocated as lowercase_with_limit does.
DesignResult<std::string> case_fold_with_limit(std::string_view text, std::string_view phase, std::string_view resource,
                                               std::uint64_t limit);

// A connector of a child board that a multi-board system pairs with another board.
struct PairedConnector {
  std::string document_id;
  std::string component_source_id;
  std::string pin_source_identity;
};

// Why an endpoint is not joined: its one-byte reason code.
enum class EndpointReasonKind : std::uint8_t { Membership = 0, PinSource = 1, Ambiguous = 2 };

// Where a paired connector's pin joins its board's canonical nets, or why it does not.
// Resolved: both identities and no reason. Unresolved: neither, and the reason with its kind.
struct EndpointResolution {
  std::string document_id;
  std::string component_source_id;
  std::string pin_source_identity;
  std::optional<std::string> terminal_identity;
  std::optional<std::string> net_identity;
  std::optional<std::string> reason;
  EndpointReasonKind reason_kind = EndpointReasonKind::Membership;
  bool operator==(const EndpointResolution&) const = default;
};

// The reasons of an unresolved endpoint, by reason kind 0, 1 and 2.
inline constexpr std::string_view kCanonicalNetMembershipUnavailable = "canonical net membership unavailable";
inline constexpr std::string_view kPinSourceIdentityUnavailable = "pin source identity unavailable";
inline constexpr std::string_view kCanonicalPinMembershipAmbiguous = "canonical pin membership ambiguous";

// The row of an endpoint that is not joined: the connector's texts, no memberships, the reason.
EndpointResolution unresolved_paired_endpoint(const PairedConnector& endpoint, EndpointReasonKind reason_kind,
                                              std::string_view reason);

}  // namespace norvex::design

namespace norvex::design::internal::project {

// The text encodings of project and annotation files, by the one-byte code they are reported
// with.
enum class ProjectTextEncoding : std::uint8_t {
  Utf8Bom = 0,
  Utf16Le = 1,
  Utf16Be = 2,
  Utf32Le = 3,
  Utf32Be = 4,
  Windows1252 = 5,
};

std::string_view project_text_encoding_name(ProjectTextEncoding encoding);

struct DecodedProjectText {
  std::string text;
  ProjectTextEncoding encoding = ProjectTextEncoding::Windows1252;
};

// The text of a project file: UTF-8, UTF-32 or UTF-16 after the matching byte-order mark (the
// UTF-32 marks tested first), Windows-1252 otherwise. Text without a mark is never taken for
// UTF-8. What a decoder cannot read becomes U+FFFD; it never fails.
DecodedProjectText decode_project_text(std::string_view bytes);

}  // namespace norvex::design::internal::project

namespace norvex::design {

using internal::project::decode_project_text;
using internal::project::DecodedProjectText;
using internal::project::ProjectTextEncoding;

}  // namespace norvex::design
