/*
 * Judges whether the parts of a compilation agree with one another. The collection totals come
 * first and need no index; their verdict is handed to the main check, which stops on a failure
 * before it builds anything. It then makes one source index per definition and one lookup index
 * over the whole, checks the definitions by position, and ends with the compilation's own issues.
 * Within a definition the realized schematic comes last, because it relies on references that the
 * earlier checks have resolved.
 */
#include "design/internal/compilation/compilation_invariants.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "core/checked_arithmetic.hpp"
#include "core/overloaded.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "design/internal/id_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using compile_errors::relationship_failure;

// Totals that cannot be represented saturate, and so never pass a ceiling.
struct Total {
  std::uint64_t value = 0;
  void add(std::uint64_t n) { core::add_saturating(value, n); }
};

}  // namespace

// Sums run over all definitions together, not over each alone: two definitions with 60 pages each
// fail a page limit of 100. The comparison waits until the whole walk is done.
GraphContractResult<void> check_collection_totals(const CompilationC0& c, const project::ContractLimits& l) {
  Total pages, bodies, contacts, islands, links, parameters, aliases;
  for (const jo::CompilationDefinition& d : c.definitions) {
    if (d.schematic) {
      pages.add(d.schematic->pages.size());
      bodies.add(d.schematic->bodies.size());
      contacts.add(d.schematic->contacts.size());
      islands.add(d.schematic->local_islands.size());
      links.add(d.schematic->hierarchy_links.size());
      // Parameters share one total, fed by drawn bodies, the project, instance components,
      // variants and their changes, board placements and admission issues. A new carrier of
      // parameters must be added to this walk to be counted.
      for (const auto& b : d.schematic->bodies) parameters.add(b.authored.parameters.size());
      for (const auto& i : d.schematic->local_islands) aliases.add(i.aliases.size());
    }
    if (d.project) parameters.add(d.project->parameters.size());
    for (const auto& i : d.instances) {
      if (i.component) parameters.add(i.component->base.parameters.size());
    }
    for (const auto& v : d.variants) {
      parameters.add(v.parameters.size());
      for (const auto& change : v.changes) {
        if (change.parameters) parameters.add(change.parameters->size());
      }
    }
    for (const auto& board : d.boards) {
      if (const auto* available = std::get_if<jo::AvailableBoard>(&board)) {
        for (const auto& p : available->placements) parameters.add(p.parameters.size());
      }
    }
    for (const auto& issue : d.issues) {
      if (const auto* admission = std::get_if<jo::ComponentAdmissionIssue>(&issue)) {
        parameters.add(admission->known_component.base.parameters.size());
      }
    }
    for (const auto& n : d.nets) {
      if (n.naming) aliases.add(n.naming->aliases.size());
    }
  }
  // Bodies are held to the component ceiling, contacts to the terminal ceiling and local islands
  // to the net ceiling. A total equal to its ceiling passes. The failure is the same for each
  // pair, so their order does not show in the answer.
  const std::pair<std::uint64_t, std::uint64_t> checks[] = {
      {pages.value, l.max_source_pages},   {bodies.value, l.max_components},      {contacts.value, l.max_terminals},
      {islands.value, l.max_nets},         {links.value, l.max_graphical_links}, {parameters.value, l.max_parameter_pairs},
      {aliases.value, l.max_aliases}};
  for (const auto& [total, ceiling] : checks) {
    if (total > ceiling) {
      return compile_errors::collection_limit_failure("/definitions", "compilation collection exceeds limit");
    }
  }
  return {};
}

namespace {

// A number made in memory may hold any double; integers are always finite.
bool finite(const core::JsonNumber& n) {
  // The kind is tested first, so the float value is read only from a number that holds one.
  return n.kind() != core::JsonNumber::Kind::Float || std::isfinite(n.float_value());
}

// Goes through the names of all variants before the contents of one, so a duplicate name in the
// last variant is reported ahead of a bad change in the first.
GraphContractResult<void> check_variants(const IndexedDefinition& d) {
  SeenTexts names;
  for (const auto& v : d.definition.variants) {
    if (v.name.empty() || !names.insert(v.name)) return relationship_failure("empty or duplicate variant name");
  }
  for (const auto& v : d.definition.variants) {
    if (auto r = check_local_issues(d.definition.system, v.issues); !r) return r;
    // Made afresh for each variant: two variants may change the same instance, but one variant may
    // not change it twice.
    SeenTexts targets;
    for (const auto& change : v.changes) {
      if (change.instance_ref.empty() || !targets.insert(change.instance_ref)) {
        return relationship_failure("duplicate variant target");
      }
    }
    for (const auto& change : v.changes) {
      auto instance = find_physical_instance(d, change.instance_ref);
      if (!instance) return platform::forward_error(instance);
      // The instance check in check_definition demands component facts only under a Design source,
      // so this one still catches a physical target without them in a definition that has no
      // source.
      if (!(*instance)->component) return relationship_failure("variant target lacks base component facts");
    }
  }
  if (d.definition.selected_variant) {
    const auto& variants = d.definition.variants;
    // An absent selection passes. A present one must equal the name of a listed variant, so with
    // no variants listed it fails whatever it says.
    if (std::none_of(variants.begin(), variants.end(), [&](const auto& v) { return v.name == *d.definition.selected_variant; })) {
      return relationship_failure("unknown selected variant");
    }
  }
  return {};
}

// Available and unavailable boards feed one set of paths, so a document listed once in each form
// is a duplicate.
GraphContractResult<void> check_boards(const IndexedDefinition& d) {
  SeenTexts paths;
  for (const auto& board : d.definition.boards) {
    const std::string* path = nullptr;
    if (const auto* available = std::get_if<jo::AvailableBoard>(&board)) {
      if (auto r = check_local_issues(d.definition.system, available->issues); !r) return r;
      for (const auto& p : available->placements) {
        // Only an exact binding is looked up among the instances; the other kinds need just a
        // reason, so a placement may stay unbound.
        if (auto r = check_instance_binding(d, p.instance_binding); !r) return r;
        if (!finite(p.center_x) || !finite(p.center_y) || !finite(p.rotation)) {
          return relationship_failure("non-finite board coordinate");
        }
      }
      if (available->document_path.empty()) return relationship_failure("empty board document path");
      path = &available->document_path;
    } else {
      const auto& unavailable = std::get<jo::UnavailableBoard>(board);
      if (unavailable.reason.empty()) return relationship_failure("empty unavailable board reason");
      if (unavailable.document_path.empty()) return relationship_failure("empty board document path");
      path = &unavailable.document_path;
    }
    if (!paths.insert(*path)) return relationship_failure("duplicate board document path");
  }
  return {};
}

// An exact admission claim: the source key of a body and the physical context it is claimed
// on, keys equal as their texts are. The keys point into the issues' bodies.
struct ExactClaim {
  // Not null in the set below, because evidence without an exact key is skipped before a claim is
  // made.
  const jo::SchematicSourceKey* key = nullptr;
  std::string_view physical_document_key;
};
// Has to agree with ExactClaimEqual: claims equal there must hash alike here. Both therefore read
// the same two parts, the source key and the context text, and a part added to one must be added
// to the other.
struct ExactClaimHash {
  std::size_t operator()(const ExactClaim& claim) const {
    const std::uint64_t words[2] = {SourceKeyHash{}(claim.key), core::hash_bytes(claim.physical_document_key)};
    return static_cast<std::size_t>(core::spread_hash(core::hash_words(words)));
  }
};
struct ExactClaimEqual {
  bool operator()(const ExactClaim& a, const ExactClaim& b) const {
    return a.physical_document_key == b.physical_document_key && SourceKeyEqual{}(a.key, b.key);
  }
};

// A coverage issue needs only a reason. A component admission is checked body by body: an exact
// source key may not be claimed twice on one physical context, nor name something the definition
// has already admitted, be it a drawn body bound to an exact instance or a source binding with a
// local instance target.
GraphContractResult<void> check_definition_issues(const IndexedDefinition& d, const RealizedSourceIndex& sources) {
  // Claims are told apart by their keys and contexts as they stand: a text made of each claim
  // would cost every body of every admission its key written out and a copy of its context.
  std::unordered_set<ExactClaim, ExactClaimHash, ExactClaimEqual> exact_claims;
  for (const auto& issue : d.definition.issues) {
    if (const auto* coverage = std::get_if<jo::CoverageIssue>(&issue)) {
      if (coverage->reason.empty()) return relationship_failure("empty coverage reason");
      continue;
    }
    const auto& admission = std::get<jo::ComponentAdmissionIssue>(issue);
    if (admission.reason.empty()) return relationship_failure("empty component admission reason");
    if (admission.physical_document_key.empty()) return relationship_failure("empty component admission physical key");
    for (const jo::SourceBody& body : admission.source_bodies) {
      if (body.physical_document_key.empty()) return relationship_failure("empty admission body physical key");
      auto key = check_realized_source_evidence(body.source);
      if (!key) return platform::forward_error(key);
      if (evidence_record_kind(body.source) != jo::SchematicObjectKind::Component) {
        return relationship_failure("component admission source requires component evidence");
      }
      // Without a schematic there are no realized pages to compare with, so the body's stated
      // context stands unchallenged.
      if (d.definition.schematic &&
          !sources.pages_agree_on_document(body.physical_document_key, evidence_document_path(body.source))) {
        return relationship_failure("admission body source document contradicts represented physical context");
      }
      // Unavailable or ambiguous evidence succeeds with a null key. Its record kind and document
      // have been checked by now, but with no exact key there is nothing to match against other
      // claims or admitted objects.
      if (!*key) continue;
      // The set spans all issues of the definition. Key K claimed on contexts P and Q passes; K
      // claimed twice on P fails, even when the two claims lie in different issues.
      if (!exact_claims.insert(ExactClaim{*key, body.physical_document_key}).second) {
        return relationship_failure("duplicate exact component admission claim");
      }
      if (d.definition.schematic) {
        for (std::size_t b : sources.exact_bodies(**key)) {
          const jo::SchematicBody& drawn = d.definition.schematic->bodies[b];
          auto page = find_realized_page(d, drawn.page_ref);
          if (!page) return platform::forward_error(page);
          // Both conditions are needed for a conflict. The same key may be drawn on a page of
          // another physical context, and a body whose binding is not exact may stand beside the
          // admission issue that speaks of it.
          if ((*page)->physical_document_key == body.physical_document_key &&
              std::holds_alternative<jo::ExactInstance>(drawn.instance_binding)) {
            return relationship_failure("component admission duplicates admitted body");
          }
        }
      }
      if (has_design_source(d.definition)) {
        // The guard above matters, since sources.design() is read for the binding rows. A binding
        // conflicts only if at least one of its targets is a local instance.
        for (std::size_t b : sources.bindings(**key, body.physical_document_key)) {
          const auto& targets = sources.design().source_bindings[b].targets;
          if (std::any_of(targets.begin(), targets.end(),
                          [](const auto& t) { return std::holds_alternative<jo::LocalInstanceTarget>(t); })) {
            return relationship_failure("component admission duplicates admitted source target");
          }
        }
      }
    }
  }
  return {};
}

// Checks that the kind of source fits the definition first, then the facts that depend on a
// source, and then the nested collections.
GraphContractResult<void> check_definition(const ValidatedCompilation& validated, const CompilationIndex& index,
                                           std::size_t position, const RealizedSourceIndex& sources) {
  const IndexedDefinition d = indexed_definition(index, position);
  const jo::CompilationDefinition& def = d.definition;
  const bool design_source = has_design_source(def);
  // With no source both flags are false, so the kind check below passes for a System and a Design
  // definition alike.
  const bool system_source = def.source && !design_source;
  if ((def.system && design_source) || (!def.system && system_source)) {
    return relationship_failure("source kind contradicts definition kind");
  }
  if (def.system && (def.schematic || !def.boards.empty() || !def.variants.empty() || def.selected_variant)) {
    return relationship_failure("System definition carries unsupported Design context");
  }
  for (const auto& net : def.nets) {
    if (!net.naming) continue;
    // An unavailable origin must say why. A known origin may name a winning field only under a
    // Design source; without that field it passes in either case.
    if (const auto* unavailable = std::get_if<jo::UnavailableNamingOrigin>(&net.naming->origin)) {
      if (unavailable->reason.empty()) return relationship_failure("empty naming origin reason");
    } else if (std::get<jo::KnownNamingOrigin>(net.naming->origin).winning_field && !design_source) {
      return relationship_failure("winning field requires provider source facts");
    }
  }
  for (const auto& instance : def.instances) {
    // An instance that refers to a definition is composite and may not carry component facts. A
    // physical one may go without them only where there is no Design source.
    if (instance.definition_ref && instance.component) return relationship_failure("composite instance carries component facts");
    if (design_source && !instance.definition_ref && !instance.component) {
      return relationship_failure("source-bearing physical instance lacks component facts");
    }
  }
  // The terminals of one instance follow one another and name it by one shared copy.
  PhysicalInstanceMemo instances;
  for (const auto& terminal : def.terminals) {
    // A terminal that names no instance may not carry pin facts, and nothing else is asked of it
    // here.
    if (!terminal.instance_ref) {
      if (terminal.pin) return relationship_failure("pin facts require physical instance ownership");
      continue;
    }
    // Resolves each named instance and refuses a composite one. check_realized_schematic counts on
    // this having passed for every terminal.
    if (auto r = instances.find(d, *terminal.instance_ref); !r) return platform::forward_error(r);
    if (design_source && !terminal.pin) return relationship_failure("source-bearing terminal lacks pin facts");
    if (terminal.pin && terminal.pin->hardware_designation.empty()) {
      return relationship_failure("empty pin hardware designation");
    }
  }
  if (auto r = check_variants(d); !r) return r;
  if (auto r = check_boards(d); !r) return r;
  if (auto r = check_definition_issues(d, sources); !r) return r;
  // Stays last, since this check takes the results of the ones above as given.
  if (def.schematic) return check_realized_schematic(validated, index, position, sources);
  return {};
}

// Source and target are both optional, and each is resolved by its own instance path from the
// root. A realized page needs at least one of them, because a page reference can be looked up only
// within a definition.
GraphContractResult<void> check_compilation_issue(const CompilationIndex& index, const jo::CompilationIssue& issue) {
  if (issue.reason.empty()) return relationship_failure("empty compilation issue reason");
  if (issue.source) {
    auto owner = resolve_definition_at_instance_path(index, issue.source->instance_path);
    if (!owner) return platform::forward_error(owner);
    if (auto r = compiled_view::validate_compiled_source_key(issue.source->source_key); !r) return r;
    const bool schematic_key = std::holds_alternative<jo::SchematicSourceKey>(issue.source->source_key);
    // Equal flags are the contradiction: a schematic key (true) in a System definition (true), or
    // another kind of key (false) in a Design definition (false).
    if (schematic_key == index.compilation().definitions[*owner].system) {
      return relationship_failure("issue source kind contradicts owning definition");
    }
  }
  if (issue.target) {
    auto owner = resolve_definition_at_instance_path(index, issue.target->instance_path);
    if (!owner) return platform::forward_error(owner);
    if (auto r = find_net(indexed_definition(index, *owner), issue.target->net_ref); !r) return platform::forward_error(r);
    // The paths have to match only when a realized page is named, as that page is looked up in one
    // definition. Without a page, source and target may lie on different paths.
    if (issue.source && issue.realized_page_ref && issue.source->instance_path != issue.target->instance_path) {
      return relationship_failure("realized issue owners disagree");
    }
  }
  if (issue.realized_page_ref) {
    if (!issue.source && !issue.target) return relationship_failure("realized issue page has no owner");
    // Where both are present their paths were found equal above, so taking the source's path gives
    // the same owner.
    auto owner = resolve_definition_at_instance_path(
        index, issue.source ? issue.source->instance_path : issue.target->instance_path);
    if (!owner) return platform::forward_error(owner);
    auto page = find_realized_page(indexed_definition(index, *owner), *issue.realized_page_ref);
    if (!page) return platform::forward_error(page);
    if (issue.source) {
      const auto* key = std::get_if<jo::SchematicSourceKey>(&issue.source->source_key);
      // A page realizes a schematic document, so a source of another kind fails here, and so does
      // a schematic key from a different document. An issue with only a target has no document to
      // compare.
      if (!key || key->document_path != (*page)->document_path) {
        return relationship_failure("realized issue source/page ownership mismatch");
      }
    }
  }
  return {};
}

}  // namespace

compile_errors::GraphContractResult<void> check_compilation_invariants(
    const ValidatedCompilation& validated, const compile_errors::GraphContractResult<void>& totals) {
  const CompilationC0& c = validated.compilation;
  // A failed total is passed on before the indexes are built, so their cost is not spent on a
  // compilation over its limits.
  if (!totals) return totals;
  // The source indexes read the design sources' keys, which the view's derivation has just read
  // last: they are made first, while those rows are still in cache, and cannot fail.
  const auto sources = std::make_unique<std::optional<RealizedSourceIndex>[]>(c.definitions.size());
  for (std::size_t position = 0; position < c.definitions.size(); ++position) {
    sources[position].emplace(c.definitions[position]);
  }
  const CompilationIndex index(c, validated.view);
  for (std::size_t position = 0; position < c.definitions.size(); ++position) {
    // Each slot was filled by the loop above over the same positions, so the dereference needs no
    // test.
    if (auto r = check_definition(validated, index, position, *sources[position]); !r) return r;
  }
  for (const jo::CompilationIssue& issue : c.issues) {
    if (auto r = check_compilation_issue(index, issue); !r) return r;
  }
  return {};
}

}  // namespace norvex::design::internal::compilation
