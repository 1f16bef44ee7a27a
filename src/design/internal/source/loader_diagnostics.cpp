/*
 * Collects the loader's diagnostics, at most one for each pair of code and source identity, and
 * counts the bytes they take. push searches for an earlier entry through a hash index with chains,
 * then builds the message and stores it; finish hands the entries over in the order they were
 * pushed. The two checks at the end walk the loaded sources, push into the same collector and stop
 * at the first push that fails.
 */
#include "design/internal/source/loader_diagnostics.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/running_count.hpp"
#include "core/stable_hash.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/source/source_losses.hpp"
#include "design/internal/source/unnamed_objects.hpp"

namespace norvex::design::internal::source {

namespace {

// The hash of the code, a zero byte and the identity's lower-cased characters, four bytes each.
std::uint64_t key_hash(std::string_view code, std::string_view identity) {
  core::StableHasher hasher;
  hasher.add_bytes(code);
  // The zero marks where the code ends, so "ab" with "c" and "a" with "bc" do not feed the same
  // bytes. Identities that identities_equal treats as equal must hash alike, or push would miss
  // the earlier entry.
  hasher.add(0);
  naming::LowercaseCharCursor cursor(identity);
  while (const auto c = naming::next_lowercase_char(cursor)) hasher.add_little_endian(*c, 4);
  return hasher.value();
}

std::uint64_t saturating_sum(std::initializer_list<std::uint64_t> values) {
  std::uint64_t sum = 0;
  for (std::uint64_t v : values) sum = core::saturating_add(sum, v);
  return sum;
}

}  // namespace

std::string_view loader_message_prefix(std::string_view code) {
  if (code == kUnreadableProjectSchematic) return "design source did not load: ";
  if (code == kUnreferencedSchematicSource) return "design source is not referenced by project: ";
  if (code == kSharedDocumentUniqueId) return "design source repeats the document UniqueID of ";
  if (code == kPartlyReadSchematicSource) return "design source was read in part: ";
  if (code == kPathlessProjectDocument) return "project document names no file: ";
  if (code == kFolderProjectDocument) return "project document names a folder: ";
  if (code == kRepeatedProjectKey) return "project file gives a key twice: ";
  if (tells_unnamed_objects(code)) return "design source has ";
  if (code == kLeftOutSourceObjects) return "design source left out ";
  if (code == kMissingProjectBoard) return "project board document names no file: ";
  // Shared by the three unresolved codes, and the fallback for a code not listed above.
  return "design source did not resolve: ";
}

DesignResult<void> LoaderDiagnostics::push(DiagnosticSeverity severity, std::string_view code,
                                           std::string_view source_identity, LoaderUsage& usage,
                                           std::string_view detail) {
  const std::uint64_t hash = key_hash(code, source_identity);
  if (const auto it = newest_.find(hash); it != newest_.end()) {
    // Walks from the newest entry with this hash back through the older ones. Different keys can
    // share a hash, so code and identity are compared in full. Severity and detail are not: a
    // second push that differs only in those is dropped and still reports success.
    for (std::optional<std::size_t> at = it->second; at; at = previous_[*at]) {
      const DesignDiagnostic& held = entries_[*at];
      if (held.code == code && held.source_id && project::identities_equal(*held.source_id, source_identity)) return {};
    }
  }
  return with_allocation_site(kLoaderPhase, [&](AllocationSite& site) -> DesignResult<void> {
    const std::string_view prefix = loader_message_prefix(code);
    const std::uint64_t message_length = saturating_sum({prefix.size(), detail.size(), source_identity.size()});
    // The identity counts twice, once inside the message and once as source_id. A prefix of 30, no
    // detail, an identity of 20 and a code of 10 give a message of 50 and an entry of 80.
    const std::uint64_t entry_bytes = saturating_sum({message_length, code.size(), source_identity.size()});
    DesignDiagnostic diagnostic;
    diagnostic.severity = severity;
    site.mark("diagnostic_code", code.size());
    diagnostic.code = code;
    site.mark("diagnostic_source_identity", source_identity.size());
    diagnostic.source_id = std::string(source_identity);
    site.mark("diagnostic_bytes", message_length);
    diagnostic.message.reserve(message_length);
    diagnostic.message.append(prefix).append(detail).append(source_identity);

    site.mark("diagnostic_index", entries_.size() + 1);
    // entries_.size() is the position the new entry is about to take, so these steps must precede
    // the push_back. If entry 0 already has this hash and the new one is entry 3, previous_[3]
    // becomes 0 and the index moves on to 3. previous_ and entries_ grow together, one element
    // each.
    const auto [it, inserted] = newest_.try_emplace(hash, entries_.size());
    previous_.push_back(inserted ? std::nullopt : std::optional<std::size_t>(it->second));
    it->second = entries_.size();
    site.mark("diagnostics", entries_.size() + 1);
    entries_.push_back(std::move(diagnostic));
    // bytes_ covers the diagnostics alone, while usage also carries what other loading steps add.
    bytes_ = saturating_sum({bytes_, entry_bytes});
    usage.add(entry_bytes);
    return {};
  });
}

LoaderDiagnostics::Finished LoaderDiagnostics::finish() && { return Finished{std::move(entries_), bytes_}; }

DesignResult<void> push_loader_diagnostic(LoaderDiagnostics& diagnostics, DiagnosticSeverity severity,
                                          std::string_view code, std::string_view source_identity, LoaderUsage& usage) {
  return diagnostics.push(severity, code, source_identity, usage);
}

LoaderDiagnostics::Finished finish_loader_diagnostics(LoaderDiagnostics&& diagnostics) {
  return std::move(diagnostics).finish();
}

DesignResult<void> report_shared_document_ids(const std::vector<std::size_t>& referenced,
                                              const std::vector<LoadedSchematicSource>& sources,
                                              LoaderDiagnostics& diagnostics, LoaderUsage& usage) {
  std::unordered_map<std::string_view, std::size_t> first_with;
  std::unordered_set<std::size_t> seen;
  for (const std::size_t i : referenced) {
    // A position listed twice is looked at once; otherwise a sheet would be reported as sharing
    // the UniqueID with itself. Positions beyond the sources are passed over.
    if (i >= sources.size() || !seen.insert(i).second) continue;
    const auto unique_id = sources[i].document.header.get("UniqueID");
    if (!unique_id || unique_id->empty()) continue;
    // The first holder stays in the map, so a third sheet with the same UniqueID is reported
    // against the first, not the second.
    const auto [first, added] = first_with.emplace(*unique_id, i);
    if (added) continue;
    // Goes between prefix and identity: "design source repeats the document UniqueID of a.SchDoc:
    // b.SchDoc".
    const std::string detail = sources[first->second].source_identity + ": ";
    if (auto ok = diagnostics.push(DiagnosticSeverity::Error, kSharedDocumentUniqueId, sources[i].source_identity,
                                   usage, detail);
        !ok) {
      return ok;
    }
  }
  return {};
}

DesignResult<void> warn_unreferenced_sources(const std::vector<std::size_t>& referenced,
                                             const std::vector<LoadedSchematicSource>& sources,
                                             LoaderDiagnostics& diagnostics, LoaderUsage& usage) {
  const std::unordered_set<std::size_t> named(referenced.begin(), referenced.end());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (named.contains(i)) continue;
    if (auto ok = diagnostics.push(DiagnosticSeverity::Warning, kUnreferencedSchematicSource, sources[i].source_identity,
                                   usage);
        !ok) {
      return ok;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::source
