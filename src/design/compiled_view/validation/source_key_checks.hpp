#pragma once

// The small checks every row of a compiled view goes through: well-formed source keys, local
// issues and the kind of their keys, net bindings, page references, duplicate authored fields
// and source bindings, and the whole check of one source binding. Each answers success or one
// message (a Relationship error); none changes its input.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/compile_errors/compile_errors.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/id_index.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::compiled_view {

using compile_errors::GraphContractResult;

inline constexpr std::int64_t kMaxJsonSafeOrdinal = 9007199254740991;

GraphContractResult<void> validate_schematic_source_key(const json_output::SchematicSourceKey& key);
GraphContractResult<void> validate_system_source_key(const json_output::SystemSourceKey& key);
GraphContractResult<void> validate_compiled_source_key(const json_output::CompiledSourceKey& key);
GraphContractResult<void> validate_local_issues(std::span<const json_output::LocalIssue> issues);
// The kind of source a definition has, if any.
enum class SourceOwner : std::uint8_t { None, Design, System };
SourceOwner source_owner(const std::optional<json_output::DefinitionSource>& source);

// A design owner takes schematic keys, a system owner system and drawing keys, no owner any.
GraphContractResult<void> check_issue_source_kind(const json_output::CompiledSourceKey& key, SourceOwner owner);

// The reason of a binding that is not exact; none for the exact form.
template <class Binding>
const std::string* non_exact_reason(const Binding& binding) {
  return std::visit(
      [](const auto& form) -> const std::string* {
        if constexpr (requires { form.reason; }) {
          return &form.reason;
        } else {
          return nullptr;
        }
      },
      binding);
}

// check_issue_source_kind for every issue that has a key.
GraphContractResult<void> check_issue_source_kinds(std::span<const json_output::LocalIssue> issues, SourceOwner owner);

// The net of that id in the definition, or "exact net reference unavailable".
GraphContractResult<void> find_exact_net(const compiled_graph::StructuralDefinitionIndex& rows, std::string_view net_ref);
GraphContractResult<void> validate_net_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                               const json_output::NetBinding& binding);

// The pages of a design source with the first position of each page id.
struct PageIndex {
  std::span<const json_output::PageOccurrence> pages;
  FirstIdIndex by_id;
  explicit PageIndex(std::span<const json_output::PageOccurrence> list);
};

// An absent page passes; a present one must be a page of the definition on that document and
// physical document.
GraphContractResult<void> check_page_reference(const PageIndex& pages, std::string_view document_path,
                                               const std::optional<std::string>& page_ref,
                                               std::string_view physical_document_key);

// The key text of an authored field ([source_key, field]) and of a source binding or a field
// context ([source_key, page_ref or null, physical_document_key]).
std::string authored_field_key_text(const json_output::SchematicSourceKey& key, json_output::SourceFieldName field);
std::string binding_key_text(const json_output::SchematicSourceKey& key, const std::optional<std::string>& page_ref,
                             std::string_view physical_document_key);

// The key text of every row, in order, made once for all the checks that look rows up by key.
std::vector<std::string> authored_field_key_texts(std::span<const json_output::AuthoredField> fields);
std::vector<std::string> source_binding_key_texts(std::span<const json_output::SourceBinding> bindings);

// The position of the first field of each key text (views of `keys`), or "duplicate authored
// field" when a key repeats.
GraphContractResult<FirstIdIndex> index_authored_fields(std::span<const std::string> keys);
// "duplicate source binding" when a binding's key text repeats.
GraphContractResult<void> check_duplicate_source_bindings(std::span<const std::string> keys);

// What one design source offers the binding checks: its pages, and the (key, page, physical
// document) of every context of its authored fields that is not removed, as key texts and an
// index of views into them.
struct DesignSourceIndex {
  PageIndex pages;
  std::vector<std::string> live_context_keys;
  FirstIdIndex live_field_contexts;
  explicit DesignSourceIndex(const json_output::DesignSource& source);
  DesignSourceIndex(const DesignSourceIndex&) = delete;
  DesignSourceIndex& operator=(const DesignSourceIndex&) = delete;
};

// `key` is the binding's key text (binding_key_text).
GraphContractResult<void> validate_source_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                                  const DesignSourceIndex& source,
                                                  const json_output::SourceBinding& binding, std::string_view key);

}  // namespace norvex::design::compiled_view
