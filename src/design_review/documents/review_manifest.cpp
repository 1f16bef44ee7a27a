#include "design_review/documents/review_manifest.hpp"

#include "design/json_output/source_key_types.hpp"

namespace norvex::design_review::documents {

namespace {

bool write_status(ReviewObject& entry, const ReviewArtifactStatus& status) {
  if (const auto* written = std::get_if<ArtifactWritten>(&status)) {
    return entry.str("status", "written") && entry.str("file", written->file) &&
           entry.omitted_str("paint_ir", written->paint_ir) && entry.omitted_str("bindings", written->bindings);
  }
  if (const auto* failed = std::get_if<ArtifactFailed>(&status)) {
    return entry.str("status", "failed") && entry.str("reason", failed->reason);
  }
  return entry.str("status", "unavailable") && entry.str("reason", std::get<ArtifactUnavailable>(status).reason);
}

bool write_artifact(ReviewObject& entry, const ReviewArtifact& artifact) {
  return entry.str("kind", review_artifact_kind_name(artifact.kind)) &&
         entry.str("definition_ref", artifact.definition_ref) &&
         (!artifact.instance_path || entry.str_array("instance_path", *artifact.instance_path)) &&
         entry.omitted_str("realized_page_ref", artifact.realized_page_ref) &&
         entry.omitted_str("document_path", artifact.document_path) && write_status(entry, artifact.status);
}

}  // namespace

std::string_view review_artifact_kind_name(ReviewArtifactKind kind) {
  return design::json_output::enum_name(kind, kReviewArtifactKindNames);
}

bool serialize_artifacts(ReviewObject& manifest, std::span<const ReviewArtifact> artifacts) {
  return manifest.array("artifacts", artifacts, [](ReviewArray& array, const ReviewArtifact& artifact) {
    return array.object([&](ReviewObject& entry) { return write_artifact(entry, artifact); });
  });
}

bool serialize_manifest_members(ReviewObject& document, const DesignReviewManifestC0& manifest) {
  return document.str("schema", kReviewManifestSchema) &&
         document.str("status", manifest.complete ? "complete" : "incomplete") && document.str("input", manifest.input) &&
         document.omitted_str("compilation", manifest.compilation) && document.omitted_str("readme", manifest.readme) &&
         serialize_artifacts(document, manifest.artifacts) && document.str_array("issues", manifest.issues);
}

std::expected<std::string, ReviewWriteError> write_review_manifest(const DesignReviewManifestC0& manifest,
                                                                   std::uint64_t max_output_bytes) {
  return write_review_document(max_output_bytes,
                               [&](ReviewObject& document) { return serialize_manifest_members(document, manifest); });
}

}  // namespace norvex::design_review::documents
