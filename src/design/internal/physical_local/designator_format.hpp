#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/project_file.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local {

// The project's net-name annotations by their original name, compared without regard to case;
// of several for one name the last in project order stands. Built once for the stage, so that
// naming a net costs one lookup instead of a walk over every annotation.
class NetNameAnnotationIndex {
 public:
  explicit NetNameAnnotationIndex(std::span<const annotation::AnnotationNetNameOverride> annotations);
  bool empty() const { return last_per_name_.empty(); }
  // The annotation that renames `name`, counting the lookup as one candidate test.
  DesignResult<const annotation::AnnotationNetNameOverride*> find(std::string_view name,
                                                                 CompiledNetBudget& budget) const;

 private:
  std::vector<const annotation::AnnotationNetNameOverride*> last_per_name_;  // sorted, one per name
};

// The project's channel designator format applied to a name as if it were a component
// designator: the room and channel placeholders take the occurrence's values, the component
// ones the name, its prefix and its trailing number. The text is checked against both string
// ceilings but charged to neither; a caller that keeps it charges it.
DesignResult<std::string> format_physical_designator(std::string_view format,
                                                     const physical_hierarchy::RoomDetails& room,
                                                     std::string_view name, std::uint64_t ceiling,
                                                     const CompiledNetBudget& budget);

// The channel format of the options, "$Component" when the project gives none.
std::string_view channel_format_of(const PhysicalLocalOptions& options);

// Whether the occurrence names its nets with their channel: a hierarchical scope, an occurrence
// below the top and a document placed more than once.
bool multi_channel_occurrence(const PhysicalOccurrenceContext& context);

// Whether the sheet number goes on a local name: the switch is on, the occurrence has a number
// and none of the net's visited objects is the naming object's document.
bool appends_sheet_number(const PhysicalOccurrenceContext& context,
                          std::span<const compiled_net::VisitedObject> visited, std::string_view schematic_id);

bool is_blank_name(std::string_view name);

// The full name of the bus prefix of a physical name source, as the occurrence gives it.
DesignResult<std::string> physical_bus_prefix_name(std::span<const compiled_net::VisitedObject> visited,
                                                   const compiled_net::CompiledNameSource& source,
                                                   const PhysicalOccurrenceContext& context, bool keep_name,
                                                   CompiledNetBudget& budget);

}  // namespace norvex::design::internal::physical_local
