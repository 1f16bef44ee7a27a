#include "design/internal/compiled_graph/graph_validation.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::compiled_graph {

namespace {

enum class RowKind : std::uint8_t {
  UnitDefinition,
  PageDefinition,
  UnitOccurrence,
  PageOccurrence,
  HierarchyOccurrence,
  ComponentOccurrence,
  LocalNetOccurrence,
  TerminalOccurrence,
  HierarchyTerminalBinding,
  GraphicalArtifactLink,
};

constexpr std::string_view kTypeNames[] = {
    "sch.unit_definition",      "sch.page_definition",      "sch.unit_occurrence",
    "sch.page_occurrence",      "sch.hierarchy_occurrence", "sch.component_occurrence",
    "sch.local_net_occurrence", "sch.terminal_occurrence",  "sch.hierarchy_terminal_binding",
    "sch.graphical_artifact_link"};
std::string_view type_name(RowKind kind) { return kTypeNames[static_cast<std::size_t>(kind)]; }

struct RowEntry {
  RowKind kind;
  std::uint32_t position;  // every list of rows is shorter than 2^32
};

std::unexpected<DesignError> rule(std::string reason) {
  return std::unexpected(DesignError{DesignError::Contract{kCompiledSchematicGraphA0Schema, std::move(reason)}});
}
std::unexpected<DesignError> reservation(std::string_view resource, std::uint64_t requested) {
  return std::unexpected(allocation_failed(kGraphValidationPhase, resource, requested));
}

using platform::try_reserve;

template <class List>
bool contains(const List& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry == text; });
}

constexpr std::string_view kRoles[] = {"port", "power_port", "sheet_entry", "component_pin", "harness_entry"};
constexpr std::string_view kDiagnostics[] = {"design_net_unresolved", "logical_pin_unresolved",
                                             "component_occurrence_unresolved",
                                             "hierarchy_terminal_binding_unresolved"};

template <class Text>
bool present(const std::optional<Text>& ref) {
  return ref && !ref->empty();
}

class Validator {
 public:
  Validator(const CompiledSchematicGraph& g, GraphRowReader* reader) : g_(g), reader_(reader) {}

  DesignResult<void> run() {
    if (auto r = index_rows(); !r) return r;
    if (auto r = check_references(); !r) return r;
    if (auto r = check_pages(); !r) return r;
    if (auto r = check_hierarchy(); !r) return r;
    if (auto r = check_terminals(); !r) return r;
    if (auto r = check_bindings(); !r) return r;
    return check_links();
  }

 private:
  // The row at this place of the graph's lists taken one after another, which is what the id
  // index holds. Its list is the last one starting at or before the place (an empty list starts
  // where the next one does), found in four halvings of the starts.
  RowEntry row_at(std::size_t place) const {
    std::size_t kind = 0;
    for (std::size_t step = kStarts / 2; step != 0; step /= 2) {
      if (starts_[kind + step] <= place) kind += step;
    }
    return RowEntry{static_cast<RowKind>(kind), static_cast<std::uint32_t>(place - starts_[kind])};
  }

  // The id of a listed row.
  std::string_view id_of(const RowEntry& row) const {
    switch (row.kind) {
      case RowKind::UnitDefinition: return g_.unit_definitions[row.position].id;
      case RowKind::PageDefinition: return g_.page_definitions[row.position].id;
      case RowKind::UnitOccurrence: return g_.unit_occurrences[row.position].id;
      case RowKind::PageOccurrence: return g_.page_occurrences[row.position].id;
      case RowKind::HierarchyOccurrence: return g_.hierarchy_occurrences[row.position].id;
      case RowKind::ComponentOccurrence: return g_.component_occurrences[row.position].id;
      case RowKind::LocalNetOccurrence: return g_.local_net_occurrences[row.position].id;
      case RowKind::TerminalOccurrence: return g_.terminal_occurrences[row.position].id;
      case RowKind::HierarchyTerminalBinding: return g_.hierarchy_terminal_bindings[row.position].id;
      case RowKind::GraphicalArtifactLink: return g_.graphical_artifact_links[row.position].id;
    }
    return {};
  }
  static std::uint64_t id_hash(std::string_view id) { return core::spread_hash(core::hash_bytes(id)); }

  // The row listed with this id, or nothing.
  std::optional<RowEntry> find(std::string_view id) const {
    std::optional<RowEntry> found;
    ids_.find(id_hash(id), [&](std::size_t p) {
      const RowEntry row = row_at(p);
      if (id_of(row) != id) return false;
      found = row;
      return true;
    });
    return found;
  }

  // `after_run` is called with the bounds of each run of rows once the reader has read them.
  template <class Row, class AfterRun = void (*)(std::size_t, std::size_t)>
  bool index(const std::vector<Row>& rows, RowKind kind, AfterRun after_run = [](std::size_t, std::size_t) {}) {
    // The reader is handed the rows read so far every few rows, while they are still in cache,
    // and the last of them once the list is indexed.
    constexpr std::size_t kRun = 32;
    std::size_t handed = 0;
    const auto hand = [&](std::size_t end) {
      if (reader_ != nullptr) reader_->read(std::span<const Row>(rows).subspan(handed, end - handed));
      after_run(handed, end);
      handed = end;
    };
    const std::size_t start = starts_[static_cast<std::size_t>(kind)];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].id.empty() || rows[i].source_identity.empty()) return false;
      // Room was reserved for every row in the index; a repeated id keeps the first row's place.
      const std::string_view id = rows[i].id;
      ids_.insert(id_hash(id), start + i, [&](std::size_t p) { return id_of(row_at(p)) == id; });
      if (i + 1 - handed == kRun) hand(i + 1);
    }
    if (handed != rows.size()) hand(rows.size());
    return true;
  }

  DesignResult<void> index_rows() {
    // In the order of the kinds, which is the order the lists are indexed in.
    const std::size_t sizes[kKinds] = {
        g_.unit_definitions.size(),      g_.page_definitions.size(),      g_.unit_occurrences.size(),
        g_.page_occurrences.size(),      g_.hierarchy_occurrences.size(), g_.component_occurrences.size(),
        g_.local_net_occurrences.size(), g_.terminal_occurrences.size(),  g_.hierarchy_terminal_bindings.size(),
        g_.graphical_artifact_links.size()};
    std::fill(std::begin(starts_) + 1, std::end(starts_), SIZE_MAX);
    std::size_t total = 0;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
      total += sizes[kind];
      starts_[kind + 1] = total;
    }
    if (total >= UINT32_MAX) return reservation("graph_row_index", total);
    if (!platform::try_allocating([&] { ids_.reserve(total); })) {
      return reservation("graph_row_index", total);
    }
    // The room the reference checks take for the same list, refused here, is asked again
    // there, in its place.
    early_terminals_.live = try_reserve(terminal_owners_, g_.terminal_occurrences.size()) &&
                            try_reserve(early_terminals_.sheet_entry, g_.terminal_occurrences.size());
    const bool unique = index(g_.unit_definitions, RowKind::UnitDefinition) &&
                        index(g_.page_definitions, RowKind::PageDefinition) &&
                        index(g_.unit_occurrences, RowKind::UnitOccurrence) &&
                        index(g_.page_occurrences, RowKind::PageOccurrence) &&
                        index(g_.hierarchy_occurrences, RowKind::HierarchyOccurrence) &&
                        index(g_.component_occurrences, RowKind::ComponentOccurrence) &&
                        index(g_.local_net_occurrences, RowKind::LocalNetOccurrence) &&
                        index(g_.terminal_occurrences, RowKind::TerminalOccurrence,
                              [this](std::size_t begin, std::size_t end) { check_terminals_early(begin, end); }) &&
                        index(g_.hierarchy_terminal_bindings, RowKind::HierarchyTerminalBinding) &&
                        index(g_.graphical_artifact_links, RowKind::GraphicalArtifactLink);
    if (!unique) return rule("graph row IDs and source identities must be non-empty and IDs unique");
    if (ids_.size() != total) {
      return rule("graph row IDs and source identities must be non-empty and IDs unique");
    }
    return {};
  }

  // `row`, when given, is set to the row found.
  DesignResult<void> ref(std::string_view id, RowKind kind, RowEntry* row = nullptr) const {
    return found_ref(id, find(id), kind, row);
  }
  // The same check of a page reference: the rows of one page come in runs naming it by one
  // shared copy, so the page is looked up once for its run.
  DesignResult<void> page_ref(std::string_view id, LastCopyMemo<std::optional<RowEntry>>& pages) const {
    return found_ref(id, pages.of(id, [&](std::string_view text) { return find(text); }), RowKind::PageOccurrence,
                     nullptr);
  }
  DesignResult<void> found_ref(std::string_view id, const std::optional<RowEntry>& found, RowKind kind,
                               RowEntry* row) const {
    if (!found) return rule("unresolved graph reference: " + std::string(id));
    if (found->kind != kind) {
      return rule("graph reference " + std::string(id) + " must target " + std::string(type_name(kind)));
    }
    if (row != nullptr) *row = *found;
    return {};
  }
  template <class Text>
  DesignResult<void> optional_ref(const std::optional<Text>& id, RowKind kind) const {
    return present(id) ? ref(*id, kind) : DesignResult<void>{};
  }
  DesignResult<void> refs(std::span<const std::string> ids, RowKind kind) const {
    for (const std::string& id : ids) {
      if (auto r = ref(id, kind); !r) return r;
    }
    return {};
  }
  // The row a reference names, once the references have been checked.
  std::size_t at(std::string_view id) const { return find(id)->position; }

  // Checks a terminal's references and notes the rows they name. Made once a terminal in either
  // of its two walks, it is kept in each, as the one walk had it.
  [[gnu::always_inline]] DesignResult<void> resolve_terminal_owners(const GraphTerminalOccurrence& r,
                                                                    LastCopyMemo<std::optional<RowEntry>>& pages) {
    using enum RowKind;
    DesignResult<void> c = page_ref(r.page_occurrence_ref, pages);
    RowEntry local_net{};
    RowEntry component{ComponentOccurrence, kNoRow};
    if (c) c = ref(r.local_net_occurrence_ref, LocalNetOccurrence, &local_net);
    if (c && present(r.component_occurrence_ref)) c = ref(*r.component_occurrence_ref, ComponentOccurrence, &component);
    if (!c) return c;
    terminal_owners_.push_back({local_net.position, component.position});
    return {};
  }

  // The terminal checks of one run of terminal rows, made while the index walk has them in
  // cache, so that the checks in their places walk no terminal row again (the sheet-entry
  // checks read only the rows marked as sheet entries). Every row a terminal names is indexed
  // before the terminals and a found row stays the one found, so a reference resolved here
  // resolves the same in the reference checks. The first fault of the terminal checks is kept
  // for its place in the order of the checks; a reference that does not resolve (it may name a
  // row not indexed yet) or a refused room leaves every terminal check to its place.
  void check_terminals_early(std::size_t begin, std::size_t end) {
    if (!early_terminals_.live) return;
    for (std::size_t i = begin; i < end; ++i) {
      const auto& t = g_.terminal_occurrences[i];
      if (!resolve_terminal_owners(t, early_terminals_.pages)) {
        early_terminals_.live = false;
        return;
      }
      if (early_terminals_.fault) {
        if (auto c = check_terminal(i); !c) early_terminals_.fault = std::move(c);
      }
      // Compared as views, whose lengths settle nearly every comparison.
      early_terminals_.sheet_entry.push_back(std::string_view(t.role) == "sheet_entry");
    }
  }

  DesignResult<void> check_references() {
    using enum RowKind;
    for (const auto& r : g_.unit_definitions) {
      if (auto c = refs(r.page_definition_refs, PageDefinition); !c) return c;
    }
    for (const auto& r : g_.page_definitions) {
      if (auto c = ref(r.unit_definition_ref, UnitDefinition); !c) return c;
    }
    for (const auto& r : g_.unit_occurrences) {
      DesignResult<void> c = ref(r.unit_definition_ref, UnitDefinition);
      if (c) c = optional_ref(r.parent_hierarchy_occurrence_ref, HierarchyOccurrence);
      if (c) c = refs(r.page_occurrence_refs, PageOccurrence);
      if (!c) return c;
    }
    for (const auto& r : g_.page_occurrences) {
      DesignResult<void> c = ref(r.page_definition_ref, PageDefinition);
      if (c) c = ref(r.unit_occurrence_ref, UnitOccurrence);
      if (!c) return c;
    }
    for (const auto& r : g_.hierarchy_occurrences) {
      DesignResult<void> c = ref(r.parent_unit_occurrence_ref, UnitOccurrence);
      if (c) c = ref(r.parent_page_occurrence_ref, PageOccurrence);
      if (c) c = ref(r.child_unit_occurrence_ref, UnitOccurrence);
      if (!c) return c;
    }
    LastCopyMemo<std::optional<RowEntry>> pages;
    for (const auto& r : g_.component_occurrences) {
      if (auto c = page_ref(r.page_occurrence_ref, pages); !c) return c;
    }
    for (const auto& r : g_.local_net_occurrences) {
      if (auto c = page_ref(r.page_occurrence_ref, pages); !c) return c;
    }
    if (!try_reserve(terminal_owners_, g_.terminal_occurrences.size())) {
      return reservation("terminal_owner_index", g_.terminal_occurrences.size());
    }
    if (!early_terminals_.live) {
      terminal_owners_.clear();
      for (const auto& r : g_.terminal_occurrences) {
        if (auto c = resolve_terminal_owners(r, pages); !c) return c;
      }
    }
    for (const auto& r : g_.hierarchy_terminal_bindings) {
      DesignResult<void> c = ref(r.hierarchy_occurrence_ref, HierarchyOccurrence);
      if (c) c = ref(r.parent_terminal_occurrence_ref, TerminalOccurrence);
      if (c) c = ref(r.child_terminal_occurrence_ref, TerminalOccurrence);
      if (!c) return c;
    }
    for (const auto& r : g_.graphical_artifact_links) {
      if (auto c = page_ref(r.page_occurrence_ref, pages); !c) return c;
    }
    return {};
  }

  DesignResult<void> check_pages() const {
    for (const auto& page : g_.page_definitions) {
      if (!contains(g_.unit_definitions[at(page.unit_definition_ref)].page_definition_refs, page.id)) {
        return rule("page definition is not listed by its owning unit");
      }
    }
    for (const auto& page : g_.page_occurrences) {
      const auto& definition = g_.page_definitions[at(page.page_definition_ref)];
      const auto& unit = g_.unit_occurrences[at(page.unit_occurrence_ref)];
      if (definition.unit_definition_ref != unit.unit_definition_ref) {
        return rule("page occurrence definition has the wrong unit owner");
      }
      if (!contains(unit.page_occurrence_refs, page.id)) {
        return rule("page occurrence is not listed by its owning unit occurrence");
      }
    }
    return {};
  }

  DesignResult<void> check_hierarchy() const {
    const std::size_t units = g_.unit_occurrences.size();
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> parent;
    std::vector<std::uint8_t> colour;
    std::vector<std::size_t> path;
    if (!try_reserve(parent, units)) return reservation("hierarchy_parent_index", units);
    if (!try_reserve(colour, units)) return reservation("hierarchy_cycle_colors", units);
    if (!try_reserve(path, units)) return reservation("hierarchy_cycle_path", units);
    parent.assign(units, kNone);
    colour.assign(units, 0);
    // The unit occurrence positions come from the row index, which holds exactly the unit
    // occurrences' ids under their kind.
    for (const auto& h : g_.hierarchy_occurrences) {
      if (g_.page_occurrences[at(h.parent_page_occurrence_ref)].unit_occurrence_ref != h.parent_unit_occurrence_ref) {
        return rule("hierarchy parent page has the wrong unit owner");
      }
      const std::size_t child = at(h.child_unit_occurrence_ref);
      if (parent[child] != kNone) return rule("unit occurrence has multiple incoming hierarchy owners");
      parent[child] = at(h.parent_unit_occurrence_ref);
      const auto& inverse = g_.unit_occurrences[child].parent_hierarchy_occurrence_ref;
      if (!inverse || *inverse != h.id) return rule("unit occurrence hierarchy inverse is inconsistent");
    }
    for (std::size_t start = 0; start < units; ++start) {
      if (colour[start] != 0) continue;
      for (std::size_t at = start; at != kNone; at = parent[at]) {
        if (colour[at] == 2) break;
        if (colour[at] == 1) return rule("schematic hierarchy occurrences must be acyclic");
        colour[at] = 1;
        path.push_back(at);
      }
      for (std::size_t visited : path) colour[visited] = 2;
      path.clear();
    }
    return {};
  }

  // The checks of the terminal at position i, whose owners are noted (kept in each walk as
  // above).
  [[gnu::always_inline]] DesignResult<void> check_terminal(std::size_t i) const {
    const auto& t = g_.terminal_occurrences[i];
    const TerminalOwners& owners = terminal_owners_[i];
    const bool legal = contains_view(kRoles, t.role) &&
                       std::ranges::all_of(t.resolution_diagnostics,
                                           [](const std::string& d) { return contains_view(kDiagnostics, d); });
    if (!legal) return rule("terminal occurrence has an invalid role or diagnostic");
    if (t.component_occurrence_ref) {
      // An empty reference names no row.
      if (owners.component == kNoRow) return rule("terminal component owner is absent");
      if (g_.component_occurrences[owners.component].page_occurrence_ref != t.page_occurrence_ref) {
        return rule("terminal and component occurrence owners differ");
      }
    }
    if (g_.local_net_occurrences[owners.local_net].page_occurrence_ref != t.page_occurrence_ref) {
      return rule("terminal and local-net occurrence owners differ");
    }
    if (t.role == "component_pin") {
      if (!t.component_occurrence_ref && !contains(t.resolution_diagnostics, "component_occurrence_unresolved")) {
        return rule("component-pin terminal needs component ownership or a diagnostic");
      }
      if (!t.design_component_pin_ref && !contains(t.resolution_diagnostics, "logical_pin_unresolved")) {
        return rule("component-pin terminal needs logical-pin ownership or a diagnostic");
      }
    }
    return {};
  }

  DesignResult<void> check_terminals() const {
    if (early_terminals_.live) return early_terminals_.fault;
    for (std::size_t i = 0; i < g_.terminal_occurrences.size(); ++i) {
      if (auto c = check_terminal(i); !c) return c;
    }
    return {};
  }

  DesignResult<void> check_bindings() const {
    using ViewSet = std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>;
    ViewSet bound_parents;
    ViewSet parent_pages;
    if (!try_reserve(bound_parents, g_.hierarchy_terminal_bindings.size())) {
      return reservation("bound_parent_index", g_.hierarchy_terminal_bindings.size());
    }
    if (!try_reserve(parent_pages, g_.hierarchy_occurrences.size())) {
      return reservation("hierarchy_parent_page_index", g_.hierarchy_occurrences.size());
    }
    for (const auto& h : g_.hierarchy_occurrences) parent_pages.insert(h.parent_page_occurrence_ref);
    for (const auto& b : g_.hierarchy_terminal_bindings) {
      const auto& h = g_.hierarchy_occurrences[at(b.hierarchy_occurrence_ref)];
      const auto& parent = g_.terminal_occurrences[at(b.parent_terminal_occurrence_ref)];
      const auto& child = g_.terminal_occurrences[at(b.child_terminal_occurrence_ref)];
      if (parent.role != "sheet_entry" || child.role != "port") {
        return rule("hierarchy binding must connect a sheet_entry to a port");
      }
      if (parent.page_occurrence_ref != h.parent_page_occurrence_ref) {
        return rule("hierarchy binding parent terminal has wrong page owner");
      }
      if (!contains(g_.unit_occurrences[at(h.child_unit_occurrence_ref)].page_occurrence_refs, child.page_occurrence_ref)) {
        return rule("hierarchy binding child terminal has wrong unit owner");
      }
      std::optional<std::string_view> net;
      for (const std::optional<std::string>* candidate : {&parent.design_net_ref, &child.design_net_ref, &b.design_net_ref}) {
        if (!present(*candidate)) continue;
        if (net && *net != **candidate) return rule("hierarchy binding resolves to different design nets");
        net = **candidate;
      }
      bound_parents.insert(parent.id);
    }
    const auto check_sheet_entry = [&](const GraphTerminalOccurrence& t) -> DesignResult<void> {
      if (!parent_pages.contains(t.page_occurrence_ref)) return {};
      if (!present(t.design_net_ref) && !contains(t.resolution_diagnostics, "design_net_unresolved")) {
        return rule("hierarchy sheet-entry terminal needs a design net or diagnostic");
      }
      if (!bound_parents.contains(t.id) && !contains(t.resolution_diagnostics, "hierarchy_terminal_binding_unresolved")) {
        return rule("hierarchy sheet-entry terminal needs a binding or diagnostic");
      }
      return {};
    };
    // The sheet entries in graph order: the ones marked by the index walk, or found by a walk.
    if (early_terminals_.live) {
      for (std::size_t p = 0; p < early_terminals_.sheet_entry.size(); ++p) {
        if (!early_terminals_.sheet_entry[p]) continue;
        if (auto c = check_sheet_entry(g_.terminal_occurrences[p]); !c) return c;
      }
      return {};
    }
    for (const auto& t : g_.terminal_occurrences) {
      if (t.role != "sheet_entry") continue;
      if (auto c = check_sheet_entry(t); !c) return c;
    }
    return {};
  }

  // The page a row is drawn on, or nothing for the rows that belong to no page.
  std::optional<std::string_view> page_owner(const RowEntry& row) const {
    switch (row.kind) {
      case RowKind::PageOccurrence: return g_.page_occurrences[row.position].id;
      case RowKind::HierarchyOccurrence: return g_.hierarchy_occurrences[row.position].parent_page_occurrence_ref;
      case RowKind::ComponentOccurrence: return g_.component_occurrences[row.position].page_occurrence_ref;
      case RowKind::LocalNetOccurrence: return g_.local_net_occurrences[row.position].page_occurrence_ref;
      case RowKind::TerminalOccurrence: return g_.terminal_occurrences[row.position].page_occurrence_ref;
      case RowKind::GraphicalArtifactLink: return g_.graphical_artifact_links[row.position].page_occurrence_ref;
      default: return std::nullopt;
    }
  }

  DesignResult<void> check_links() const {
    // Each (page occurrence, element) by the first link that names it; the pair and its target
    // are read in that link, so the index holds positions only.
    const auto& links = g_.graphical_artifact_links;
    // The pair's hash as TextViewPairHash makes it, the page's part once for each run of links
    // on one page.
    LastCopyMemo<std::uint64_t> page_hashes;
    const auto selector_hash = [&](std::size_t p) {
      core::WordHasher hasher;
      hasher.add(page_hashes.of(links[p].page_occurrence_ref, [](std::string_view page) { return core::hash_bytes(page); }));
      hasher.add(core::hash_bytes(links[p].element_id));
      return core::spread_hash(hasher.finish());
    };
    core::PositionSlots selectors;
    if (!platform::try_allocating([&] { selectors.reserve(links.size()); })) {
      return reservation("graphical_selector_index", links.size());
    }
    for (std::size_t p = 0; p < links.size(); ++p) {
      const auto& link = links[p];
      if (link.page_occurrence_ref.empty() || link.element_id.empty() || link.target_type.empty() ||
          link.target_ref.empty()) {
        return rule("graphical artifact selector and target fields must be non-empty");
      }
      const auto [first, inserted] = selectors.insert(
          selector_hash(p), p,
          [&](std::size_t q) {
            return links[q].element_id == link.element_id && links[q].page_occurrence_ref == link.page_occurrence_ref;
          });
      if (!inserted && (links[first].target_type != link.target_type || links[first].target_ref != link.target_ref)) {
        return std::unexpected(
            named_by_page(g_, link.page_occurrence_ref, rule("graphical artifact selector resolves to multiple targets").error()));
      }
      const auto row = find(link.target_ref);
      if (!row) return rule("graphical artifact target_ref does not resolve");
      if (type_name(row->kind) != link.target_type) {
        return rule("graphical artifact target type does not match target row");
      }
      const auto owner = page_owner(*row);
      if (!owner || *owner != link.page_occurrence_ref) return rule("graphical artifact target has wrong page owner");
    }
    return {};
  }

  template <std::size_t N>
  static bool contains_view(const std::string_view (&list)[N], std::string_view text) {
    return std::ranges::find(list, text) != std::end(list);
  }

  const CompiledSchematicGraph& g_;
  GraphRowReader* reader_;
  // Where each kind's list starts among the graph's lists taken one after another (the starts
  // past the last list's end are past every place), and the place of each id there: the ids are
  // read in the rows and a place tells its row, so the index holds no text and no list of rows
  // of its own.
  static constexpr std::size_t kKinds = std::size(kTypeNames);
  static constexpr std::size_t kStarts = 16;
  static_assert(kKinds < kStarts);
  std::size_t starts_[kStarts] = {};
  core::PositionSlots ids_;
  // The local net and component rows of each terminal, found when its references are checked
  // and read again by the terminal checks, which so look nothing up twice.
  static constexpr std::uint32_t kNoRow = UINT32_MAX;
  struct TerminalOwners {
    std::uint32_t local_net;
    std::uint32_t component;
  };
  std::vector<TerminalOwners> terminal_owners_;
  // What the index walk found of the terminals (check_terminals_early): while `live`, the
  // owners above are all noted, `fault` is the first fault of the terminal checks and
  // `sheet_entry` marks each terminal that is a sheet entry (one bit a terminal, its room taken
  // once).
  struct EarlyTerminalChecks {
    bool live = false;
    LastCopyMemo<std::optional<RowEntry>> pages;
    DesignResult<void> fault;
    std::vector<bool> sheet_entry;
  };
  EarlyTerminalChecks early_terminals_;
};

}  // namespace

DesignResult<void> validate_compiled_schematic_graph(const CompiledSchematicGraph& graph, GraphRowReader* rows) {
  return Validator(graph, rows).run();
}

DesignError named_by_page(const CompiledSchematicGraph& graph, std::string_view page_ref, DesignError error) {
  auto* contract = std::get_if<DesignError::Contract>(&error.kind);
  if (contract == nullptr) return error;
  const auto page = std::ranges::find(graph.page_occurrences, page_ref, [](const auto& row) { return row.id.view(); });
  if (page == graph.page_occurrences.end()) return error;
  const auto definition = std::ranges::find(graph.page_definitions, std::string_view(page->page_definition_ref),
                                            [](const auto& row) { return row.id.view(); });
  if (definition == graph.page_definitions.end()) return error;
  const auto* path = definition->source_identity.find(json_output::kSourcePathKey);
  const auto* text = path == nullptr ? nullptr : std::get_if<std::string>(path);
  if (text == nullptr || text->empty()) return error;
  // Where the room for the longer reason is not had, the reason stays as it was.
  platform::try_allocating([&] { contract->reason = *text + ": " + contract->reason; });
  return error;
}

}  // namespace norvex::design::internal::compiled_graph
