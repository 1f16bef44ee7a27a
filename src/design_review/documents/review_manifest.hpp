#pragma once

// The manifest at the root of a review bundle ("norvex_skelder.design_review_manifest.c1"):
// whether the review is complete, its input, the bundle's compilation and README files, one
// entry per planned artifact with its kind, scope, status and files, and the review's issues.
// A written schematic page also says how many of its objects it draws approximately and which:
// the revision c1 added those two members to its entry (and, in each object's row, the name a
// reader of the page knows the object by). Written only; the bundle never reads a
// manifest back.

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

inline constexpr std::string_view kReviewManifestSchema = "norvex_skelder.design_review_manifest.c1";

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

// One object a written page draws approximately: its record kind, the source key its drawing
// names it by (the key of its group's source in the page's Paint IR), its UniqueID when it has
// one, what a reader of the page knows it by (its designator, net name, sheet symbol name or
// file, as the console names it) and the reason its own appearance was refused.
struct ApproximatedObjectRow {
  std::optional<std::string> kind;        // with the source key, absent for an object without one
  std::optional<std::string> source_key;
  std::optional<std::string> unique_id;
  std::string reason;
  std::optional<std::string> name;  // written before the reason
  bool operator==(const ApproximatedObjectRow&) const = default;
};

// Only schematic graphics carry a Paint IR and a bindings file, and the objects drawn
// approximately (possibly none).
struct ArtifactWritten {
  std::string file;
  std::optional<std::string> paint_ir;
  std::optional<std::string> bindings;
  std::optional<std::vector<ApproximatedObjectRow>> approximations;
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

struct DesignReviewManifestC1 {
  bool complete = false;
  std::string input;
  std::optional<std::string> compilation;
  std::optional<std::string> readme;
  std::vector<ReviewArtifact> artifacts;
  std::vector<std::string> issues;
  bool operator==(const DesignReviewManifestC1&) const = default;
};

// The members of each record in their order. An artifact's status writes the members of the
// form it holds in the artifact's own object; the manifest's status is its completeness as a
// word.
constexpr auto describe(RowOf<ApproximatedObjectRow>) {
  using R = ApproximatedObjectRow;
  return row_fields("ApproximatedObjectRow", omitted("kind", &R::kind), omitted("source_key", &R::source_key),
                    omitted("unique_id", &R::unique_id), omitted("name", &R::name), field("reason", &R::reason));
}
constexpr auto describe(RowOf<ArtifactWritten>) {
  using R = ArtifactWritten;
  return row_fields("ArtifactWritten", constant("status", "written"), field("file", &R::file),
                    omitted("paint_ir", &R::paint_ir), omitted("bindings", &R::bindings),
                    core::json_rows::derived_omitted<R>("approximated_objects",
                                                        [](const R& row) -> std::optional<std::uint64_t> {
                                                          if (!row.approximations) return std::nullopt;
                                                          return row.approximations->size();
                                                        }),
                    omitted("approximations", &R::approximations));
}
constexpr auto describe(RowOf<ArtifactFailed>) {
  return row_fields("ArtifactFailed", constant("status", "failed"), field("reason", &ArtifactFailed::reason));
}
constexpr auto describe(RowOf<ArtifactUnavailable>) {
  return row_fields("ArtifactUnavailable", constant("status", "unavailable"),
                    field("reason", &ArtifactUnavailable::reason));
}

template <class Sink>
bool write_artifact_status(design::JsonObjectOut<Sink>& entry, std::string_view, const ReviewArtifact& artifact) {
  return std::visit([&](const auto& form) { return write_record_members(entry, form); }, artifact.status);
}
template <class Sink>
bool write_manifest_status(design::JsonObjectOut<Sink>& manifest, std::string_view name,
                           const DesignReviewManifestC1& row) {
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
constexpr auto describe(RowOf<DesignReviewManifestC1>) {
  using R = DesignReviewManifestC1;
  return row_fields("DesignReviewManifestC1", constant("schema", kReviewManifestSchema),
                    computed<R>("status", [](auto& o, std::string_view name, const R& row) {
                      return write_manifest_status(o, name, row);
                    }),
                    field("input", &R::input), omitted("compilation", &R::compilation),
                    omitted("readme", &R::readme), field("artifacts", &R::artifacts), field("issues", &R::issues));
}

std::string_view review_artifact_kind_name(ReviewArtifactKind kind);

// The manifest text in a new buffer of `max_output_bytes`, or the buffer's failure. The writer
// checks none of the rules between members; the bundle's validation does.
std::expected<std::string, ReviewWriteError> write_review_manifest(const DesignReviewManifestC1& manifest,
                                                                   std::uint64_t max_output_bytes);
// The manifest's members, from "schema" to "issues", into the open document object.
bool serialize_manifest_members(ReviewObject& document, const DesignReviewManifestC1& manifest);

}  // namespace norvex::design_review::documents
