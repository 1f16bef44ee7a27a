#pragma once

#include "design/errors.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"

namespace norvex::design::internal::local_aggregate {

// The one definition of a harness type stated by several connectors, in several letter cases
// and entry orders. Only the preferred definitions take part when there are any. Entries
// without a name and repeats within one definition are dropped. When every definition lists
// the same entries in the same order, that order stays and each entry takes its greatest
// spelling; otherwise the entries of all definitions are joined by name (a nested harness
// winning over a plain entry) and sorted by name. The type name and source identity come
// from the definition whose type name is greatest in UTF-16 order, the last of equals.
DesignResult<HarnessDefinition> merge_harness_definition_group(const HarnessDefinitionGroup& group);

}  // namespace norvex::design::internal::local_aggregate
