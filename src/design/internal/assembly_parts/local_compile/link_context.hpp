#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

// The linking caches and counters of one local compile run: which sheet entries of a document
// link it to its child documents is answered from indexes built once per run, and every key
// and lookup of the linking is charged to the counters here.

inline constexpr std::string_view kAssemblyPhase = "compiler_assembly";

using NameKeySet = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

struct LinkContext {
  explicit LinkContext(const project::DesignLimits& limits = {});

  // The port name keys of each child document reference (as written on its sheet symbol),
  // bus members expanded, cached once per reference.
  std::unordered_map<std::string, NameKeySet, core::StringHash, std::equal_to<>> linked_child_port_cache;
  // Document index by document identity key, and the sheet symbols each owner document holds,
  // both built by the first operation that needs them.
  std::optional<std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>>> linked_document_index;
  std::optional<std::unordered_map<std::string, std::vector<std::uint64_t>, core::StringHash, std::equal_to<>>>
      linked_symbol_owner_index;
  // Bus member expansions made while caching child ports.
  RunningCount bus_member_expansions;
  // One per cross reference, within total_cross_references.
  RunningCount cross_references;
  // The bytes of every linking key, within total_generated_string_bytes.
  RunningCount generated_string_bytes;
};
// The same context under the name the compiled-net stages use for it.
using CompileAssemblyContext = LinkContext;

}  // namespace norvex::design::internal::assembly_parts::local_compile
