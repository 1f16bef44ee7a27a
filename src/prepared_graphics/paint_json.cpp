/*
 * Turns a drawn page into its two JSON texts and builds the bindings that tie each paint group to
 * its source. The bindings are gathered in one pass over the commands, stopping at the first
 * error. Both renderers share one routine that writes under the output limit and then reads the
 * text back strictly, so a text is returned only after passing both steps.
 */
#include "prepared_graphics/paint_json.hpp"

#include <functional>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/seeded_hash.hpp"
#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"
#include "prepared_graphics/checker.hpp"
#include "prepared_graphics/paint_command.hpp"

namespace norvex::prepared_graphics {

namespace {

using schematic::paint_ir::BeginGroup;

// Writes under the output byte limit and reads the text back strictly; the partly written
// buffer of a failure is dropped.
template <class Value>
SchematicGraphicsResult<std::string> render_strict(const Value& value, const design::ContractLimits& limits,
                                                   std::uint64_t expected_bytes = 0) {
  design::LimitedJsonBuffer buffer(limits.max_output_bytes);
  // Zero means that no estimate was given, and the buffer then grows as it is written. The
  // estimate affects only the room made ahead, not the byte limit.
  if (expected_bytes != 0) buffer.make_room(paint_text_room(expected_bytes));
  if (!design::write_json(buffer, value)) {
    return std::unexpected(SchematicGraphicsError{
        SchematicGraphicsError::Contract{design::limited_write_failure(buffer, "output_too_large")}});
  }
  if (auto strict = design::validate_strict_json(buffer.bytes(), limits); !strict) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Framing{std::move(strict.error())}});
  }
  // The room past the text, made ahead or left by doubling, was never written, so the page holds
  // no memory for it; copying the text to its own length would write the whole text again.
  return buffer.take();
}

}  // namespace

// Gives one binding for each begin-group command, in command order, and none for other commands. A
// failure returns the error alone, without the bindings gathered so far.
SchematicGraphicsResult<design::PaintBindingsC0> build_paint_bindings(
    std::span<const schematic::paint_ir::PaintCommand> commands, std::string_view paint_sha256, design::PaintBindingScope scope,
    const RawSourceMap& sources, std::uint64_t max_graphical_links, std::uint64_t max_string_bytes,
    PaintSourceProofs* proofs) {
  design::PaintBindingsC0 out;
  // Holds views into the commands' own strings, which therefore must stay unchanged during the
  // loop.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  for (const auto& command : commands) {
    const auto* group = std::get_if<BeginGroup>(&command.kind);
    if (group == nullptr) continue;
    // Tested before adding: with a limit of 2, the third group fails.
    if (out.bindings.size() >= max_graphical_links) return std::unexpected(graphics_relationships_limit_error());
    if (auto limit = check_graphics_text_limit(group->occurrence_id.size(), max_string_bytes); !limit) {
      return platform::forward_error(limit);
    }
    if (group->occurrence_id.empty() || !seen.insert(group->occurrence_id).second) {
      return std::unexpected(graphics_message_error("duplicate or empty paint occurrence ID"));
    }
    design::PaintOccurrenceBinding binding;
    binding.occurrence_id = group->occurrence_id;
    if (group->source) {
      // A group that names a source must resolve, or the whole build fails; unresolved status is
      // only for a group whose role claims a source but which carries none.
      auto retained = resolve_paint_source(sources, *group->source, proofs);
      if (!retained) return platform::forward_error(retained);
      binding.source_binding_status = design::SourceBindingStatus::Exact;
      binding.source_keys.emplace_back((*retained)->source_key);
    } else if (group_role_claims_source(group->role)) {
      binding.source_binding_status = design::SourceBindingStatus::Unresolved;
      binding.issues.push_back(design::LocalIssue{std::nullopt, std::string(kNoExactSourceReason)});
    } else {
      binding.source_binding_status = design::SourceBindingStatus::NotApplicable;
    }
    out.bindings.push_back(std::move(binding));
  }
  out.paint_sha256 = std::string(paint_sha256);
  out.scope = std::move(scope);
  return out;
}

std::uint64_t paint_text_room(std::uint64_t counted) {
  // For a count of 3200 the room is 3200 + 100 + 4096 = 7396. The test keeps the sum from
  // wrapping: counted / 32 is at most counted, so below the threshold the total fits in 64 bits,
  // and above it the largest value is returned.
  return counted > (UINT64_MAX - 4096) / 2 ? UINT64_MAX : counted + counted / 32 + 4096;
}

SchematicGraphicsResult<std::string> render_paint_bindings_c0_json(const design::PaintBindingsC0& bindings,
                                                                   const design::ContractLimits& limits) {
  return render_strict(bindings, limits);
}

SchematicGraphicsResult<std::string> render_schematic_paint_ir_json(const schematic::paint_ir::PaintIrDocument& document,
                                                                    const design::ContractLimits& limits,
                                                                    std::uint64_t expected_bytes) {
  return render_strict(document, limits, expected_bytes);
}

}  // namespace norvex::prepared_graphics
