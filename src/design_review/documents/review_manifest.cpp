/*
 * Writes a review manifest by walking its described members: write_review_manifest supplies the
 * size-limited document, and serialize_manifest_members fills it.
 */
#include "design_review/documents/review_manifest.hpp"

#include "design/json_documents.hpp"

namespace norvex::design_review::documents {

// The names are listed in enumerator order, so a new kind needs its name at the matching place.
std::string_view review_artifact_kind_name(ReviewArtifactKind kind) {
  return design::enum_name(kind, kReviewArtifactKindNames);
}

bool serialize_manifest_members(ReviewObject& document, const DesignReviewManifestC1& manifest) {
  return write_record_members(document, manifest);
}

std::expected<std::string, ReviewWriteError> write_review_manifest(const DesignReviewManifestC1& manifest,
                                                                   std::uint64_t max_output_bytes) {
  return write_review_document(max_output_bytes,
                               [&](ReviewObject& document) { return serialize_manifest_members(document, manifest); });
}

}  // namespace norvex::design_review::documents
