/*
 * Checks a caller's contract limits against the defaults and runs the strict JSON check under
 * them, reporting faults as a code, a path and a detail. validate_strict_json checks the limits,
 * writes the bytes to a stream and leaves the verdict to finish_strict_json, which can also close
 * a stream the caller has fed. The limit table drives the comparison, so a limit must be listed
 * there to be checked.
 */
#include "design/budgets.hpp"

#include <array>
#include <cstdint>
#include <new>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/json_strict_stream.hpp"
#include "design/internal/project/limit_table.hpp"
#include "design/internal/project/strict_json_limits.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

// Takes the text name and the member pointer from one token, so the name in an error cannot drift
// from the member compared.
#define NORVEX_LIMIT(name) LimitMember<ContractLimits>{#name, &ContractLimits::name}
constexpr std::array kLimitFields{
    NORVEX_LIMIT(max_input_bytes),      NORVEX_LIMIT(max_output_bytes),       NORVEX_LIMIT(max_recursion_depth),
    NORVEX_LIMIT(max_components),       NORVEX_LIMIT(max_nets),               NORVEX_LIMIT(max_terminals),
    NORVEX_LIMIT(max_endpoints),        NORVEX_LIMIT(max_graphical_links),    NORVEX_LIMIT(max_source_pages),
    NORVEX_LIMIT(max_aliases),          NORVEX_LIMIT(max_hierarchy_paths),    NORVEX_LIMIT(max_hierarchy_levels),
    NORVEX_LIMIT(max_parameter_pairs),  NORVEX_LIMIT(max_json_values),        NORVEX_LIMIT(max_array_elements),
    NORVEX_LIMIT(max_object_members),   NORVEX_LIMIT(max_string_bytes),       NORVEX_LIMIT(max_total_string_bytes),
};
#undef NORVEX_LIMIT
// Stops the build when a limit is added to the struct but not to the table: 18 entries of 8 bytes
// must fill 144 bytes.
static_assert(kLimitFields.size() * sizeof(std::uint64_t) == sizeof(ContractLimits), "every limit has its ceiling");

std::unexpected<SchematicContractError> fault(std::string_view code, std::string_view path, std::string_view detail) {
  return std::unexpected(SchematicContractError::make(code, path, detail));
}

}  // namespace

// Path and detail are copied because callers may pass temporaries, as validate_contract_limits
// does with its formatted path.
SchematicContractError SchematicContractError::make(std::string_view code, std::string_view path,
                                                    std::string_view detail) {
  return SchematicContractError{code, std::string(path), std::string(detail)};
}

std::string SchematicContractError::message() const {
  // In a JSON Pointer the empty path means the whole document, which would leave a gap in the
  // sentence; structured() passes it on as it is.
  return fmt::format("{} at {}: {}", code, path.empty() ? std::string_view("<root>") : std::string_view(path), detail);
}

std::string SchematicContractError::structured() const {
  return core::StructuredForm("SchematicContractError").text("code", code).text("path", path).text("detail", detail).str();
}

// The ceilings are the default member values, so a caller may lower a limit but not raise it. A
// max_nets above its default reads "invalid_limits at /max_nets: limit exceeds default".
ContractResult<ContractLimits> validate_contract_limits(const ContractLimits& limits) {
  static const ContractLimits ceilings{};
  if (const auto* f = first_limit_above_ceiling<ContractLimits>(limits, ceilings, kLimitFields)) {
    return fault("invalid_limits", fmt::format("/{}", f->name), "limit exceeds default");
  }
  return limits;
}

core::StrictJsonLimits strict_json_limits(const ContractLimits& limits) {
  // The values are matched by position, so their order must follow the members of
  // StrictJsonLimits.
  return core::StrictJsonLimits{limits.max_input_bytes,    limits.max_recursion_depth, limits.max_json_values,
                                limits.max_array_elements, limits.max_object_members,  limits.max_string_bytes,
                                limits.max_total_string_bytes};
}

// Call after the last write to the stream. The limits are checked again because a caller may come
// here without validate_strict_json; no fault from finish() means success.
ContractResult<void> finish_strict_json(core::StrictJsonStream& stream, const ContractLimits& limits) {
  auto valid = validate_contract_limits(limits);
  if (!valid) return platform::forward_error(valid);
  auto found = stream.finish();
  if (!found) return {};
  return fault(found->code, found->path, found->detail);
}

ContractResult<void> validate_strict_json(std::string_view bytes, const ContractLimits& limits) {
  auto valid = validate_contract_limits(limits);
  if (!valid) return platform::forward_error(valid);
  core::StrictJsonStream stream(strict_json_limits(*valid));
  // The check holds one token and the open objects' keys; memory refused for them fails the
  // read as it does anywhere else.
  if (!stream.write(bytes)) throw std::bad_alloc();
  return finish_strict_json(stream, *valid);
}

// An empty parent stands for the root, so the result then points to one of its direct members.
std::string json_pointer_child(std::string_view parent, std::string_view name) {
  std::string pointer(parent);
  core::append_json_pointer_segment(pointer, name);
  return pointer;
}

}  // namespace norvex::design::internal::project
