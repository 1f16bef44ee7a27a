#pragma once

// The manifest at the root of a review bundle ("norvex_skelder.design_review_manifest.c0"):
// whether the review is complete, its input, the bundle's compilation and README files, one
// entry per planned artifact with its kind, scope, status and files, and the review's issues.
// Written only; the bundle never reads a manifest back.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design_review/documents/record_members.hpp"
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
constexpr const auto& value_names(RowOf<ReviewArtifactKind>) { return kReviewArtifactKindNames; }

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

// The members of each record in their order. An artifact's status writes the members of the
// form it holds in the artifact's own object; the manifest's status is its completeness as a
// word.
constexpr auto describe(RowOf<ArtifactWritten>) {
  using R = ArtifactWritten;
  return row_fields("ArtifactWritten", constant("status", "written"), field("file", &R::file),
                    omitted("paint_ir", &R::paint_ir), omitted("bindings", &R::bindings));
}
constexpr auto describe(RowOf<ArtifactFailed>) {
  return row_fields("ArtifactFailed", constant("status", "failed"), field("reason", &ArtifactFailed::reason));
}
constexpr auto describe(RowOf<ArtifactUnavailable>) {
  return row_fields("ArtifactUnavailable", constant("status", "unavailable"),
                    field("reason", &ArtifactUnavailable::reason));
}

template <class Sink>
bool write_artifact_status(json_output::JsonObjectOut<Sink>& entry, std::string_view, const ReviewArtifact& artifact) {
  return std::visit([&](const auto& form) { return write_record_members(entry, form); }, artifact.status);
}
template <class Sink>
bool write_manifest_status(json_output::JsonObjectOut<Sink>& manifest, std::string_view name,
                           const DesignReviewManifestC0& row) {
  return manifest.str(name, row.complete ? "complete" : "incomplete");
}

constexpr auto describe(RowOf<ReviewArtifact>) {
  using R = ReviewArtifact;
  return row_fields("ReviewArtifact", field("kind", &R::kind), field("definition_ref", &R::definition_ref),
                    omitted("instance_path", &R::instance_path), omitted("realized_page_ref", &R::realized_page_ref),
                    omitted("document_path", &R::document_path),
                    computed<R>("status", [](auto& o, std::string_view name, const R& row) {
                      return write_artifact_status(o, name, row);
                    }));
}
constexpr auto describe(RowOf<DesignReviewManifestC0>) {
  using R = DesignReviewManifestC0;
  return row_fields("DesignReviewManifestC0", constant("schema", kReviewManifestSchema),
                    computed<R>("status", [](auto& o, std::string_view name, const R& row) {
                      return write_manifest_status(o, name, row);
                    }),
                    field("input", &R::input), omitted("compilation", &R::compilation),
                    omitted("readme", &R::readme), field("artifacts", &R::artifacts), field("issues", &R::issues));
}

std::string_view review_artifact_kind_name(ReviewArtifactKind kind);

// The manifest text in a new buffer of `max_output_bytes`, or the buffer's failure. The writer
// checks none of the rules between members; the bundle's validation does.
std::expected<std::string, ReviewWriteError> write_review_manifest(const DesignReviewManifestC0& manifest,
                                                                   std::uint64_t max_output_bytes);
// The manifest's members, from "schema" to "issues", into the open document object.
bool serialize_manifest_members(ReviewObject& document, const DesignReviewManifestC0& manifest);

}  // namespace norvex::design_review::documents
