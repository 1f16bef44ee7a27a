#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local {

// The name a logical net has in one physical occurrence: automatic pin-based names are rebuilt
// with the component's designator there, names of sheets placed several times in a
// hierarchical design take the channel designator format, and local names may take the sheet
// number. A generated string.
DesignResult<std::string> physical_net_name(const compiled_net::CompiledNet& net, std::string_view logical_name,
                                            const compiled_net::CompiledNameSource* source,
                                            const PhysicalOccurrenceContext& context, bool keep_name,
                                            CompiledNetBudget& budget);

struct PhysicalNetNaming {
  std::string net_name;
  std::optional<std::string> original_name;
  std::optional<std::string> override_name;
};

// The project's net-name annotation for the name, when one renames it: the override becomes the
// name and the name the original. Otherwise the name stays and the logical net's original and
// override names are copied.
DesignResult<PhysicalNetNaming> apply_net_name_annotations(const compiled_net::CompiledNet& net, std::string name,
                                                           const PhysicalOccurrenceContext& context,
                                                           CompiledNetBudget& budget);

}  // namespace norvex::design::internal::physical_local
