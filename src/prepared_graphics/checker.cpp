/*
 * Compares a set of paint bindings with the drawing commands they describe and returns where each
 * exactly bound source is used. The scope and digest are compared first, then the drawn groups are
 * indexed by occurrence id, and the bindings are walked against that index. Equal counts, no
 * repeated id on either side and no foreign id together prove a one-to-one match, so dropping one
 * of these checks would let a gap through. The first contradiction ends the check with an error.
 */
#include "prepared_graphics/checker.hpp"

#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::prepared_graphics {

namespace {

using schematic::paint_ir::BeginGroup;
using schematic::paint_ir::PaintGroupKind;

}  // namespace

// Synthetic and root groups, for example, do not claim a source, so a binding for them without one
// is not applicable.
bool group_role_claims_source(PaintGroupKind role) {
  return role == PaintGroupKind::Source || role == PaintGroupKind::DerivedSource ||
         role == PaintGroupKind::TransparentBack;
}

SchematicGraphicsResult<SourceBindingPositions> check_paint_bindings(
    std::span<const schematic::paint_ir::PaintCommand> commands, std::string_view paint_sha256,
    const design::PaintBindingsC0& bindings, const design::PaintBindingScope& expected_scope, const RawSourceMap& sources,
    std::uint64_t max_graphical_links, PaintSourceProofs* proofs) {
  if (bindings.scope != expected_scope || bindings.paint_sha256 != paint_sha256) {
    return std::unexpected(graphics_message_error("paint bindings scope or exact artifact digest mismatch"));
  }

  // One pass over the commands: the drawn occurrences by id. Only asked for ids, never walked.
  std::unordered_map<std::string_view, const BeginGroup*, core::StringHash, std::equal_to<>> actual;
  // The index keys view the id text inside the commands, which must therefore outlive it.
  for (const auto& command : commands) {
    const auto* group = std::get_if<BeginGroup>(&command.kind);
    if (group == nullptr) continue;
    if (!actual.emplace(group->occurrence_id, group).second) {
      return std::unexpected(graphics_message_error("duplicate actual paint occurrence"));
    }
  }
  if (bindings.bindings.size() != actual.size()) {
    return std::unexpected(graphics_message_error("paint bindings do not cover every actual occurrence"));
  }

  // One pass over the bindings.
  SourceBindingPositions positions;
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  std::uint64_t relationships = 0;
  for (std::uint64_t position = 0; position < bindings.bindings.size(); ++position) {
    const design::PaintOccurrenceBinding& binding = bindings.bindings[position];
    if (!seen.insert(binding.occurrence_id).second) {
      return std::unexpected(graphics_message_error("duplicate paint binding occurrence"));
    }
    const auto found = actual.find(binding.occurrence_id);
    if (found == actual.end()) return std::unexpected(graphics_message_error("foreign paint binding occurrence"));
    const BeginGroup& group = *found->second;
    // Without a source in the drawing, the binding must carry no keys and exactly the status that
    // the group's role calls for. Such bindings do not count towards the link limit.
    if (!group.source) {
      const auto expected = group_role_claims_source(group.role) ? design::SourceBindingStatus::Unresolved
                                                                 : design::SourceBindingStatus::NotApplicable;
      if (!binding.source_keys.empty() || binding.source_binding_status != expected) {
        return std::unexpected(graphics_message_error("source-less paint binding has invented source authority"));
      }
      continue;
    }
    auto retained = resolve_paint_source(sources, *group.source, proofs);
    if (!retained) return platform::forward_error(retained);
    // The key stays null unless there is exactly one and it is a schematic key, so two copies of
    // the right key are refused as well.
    const auto* key = binding.source_keys.size() == 1 ? std::get_if<design::SchematicSourceKey>(&binding.source_keys[0])
                                                      : nullptr;
    if (binding.source_binding_status != design::SourceBindingStatus::Exact || key == nullptr ||
        *key != (*retained)->source_key) {
      return std::unexpected(graphics_message_error("paint binding contradicts its exact retained locator"));
    }
    // Counted before the comparison, so a limit of 5 admits five exact bindings and the sixth
    // fails.
    if (relationships < std::numeric_limits<std::uint64_t>::max()) ++relationships;
    if (auto limit = check_graphics_relationships_limit(relationships, max_graphical_links); !limit) {
      return platform::forward_error(limit);
    }
    // The position is an index into the bindings, not into the commands. Since the loop runs
    // upwards, each list comes out ascending.
    positions[group.source->source_key].push_back(position);
  }
  return positions;
}

}  // namespace norvex::prepared_graphics
