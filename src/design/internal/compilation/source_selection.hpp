#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "design/json_rows.hpp"
#include "design/loaded_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::compilation {

// The terminal references (when `terminals` is set) or the instance references (otherwise)
// that the bindings of one source object on one page name, in binding and target order. A
// binding takes part when its source key has the same document path and an equal locator and
// its page is the given one; net targets are passed over.
std::vector<std::string_view> binding_target_refs(std::span<const json_output::CompilationSourceBinding> bindings,
                                                  const json_output::SchematicSourceKey& source_key,
                                                  std::string_view physical_document_key, bool terminals);

// The admitted pin records of a document that its native realization treats apart from the
// mapped pins, in physical order: every pin in the exception set, and every pin when the map is
// empty or has no entry for it.
template <class PinMap>
std::vector<std::pair<sch::schdoc::ObjectHandle, const sch::SchRecord*>> next_unmapped_pin(
    const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore, const PinMap& pin_map,
    const source::HandleSet& exceptions);

std::vector<std::pair<sch::schdoc::ObjectHandle, const sch::SchRecord*>> unmapped_pins_by(
    const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore,
    const std::function<bool(const sch::schdoc::ObjectHandle&)>& mapped);

template <class PinMap>
std::vector<std::pair<sch::schdoc::ObjectHandle, const sch::SchRecord*>> next_unmapped_pin(
    const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore, const PinMap& pin_map,
    const source::HandleSet& exceptions) {
  return unmapped_pins_by(document, ignore, [&](const sch::schdoc::ObjectHandle& handle) {
    return !exceptions.contains(handle) && !pin_map.empty() && pin_map.contains(handle);
  });
}

}  // namespace norvex::design::internal::compilation
