#pragma once

#include <string_view>

#include "design/internal/compiled_net/compiled_net.hpp"

namespace norvex::design::internal::compiled_net {

// The charged copies of a naming record and of a harness name candidate, written once for every
// copier of compiled nets. A copier gives `text(target, source, resource)` and `texts(target,
// source, resource)`, charges each text under the resource it is handed and, after its first
// refusal, skips the rest and keeps that refusal; the texts are copied in member order and the
// numbers and flags whole.

// The resources a copier names for the texts of a naming record, one per text member.
struct NameSourceTextResources {
  std::string_view raw;
  std::string_view element_id;
  std::string_view schematic_id;
  std::string_view link_id;
  std::string_view hierarchy_path;
  std::string_view base;
  std::string_view diff;
  std::string_view bus_suffix;
  std::string_view bus_prefix;
  std::string_view pin_designator;
  std::string_view component_uid;
  std::string_view pin_uid;
};

template <class Copy>
void copy_name_source(CompiledNameSource& out, const CompiledNameSource& in, const NameSourceTextResources& resources,
                      Copy& copy) {
  copy.text(out.name_source_raw, in.name_source_raw, resources.raw);
  copy.text(out.name_source_element_id, in.name_source_element_id, resources.element_id);
  copy.text(out.name_source_schematic_id, in.name_source_schematic_id, resources.schematic_id);
  copy.text(out.name_source_link_id, in.name_source_link_id, resources.link_id);
  copy.texts(out.name_source_hierarchy_path, in.name_source_hierarchy_path, resources.hierarchy_path);
  copy.text(out.name_source_base, in.name_source_base, resources.base);
  copy.text(out.name_source_diff, in.name_source_diff, resources.diff);
  copy.text(out.name_source_bus_suffix, in.name_source_bus_suffix, resources.bus_suffix);
  if (in.name_source_bus_prefix) {
    copy.text(out.name_source_bus_prefix.emplace(), *in.name_source_bus_prefix, resources.bus_prefix);
  }
  copy.text(out.name_source_pin_designator, in.name_source_pin_designator, resources.pin_designator);
  copy.text(out.name_source_component_uid, in.name_source_component_uid, resources.component_uid);
  copy.text(out.name_source_pin_uid, in.name_source_pin_uid, resources.pin_uid);
  static_cast<local_scalar::NameSourceFacts&>(out) = in;
}

// The resources a copier names for the texts of a harness name candidate.
struct HarnessCandidateResources {
  std::string_view actual_type;
  std::string_view value;
  std::string_view full_name;
  std::string_view source_value;
  NameSourceTextResources name_source;
  std::string_view path;
};

template <class Copy>
void copy_harness_candidate(HarnessNameCandidate& out, const HarnessNameCandidate& in,
                            const HarnessCandidateResources& resources, Copy& copy) {
  out.bus_member_index = in.bus_member_index;
  copy.text(out.harness_candidate_actual_type, in.harness_candidate_actual_type, resources.actual_type);
  copy.text(out.harness_candidate_value, in.harness_candidate_value, resources.value);
  copy.text(out.harness_candidate_full_name, in.harness_candidate_full_name, resources.full_name);
  copy.text(out.harness_candidate_source_value, in.harness_candidate_source_value, resources.source_value);
  copy_name_source(out.name_source, in.name_source, resources.name_source, copy);
  copy.texts(out.harness_candidate_path, in.harness_candidate_path, resources.path);
  out.carried_value = in.carried_value;
}

}  // namespace norvex::design::internal::compiled_net
