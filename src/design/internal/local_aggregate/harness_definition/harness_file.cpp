/*
 * Turns the harness definitions drawn in one schematic document into the text of a harness file.
 * The definitions are extracted, grouped, merged to one per group, sorted by type name and written
 * one per line, and a failure at any stage is passed straight to the caller.
 */
#include "design/loaded_sources.hpp"

#include <algorithm>

#include "core/windows_1252.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/internal/local_aggregate/harness_definition/support/merge.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

// A type Bus with a plain entry CLK and an entry DATA of nested type Lane is written as
// Bus=CLK,{DATA:Lane} followed by a carriage return and line feed. A document without definitions
// gives nullopt rather than an empty text.
DesignResult<std::optional<std::string>> analyse_schdoc_harnesses(const sch::schdoc::SchDocument& document) {
  const project::DesignLimits limits;
  auto ignore = source::prepare_source_ignore(document, limits);
  if (!ignore) return platform::forward_error(ignore);
  // The context holds addresses of document and ignore, so both must stay alive until the
  // extraction returns.
  const source::SourceExtractionContext context{{}, &document, &*ignore};
  auto extracted = extract_aggregate_source(context, 0, limits.geometric_candidate_tests);
  if (!extracted) return platform::forward_error(extracted);
  auto groups = group_harness_definitions(extracted->harness_definitions);
  if (!groups) return platform::forward_error(groups);
  std::vector<HarnessDefinition> merged;
  // One slot per group is reserved up front, so the push_back below does not have to allocate.
  if (auto room = reserve_items(merged, groups->size(), kLocalAggregatePhase, "harness_definition_groups"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinitionGroup& group : *groups) {
    auto definition = merge_harness_definition_group(group);
    if (!definition) return platform::forward_error(definition);
    merged.push_back(std::move(*definition));
  }
  if (merged.empty()) return std::nullopt;
  // The sort is stable, so definitions whose names compare equal keep the order of their groups
  // and the output stays repeatable.
  std::stable_sort(merged.begin(), merged.end(), [](const HarnessDefinition& a, const HarnessDefinition& b) {
    return IgnoreCaseLess{}(a.type_name, b.type_name);
  });
  auto text = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<std::string> {
    std::string out;
    for (const HarnessDefinition& definition : merged) {
      // The extra 3 stands for the equals sign and the two characters of the line end.
      site.mark("harness_file_text", out.size() + definition.type_name.size() + 3);
      out.append(definition.type_name);
      out.push_back('=');
      for (std::size_t k = 0; k < definition.entries.size(); ++k) {
        const HarnessDefinitionEntry& entry = definition.entries[k];
        site.mark("harness_file_text", out.size() + entry.name.size() + 3);
        if (k > 0) out.push_back(',');
        // An entry whose nested type is present but empty is written as a plain name, which avoids
        // a form such as {DATA:}.
        if (entry.nested_type && !entry.nested_type->empty()) {
          out.append("{").append(entry.name).append(":").append(*entry.nested_type).append("}");
        } else {
          out.append(entry.name);
        }
      }
      out.append("\r\n");
    }
    return out;
  });
  if (!text) return platform::forward_error(text);
  // Encoding comes last, over the complete text, so the sizes marked above are those of the text
  // before conversion.
  return core::encode_windows_1252(*text);
}

}  // namespace norvex::design::internal::local_aggregate
