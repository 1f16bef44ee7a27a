#pragma once

// The manifest at the root of a review bundle ("norvex_skelder.design_review_manifest.c0"):
// whether the review is complete, its input, the bundle's compilation and README files, one
// entry per planned artifact with its kind, scope, status and files, and the review's issues.
// Written only; the bundle never reads a manifest back.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review::documents {

inline constexpr std::string_view kReviewManifestSchema = "norvex_skelder.design_review_manifest.c0";

enum class ReviewArtifactKind : std::uint8_t {
  SourceDocumentJson,
  Notes,
  PcbRulesAndClasses,
  SchematicGraphics,
  PcbGraphics,
  SystemSchematic,
  SystemAssembly,
};
inline constexpr std::string_view kReviewArtifactKindNames[] = {
    "source_document_json", "notes", "pcb_rules_and_classes", "schematic_graphics",
    "pcb_graphics",         "system_schematic", "system_assembly",
};

// Only schematic graphics carry a Paint IR and a bindings file.
struct ArtifactWritten {
  std::string file;
  std::optional<std::string> paint_ir;
  std::optional<std::string> bindings;
  bool operator==(const ArtifactWritten&) const = default;
};
struct ArtifactFailed {
  std::string reason;
  bool operator==(const ArtifactFailed&) const = default;
};
struct ArtifactUnavailable {
  std::string reason;
  bool operator==(const ArtifactUnavailable&) const = default;
};
using ReviewArtifactStatus = std::variant<ArtifactWritten, ArtifactFailed, ArtifactUnavailable>;

struct ReviewArtifact {
  ReviewArtifactKind kind = ReviewArtifactKind::SourceDocumentJson;
  std::string definition_ref;
  std::optional<std::vector<std::string>> instance_path;  // an empty path names the root occurrence
  std::optional<std::string> realized_page_ref;
  std::optional<std::string> document_path;
  ReviewArtifactStatus status;
  bool operator==(const ReviewArtifact&) const = default;
};

struct DesignReviewManifestC0 {
  bool complete = false;
  std::string input;
  std::optional<std::string> compilation;
  std::optional<std::string> readme;
  std::vector<ReviewArtifact> artifacts;
  std::vector<std::string> issues;
  bool operator==(const DesignReviewManifestC0&) const = default;
};

std::string_view review_artifact_kind_name(ReviewArtifactKind kind);

// The manifest text in a new buffer of `max_output_bytes`, or the buffer's failure. The writer
// checks none of the rules between members; the bundle's validation does.
std::expected<std::string, ReviewWriteError> write_review_manifest(const DesignReviewManifestC0& manifest,
                                                                   std::uint64_t max_output_bytes);
// The manifest's members, from "schema" to "issues", into the open document object.
bool serialize_manifest_members(ReviewObject& document, const DesignReviewManifestC0& manifest);
// The "artifacts" member of the open manifest object.
bool serialize_artifacts(ReviewObject& manifest, std::span<const ReviewArtifact> artifacts);

}  // namespace norvex::design_review::documents
