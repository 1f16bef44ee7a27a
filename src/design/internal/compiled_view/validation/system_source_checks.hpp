#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_view {

// The compact JSON text of a system key, equal for two keys exactly when their document,
// object kind and owner path are.
std::string system_key_text(const json_output::SystemSourceKey& key);

// The module owning a pin: the first, in list order, on the pin's document whose owner path
// is a prefix of the pin's. Modules are indexed by document and whole owner path, so each
// prefix of the pin's path is one look-up.
class ModuleOwners {
 public:
  explicit ModuleOwners(const std::vector<json_output::SystemModule>& modules);
  const json_output::SystemModule* find(const json_output::SystemSourceKey& pin) const;

 private:
  const std::vector<json_output::SystemModule>& modules_;
  FirstTextIndex by_path_;
};

// The keys of every module, entry, pin, connection, physical connection and link, in that order.
std::vector<const json_output::SystemSourceKey*> collect_system_source_keys(const json_output::SystemSource& source);

// The checks of one system definition of an admitted view (the definition at that position):
// unique well-formed keys, the right object kind in each list, owners in the same document at
// the right depth, bindings naming real instances, terminals and nets, and links whose ends
// agree on one system net.
compile_errors::GraphContractResult<void> validate_system_source(const compilation::ValidatedCompiledView& view,
                                                                 std::size_t definition,
                                                                 const json_output::SystemSource& source);

}  // namespace norvex::design::internal::compiled_view
