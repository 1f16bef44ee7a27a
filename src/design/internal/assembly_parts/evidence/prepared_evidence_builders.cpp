#include "design/internal/assembly_parts/evidence/prepared_evidence_builders.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::evidence {

namespace {

constexpr std::string_view kEvidencePhase = "compiler_assembly";

GeneratedTexts evidence_texts(PreparedSourceEvidence& evidence, const project::DesignLimits& limits) {
  return GeneratedTexts{evidence.retained_string_count, limits.generated_string_bytes,
                        limits.total_generated_string_bytes, {kEvidencePhase, "total_generated_string_bytes"}};
}

DesignResult<std::string> charged_key(std::string_view key, PreparedSourceEvidence& evidence,
                                      const project::DesignLimits& limits, std::string_view resource) {
  return evidence_texts(evidence, limits).copy(key, resource);
}

// A body's key as a shared text: `held` itself when it reads the same, else a copy of its own.
// Either way the key is charged as the copy it stands for, so that the bodies count the bytes
// of every key they carry.
DesignResult<core::SharedText> charged_shared_key(std::string_view key, const core::SharedText& held,
                                            PreparedSourceEvidence& evidence, const project::DesignLimits& limits,
                                            std::string_view resource) {
  if (held == key) {
    if (auto charged = evidence_texts(evidence, limits).charge(key.size()); !charged) {
      return platform::forward_error(charged);
    }
    return held;
  }
  auto copy = charged_key(key, evidence, limits, resource);
  if (!copy) return platform::forward_error(copy);
  core::SharedText shared;
  if (!platform::try_allocating([&] { shared = core::SharedText(std::move(*copy)); })) {
    return std::unexpected(allocation_failed(kEvidencePhase, resource, key.size()));
  }
  return shared;
}

}  // namespace

DesignResult<void> prepare_component_bodies(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence) {
  const auto& rows = input.components.collapsed_component_rows;
  // One body per placed part, up to the ceiling: the list is made once at that length, since the
  // evidence stands to the end of the compile and room left by doubling would stand with it. When
  // that room is refused the list grows body by body, as its own checks ask.
  std::uint64_t bodies = 0;
  for (const components_parts::CollapsedComponentPinRow& pin_row : input.components.collapsed_component_pin_rows) {
    bodies += pin_row.sources.size();
  }
  (void)platform::try_reserve(evidence.prepared_component_bodies,
                              evidence.prepared_component_bodies.size() +
                                  std::min<std::uint64_t>(bodies, input.limits.component_body_evidence));
  const PreparedComponentBody first;  // what the first body is compared with: no key
  for (const components_parts::CollapsedComponentPinRow& pin_row : input.components.collapsed_component_pin_rows) {
    for (const components_parts::ComponentSourceRef& body : pin_row.sources) {
      const local_scalar::LocalComponent& part = input.sheet_inputs.at(body.logical_document_index)
                                                     .local_scalar_source.components.at(body.component_index);
      if (part.source_object_id == 0) {
        return std::unexpected(invariant_failed(kEvidencePhase, "component source ordinal unavailable"));
      }
      if (evidence.prepared_component_bodies.size() >= input.limits.component_body_evidence) {
        return std::unexpected(limit_exceeded(kEvidencePhase, "component_body_evidence",
                                              evidence.prepared_component_bodies.size() + 1,
                                              input.limits.component_body_evidence));
      }
      // The bodies of one component follow each other, and so, mostly, do those of one
      // document: each key is shared with the body before when it reads the same.
      const PreparedComponentBody& last =
          evidence.prepared_component_bodies.empty() ? first : evidence.prepared_component_bodies.back();
      PreparedComponentBody row;
      auto component = charged_shared_key(rows.at(pin_row.collapsed_row).component_id, last.prepared_component_key,
                                          evidence, input.limits, "prepared_component_key");
      if (!component) return platform::forward_error(component);
      auto physical = charged_shared_key(body.physical_document_id, body.physical_document_id, evidence,
                                         input.limits, "prepared_physical_key");
      if (!physical) return platform::forward_error(physical);
      auto logical = charged_shared_key(input.logical.documents.at(body.logical_document_index).logical_document_id,
                                        last.prepared_logical_key, evidence, input.limits, "prepared_logical_key");
      if (!logical) return platform::forward_error(logical);
      row.prepared_component_key = std::move(*component);
      row.prepared_physical_key = std::move(*physical);
      row.prepared_logical_key = std::move(*logical);
      row.component_source_ordinal = part.source_object_id;
      if (auto pushed = push_item(evidence.prepared_component_bodies, std::move(row), kEvidencePhase,
                                  "prepared_component_bodies");
          !pushed) {
        return pushed;
      }
    }
  }
  return {};
}

DesignResult<void> prepare_active_source_pins(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence) {
  // The pins of every document in document order; within a document by pin ordinal, where a pin
  // listed twice keeps its last record.
  std::vector<ActiveSourcePins::Row> rows;
  std::uint64_t listed = 0;
  for (const sources::SheetInput& sheet : input.sheet_inputs) listed += sheet.local_scalar_source.pins.size();
  (void)platform::try_reserve(rows, listed);
  const auto by_pin = [](const ActiveSourcePins::Row& a, const ActiveSourcePins::Row& b) { return a.pin < b.pin; };
  for (std::uint64_t d = 0; d < input.sheet_inputs.size(); ++d) {
    const local_scalar::LocalScalarSources& source = input.sheet_inputs[d].local_scalar_source;
    if (source.pins.size() != source.pin_source_handles.size()) {
      return std::unexpected(invariant_failed(kEvidencePhase, "active source pin handles misaligned"));
    }
    const std::size_t start = rows.size();
    for (std::size_t i = 0; i < source.pins.size(); ++i) {
      if (!platform::try_allocating(
              [&] { rows.push_back({d, source.pins[i].source_object_id, source.pin_source_handles[i]}); })) {
        return std::unexpected(allocation_failed(kEvidencePhase, "active_source_pins", 1));
      }
    }
    const auto first = rows.begin() + static_cast<std::ptrdiff_t>(start);
    if (!std::is_sorted(first, rows.end(), by_pin)) std::stable_sort(first, rows.end(), by_pin);
    auto kept = first;
    for (auto run = first; run != rows.end();) {
      auto next = run + 1;
      while (next != rows.end() && next->pin == run->pin) ++next;
      *kept++ = *(next - 1);
      run = next;
    }
    rows.erase(kept, rows.end());
    // A pin beyond the ceiling fails as the list reaches it, after the documents before.
    if (rows.size() > input.limits.endpoints) {
      return std::unexpected(
          limit_exceeded(kEvidencePhase, "endpoints", input.limits.endpoints + 1, input.limits.endpoints));
    }
  }
  evidence.active_source_pins = ActiveSourcePins::from_ordered(std::move(rows));
  return {};
}

DesignResult<void> prepare_repeat_keys(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence) {
  for (const physical_hierarchy::PhysicalDocument& document : input.physical.rows.documents) {
    // A channel of a repeated sheet symbol carries its member's number, the raw repeat value.
    const std::optional<std::int64_t> value = document.channel_value;
    auto key = charged_key(document.id, evidence, input.limits, "prepared_repeat_key");
    if (!key) return platform::forward_error(key);
    if (!platform::try_allocating([&] {
      evidence.prepared_repeat_keys.insert_or_assign(std::move(*key), value);
    })) {
      return std::unexpected(allocation_failed(kEvidencePhase, "prepared_repeat_keys", 1));
    }
  }
  return {};
}

DesignResult<void> prepare_channel_indices(const PreparedEvidenceInput& input, PreparedSourceEvidence& evidence) {
  const physical_hierarchy::PhysicalHierarchy& physical = input.physical;
  for (const physical_hierarchy::PhysicalDocument& document : physical.rows.documents) {
    // A document's row carries the ordinal of the occurrence it was projected from; the
    // occurrence knows the entry, and so the sheet symbol and member, that placed it.
    if (document.ordinal >= physical.occurrences.size()) continue;
    const physical_hierarchy::PhysicalOccurrenceRow& occurrence = physical.occurrences[document.ordinal];
    if (occurrence.ordinal != document.ordinal || !occurrence.entry || *occurrence.entry >= physical.entries.size()) {
      continue;
    }
    const physical_hierarchy::HierarchyEntry& entry = physical.entries[*occurrence.entry];
    std::optional<std::int64_t> index;
    if (entry.channel_ordinal >= 0) index = entry.channel_ordinal;
    auto key = try_copy_string(document.id, kEvidencePhase, "channel_index_key");
    if (!key) return platform::forward_error(key);
    if (!platform::try_allocating([&] {
      evidence.channel_indices.insert_or_assign(std::move(*key), index);
    })) {
      return std::unexpected(allocation_failed(kEvidencePhase, "channel_indices", 1));
    }
  }
  return {};
}

}  // namespace norvex::design::internal::assembly_parts::evidence
