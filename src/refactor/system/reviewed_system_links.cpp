/*
 * Copies recorded link explanations, rewrites the document and project paths in the copies to
 * canonical form, and files each copy under the text of its rewritten source. The first path that
 * cannot be made canonical, source of another kind or repeated key ends the build with an error,
 * and no partial map is returned.
 */
#include "refactor/system/reviewed_system_links.hpp"

#include <utility>
#include <variant>

#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/path_rules.hpp"
#include "review_documents/compact_texts.hpp"

namespace norvex::refactor::system {


namespace {

std::expected<std::string, RefactorError> canonical_text(std::string_view recorded) {
  auto path = canonicalize_recorded_path(recorded);
  if (!path) return platform::forward_error(path);
  return core::utf8_lossy(path->native());
}

}  // namespace

std::expected<void, RefactorError> normalize_system_link_source(design::SourceOccurrence& source) {
  auto* key = std::get_if<design::SystemSourceKey>(&source.source_key);
  if (key == nullptr) return refusal(kLinkNotSystemSource);
  // The new text is kept aside until it is known to be good, so a failed path leaves the key
  // untouched.
  auto document = canonical_text(key->document_path);
  if (!document) return platform::forward_error(document);
  key->document_path = std::move(*document);
  return {};
}

std::expected<ReviewedSystemLinkMap, RefactorError> build_reviewed_system_link_map(std::span<const design::LinkExplanation> links) {
  ReviewedSystemLinkMap map;
  for (const design::LinkExplanation& link : links) {
    design::LinkExplanation normal = link;  // the rows are values: the copy is deep
    if (auto done = normalize_system_link_source(normal.source); !done) return platform::forward_error(done);
    if (auto done = normalize_system_link_source(normal.connection_source); !done) return platform::forward_error(done);
    for (design::ExplainedLinkEndpoint& endpoint : normal.endpoints) {
      auto* present = std::get_if<design::PresentEndpointExplanation>(&endpoint);
      if (present == nullptr) continue;  // the other forms stay as recorded
      if (auto done = normalize_system_link_source(present->endpoint.source); !done) return platform::forward_error(done);
      // A present endpoint may have no child net, in which case there is no project path to
      // rewrite.
      if (present->endpoint.child_net) {
        auto project = canonical_text(present->endpoint.child_net->project_path);
        if (!project) return platform::forward_error(project);
        present->endpoint.child_net->project_path = std::move(*project);
      }
    }
    // The key is taken after normalisation, so two spellings of one document meet in the same key,
    // and before the link is moved into the map on the next line.
    std::string key = review_documents::link_source_text(normal.source);
    if (!map.emplace(std::move(key), std::move(normal)).second) return refusal(kDuplicateReviewedLink);
  }
  return map;
}

}  // namespace norvex::refactor::system
