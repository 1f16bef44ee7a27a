#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace norvex::sch::schdoc {
struct SchDocument;
}
namespace norvex::design::internal::source {
struct SourceIgnore;
}

namespace norvex::design::internal::logical_hierarchy {

// The text of the document-level parameter `name` (compared ignoring case): a parameter that
// binds to the document's first record. Records set aside are passed over; of several matches
// the last in physical order counts. The view points into the document.
std::optional<std::string_view> find_document_parameter_text(const sch::schdoc::SchDocument& document,
                                                             const source::SourceIgnore& ignore,
                                                             std::string_view name);
// The same for each of `names` at once, in one walk of the document: `found[i]` is the text of
// `names[i]` (the spans are of one length).
void find_document_parameter_texts(const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore,
                                   std::span<const std::string_view> names,
                                   std::span<std::optional<std::string_view>> found);

}  // namespace norvex::design::internal::logical_hierarchy
