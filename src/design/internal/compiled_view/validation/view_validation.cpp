#include "design/internal/compiled_view/validation/view_validation.hpp"

#include <array>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include <variant>

#include "core/checked_reserve.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "design/internal/compiled_view/validation/system_source_checks.hpp"
#include "design/internal/id_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

using compile_errors::GraphContractError;
namespace jo = json_output;

GraphContractResult<void> check_collection_limits(const compilation::ValidatedCompiledView& v) {
  std::array<std::uint64_t, 7> counts{};
  for (const jo::CompiledDefinition& d : v.view.definitions) {
    if (!d.source) continue;
    if (const auto* s = std::get_if<jo::SystemSource>(&*d.source)) {
      counts[0] += s->pins.size();
      for (const auto& link : s->links) counts[1] += link.endpoints.size();
      counts[5] += s->modules.size() + s->entries.size() + s->pins.size() + s->connections.size() +
                   s->physical_connections.size() + s->links.size() +
                   (s->drawing_associations ? s->drawing_associations->size() : 0);
      continue;
    }
    const auto& s = std::get<jo::DesignSource>(*d.source);
    counts[2] += s.schematic_graph.pages.size();
    for (const auto& n : s.net_naming) counts[3] += n.aliases.size();
    counts[4] += s.schematic_graph.fields.size();
    counts[5] += s.schematic_graph.source_bindings.size();
    for (const auto& b : s.schematic_graph.source_bindings) counts[5] += b.targets.size();
    for (const auto& f : s.schematic_graph.fields) counts[6] += f.contexts.size();
  }
  const auto& l = v.limits;
  struct Row {
    std::uint64_t limit;
    std::string_view detail;
  };
  const std::array<Row, 7> rows{{{l.max_endpoints, "native pins count exceeds limit"},
                                 {l.max_endpoints, "native link slots count exceeds limit"},
                                 {l.max_source_pages, "source pages count exceeds limit"},
                                 {l.max_aliases, "aliases count exceeds limit"},
                                 {l.max_parameter_pairs, "authored fields count exceeds limit"},
                                 {l.max_graphical_links, "source bindings count exceeds limit"},
                                 {l.max_endpoints, "authored contexts count exceeds limit"}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (counts[i] > rows[i].limit) {
      return std::unexpected(GraphContractError::framing(
          project::SchematicContractError::make("collection_limit", "/definitions", rows[i].detail)));
    }
  }
  return {};
}

bool in_field_family(jo::SourceFieldName field, jo::SchematicObjectKind kind) {
  using K = jo::SchematicObjectKind;
  if (field == jo::SourceFieldName::Name) return kind == K::Port || kind == K::SheetEntry || kind == K::HarnessEntry;
  return kind == K::NetLabel || kind == K::PowerPort;
}

jo::SchematicObjectKind locator_record_kind(const jo::OwnedSourceLocator& locator) {
  return std::visit([](const auto& l) { return l.record_kind; }, locator);
}

// Ids non-empty and each once, found in one walk that stops at the first that is not; each id
// is hashed once and handed with its hash to `each_id`, for the checks of the same rows that
// follow this one.
template <class Rows, class IdOf, class EachId>
bool unique_nonempty(const Rows& rows, IdOf&& id_of, EachId&& each_id) {
  FirstIdIndex seen;
  core::reserve_bounded(seen, rows.size());
  std::size_t position = 0;
  for (const auto& row : rows) {
    const std::string_view id(id_of(row));
    if (id.empty()) return false;
    const std::uint64_t hash = FirstIdIndex::hash_of(id);
    const std::size_t before = seen.size();
    seen.insert(id, position++, hash);
    if (seen.size() == before) return false;
    each_id(id, hash);
  }
  return true;
}

template <class Rows, class IdOf>
bool unique_nonempty(const Rows& rows, IdOf&& id_of) {
  return unique_nonempty(rows, id_of, [](std::string_view, std::uint64_t) {});
}

// Whether `rows` carry, position by position, the ids of `known_rows`.
template <class Rows, class IdOf, class KnownRows>
bool same_ids_in_order(const Rows& rows, IdOf&& id_of, const KnownRows& known_rows) {
  if (rows.size() != known_rows.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::string_view(id_of(rows[i])) != std::string_view(known_rows[i].id)) return false;
  }
  return true;
}

// The ids of `rows` non-empty and each once ("duplicate" otherwise), then each an id of `known`
// ("unavailable" otherwise): the answer of the two checks in turn, from one walk. `known` indexes
// `known_rows`, a checked structural graph's rows, whose ids are non-empty and each once: rows
// carrying those ids in the same order, as a built view's do, pass both checks, found in one walk
// in order over the two lists, without hashing an id or probing the index.
template <class Rows, class IdOf, class KnownRows>
GraphContractResult<void> check_unique_known_ids(const Rows& rows, IdOf&& id_of, const KnownRows& known_rows,
                                                 const FirstIdIndex& known, std::string_view duplicate,
                                                 std::string_view unavailable) {
  if (same_ids_in_order(rows, id_of, known_rows)) return {};
  bool all_known = true;
  const bool unique = unique_nonempty(rows, id_of, [&](std::string_view id, std::uint64_t hash) {
    if (all_known && !known.find(id, hash)) all_known = false;
  });
  if (!unique) return compile_errors::relationship_failure(duplicate);
  if (!all_known) return compile_errors::relationship_failure(unavailable);
  return {};
}

// One walk of the fields checks each and takes the keys both indexes need, while it is in the
// cache: each field's live contexts enter `index`, and the hash of each field's key text is added
// to `field_hashes`; `key` is the scratch every key text of the source is written into.
GraphContractResult<void> check_fields(const compiled_graph::StructuralDefinitionIndex& rows,
                                       const jo::CompiledSchematicGraphB0& graph, DesignSourceIndex& index,
                                       std::vector<std::uint64_t>& field_hashes, KeyTexts& key) {
  for (std::size_t f = 0; f < graph.fields.size(); ++f) {
    const jo::AuthoredField& field = graph.fields[f];
    if (auto r = validate_schematic_source_key(field.source_key); !r) return r;
    if (!in_field_family(field.field, locator_record_kind(field.source_key.locator))) {
      return compile_errors::relationship_failure("wrong Name/Text field family");
    }
    for (const jo::FieldContext& c : field.contexts) {
      if (auto r = find_exact_net(rows, c.net_ref); !r) return r;
      if (auto r = check_page_reference(index.pages, field.source_key.document_path, c.page_ref, c.physical_document_key);
          !r) {
        return r;
      }
    }
    index.add_field_contexts(f, key);
    key.clear();
    add_authored_field_key_text(key, field.source_key, field.field);
    field_hashes.push_back(KeyTextIndex::hash_of(key[0]));
  }
  return {};
}

// Each binding checked over the fields' index, its key written once for its own check and kept
// as its hash alone in `binding_hashes`, in the bindings' order. The text's proof has just read
// the bindings from the first to the last, so they are checked from the last, the likeliest
// still in the cache; every binding is checked, and the refusal of the first one refused is
// the answer, as a walk from the first would give it.
GraphContractResult<void> check_bindings(const compiled_graph::StructuralDefinitionIndex& rows,
                                         const DesignSourceIndex& index, std::span<const jo::SourceBinding> bindings,
                                         std::vector<std::uint64_t>& binding_hashes, KeyTexts& key) {
  binding_hashes.resize(bindings.size());
  GraphContractResult<void> first_refusal;
  for (std::size_t b = bindings.size(); b-- > 0;) {
    const jo::SourceBinding& binding = bindings[b];
    key.clear();
    add_binding_key_text(key, binding.source_key, binding.page_ref, binding.physical_document_key);
    const std::uint64_t hash = KeyTextIndex::hash_of(key[0]);
    if (auto r = validate_source_binding(rows, index, binding, key[0], hash); !r) first_refusal = std::move(r);
    binding_hashes[b] = hash;
  }
  return first_refusal;
}

// The component and terminal rows of the design source of the definition at `position`: each id
// non-empty, once, and a row of the definition.
GraphContractResult<void> check_component_and_terminal_rows(const compilation::ValidatedCompiledView& view,
                                                            std::size_t position, const jo::DesignSource& source) {
  const auto& rows = view.rows(position);
  const compiled_graph::StructuralDefinition& structural = view.structural_graph.graph().definitions[position];
  if (auto r = check_unique_known_ids(
          source.components, [](const auto& c) -> const std::string& { return c.instance_ref; },
          structural.instances, rows.instances, "duplicate component info", "exact instance reference unavailable");
      !r) {
    return r;
  }
  return check_unique_known_ids(
      source.terminals, [](const auto& t) -> const std::string& { return t.terminal_ref; }, structural.terminals,
      rows.terminals, "duplicate terminal info", "exact terminal reference unavailable");
}

// `source_rows` is the answer of check_component_and_terminal_rows, when it was made before.
GraphContractResult<void> validate_design_source(const compilation::ValidatedCompiledView& view,
                                                 std::size_t position, const jo::DesignSource& source,
                                                 const GraphContractResult<void>* source_rows) {
  const auto& rows = view.rows(position);
  const auto& graph = source.schematic_graph;
  // The text's proof has just read the source in its written order, ending with the fields and
  // the bindings, most of a large source's rows: they are checked first, while they are still in
  // the cache, and what each check finds is answered where the order of the rules below puts it.
  // The bindings are checked over the fields' index, so only once every field has passed.
  DesignSourceIndex index(source);
  std::vector<std::uint64_t> field_hashes;
  core::reserve_bounded(field_hashes, graph.fields.size());
  KeyTexts key;
  const GraphContractResult<void> fields_checked = check_fields(rows, graph, index, field_hashes, key);
  std::vector<std::uint64_t> binding_hashes;
  GraphContractResult<void> bindings_checked;
  if (fields_checked) {
    index.index_field_contexts();
    core::reserve_bounded(binding_hashes, graph.source_bindings.size());
    bindings_checked = check_bindings(rows, index, graph.source_bindings, binding_hashes, key);
  }

  if (source_rows != nullptr) {
    if (!*source_rows) return *source_rows;
  } else if (auto r = check_component_and_terminal_rows(view, position, source); !r) {
    return r;
  }
  if (!unique_nonempty(graph.pages, [](const auto& p) -> const std::string& { return p.id; })) {
    return compile_errors::relationship_failure("duplicate page identity");
  }
  // The hash of each naming row's net, for its look-up among the nets further on.
  std::vector<std::uint64_t> naming_hashes;
  core::reserve_bounded(naming_hashes, source.net_naming.size());
  if (!unique_nonempty(source.net_naming, [](const auto& n) -> const std::string& { return n.net_ref; },
                       [&](std::string_view, std::uint64_t hash) { naming_hashes.push_back(hash); })) {
    return compile_errors::relationship_failure("duplicate net naming row");
  }
  if (source.net_naming.size() != view.view.definitions[position].nets.size()) return compile_errors::relationship_failure("missing net naming row");

  if (!fields_checked) return fields_checked;
  auto field_by_key = index_authored_fields(graph.fields, std::move(field_hashes));
  if (!field_by_key) return platform::forward_error(field_by_key);
  for (std::size_t n = 0; n < source.net_naming.size(); ++n) {
    const jo::DesignNetNaming& naming = source.net_naming[n];
    if (auto r = find_exact_net(rows, naming.net_ref, naming_hashes[n]); !r) return r;
    if (const auto* unavailable = std::get_if<jo::UnavailableNamingOrigin>(&naming.origin)) {
      if (unavailable->reason.empty()) return compile_errors::relationship_failure("empty naming origin reason");
      continue;
    }
    const auto& known = std::get<jo::KnownNamingOrigin>(naming.origin);
    if (!known.winning_field) continue;
    if (known.kind != jo::NamingOriginKind::Authored) return compile_errors::relationship_failure("non-authored origin has winning field");
    key.clear();
    add_authored_field_key_text(key, known.winning_field->source_key, known.winning_field->field);
    const auto winner = field_by_key->find(key[0]);
    if (!winner) return compile_errors::relationship_failure("winning field unavailable");
    const auto& contexts = graph.fields[*winner].contexts;
    if (std::none_of(contexts.begin(), contexts.end(), [&](const auto& c) { return c.net_ref == naming.net_ref; })) {
      return compile_errors::relationship_failure("winning field does not contribute to named net");
    }
  }
  if (!bindings_checked) return bindings_checked;
  if (auto r = check_duplicate_source_bindings(graph.source_bindings, std::move(binding_hashes)); !r) return r;
  for (const jo::NamingGap& gap : graph.naming_gaps) {
    if (gap.reason.empty()) return compile_errors::relationship_failure("empty naming gap reason");
    if (gap.net_ref) {
      if (auto r = find_exact_net(rows, *gap.net_ref); !r) return r;
    }
    if (gap.source_key) {
      if (auto r = validate_schematic_source_key(*gap.source_key); !r) return r;
    }
  }
  if (auto r = validate_local_issues(graph.issues); !r) return r;
  if (auto r = check_issue_source_kinds(graph.issues, SourceOwner::Design); !r) return r;
  if (const auto* unavailable = std::get_if<jo::UnavailableCompileContext>(&source.compile_context)) {
    if (unavailable->reason.empty()) return compile_errors::relationship_failure("empty context reason");
  }
  return {};
}

// Page ids of a definition's design source, indexed the first time an issue asks.
using LazyPageIndexes = std::vector<std::optional<FirstIdIndex>>;

GraphContractResult<void> validate_view_issue(const compilation::ValidatedCompiledView& view,
                                              LazyPageIndexes& page_indexes, const jo::QueryIssue& issue) {
  if (issue.reason.empty()) return compile_errors::relationship_failure("empty issue reason");
  if (issue.target) {
    if (auto r = resolve_net_occurrence(view, *issue.target); !r) return platform::forward_error(r);
  }
  if (issue.source) {
    const auto owner = resolve_instance_path(view, issue.source->instance_path);
    if (!owner) return platform::forward_error(owner);
    if (auto r = validate_compiled_source_key(issue.source->source_key); !r) return r;
    const SourceOwner kind = source_owner(view.view.definitions[*owner].source);
    if (kind != SourceOwner::None &&
        std::holds_alternative<jo::SchematicSourceKey>(issue.source->source_key) != (kind == SourceOwner::Design)) {
      return compile_errors::relationship_failure("diagnostic source CAD kind contradicts owning definition");
    }
  }
  if (issue.page_ref) {
    if (!issue.source && !issue.target) return compile_errors::relationship_failure("issue page has no owning occurrence");
    const auto owner =
        resolve_instance_path(view, issue.source ? issue.source->instance_path : issue.target->instance_path);
    if (!owner) return platform::forward_error(owner);
    const auto& source = view.view.definitions[*owner].source;
    const auto* design = source ? std::get_if<jo::DesignSource>(&*source) : nullptr;
    if (!design) return compile_errors::relationship_failure("issue page requires Design source");
    auto& pages = page_indexes[*owner];
    if (!pages) {
      pages.emplace(design->schematic_graph.pages, [](const jo::PageOccurrence& p) -> const std::string& { return p.id; });
    }
    if (!pages->contains(*issue.page_ref)) return compile_errors::relationship_failure("issue page unavailable");
  }
  return {};
}

}  // namespace

namespace {

// The answer made before for the source rows of the definition at `position`, or none where they
// are to be checked now.
const GraphContractResult<void>* source_rows_answer(const SourceRowAnswers* answers, std::size_t position) {
  static const GraphContractResult<void> passed;
  if (answers == nullptr || position > answers->refused_definition) return nullptr;
  return position == answers->refused_definition ? &answers->refusal : &passed;
}

GraphContractResult<void> validate_view(const compilation::ValidatedCompiledView& view,
                                        const SourceRowAnswers* source_rows) {
  if (auto r = check_collection_limits(view); !r) return r;
  for (std::size_t position = 0; position < view.view.definitions.size(); ++position) {
    const auto& source = view.view.definitions[position].source;
    if (!source) continue;
    if (const auto* system = std::get_if<jo::SystemSource>(&*source)) {
      if (auto r = validate_system_source(view, position, *system); !r) return r;
    } else if (auto r = validate_design_source(view, position, std::get<jo::DesignSource>(*source),
                                               source_rows_answer(source_rows, position));
               !r) {
      return r;
    }
  }
  LazyPageIndexes page_indexes(view.view.definitions.size());
  for (const jo::QueryIssue& issue : view.view.issues) {
    if (auto r = validate_view_issue(view, page_indexes, issue); !r) return r;
  }
  return {};
}

}  // namespace

compile_errors::GraphContractResult<void> validate_compiled_view(const compilation::ValidatedCompiledView& view) {
  return validate_view(view, nullptr);
}

SourceRowAnswers check_source_rows(const compilation::ValidatedCompiledView& view) {
  SourceRowAnswers answers;
  for (std::size_t position = 0; position < view.view.definitions.size(); ++position) {
    const auto& source = view.view.definitions[position].source;
    const auto* design = source ? std::get_if<jo::DesignSource>(&*source) : nullptr;
    if (design == nullptr) continue;
    if (auto r = check_component_and_terminal_rows(view, position, *design); !r) {
      answers.refused_definition = position;
      answers.refusal = std::move(r);
      break;
    }
  }
  return answers;
}

compile_errors::GraphContractResult<void> validate_compiled_view(const compilation::ValidatedCompiledView& view,
                                                                 const SourceRowAnswers& source_rows) {
  return validate_view(view, &source_rows);
}

}  // namespace norvex::design::internal::compiled_view
