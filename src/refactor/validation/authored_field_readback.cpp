/*
 * Compares compiled facts with reviewed edits in two passes. The first files each fact under its
 * place and counts how many share it; the second looks up the place of each edit and compares the
 * value. Both passes resolve documents through one cache, so different spellings of a document
 * meet at the same key. The first failure ends the check.
 */
#include "refactor/validation/authored_field_readback.hpp"

#include <tuple>

#include "refactor/source_field_edits.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor {

namespace {

// One text covers a missing field, a repeated one and a wrong value, so the caller cannot tell
// them apart by message.
constexpr std::string_view kReadbackDiffers = "Compiled authored field readback differs from reviewed intent";

// A field's place: canonical document, object kind, object, owner, field name. Canonical paths
// have no redundant parts, so equal texts are equal paths component by component.
using FieldPlace = std::tuple<std::string, std::string_view, std::string_view, std::string_view, std::string_view>;

// The count tells a unique field from a repeated one; the pointer is to the first fact seen at the
// place and borrows from the caller's span.
struct FoundField {
  std::size_t count = 0;
  const AuthoredFieldFact* fact = nullptr;
};

}  // namespace

platform::IoResult<std::filesystem::path> next_canonical_document_path(const std::filesystem::path& root,
                                                                       std::string_view relative) {
  return platform::canonical_path(root / relative);
}

std::expected<void, RefactorError> verify_authored_field_readback(std::span<const AuthoredFieldFact> facts,
                                                                  const std::filesystem::path& root,
                                                                  const ReviewedFieldIntent& intent) {
  // The facts are indexed once, so each edit is one lookup rather than a scan of every fact.
  std::map<std::string, std::string, std::less<>> resolved;  // document text -> canonical path
  // Caches by the text as written, so each spelling asks the disk once, and two spellings of one
  // file still yield equal canonical texts. Failures are not cached, since the caller returns on
  // the first one.
  const auto resolve = [&](std::string_view relative) -> platform::IoResult<std::string> {
    if (const auto it = resolved.find(relative); it != resolved.end()) return it->second;
    auto path = next_canonical_document_path(root, relative);
    if (!path) return std::unexpected(platform::io_error_at(root / relative, path.error()));
    return resolved.emplace(std::string(relative), path->native()).first->second;
  };
  std::map<FieldPlace, FoundField> found;
  for (const AuthoredFieldFact& fact : facts) {
    auto document = resolve(fact.document_path);
    if (!document) return std::unexpected(RefactorError::from_io_error(document.error()));
    // The key owns its document text but only views the fact's other strings, so the facts must
    // outlive the index.
    FoundField& entry = found[FieldPlace{std::move(*document), fact.record_kind, fact.unique_id, fact.owner_unique_id,
                                         fact.field}];
    if (entry.count++ == 0) entry.fact = &fact;
  }
  for (const auto& [document_text, edits] : intent) {
    auto document = resolve(document_text);
    if (!document) return std::unexpected(RefactorError::from_io_error(document.error()));
    for (const FieldEdit& edit : edits) {
      const auto it = found.find(FieldPlace{*document, edit.object_kind, edit.object_uid, edit.owner_uid, edit.field});
      // The order matters: the fact is read only after the place is known to exist with a count of
      // one. A field reported twice is refused even when both values are right.
      if (it == found.end() || it->second.count != 1 || it->second.fact->raw_value != edit.new_value) {
        return std::unexpected(RefactorError::rejected(kReadbackDiffers));
      }
    }
  }
  return {};
}

}  // namespace norvex::refactor
