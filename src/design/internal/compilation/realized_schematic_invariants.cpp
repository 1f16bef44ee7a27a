#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "design/internal/compilation/compilation_invariants.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/internal/row_groups.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "core/shared_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using compile_errors::relationship_failure;
using K = jo::SchematicObjectKind;

K role_record_kind(jo::ContactRole role) {
  switch (role) {
    case jo::ContactRole::ComponentPin: return K::Pin;
    case jo::ContactRole::Port: return K::Port;
    case jo::ContactRole::SheetEntry: return K::SheetEntry;
    case jo::ContactRole::HarnessEntry: return K::HarnessEntry;
    case jo::ContactRole::PowerPort: return K::PowerPort;
  }
  return K::Pin;
}

bool is_interface(jo::ContactRole role) { return role != jo::ContactRole::ComponentPin; }

// Texts met before, held as views of the compilation's rows, which stay put while it is checked.
class SeenRowTexts {
 public:
  // True when the text is new (and is now held).
  bool insert(std::string_view text) { return insert(text, FirstIdIndex::hash_of(text)); }
  // The same with the text's FirstIdIndex::hash_of given, for a caller that looks it up elsewhere too.
  bool insert(std::string_view text, std::uint64_t hash) {
    if (seen_.find(text, hash)) return false;
    seen_.insert(text, seen_.size(), hash);
    return true;
  }
  bool contains(std::string_view text) const { return seen_.contains(text); }
  // Room for this many texts, so that holding them grows nothing.
  void reserve(std::size_t count) { seen_.reserve(count); }

 private:
  FirstIdIndex seen_;
};

// No text empty and none repeated. Most lists are short, and are compared pair by pair rather
// than through an index.
bool distinct_nonempty(const std::vector<core::SharedText>& texts) {
  constexpr std::size_t kCompareLimit = 16;
  if (texts.size() > kCompareLimit) {
    SeenRowTexts seen;
    core::reserve_bounded(seen, texts.size());
    return std::ranges::all_of(texts, [&](const core::SharedText& text) { return !text.empty() && seen.insert(text); });
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (texts[j] == texts[i]) return false;
    }
  }
  return true;
}

// Every id present and none repeated: the index of the rows' first ids holds one id per row, and
// holds the empty id when a row has it, so the rows are not read again to find one.
template <class Rows>
bool unique_nonempty_ids(const Rows& rows, const FirstIdIndex& ids) {
  return ids.size() == rows.size() && !ids.contains("");
}

// The binding's reason must be present, under the message of its status.
template <class Binding>
GraphContractResult<void> check_non_exact_reason(const Binding& binding, std::string_view unresolved,
                                                 std::string_view ambiguous, std::string_view not_applicable) {
  if (const auto* b = std::get_if<jo::Unresolved>(&binding)) return require_nonempty_text(b->reason, unresolved);
  if (const auto* b = std::get_if<jo::Ambiguous>(&binding)) return require_nonempty_text(b->reason, ambiguous);
  if (const auto* b = std::get_if<jo::NotApplicable>(&binding)) return require_nonempty_text(b->reason, not_applicable);
  return {};
}

// The evidence's source key, as check_realized_source_evidence gives it, once the evidence is
// known to be of the page's document and of the expected kind.
GraphContractResult<const jo::SchematicSourceKey*> check_source_evidence_owner(const jo::ObservedSourceBinding& evidence,
                                                                            std::string_view page_document_path,
                                                                            K expected) {
  auto key = check_realized_source_evidence(evidence);
  if (!key) return platform::forward_error(key);
  if (evidence_document_path(evidence) != page_document_path) {
    return relationship_failure("source evidence belongs to foreign document");
  }
  if (evidence_record_kind(evidence) != expected) return relationship_failure("source evidence record kind contradicts role");
  return key;
}

enum class EntryKind { Body, Contact };

class RealizedSchematicCheck {
 public:
  RealizedSchematicCheck(const ValidatedCompilation& validated, const CompilationIndex& index, std::size_t position,
                         const RealizedSourceIndex& sources)
      : validated_(validated), position_(position), d_(indexed_definition(index, position)),
        schematic_(*d_.definition.schematic),
        sources_(sources), numbering_(sources) {}

  GraphContractResult<void> run() {
    if (!unique_nonempty_ids(schematic_.pages, d_.rows.pages)) return relationship_failure("duplicate realized page");
    // The ids of the bodies, the contacts and the islands are indexed by the walks that check
    // those rows, which read them anyway: a separate walk before would read every row twice, and
    // at that distance the rows no longer stay in cache between the two reads. A repeated or
    // empty id is refused before every check that follows it in order, so the failure of such a
    // check (the issues, the pages, a body, a contact, an island) waits until the ids after it
    // have passed.
    GraphContractResult<void> later = checks_before_bodies();
    if (!index_and_check(schematic_.bodies, body_ids_, later,
                         [&](const auto& body, std::size_t) { return check_body(body); })) {
      return relationship_failure("duplicate drawn body");
    }
    core::reserve_bounded(contacts_, schematic_.contacts.size());
    if (!index_and_check(schematic_.contacts, contact_ids_, later,
                         [&](const auto& contact, std::size_t) { return check_contact(contact); })) {
      return relationship_failure("duplicate drawn contact");
    }
    if (auto r = check_islands(std::move(later)); !r) return r;
    return check_links();
  }

 private:
  // The checks that come after the drawn rows' ids and before the first body.
  GraphContractResult<void> checks_before_bodies() {
    if (auto r = check_local_issues(d_.definition.system, schematic_.issues); !r) return r;
    return check_pages();
  }

  // Each row's id entered in `ids` at its position, row after row: false at the first id that is
  // empty or an earlier row's, as unique_nonempty_ids refuses a whole list. While `later` holds,
  // each row is checked too, `check(row, position)`, and the first failure is kept in `later`.
  template <class Rows, class Check>
  static bool index_and_check(const Rows& rows, FirstIdIndex& ids, GraphContractResult<void>& later, Check&& check) {
    core::reserve_bounded(ids, rows.size());
    for (std::size_t at = 0; at < rows.size(); ++at) {
      const std::string_view id = rows[at].id;
      if (id.empty()) return false;
      const std::size_t before = ids.size();
      ids.insert(id, at);
      if (ids.size() == before) return false;
      if (!later) continue;
      if (auto r = check(rows[at], at); !r) later = std::move(r);
    }
    return true;
  }

  GraphContractResult<const jo::SchematicPage*> page(std::string_view id) const { return find_realized_page(d_, id); }
  std::uint32_t page_position(const jo::SchematicPage* p) const {
    return static_cast<std::uint32_t>(p - schematic_.pages.data());
  }

  GraphContractResult<void> check_pages() {
    std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>> context_documents;
    // Pages whose parent chain is already known to end; a walk that reaches one stops there.
    std::vector<char> ends(schematic_.pages.size(), 0);
    // The walk from page i marks each page it passes with i + 1; page ids are distinct, so a page
    // met twice in one walk is a page id met twice.
    std::vector<std::size_t> walked(schematic_.pages.size(), 0);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < schematic_.pages.size(); ++i) {
      const jo::SchematicPage& p = schematic_.pages[i];
      if (p.document_path.empty()) return relationship_failure("empty realized document path");
      if (p.physical_document_key.empty()) return relationship_failure("empty physical context");
      const auto [entry, fresh] = context_documents.try_emplace(p.physical_document_key, p.document_path);
      if (!fresh && entry->second != p.document_path) {
        return relationship_failure("physical context has conflicting source documents");
      }
      if (!p.parent) {
        ends[i] = 1;
        continue;
      }
      auto parent = page(p.parent->page_ref);
      if (!parent) return platform::forward_error(parent);
      if (auto r = check_source_evidence_owner(p.parent->sheet_symbol, (*parent)->document_path, K::SheetSymbol); !r) {
        return platform::forward_error(r);
      }
      chain.assign(1, i);
      walked[i] = i + 1;
      const jo::SchematicPage* current = &p;
      while (current->parent) {
        auto next = page(current->parent->page_ref);
        if (!next) return platform::forward_error(next);
        const std::size_t at = static_cast<std::size_t>(*next - schematic_.pages.data());
        if (ends[at]) break;
        if (walked[at] == i + 1) return relationship_failure("realized page parent cycle");
        walked[at] = i + 1;
        chain.push_back(at);
        current = *next;
      }
      for (std::size_t at : chain) ends[at] = 1;
    }
    return {};
  }

  // Rows of one page follow one another and name it by one shared copy of its id: the page, and
  // the number the source index gives its physical context, are found once for each run of them.
  struct RowPage {
    const jo::SchematicPage* page = nullptr;
    std::optional<std::uint32_t> context;  // none when no binding lies on that context
  };
  GraphContractResult<RowPage> row_page(const core::SharedText& ref) const {
    if (!row_page_.page || !ref.shares_copy_with(row_page_ref_)) {
      auto p = page(ref);
      if (!p) return platform::forward_error(p);
      row_page_ref_ = ref;
      row_page_ = RowPage{*p, numbering_.context((*p)->physical_document_key)};
    }
    return row_page_;
  }

  // `key` is the source key of the row's evidence, none when the evidence is not exact.
  GraphContractResult<void> check_provider_source_index(const RowPage& p, const jo::SchematicSourceKey* key,
                                                        EntryKind kind,
                                                        std::optional<std::string_view> exact_target) const {
    if (!key || !has_design_source(d_.definition)) return {};
    // Only how many candidates there are and the first of them decide.
    std::size_t candidates = 0;
    std::string_view first;
    const auto candidate = [&](std::string_view ref) {
      if (candidates++ == 0) first = ref;
    };
    std::span<const std::size_t> bindings;
    if (p.context) {
      if (const std::optional<SourceKeyNumbers> numbers = numbering_.key(*key)) {
        bindings = sources_.bindings(*numbers, *p.context);
      }
    }
    for (std::size_t b : bindings) {
      for (const auto& target : sources_.design().source_bindings[b].targets) {
        if (kind == EntryKind::Body) {
          if (const auto* t = std::get_if<jo::LocalInstanceTarget>(&target)) candidate(t->instance_ref);
        } else if (const auto* t = std::get_if<jo::LocalTerminalTarget>(&target)) {
          candidate(t->terminal_ref);
        }
      }
    }
    if (exact_target) {
      if (candidates != 1 || first != *exact_target) {
        return relationship_failure("precise realization target disagrees with provider source index");
      }
    } else if (candidates != 0) {
      return relationship_failure("non-exact realization binding contradicts provider source index");
    }
    return {};
  }

  GraphContractResult<void> check_body(const jo::SchematicBody& body) const {
    auto p = row_page(body.page_ref);
    if (!p) return platform::forward_error(p);
    auto key = check_source_evidence_owner(body.source, p->page->document_path, K::Component);
    if (!key) return platform::forward_error(key);
    if (auto r = check_instance_binding(d_, body.instance_binding); !r) return r;
    const auto* exact = std::get_if<jo::ExactInstance>(&body.instance_binding);
    return check_provider_source_index(*p, *key, EntryKind::Body,
                                       exact ? std::optional<std::string_view>(exact->instance_ref) : std::nullopt);
  }

  // What the islands read of a checked contact, by its position: its page's and its exact
  // terminal's positions, found as the contact was checked, and its role. Ids of pages and
  // terminals are looked up by their first positions, so two refs read alike exactly when they
  // are found at one position.
  struct ContactFacts {
    std::uint32_t page = 0;
    std::uint32_t terminal = kNoTerminal;
    jo::ContactRole role = jo::ContactRole::ComponentPin;
  };
  static constexpr std::uint32_t kNoTerminal = UINT32_MAX;

  // The terminal with the id `ref`, as find_terminal gives it. The pins name their terminals by
  // the terminals' own copies of their ids, mostly in the order the terminals lie in, so the
  // terminal after the one found last is tried first by its copy alone: when no two terminals
  // share an id, a terminal holding that copy is the first of that id.
  GraphContractResult<const jo::CompilationTerminal*> exact_terminal(const core::SharedText& ref) {
    const auto& terminals = d_.definition.terminals;
    if (next_terminal_ < terminals.size() && ref.shares_copy_with(terminals[next_terminal_].id) &&
        d_.rows.terminals.size() == terminals.size()) {
      return &terminals[next_terminal_++];
    }
    auto terminal = find_terminal(d_, ref);
    if (terminal) next_terminal_ = static_cast<std::size_t>(*terminal - terminals.data()) + 1;
    return terminal;
  }

  GraphContractResult<void> check_contact(const jo::SchematicContact& contact) {
    if (is_interface(contact.role) && !std::holds_alternative<jo::NotApplicable>(contact.terminal_binding)) {
      return relationship_failure("interface contact requires not-applicable physical terminal binding");
    }
    auto p = row_page(contact.page_ref);
    if (!p) return platform::forward_error(p);
    auto key = check_source_evidence_owner(contact.source, p->page->document_path, role_record_kind(contact.role));
    if (!key) return platform::forward_error(key);
    ContactFacts facts{page_position(p->page), kNoTerminal, contact.role};
    const jo::SchematicBody* body = nullptr;
    if (contact.body_ref) {
      const auto found = body_positions_.of_copy(*contact.body_ref, [&](std::string_view id) { return body_ids_.find(id); });
      if (!found) return relationship_failure("contact body unavailable");
      body = &schematic_.bodies[*found];
      if (is_interface(contact.role) || body->page_ref != contact.page_ref) {
        return relationship_failure("contact body/page ownership mismatch");
      }
    }
    if (auto r = check_non_exact_reason(contact.terminal_binding, "empty unresolved terminal reason",
                                        "empty ambiguous terminal reason", "empty not-applicable terminal reason");
        !r) {
      return r;
    }
    const auto* exact = std::get_if<jo::ExactTerminal>(&contact.terminal_binding);
    if (exact) {
      auto terminal = exact_terminal(exact->terminal_ref);
      if (!terminal) return platform::forward_error(terminal);
      // The definition's walk of its terminals, before this check, found the physical instance of
      // every terminal that names one: it is not looked up again here.
      if (!(*terminal)->instance_ref) return relationship_failure("drawn pin requires physical terminal");
      if (body) {
        if (const auto* bound = std::get_if<jo::ExactInstance>(&body->instance_binding);
            bound && bound->instance_ref != *(*terminal)->instance_ref) {
          return relationship_failure("contact terminal contradicts body instance");
        }
      }
      facts.terminal = static_cast<std::uint32_t>(*terminal - d_.definition.terminals.data());
    }
    if (auto r = check_provider_source_index(*p, *key, EntryKind::Contact,
                                             exact ? std::optional<std::string_view>(exact->terminal_ref) : std::nullopt);
        !r) {
      return r;
    }
    contacts_.push_back(facts);
    return {};
  }

  // What the design source says of a source record on a page: whether it speaks of it at all,
  // whether it binds it there, whether it gives it any net occurrence, and whether one of those is
  // the net `net_ref` of this definition itself. Every target is derived, so that a refusal of any
  // is met.
  struct InterfaceSourceNets {
    bool spoken = false;
    bool bound = false;
    bool any = false;
    bool holds = false;
  };
  GraphContractResult<InterfaceSourceNets> active_interface_source_nets(const jo::SchematicSourceKey& key,
                                                                        std::string_view page_key,
                                                                        std::string_view net_ref) const {
    InterfaceSourceNets nets;
    if (!has_design_source(d_.definition)) return nets;
    const auto meet = [&](const std::string* child, std::string_view net) {
      nets.any = true;
      if (child == nullptr && net == net_ref) nets.holds = true;
    };
    // The key is asked of the fields and of the bindings: it is numbered once for both. A key or
    // a context holding a text that no row of the design source holds has neither.
    const std::optional<SourceKeyNumbers> numbers = numbering_.key(key);
    if (!numbers) return nets;
    for (std::size_t f : sources_.fields(*numbers)) {
      sources_.visit_field_contexts(f, page_key, [&](const auto& context) {
        nets.spoken = true;
        if (!context.removed) meet(nullptr, context.net_ref);
      });
    }
    const std::optional<std::uint32_t> context = numbering_.context(page_key);
    if (!context) return nets;
    for (std::size_t b : sources_.bindings(*numbers, *context)) {
      nets.spoken = true;
      nets.bound = true;
      for (const auto& target : sources_.design().source_bindings[b].targets) {
        if (auto derived = compiled_view::visit_target_nets(validated_.view, d_.definition.id, target, meet); !derived) {
          return platform::forward_error(derived);
        }
      }
    }
    return nets;
  }

  GraphContractResult<void> check_interface_contact(const jo::LocalIsland& island, const jo::SchematicPage& island_page,
                                                    const jo::SchematicContact& contact) const {
    auto key = check_realized_source_evidence(contact.source);
    if (!key) return platform::forward_error(key);
    if (!*key) return {};
    const std::string& net_ref = std::get<jo::ExactNet>(island.net_binding).net_ref;
    auto nets = active_interface_source_nets(**key, island_page.physical_document_key, net_ref);
    if (!nets) return platform::forward_error(nets);
    if (!nets->spoken) return {};
    if (!nets->any && !nets->bound) return {};
    if (nets->holds) return {};
    return relationship_failure("local island contradicts active interface source nets");
  }

  // The position of the contact with the id `ref`, or none. An island names its contacts by the
  // contacts' own copies of their ids, mostly in the order the contacts lie in, so the contact
  // after the one found last is tried first by its copy alone; contact ids are distinct by now,
  // so a contact holding that copy is the one of that id.
  std::optional<std::size_t> contact_at(const core::SharedText& ref, std::size_t next) const {
    if (next < schematic_.contacts.size() && ref.shares_copy_with(schematic_.contacts[next].id)) return next;
    return contact_ids_.find(ref);
  }

  // No ref empty and none repeated, as distinct_nonempty answers, with the positions of the
  // island's refs given. Refs found are contact ids, which are not empty and are alike exactly
  // when their positions are; a ref that is no contact's id is compared by its text.
  bool distinct_island_refs(const std::vector<core::SharedText>& refs, std::span<const std::optional<std::size_t>> at,
                            std::uint32_t island) {
    if (std::ranges::any_of(at, [](const auto& position) { return !position; })) return distinct_nonempty(refs);
    for (const auto& position : at) {
      if (island_of_ref_[*position] == island) return false;
      island_of_ref_[*position] = island;
    }
    return true;
  }

  // The islands, their ids indexed as each is checked: a repeated or empty id is refused before
  // `later`, the failure of a check before the islands, and before any island's own failure.
  GraphContractResult<void> check_islands(GraphContractResult<void> later) {
    FirstIdIndex island_ids;
    // Every contact was checked, and each is claimed once at most.
    std::vector<char> claimed(schematic_.contacts.size(), 0);
    island_of_ref_.assign(schematic_.contacts.size(), 0);
    std::vector<std::optional<std::size_t>> at;
    std::size_t next = 0;
    // The admitted view's structural graph holds each terminal in one net at most, and the view
    // indexes each terminal's net by the terminal's position: whether an island's net holds a
    // terminal is whether that is the terminal's net, without reading every net's members again.
    const DefinitionNetIndex& terminal_nets = validated_.view.net_index[position_];
    const auto check_island = [&](const jo::LocalIsland& island, std::size_t i) -> GraphContractResult<void> {
      auto p = row_page(island.page_ref);
      if (!p) return platform::forward_error(p);
      at.clear();
      for (const core::SharedText& ref : island.contact_refs) {
        at.push_back(contact_at(ref, next));
        if (at.back()) next = *at.back() + 1;
      }
      if (!distinct_island_refs(island.contact_refs, at, static_cast<std::uint32_t>(i + 1))) {
        return relationship_failure("duplicate island contact");
      }
      if (auto r = check_non_exact_reason(island.net_binding, "empty unresolved net reason", "empty ambiguous net reason",
                                          "empty not-applicable net reason");
          !r) {
        return r;
      }
      std::optional<std::size_t> exact_net;
      if (const auto* exact = std::get_if<jo::ExactNet>(&island.net_binding)) {
        auto net = find_net(d_, exact->net_ref);
        if (!net) return platform::forward_error(net);
        exact_net = static_cast<std::size_t>(*net - d_.definition.nets.data());
      }
      const std::uint32_t island_page = page_position(p->page);
      for (const std::optional<std::size_t>& found : at) {
        // A ref that is no contact's id was met in no earlier island either: that island would
        // have been refused for it.
        if (!found) return relationship_failure("local island contact unavailable");
        if (std::exchange(claimed[*found], 1)) return relationship_failure("contact belongs to several local islands");
        const ContactFacts& contact = contacts_[*found];
        if (contact.page != island_page) return relationship_failure("local island contact on foreign page");
        if (!exact_net) continue;
        if (contact.terminal != kNoTerminal && terminal_nets.first_net_of_terminal(contact.terminal) != exact_net) {
          return relationship_failure("local island net lacks exact contact terminal");
        }
        if (is_interface(contact.role)) {
          if (auto r = check_interface_contact(island, *p->page, schematic_.contacts[*found]); !r) return r;
        }
      }
      return {};
    };
    if (!index_and_check(schematic_.local_islands, island_ids, later, check_island)) {
      return relationship_failure("duplicate local island");
    }
    return later;
  }

  // The position of the first link that repeats an earlier link's pair of contacts, or none.
  std::optional<std::size_t> first_repeated_link() const {
    const auto& links = schematic_.hierarchy_links;
    std::vector<std::uint32_t> order(links.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto pair_of = [&](std::uint32_t i) {
      return std::tie(links[i].parent_contact_ref, links[i].child_contact_ref);
    };
    // Equal pairs stay in link order, so each run's second is the first repeat of its pair.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return pair_of(a) < pair_of(b); });
    std::optional<std::size_t> first;
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (pair_of(order[i]) == pair_of(order[i - 1]) && (!first || order[i] < *first)) first = order[i];
    }
    return first;
  }

  GraphContractResult<void> check_links() const {
    const std::optional<std::size_t> repeated = first_repeated_link();
    for (std::size_t at = 0; at < schematic_.hierarchy_links.size(); ++at) {
      const jo::HierarchyContactLink& link = schematic_.hierarchy_links[at];
      if (at == repeated) return relationship_failure("duplicate hierarchy link");
      const auto parent = contact_ids_.find(link.parent_contact_ref);
      if (!parent) return relationship_failure("parent hierarchy contact unavailable");
      const auto child = contact_ids_.find(link.child_contact_ref);
      if (!child) return relationship_failure("child hierarchy contact unavailable");
      const auto& pc = schematic_.contacts[*parent];
      const auto& cc = schematic_.contacts[*child];
      const bool parent_role = pc.role == jo::ContactRole::SheetEntry || pc.role == jo::ContactRole::HarnessEntry;
      const bool child_role = cc.role == jo::ContactRole::Port || cc.role == jo::ContactRole::HarnessEntry;
      if (!parent_role || !child_role) return relationship_failure("hierarchy link requires source interfaces");
      auto child_page = page(cc.page_ref);
      if (!child_page) return platform::forward_error(child_page);
      if (!(*child_page)->parent || (*child_page)->parent->page_ref != pc.page_ref) {
        return relationship_failure("hierarchy link does not join direct parent/child pages");
      }
    }
    return {};
  }

  const ValidatedCompilation& validated_;
  std::size_t position_;
  IndexedDefinition d_;
  const jo::CompilationSchematic& schematic_;
  const RealizedSourceIndex& sources_;
  // The first positions of the bodies' and contacts' ids, entered as each row is checked.
  FirstIdIndex body_ids_, contact_ids_;
  mutable core::SharedText row_page_ref_;
  mutable RowPage row_page_;
  // The pins of one body follow one another and name it by one shared copy of its id: it is
  // looked up once for its run.
  LastCopyMemo<std::optional<std::size_t>> body_positions_;
  // The terminal after the one the last exact contact named.
  std::size_t next_terminal_ = 0;
  std::vector<ContactFacts> contacts_;
  // The island that last named each contact, counted from 1, for its distinct refs.
  std::vector<std::uint32_t> island_of_ref_;
  // The rows' source keys and their pages' physical contexts as the source index numbers them.
  // The rows and pages stand through the check, so their texts are viewed.
  mutable SourceKeyNumbering numbering_;
};

}  // namespace

compile_errors::GraphContractResult<void> check_realized_schematic(const ValidatedCompilation& validated,
                                                                   const CompilationIndex& index, std::size_t definition,
                                                                   const RealizedSourceIndex& sources) {
  return RealizedSchematicCheck(validated, index, definition, sources).run();
}

}  // namespace norvex::design::internal::compilation
