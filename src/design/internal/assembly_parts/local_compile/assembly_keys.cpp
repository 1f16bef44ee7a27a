/*
 * Makes name keys and charges their cost to the running counters of the link step, so that a limit
 * surfaces as an ordinary error at the call that crosses it.
 */
#include "design/internal/assembly_parts/local_compile/assembly_keys.hpp"

#include "design/internal/naming/name_key.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

DesignResult<std::string> make_charged_name_key(std::string_view name, std::uint64_t ceiling,
                                                std::string_view resource, RunningCount& generated_bytes) {
  auto key = naming::make_name_key(name, ceiling, resource);
  if (!key) return key;
  // The charge is the length of the finished key, not of the name passed in. A key that could not
  // be made costs nothing, and one that breaks the budget is dropped in favour of the error.
  if (auto charged = generated_bytes.add(key->size()); !charged) return platform::forward_error(charged);
  return key;
}

DesignResult<std::string> make_assembly_name_key(std::string_view name, std::uint64_t ceiling,
                                                 std::string_view resource, LinkContext& context) {
  return make_charged_name_key(name, ceiling, resource, context.generated_string_bytes);
}

DesignResult<void> charge_cross_reference(LinkContext& context) { return context.cross_references.charge(); }

}  // namespace norvex::design::internal::assembly_parts::local_compile
