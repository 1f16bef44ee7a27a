/*
 * Turns a compiled netlist into checked, sorted document rows and renders them as JSON text. The
 * renderer first measures the netlist against the limits, so that oversized input is refused
 * before rows are built. The builder then makes the component rows and an index over them,
 * resolves the pins of the nets through that index, and sorts the components and nets last. The
 * index points into the component rows, so these must neither move nor change order until the last
 * net is built. Errors are returned as values, and the first one ends the work.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/netlist/netlist_b0.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/json_documents.hpp"
#include "design/internal/move_to_positions.hpp"
#include "design/internal/netlist/netlist_b0_rows.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::netlist {

namespace {

using namespace compiled_design;
namespace out = json_output;

constexpr std::string_view kSchema = out::kNetlistB0Schema;
constexpr std::string_view kRowsPhase = "netlist_b0";
constexpr std::string_view kJsonPhase = "netlist_json";
constexpr std::string_view kModelPhase = "netlist_model";
constexpr std::string_view kEmptyIdentity = "identity must be non-empty";

// The reason reads as path, colon, message, for example "/components/3/designator: identity must
// be non-empty".
DesignError contract(std::string_view path, std::string_view message) {
  return DesignError{DesignError::Contract{kSchema, fmt::format("{}: {}", path, message)}};
}

// Where a row stands in its list; its text is made only when a fault is reported.
struct RowPath {
  // Borrowed, so the list name has to outlive the path; the callers pass literals. The position is
  // the one in the source list, not the place of the row after sorting.
  std::string_view list;
  std::size_t position;
  std::string text() const { return fmt::format("{}/{}", list, position); }
  std::string member(std::string_view name) const { return fmt::format("{}/{}/{}", list, position, name); }
};

DesignError contract(const RowPath& path, std::string_view message) { return contract(path.text(), message); }


// Reserves under the row-building phase. Callers pass the length of the source list and then push
// at most that many rows, so the pushes need no further room and rows already held stay where they
// are.
template <class Container>
DesignResult<void> reserve_rows(Container& container, std::uint64_t count, std::string_view resource) {
  return reserve_items(container, count, kRowsPhase, resource);
}

// Most lists of a net are short and arrive in order: a list already in order is left as it is,
// without the buffer a stable sort asks for.
template <class Rows, class Less>
void stable_sort_rows(Rows& rows, Less less) {
  if (std::is_sorted(rows.begin(), rows.end(), less)) return;
  std::stable_sort(rows.begin(), rows.end(), less);
}

// The whole rows of the document in the stable order of `less`. A component or net row holds
// many texts, and sorting the rows themselves moves each of them many times; here the
// positions are sorted, and each row then moves once along its cycle of the permutation.
template <class Row, class Less>
DesignResult<void> stable_order_rows(std::vector<Row>& rows, Less less, std::string_view resource) {
  if (std::is_sorted(rows.begin(), rows.end(), less)) return {};
  std::vector<std::size_t> order;
  if (auto r = reserve_rows(order, rows.size(), resource); !r) return r;
  for (std::size_t i = 0; i < rows.size(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(rows[a], rows[b]); });
  // At this point order[i] is the present position of the row that belongs at i: rows b, c, a give
  // the order 2, 0, 1.
  move_to_positions(std::span<Row>(rows), std::span<std::size_t>(order));
  return {};
}

// Absent before present, then the texts by their bytes.
std::strong_ordering compare_optional(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return a.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  return a ? *a <=> *b : std::strong_ordering::equal;
}
// Compares the document id first and the sheet file second. As an absent text comes first, a page
// known by its file alone stands ahead of the pages that have a document id. Equal pages end up
// side by side, which the removal of duplicates relies on.
bool page_less(const NetlistSourcePage& a, const NetlistSourcePage& b) {
  if (const auto order = compare_optional(a.physical_document_id, b.physical_document_id); order != 0) return order < 0;
  return compare_optional(a.source_sheet_file, b.source_sheet_file) < 0;
}

// One of the two identities is enough, but one that is present must not be empty: a file name
// without a document id passes, while the same file name beside an empty document id is refused.
DesignResult<void> check_page(const NetlistSourcePage& page) {
  const bool valid = (page.physical_document_id || page.source_sheet_file) &&
                     (!page.physical_document_id || !page.physical_document_id->empty()) &&
                     (!page.source_sheet_file || !page.source_sheet_file->empty());
  if (!valid) return std::unexpected(contract("/source_page", "source page requires one non-empty identity"));
  return {};
}

// Checks a page and returns an owned copy of it. An absent identity stays absent in the copy and
// does not become an empty text.
DesignResult<NetlistSourcePage> check_source_page(const NetlistSourcePage& page) {
  if (auto checked = check_page(page); !checked) return platform::forward_error(checked);
  NetlistSourcePage copied;
  // The two pairs hold addresses, so the loop writes straight into the members of the copy.
  for (const auto& [target, source] : {std::pair{&copied.physical_document_id, &page.physical_document_id},
                                       std::pair{&copied.source_sheet_file, &page.source_sheet_file}}) {
    if (!*source) continue;
    auto text = try_copy_string(**source, kRowsPhase, "netlist_b0_nullable_string");
    if (!text) return platform::forward_error(text);
    *target = std::move(*text);
  }
  return copied;
}

// Sorts and thins out pointers to the pages, and copies texts only for the pages that remain. The
// result is in page_less order without duplicates, and an empty list gives an empty result.
DesignResult<std::vector<NetlistSourcePage>> normalize_source_pages(const std::vector<NetlistSourcePage>& pages) {
  std::vector<const NetlistSourcePage*> order;
  if (auto r = reserve_rows(order, pages.size(), "netlist_b0_source_pages"); !r) return platform::forward_error(r);
  for (const NetlistSourcePage& page : pages) {
    // Each page is checked before duplicates are dropped, so a bad page fails the net wherever it
    // stands. The check repeated inside check_source_page then passes for the pages that are left.
    if (auto checked = check_page(page); !checked) return platform::forward_error(checked);
    order.push_back(&page);
  }
  stable_sort_rows(order, [](const auto* a, const auto* b) { return page_less(*a, *b); });
  order.erase(std::unique(order.begin(), order.end(), [](const auto* a, const auto* b) { return *a == *b; }), order.end());
  std::vector<NetlistSourcePage> copied;
  if (auto r = reserve_rows(copied, order.size(), "netlist_b0_source_pages"); !r) return platform::forward_error(r);
  for (const NetlistSourcePage* page : order) {
    auto checked = check_source_page(*page);
    if (!checked) return platform::forward_error(checked);
    copied.push_back(std::move(*checked));
  }
  return copied;
}

// Copies all the texts first, then sorts the copies by their bytes and drops repeats: b, a, b
// becomes a, b. The source list is left as it was, and empty texts are kept like others.
DesignResult<std::vector<std::string>> sorted_unique_strings(const std::vector<std::string>& texts,
                                                             std::string_view resource) {
  std::vector<std::string> copied;
  if (auto r = reserve_rows(copied, texts.size(), resource); !r) return platform::forward_error(r);
  for (const std::string& text : texts) {
    auto c = try_copy_string(text, kRowsPhase, resource);
    if (!c) return platform::forward_error(c);
    copied.push_back(std::move(*c));
  }
  std::sort(copied.begin(), copied.end());
  copied.erase(std::unique(copied.begin(), copied.end()), copied.end());
  return copied;
}

// The components of the document by id and by designator, for the references of its nets. A
// large design looks up millions of references, so each key is one open-addressed table of row
// positions, probed from the text's seeded hash, with room for twice the rows: a look-up reaches
// a slot and the row's text, where a table of nodes reaches a bucket, a node and then the text.
// The rows are reserved for every component before the first is entered and do not move while
// the index is used.
class ComponentReferenceIndex {
 private:
  // Marks a free slot by its position and not by its hash, because a text may hash to any value, 0
  // included. No row can have this position.
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t position = kEmpty;
    // Set only in the designator table; an id held twice is refused by add instead.
    bool ambiguous = false;
  };

  // The slot holding `text`, or the empty slot where it would go.
  template <class Table>
  auto& probe(Table& table, std::uint64_t hash, std::string_view text, std::string out::NetlistComponent::*member) const {
    // Walks from the slot the hash selects and wraps at the end of the table: with 8 slots, 7 is
    // followed by 0. The walk ends because reserve makes at least twice as many slots as rows, and
    // at least 2, so a free slot is left. The hash is compared before the text, which spares most
    // visits to the rows. Calling this before reserve is not allowed, as there is no slot to read
    // then.
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      auto& slot = table[at];
      if (slot.position == kEmpty || (slot.hash == hash && rows_[slot.position].*member == text)) return slot;
    }
  }

 public:
  // Room for `count` rows of `rows`, or AllocationFailed when the tables cannot be had.
  DesignResult<void> reserve(const out::NetlistComponent* rows, std::size_t count) {
    // The address is taken while the row vector is still empty but already has its room; add reads
    // a row through it only after that row has been pushed.
    rows_ = rows;
    // A power of two, so that a mask can replace the remainder: 3 rows give 8 slots and the mask
    // 7, and no rows give 2 slots and the mask 1.
    std::size_t slots = 2;
    while (slots < 2 * count) slots *= 2;
    for (const auto& [table, resource] : {std::pair{&ids_, std::string_view("netlist_b0_component_ids")},
                                          std::pair{&designators_, std::string_view("netlist_b0_designators")}}) {
      if (auto r = reserve_rows(*table, slots, resource); !r) return r;
      table->resize(slots);
    }
    // One mask serves both tables, which is why they are given the same number of slots.
    mask_ = slots - 1;
    return {};
  }

  // Enters the row at `position`: false, with nothing entered, when another row holds its id.
  // A designator held by two rows names neither.
  bool add(std::size_t position) {
    // The row must already be in the vector, since its texts are hashed here and compared again by
    // later look-ups. The id is tried first, so that a duplicate id returns before the designator
    // table is touched.
    const out::NetlistComponent& row = rows_[position];
    const std::uint64_t id_hash = core::hash_bytes(row.component_id);
    Slot& id = probe(ids_, id_hash, row.component_id, &out::NetlistComponent::component_id);
    if (id.position != kEmpty) return false;
    id = Slot{id_hash, position, false};
    const std::uint64_t designator_hash = core::hash_bytes(row.designator);
    Slot& designator = probe(designators_, designator_hash, row.designator, &out::NetlistComponent::designator);
    if (designator.position != kEmpty) {
      // The slot keeps the position of the first holder, so that probing still stops here, but the
      // flag hides it from find_designator. With three rows named R1 the second sets the flag and
      // the third sets it again.
      designator.ambiguous = true;
    } else {
      designator = Slot{designator_hash, position, false};
    }
    return true;
  }

  // The result points into the rows and holds only while they stay in place; nullptr means that no
  // row has this id.
  const out::NetlistComponent* find_id(std::string_view id) const {
    const Slot& slot = probe(ids_, core::hash_bytes(id), id, &out::NetlistComponent::component_id);
    return slot.position == kEmpty ? nullptr : &rows_[slot.position];
  }
  // The one row holding the designator, or none.
  const out::NetlistComponent* find_designator(std::string_view designator) const {
    const Slot& slot = probe(designators_, core::hash_bytes(designator), designator, &out::NetlistComponent::designator);
    return slot.position == kEmpty || slot.ambiguous ? nullptr : &rows_[slot.position];
  }

 private:
  const out::NetlistComponent* rows_ = nullptr;
  std::vector<Slot> ids_;
  std::vector<Slot> designators_;
  std::size_t mask_ = 0;
};

// Owned copies of both identities, ready to be moved into a row. On success neither is empty,
// since component rows are built with a non-empty designator and a non-empty id.
struct ResolvedReference {
  std::string component_id;
  std::string designator;
};

// Completes a pin's reference from whichever identity it carries. A given id decides, and a
// designator beside it must then agree with the component's own. Without an id the designator must
// belong to exactly one component. So an id alone gains its designator, and R1 alone gains the id
// of the one R1. Both empty fails as an unknown designator, because no component row has an empty
// one.
DesignResult<ResolvedReference> resolve_component_reference(std::string_view component_id, std::string_view designator,
                                                            const ComponentReferenceIndex& index,
                                                            const RowPath& path) {
  std::string_view id = component_id;
  std::string_view own_designator;
  if (!component_id.empty()) {
    const out::NetlistComponent* found = index.find_id(component_id);
    if (found == nullptr) return std::unexpected(contract(path, "unknown component ID"));
    // An id settles the component even where two components share the designator, so the ambiguity
    // flag does not matter on this path.
    if (!designator.empty() && designator != found->designator) {
      return std::unexpected(contract(path, "component ID and designator disagree"));
    }
    own_designator = found->designator;
  } else {
    const out::NetlistComponent* found = index.find_designator(designator);
    if (found == nullptr) return std::unexpected(contract(path, "unknown or ambiguous designator"));
    id = found->component_id;
    own_designator = designator;
  }
  ResolvedReference resolved;
  // The views still point into the component rows or the source pin here, and the copies free the
  // new row from both.
  auto copied_id = try_copy_string(id, kRowsPhase, "netlist_b0_reference_id");
  if (!copied_id) return platform::forward_error(copied_id);
  auto copied_designator = try_copy_string(own_designator, kRowsPhase, "netlist_b0_reference_designator");
  if (!copied_designator) return platform::forward_error(copied_designator);
  resolved.component_id = std::move(*copied_id);
  resolved.designator = std::move(*copied_designator);
  return resolved;
}

// Step 1: one physical document, one source sheet file, wherever the netlist names both.
DesignResult<void> correlate_source_pages(const CompiledDesignNetlist& netlist) {
  std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>> files;
  if (auto reserved = reserve_items(files, netlist.components.size(), kRowsPhase, "netlist_b0_source_page_correlations"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The map borrows its texts from the netlist, so every page is taken by address: a page
  // handed over by value would leave the map viewing a copy that is already gone.
  const auto record = [&](const NetlistSourcePage* page) -> DesignResult<void> {
    // A page with only one of its identities says nothing about how the two belong together, so it
    // is passed over.
    if (page == nullptr || !page->physical_document_id || !page->source_sheet_file) return {};
    bool conflicting = false;
    // Only the components were counted in the reserve, so pages of nets may still make the map
    // grow; a failure to do so is caught here. The conflict leaves the lambda through a flag,
    // because the lambda's own outcome tells only whether memory was had.
    if (!platform::try_allocating([&] {
          const auto [it, added] = files.emplace(*page->physical_document_id, *page->source_sheet_file);
          // The first file name recorded for a document stays, and later ones are compared with
          // it. The same document with a.sch and then b.sch is a conflict, while two documents
          // sharing one file name are not.
          conflicting = !added && it->second != *page->source_sheet_file;
        })) {
      return std::unexpected(allocation_failed(kRowsPhase, "netlist_b0_source_page_correlations", 1));
    }
    if (conflicting) return std::unexpected(contract("/source_page", "physical document maps to two filenames"));
    return {};
  };
  // Gives the address of the page inside the optional itself, so the map's views stay good as long
  // as the netlist does.
  const auto present = [](const std::optional<NetlistSourcePage>& page) { return page ? &*page : nullptr; };
  for (const NetlistComponent& component : netlist.components) {
    if (auto r = record(present(component.source_page)); !r) return r;
  }
  for (const NetlistModelNet& net : netlist.nets) {
    for (const NetlistSourcePage& page : net.source_pages) {
      if (auto r = record(&page); !r) return r;
    }
    for (const NetlistEndpoint& endpoint : net.endpoints) {
      if (auto r = record(present(endpoint.source_page)); !r) return r;
    }
  }
  return {};
}

// Builds one row for each component, in source order, and enters it in the index on the way. A row
// is pushed as soon as its id and designator are set, and the remaining fields are then filled in
// place. Sorting is left to build_netlist_b0, since the index refers to rows by position.
DesignResult<std::vector<out::NetlistComponent>> build_netlist_b0_components(const CompiledDesignNetlist& netlist,
                                                                            ComponentReferenceIndex& index) {
  const std::size_t count = netlist.components.size();
  std::vector<out::NetlistComponent> rows;
  if (auto r = reserve_rows(rows, count, "netlist_b0_components"); !r) return platform::forward_error(r);
  // Must follow the reserve above: the index keeps this address, and an earlier one would not be
  // that of the final buffer.
  if (auto r = index.reserve(rows.data(), count); !r) return platform::forward_error(r);
  for (std::size_t i = 0; i < count; ++i) {
    const NetlistComponent& component = netlist.components[i];
    const RowPath path{"/components", i};
    if (component.designator.empty()) return std::unexpected(contract(path.member("designator"), kEmptyIdentity));
    out::NetlistComponent row;
    // A component without an id gets one from its place in the source list, so the fifth becomes
    // rich-component:4. It goes through the same duplicate check as the given ids, and nets can
    // reach it by its designator.
    if (component.component_id.empty()) {
      auto transient =
          try_copy_string(fmt::format("rich-component:{}", i), kRowsPhase, "netlist_b0_transient_component_id");
      if (!transient) return platform::forward_error(transient);
      row.component_id = std::move(*transient);
    } else {
      auto id = try_copy_string(component.component_id, kRowsPhase, "netlist_b0_component_id");
      if (!id) return platform::forward_error(id);
      row.component_id = std::move(*id);
    }
    FieldCopier copier(kRowsPhase);
    copier(row.designator, component.designator, "netlist_b0_designator");
    // Read before the push, because the index hashes the designator next and must not be given one
    // whose copy failed.
    if (!copier.result()) return platform::forward_error(copier.result());
    // The index reads the row's own texts: the rows are reserved for every component, so none
    // of them moves while the nets are checked.
    rows.push_back(std::move(row));
    // This reference stays good for the rest of the loop body, as nothing else is pushed before
    // the row is finished. The fields written through it are not among those the index reads.
    out::NetlistComponent& held = rows.back();
    if (!index.add(rows.size() - 1)) return std::unexpected(contract(path.member("component_id"), "duplicate identity"));
    for (const auto& [target, source] : {std::pair{&held.logical_designator, &component.logical_designator},
                                         std::pair{&held.physical_designator, &component.physical_designator}}) {
      // An absent designator stays absent in the row, distinct from one that is present and empty.
      if (!*source) continue;
      auto text = try_copy_string(**source, kRowsPhase, "netlist_b0_nullable_string");
      if (!text) return platform::forward_error(text);
      *target = std::move(*text);
    }
    if (component.source_page) {
      auto page = check_source_page(*component.source_page);
      if (!page) return platform::forward_error(page);
      held.source_page = std::move(*page);
    }
    copier(held.value, component.value, "netlist_b0_component_value");
    copier(held.footprint, component.footprint, "netlist_b0_component_footprint");
    copier(held.library_ref, component.library_ref, "netlist_b0_component_library_ref");
    copier(held.description, component.description, "netlist_b0_component_description");
    if (!copier.result()) return platform::forward_error(copier.result());
    std::vector<NetlistParameterMap::Entry> parameters;
    if (auto r = reserve_rows(parameters, component.parameters.size(), "netlist_b0_parameter_name"); !r) {
      return platform::forward_error(r);
    }
    for (const auto& [name, value] : component.parameters) {
      // A number, a boolean, null or a nested value refuses the whole netlist here; nothing is
      // converted to text.
      if (!value.is_string()) {
        return std::unexpected(contract(path.member("parameters"), "parameter values must be strings"));
      }
      auto copied_name = try_copy_string(name, kRowsPhase, "netlist_b0_parameter_name");
      if (!copied_name) return platform::forward_error(copied_name);
      auto copied_value = try_copy_string(value.as_string(), kRowsPhase, "netlist_b0_parameter_value");
      if (!copied_value) return platform::forward_error(copied_value);
      parameters.emplace_back(std::move(*copied_name), core::JsonValue::string(std::move(*copied_value)));
    }
    // The entries are gathered in the component's order first and handed over together, with both
    // name and value already owned.
    held.parameters = NetlistParameterMap::from_entries(std::move(parameters));
  }
  return rows;
}

// A part drawn without a designator (a logo, a mounting hole) is no component of the netlist, and
// the pins it leaves on a net name neither a component nor a designator: they are left out with
// it, so that one such part does not cost the whole netlist.
bool names_no_component(std::string_view component_id, std::string_view designator) {
  return component_id.empty() && designator.empty();
}

// A refusal of one of the net's pins with the sheets the net lies on before its text, so that it
// names the files to mend (a pin whose designator is empty has no identity in the netlist).
DesignError on_sheets_of(const NetlistModelNet& net, DesignError error) {
  // Only a contract refusal has a reason to extend; errors of other kinds, such as a failed
  // allocation, go back unchanged.
  auto* refused = std::get_if<DesignError::Contract>(&error.kind);
  if (refused == nullptr) return error;
  // Where the room for the longer text is not had, the text stays as it was.
  platform::try_allocating([&] {
    std::vector<std::string_view> sheets;
    for (const NetlistSourcePage& page : net.source_pages) {
      if (!page.source_sheet_file || page.source_sheet_file->empty()) continue;
      // Keeps the order in which the pages come and names a file once, however many pages of the
      // net lie on it.
      if (std::ranges::find(sheets, *page.source_sheet_file) == sheets.end()) sheets.push_back(*page.source_sheet_file);
    }
    // With two sheets the reason becomes "a.sch, b.sch: /nets/terminals/2/pin: identity must be
    // non-empty". The new text is complete before it replaces the old one, so running out of
    // memory leaves the old reason whole.
    if (!sheets.empty()) refused->reason = fmt::format("{}: {}", fmt::join(sheets, ", "), refused->reason);
  });
  return error;
}

// Makes the terminal rows of one net with their components resolved, in a fixed order. Repeated
// terminals are kept. The index must already hold all components, as a pin of a component entered
// later would be refused as unknown.
DesignResult<std::vector<out::NetlistTerminal>> build_terminals(const NetlistModelNet& net,
                                                                const ComponentReferenceIndex& index) {
  std::vector<out::NetlistTerminal> rows;
  if (auto r = reserve_rows(rows, net.terminals.size(), "netlist_b0_terminals"); !r) return platform::forward_error(r);
  for (std::size_t j = 0; j < net.terminals.size(); ++j) {
    const NetlistTerminal& terminal = net.terminals[j];
    const RowPath path{"/nets/terminals", j};
    // Has to come before the reference is resolved, which refuses a pin that has neither identity.
    // The position still counts skipped pins, so an error path matches the source list.
    if (names_no_component(terminal.component_id, terminal.designator)) continue;
    auto reference = resolve_component_reference(terminal.component_id, terminal.designator, index, path);
    if (!reference) return platform::forward_error(reference);
    if (terminal.pin.empty()) return std::unexpected(on_sheets_of(net, contract(path.member("pin"), kEmptyIdentity)));
    out::NetlistTerminal row;
    row.component_id = std::move(reference->component_id);
    row.designator = std::move(reference->designator);
    FieldCopier copier(kRowsPhase);
    copier(row.pin, terminal.pin, "netlist_b0_terminal_pin");
    copier(row.pin_name, terminal.pin_name, "netlist_b0_terminal_pin_name");
    if (!copier.result()) return platform::forward_error(copier.result());
    row.pin_type = terminal.pin_type;
    rows.push_back(std::move(row));
  }
  // Pins are compared as text, so pin 10 comes before pin 2. The pin type takes part by its
  // written name and not by its enum value, so renumbering the enum would not change the order of
  // the document.
  stable_sort_rows(rows, [](const out::NetlistTerminal& a, const out::NetlistTerminal& b) {
    return std::forward_as_tuple(a.component_id, a.pin, a.designator, a.pin_name, out::netlist_pin_type_name(a.pin_type)) <
           std::forward_as_tuple(b.component_id, b.pin, b.designator, b.pin_name, out::netlist_pin_type_name(b.pin_type));
  });
  return rows;
}

// Makes the endpoint rows of one net. An endpoint with the role "pin" must resolve to a component
// and have a pin, while the other roles must carry none of these identities. The result is sorted
// by endpoint id and holds each id once.
DesignResult<std::vector<out::NetlistEndpoint>> build_endpoints(const NetlistModelNet& net,
                                                                const ComponentReferenceIndex& index) {
  std::vector<out::NetlistEndpoint> rows;
  if (auto r = reserve_rows(rows, net.endpoints.size(), "netlist_b0_endpoints"); !r) return platform::forward_error(r);
  for (std::size_t k = 0; k < net.endpoints.size(); ++k) {
    const NetlistEndpoint& endpoint = net.endpoints[k];
    const RowPath path{"/nets/endpoints", k};
    // These two checks come before the skip below, so even a pin that belongs to no component must
    // have an endpoint id and a role.
    if (endpoint.endpoint_id.empty()) return std::unexpected(contract(path.member("endpoint_id"), kEmptyIdentity));
    if (endpoint.role.empty()) return std::unexpected(contract(path.member("role"), kEmptyIdentity));
    out::NetlistEndpoint row;
    if (endpoint.role == "pin" && names_no_component(endpoint.component_id, endpoint.designator)) continue;
    // The reference and both pin texts are complete before the row receives them. For other roles
    // the component and pin members of the row keep their defaults.
    if (endpoint.role == "pin") {
      auto reference = resolve_component_reference(endpoint.component_id, endpoint.designator, index, path);
      if (!reference) return platform::forward_error(reference);
      if (endpoint.pin.empty()) return std::unexpected(on_sheets_of(net, contract(path.member("pin"), kEmptyIdentity)));
      auto pin = try_copy_string(endpoint.pin, kRowsPhase, "netlist_b0_endpoint_pin");
      if (!pin) return platform::forward_error(pin);
      auto pin_name = try_copy_string(endpoint.pin_name, kRowsPhase, "netlist_b0_endpoint_pin_name");
      if (!pin_name) return platform::forward_error(pin_name);
      row.component_id = std::move(reference->component_id);
      row.designator = std::move(reference->designator);
      row.pin = std::move(*pin);
      row.pin_name = std::move(*pin_name);
      row.pin_type = endpoint.pin_type;
    } else if (!endpoint.component_id.empty() || !endpoint.designator.empty() || !endpoint.pin.empty() ||
               !endpoint.pin_name.empty()) {
      return std::unexpected(contract(path, "non-pin endpoint carries component or pin identity"));
    }
    FieldCopier copier(kRowsPhase);
    copier(row.endpoint_id, endpoint.endpoint_id, "netlist_b0_endpoint_id");
    copier(row.role, endpoint.role, "netlist_b0_endpoint_role");
    copier(row.element_id, endpoint.element_id, "netlist_b0_endpoint_element_id");
    copier(row.object_id, endpoint.object_id, "netlist_b0_endpoint_object_id");
    copier(row.name, endpoint.name, "netlist_b0_endpoint_name");
    if (!copier.result()) return platform::forward_error(copier.result());
    // Optional in the source and in the row: an endpoint without a page is accepted, but a page
    // that is there must pass the same check as a component's.
    if (endpoint.source_page) {
      auto page = check_source_page(*endpoint.source_page);
      if (!page) return platform::forward_error(page);
      row.source_page = std::move(*page);
    }
    if (endpoint.connection_point) {
      // Each coordinate may hold another type than an integer. Both must be integers here: nothing
      // is rounded, and one wrong coordinate refuses the endpoint.
      const auto* x = std::get_if<std::int64_t>(&endpoint.connection_point->x);
      const auto* y = std::get_if<std::int64_t>(&endpoint.connection_point->y);
      if (x == nullptr || y == nullptr) {
        return std::unexpected(contract(path, "connection-point coordinates must be integers"));
      }
      row.connection_point = out::ConnectionPoint{*x, *y};
    }
    rows.push_back(std::move(row));
  }
  stable_sort_rows(rows, [](const out::NetlistEndpoint& a, const out::NetlistEndpoint& b) {
    return std::tie(a.endpoint_id, a.role) < std::tie(b.endpoint_id, b.role);
  });
  // Equal ids are neighbours because the id is the first sort key, so comparing pairs is enough.
  // Two endpoints with one id are refused even when their roles differ. The check covers this net
  // alone.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].endpoint_id == rows[i - 1].endpoint_id) {
      return std::unexpected(contract("/nets/endpoints", "duplicate endpoint_id"));
    }
  }
  return rows;
}

// Builds the drawing references of one net: the pins, resolved like terminals, and six lists of
// ids. Here repeats are dropped, in contrast to the terminals, where they stay.
DesignResult<out::NetlistGraphical> build_netlist_b0_graphical(const NetlistGraphical& graphical,
                                                              const ComponentReferenceIndex& index) {
  out::NetlistGraphical row;
  if (auto r = reserve_rows(row.pins, graphical.pins.size(), "netlist_b0_graphical_pins"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < graphical.pins.size(); ++i) {
    const NetlistGraphicalPin& pin = graphical.pins[i];
    const RowPath path{"/nets/graphical/pins", i};
    auto reference = resolve_component_reference(pin.component_id, pin.designator, index, path);
    if (!reference) return platform::forward_error(reference);
    if (pin.pin.empty()) return std::unexpected(contract(path.member("pin"), kEmptyIdentity));
    if (pin.svg_id.empty()) return std::unexpected(contract(path.member("svg_id"), kEmptyIdentity));
    out::NetlistGraphicalPin copied{std::move(reference->component_id), std::move(reference->designator), {}, {}};
    FieldCopier copier(kRowsPhase);
    copier(copied.pin, pin.pin, "netlist_b0_graphical_pin");
    copier(copied.svg_id, pin.svg_id, "netlist_b0_graphical_pin_id");
    if (!copier.result()) return platform::forward_error(copier.result());
    row.pins.push_back(std::move(copied));
  }
  // Holds all four members of a pin, so the removal below drops only full repeats. The same
  // component pin drawn under two svg ids stays as two rows, next to each other.
  const auto key = [](const out::NetlistGraphicalPin& p) { return std::tie(p.component_id, p.pin, p.svg_id, p.designator); };
  stable_sort_rows(row.pins, [&](const auto& a, const auto& b) { return key(a) < key(b); });
  row.pins.erase(std::unique(row.pins.begin(), row.pins.end(),
                             [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                 row.pins.end());
  // Each entry joins a target list, its source and the resource name reported if copying fails. A
  // new kind of id needs an entry here to reach the document.
  for (const auto& [target, source, resource] :
       {std::tuple{&row.wires, &graphical.wires, std::string_view("netlist_b0_wire")},
        std::tuple{&row.junctions, &graphical.junctions, std::string_view("netlist_b0_junction")},
        std::tuple{&row.labels, &graphical.labels, std::string_view("netlist_b0_label")},
        std::tuple{&row.power_ports, &graphical.power_ports, std::string_view("netlist_b0_power_port")},
        std::tuple{&row.ports, &graphical.ports, std::string_view("netlist_b0_port")},
        std::tuple{&row.sheet_entries, &graphical.sheet_entries, std::string_view("netlist_b0_sheet_entry")}}) {
    auto sorted = sorted_unique_strings(*source, resource);
    if (!sorted) return platform::forward_error(sorted);
    *target = std::move(*sorted);
  }
  return row;
}

namespace path_rows {

// A level of a path as its canonical text gives it: its members in name order, each present only
// where the level has it.
struct CanonicalLevel {
  // The texts are views into the level this was made from, so it must be written out before that
  // level goes away.
  std::string_view child_filename;
  std::optional<std::int64_t> channel_index;
  std::optional<std::string_view> channel_name;
  std::optional<std::string_view> designator;
  std::optional<std::int64_t> repeat_value;
  std::string_view sheet_symbol_uid;
};

constexpr auto describe(out::RowOf<CanonicalLevel>) {
  using R = CanonicalLevel;
  using namespace out;
  return row_fields("CanonicalLevel", field("child_filename", &R::child_filename),
                    omitted("channel_index", &R::channel_index), omitted("channel_name", &R::channel_name),
                    omitted("designator", &R::designator), omitted("repeat_value", &R::repeat_value),
                    field("sheet_symbol_uid", &R::sheet_symbol_uid));
}

// Turns the source's ways of saying "none" into absent members: a negative channel index and an
// empty channel name or designator. Index -1 with an empty name leaves out both members, while
// index 0 is written. The range of the index is not judged here but in build_hierarchy_paths.
CanonicalLevel canonical_level(const NetlistHierarchyLevel& level) {
  const auto text = [](std::string_view t) { return t.empty() ? std::nullopt : std::optional<std::string_view>(t); };
  return {level.child_filename,
          level.channel_index < 0 ? std::nullopt : std::optional<std::int64_t>(level.channel_index),
          text(level.channel_name),
          text(level.designator),
          level.repeat_value,
          level.sheet_symbol_uid};
}

}  // namespace path_rows

// The compact text of a path, a canonical level for each of its levels.
template <class Sink>
bool write_canonical_path(Sink& sink, const NetlistHierarchyPath& path) {
  return out::write_array(sink, path, [](Sink& s, const NetlistHierarchyLevel& level) {
    return out::write_row(s, path_rows::canonical_level(level));
  });
}

// The canonical text of a path: its compact JSON with every character beyond ASCII written as
// \u escapes of its UTF-16 units, so that paths order the same whatever their characters.
DesignResult<std::string> canonical_path_text(const NetlistHierarchyPath& path, std::uint64_t limit) {
  // The first pass only counts the bytes, so that the limit is applied and the exact room is asked
  // for before text is produced.
  out::NetlistByteCounter counter;
  if (!write_canonical_path(counter, path)) {
    return std::unexpected(DesignError{DesignError::Serialization{kSchema, std::string(counter.failure())}});
  }
  if (counter.count() > limit) return std::unexpected(limit_exceeded(kJsonPhase, "json_output_bytes", counter.count(), limit));
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kJsonPhase, "canonical_hierarchy_path_bytes", counter.count()));
  // The same path was written to the counter without failure and the buffer has the counted size,
  // so a failure here is reported as a broken invariant and not as bad input.
  if (!write_canonical_path(*buffer, path)) return std::unexpected(invariant_failed(kJsonPhase, std::string(buffer->failure())));
  const std::string json = buffer->take();
  // The decoding loops below step through the text by code points and rely on it being
  // well-formed.
  if (!core::is_valid_utf8(json)) {
    return std::unexpected(invariant_failed(kJsonPhase, "hierarchy JSON produced by the JSON writer is not UTF-8"));
  }
  std::uint64_t length = 0;
  for (std::size_t pos = 0; pos < json.size();) {
    const char32_t c = core::next_code_point(json, pos);
    const std::uint64_t width = c < 0x80 ? 1 : c <= 0xFFFF ? 6 : 12;
    if (core::add_wraps(length, width, &length)) {
      return std::unexpected(arithmetic_overflow(kJsonPhase, "canonical_hierarchy_path_bytes", kCheckedAdd));
    }
  }
  // Escaping makes the text longer, so one that passed the first comparison may fail this one:
  // with a limit of 100, 90 bytes holding five é become 110 characters. The limit applies to a
  // single path here, not to their sum.
  if (length > limit) return std::unexpected(limit_exceeded(kJsonPhase, "json_output_bytes", length, limit));
  auto text = reserve_text(length, kJsonPhase, "canonical_hierarchy_path_bytes");
  if (!text) return platform::forward_error(text);
  const auto unit = [&](char32_t u) { text->append(fmt::format("\\u{:04x}", static_cast<unsigned>(u))); };
  for (std::size_t pos = 0; pos < json.size();) {
    const char32_t c = core::next_code_point(json, pos);
    if (c < 0x80) {
      text->push_back(static_cast<char>(c));
    } else if (c <= 0xFFFF) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return std::move(*text);
}

// Orders the paths of one net by their canonical text and drops repeats, then builds the rows from
// the source paths. The text serves as a sort key and is not part of the result. As it is compared
// by characters, channel index 10 comes before 2 when what precedes it is equal.
DesignResult<std::vector<std::vector<out::NetlistHierarchyLevel>>> build_hierarchy_paths(
    const std::vector<NetlistHierarchyPath>& paths, std::uint64_t limit) {
  struct Entry {
    std::string text;
    // Leads from the sort key back to the source path, so the paths themselves need not be moved
    // or copied while sorting.
    std::size_t position;
  };
  std::vector<Entry> entries;
  if (auto r = reserve_items(entries, paths.size(), kRowsPhase, "netlist_b0_hierarchy_paths"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto text = canonical_path_text(paths[i], limit);
    if (!text) return platform::forward_error(text);
    entries.push_back({std::move(*text), i});
  }
  // The position breaks ties, which makes the outcome independent of the sort being unstable: of
  // two equal texts at 0 and 2 the one at 0 is kept.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.text, a.position) < std::tie(b.text, b.position); });
  entries.erase(std::unique(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.text == b.text; }),
                entries.end());
  std::vector<std::vector<out::NetlistHierarchyLevel>> rows;
  if (auto r = reserve_rows(rows, entries.size(), "netlist_b0_hierarchy_paths"); !r) return platform::forward_error(r);
  for (const Entry& entry : entries) {
    const NetlistHierarchyPath& path = paths[entry.position];
    std::vector<out::NetlistHierarchyLevel> levels;
    if (auto r = reserve_rows(levels, path.size(), "netlist_b0_hierarchy_levels"); !r) return platform::forward_error(r);
    for (const NetlistHierarchyLevel& level : path) {
      if (level.sheet_symbol_uid.empty()) return std::unexpected(contract("/hierarchy_paths/sheet_symbol_uid", kEmptyIdentity));
      if (level.child_filename.empty()) return std::unexpected(contract("/hierarchy_paths/child_filename", kEmptyIdentity));
      // The value -1 stands for a level without a channel. It passes this check but is not stored
      // below, so the row's index stays at its default.
      if (level.channel_index < -1) {
        return std::unexpected(contract("/hierarchy_paths/channel_index", "channel index must be -1 or non-negative"));
      }
      out::NetlistHierarchyLevel row;
      FieldCopier copier(kRowsPhase);
      copier(row.sheet_symbol_uid, level.sheet_symbol_uid, "netlist_b0_sheet_symbol_uid");
      copier(row.child_filename, level.child_filename, "netlist_b0_child_filename");
      copier(row.designator, level.designator, "netlist_b0_hierarchy_designator");
      copier(row.channel_name, level.channel_name, "netlist_b0_channel_name");
      if (!copier.result()) return platform::forward_error(copier.result());
      if (level.channel_index >= 0) row.channel_index = level.channel_index;
      row.repeat_value = level.repeat_value;
      levels.push_back(std::move(row));
    }
    rows.push_back(std::move(levels));
  }
  return rows;
}

// --- The budgets of the document -------------------------------------------------------------

// Every JSON value of the netlist is checked at its level, scalars included.
DesignResult<void> check_json_depth(const core::JsonValue& value, std::uint64_t level, std::uint64_t ceiling) {
  // Tested before the value is opened, so the recursion goes no deeper than one step past the
  // ceiling. With a ceiling of 5, [[1]] starting at level 4 has its inner array at 5 and fails at
  // the number, level 6.
  if (level > ceiling) return std::unexpected(limit_exceeded(kJsonPhase, "json_recursion_depth", level, ceiling));
  if (!value.is_array() && !value.is_object()) return {};
  auto inner = checked_add(level, 1, kJsonPhase, "json_recursion_depth");
  if (!inner) return platform::forward_error(inner);
  if (value.is_array()) {
    for (const core::JsonValue& element : value.as_array()) {
      if (auto checked = check_json_depth(element, *inner, ceiling); !checked) return checked;
    }
    return {};
  }
  for (const auto& [name, member] : value.as_object()) {
    if (auto checked = check_json_depth(member, *inner, ceiling); !checked) return checked;
  }
  return {};
}

// The texts and counts of the netlist, measured before any row is built. A text longer than
// the ceiling on one text fails at once; the totals are compared once every net is measured.
class ModelBudget {
 public:
  // Expects one call for each component and each net, and then totals; until totals is called,
  // only the length of a single text and the depth of a path are held to their limits.
  explicit ModelBudget(const project::DesignLimits& limits) : limits_(limits) {}

  // Charges one source text. Its length is checked before it is added, so an oversized text is
  // reported as such and not as an excess of the total. An empty text costs nothing.
  DesignResult<void> text(std::string_view text) {
    if (auto checked = check_text_length(text.size(), limits_.generated_string_bytes, kModelPhase,
                                         "generated_string_bytes");
        !checked) {
      return checked;
    }
    return add(texts_, text.size(), "total_generated_string_bytes");
  }
  DesignResult<void> texts(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) {
      if (auto charged = text(t); !charged) return charged;
    }
    return {};
  }
  DesignResult<void> list(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      if (auto charged = text(t); !charged) return charged;
    }
    return {};
  }
  // Charges the texts of a page only; the caller counts the page itself, because a net adds its
  // pages as one number.
  DesignResult<void> page(const NetlistSourcePage& page) {
    for (const auto* part : {&page.physical_document_id, &page.source_sheet_file}) {
      if (*part) {
        if (auto charged = text(**part); !charged) return charged;
      }
    }
    return {};
  }
  // Member names are charged as well as strings, at any depth, while numbers, booleans and null
  // cost nothing. The recursion has no bound of its own: the renderer runs the depth checks on the
  // same values first.
  DesignResult<void> json_texts(const core::JsonValue& value) {
    if (value.is_string()) return text(value.as_string());
    if (value.is_array()) {
      for (const core::JsonValue& element : value.as_array()) {
        if (auto charged = json_texts(element); !charged) return charged;
      }
    } else if (value.is_object()) {
      for (const auto& [name, member] : value.as_object()) {
        if (auto charged = text(name); !charged) return charged;
        if (auto charged = json_texts(member); !charged) return charged;
      }
    }
    return {};
  }

  // Charges the texts the component holds in the source, including reserved_text, which is not
  // copied into the document row. The total therefore measures the input and can exceed what is
  // written.
  DesignResult<void> component(const NetlistComponent& c) {
    if (auto r = texts({c.component_id, c.designator}); !r) return r;
    for (const auto* optional : {&c.logical_designator, &c.physical_designator}) {
      if (*optional) {
        if (auto r = text(**optional); !r) return r;
      }
    }
    if (auto r = texts({c.value, c.footprint, c.library_ref, c.description, c.reserved_text}); !r) return r;
    if (c.source_page) {
      if (auto r = add(pages_, 1, "source_pages"); !r) return r;
      if (auto r = page(*c.source_page); !r) return r;
    }
    for (const auto& [name, value] : c.parameters) {
      if (auto r = text(name); !r) return r;
      if (auto r = json_texts(value); !r) return r;
    }
    return {};
  }

  // Adds the lengths of the lists first and then walks them for their texts. Repeats count in
  // full, as they are dropped only when the rows are built. Texts that the rows do not take over,
  // such as source sheets and the uids of terminals, are charged too.
  DesignResult<void> net(const NetlistModelNet& n) {
    if (auto r = add(pages_, n.source_pages.size(), "source_pages"); !r) return r;
    for (const NetlistSourcePage& p : n.source_pages) {
      if (auto r = page(p); !r) return r;
    }
    if (auto r = add(terminals_, n.terminals.size(), "terminals"); !r) return r;
    if (auto r = add(endpoints_, n.endpoints.size(), "endpoints"); !r) return r;
    // The pages of endpoints go into the same total as the net's own pages: 2 net pages and 3
    // endpoints of which one has a page add 3.
    const auto with_page = std::count_if(n.endpoints.begin(), n.endpoints.end(),
                                         [](const NetlistEndpoint& e) { return e.source_page.has_value(); });
    if (auto r = add(pages_, static_cast<std::uint64_t>(with_page), "source_pages"); !r) return r;
    const NetlistGraphical& g = n.graphical;
    auto links = count_graphical_links(g, kModelPhase);
    if (!links) return platform::forward_error(links);
    if (auto r = add(links_, *links, "graphical_artifact_links"); !r) return r;
    if (auto r = add(references_, n.hierarchy_paths.size(), "total_cross_references"); !r) return r;
    for (const NetlistHierarchyPath& path : n.hierarchy_paths) {
      // Fails at once and does not wait for totals, since this bounds a single path: with a limit
      // of 3, a path of 3 levels passes and one of 4 does not.
      if (path.size() > limits_.hierarchy_depth) {
        return std::unexpected(limit_exceeded(kModelPhase, "hierarchy_depth", path.size(), limits_.hierarchy_depth));
      }
      for (const NetlistHierarchyLevel& level : path) {
        if (auto r = texts({level.sheet_symbol_uid, level.child_filename, level.designator, level.channel_name}); !r) return r;
      }
    }
    if (auto r = texts({n.name, n.uid}); !r) return r;
    if (auto r = list(n.source_sheets); !r) return r;
    if (auto r = list(n.aliases); !r) return r;
    for (const NetlistTerminal& t : n.terminals) {
      if (auto r = texts({t.component_id, t.designator, t.pin, t.pin_name, t.source_uid, t.pin_uid}); !r) return r;
    }
    for (const std::vector<std::string>* texts_of_kind : graphical_id_lists(g)) {
      if (auto r = list(*texts_of_kind); !r) return r;
    }
    for (const NetlistGraphicalPin& p : g.pins) {
      if (auto r = texts({p.component_id, p.designator, p.pin, p.svg_id}); !r) return r;
    }
    for (const NetlistEndpoint& e : n.endpoints) {
      if (auto r = texts({e.endpoint_id, e.role, e.element_id, e.object_id, e.name, e.component_id, e.designator, e.pin,
                          e.pin_name, e.source_sheet});
          !r) {
        return r;
      }
      if (e.source_page) {
        if (auto r = page(*e.source_page); !r) return r;
      }
    }
    return {};
  }

  DesignResult<void> totals() const {
    // Compared in this order, so the first entry over its limit is the one reported. Source pages
    // and hierarchy paths are two separate totals, each held against total_cross_references by
    // itself.
    const std::tuple<std::uint64_t, std::uint64_t, std::string_view> checks[] = {
        {terminals_, limits_.terminals, "terminals"},
        {endpoints_, limits_.endpoints, "endpoints"},
        {pages_, limits_.total_cross_references, "source_pages"},
        {links_, limits_.graphical_artifact_links, "graphical_artifact_links"},
        {references_, limits_.total_cross_references, "total_cross_references"},
        {texts_, limits_.total_generated_string_bytes, "total_generated_string_bytes"},
    };
    for (const auto& [total, limit, resource] : checks) {
      if (auto fits = check_ceiling(total, limit, kModelPhase, resource); !fits) return fits;
    }
    return {};
  }

 private:
  // A counter that would pass 64 bits ends in an error and does not wrap to a small total that
  // would fit its limit.
  static DesignResult<void> add(std::uint64_t& counter, std::uint64_t amount, std::string_view resource) {
    return add_checked(counter, amount, kModelPhase, resource);
  }

  // Held by reference, so the limits must outlive the budget.
  const project::DesignLimits& limits_;
  std::uint64_t texts_ = 0;
  std::uint64_t pages_ = 0;
  std::uint64_t terminals_ = 0;
  std::uint64_t endpoints_ = 0;
  std::uint64_t links_ = 0;
  std::uint64_t references_ = 0;
};

// The nesting the document reaches: the document at 1, its lists at 2, their rows at 3, and
// so on down to a net's endpoint connection points and hierarchy levels at 5.
DesignResult<void> check_netlist_nesting(const CompiledDesignNetlist& netlist, std::uint64_t depth) {
  // Reports the level that is needed, not how deep the netlist goes in full: a depth of 2 with one
  // component fails with 3.
  const auto fail = [&](std::uint64_t actual) {
    return std::unexpected(limit_exceeded(kJsonPhase, "json_recursion_depth", actual, depth));
  };
  if (depth == 0) return fail(1);
  if (!netlist.components.empty() && depth < 3) return fail(3);
  for (const NetlistComponent& component : netlist.components) {
    for (const auto& [name, value] : component.parameters) {
      if (auto checked = check_json_depth(value, 4, depth); !checked) return checked;
    }
  }
  // A net row at level 3 holds lists of its own, so one net, even an empty one, already needs
  // level 4.
  if (!netlist.nets.empty() && depth < 4) return fail(4);
  // Only a depth of exactly 4 needs this walk. A smaller one has failed above if there is a net,
  // and a larger one has room for level 5. At 4, a single connection point or one path with a
  // level in it is enough to fail.
  if (depth == 4) {
    for (const NetlistModelNet& net : netlist.nets) {
      const bool point = std::any_of(net.endpoints.begin(), net.endpoints.end(),
                                     [](const NetlistEndpoint& e) { return e.connection_point.has_value(); });
      const bool level = std::any_of(net.hierarchy_paths.begin(), net.hierarchy_paths.end(),
                                     [](const NetlistHierarchyPath& p) { return !p.empty(); });
      if (point || level) return fail(5);
    }
  }
  return {};
}

}  // namespace

// Checks and converts the whole netlist, with the byte limit passed on for the canonical text of
// each path. The components come first, because terminals, endpoints and graphical pins are
// resolved through the index they fill. An empty netlist gives an empty document.
DesignResult<NetlistB0> build_netlist_b0(const CompiledDesignNetlist& netlist, std::uint64_t json_output_bytes) {
  if (auto correlated = correlate_source_pages(netlist); !correlated) return platform::forward_error(correlated);
  ComponentReferenceIndex index;
  NetlistB0 document;
  auto components = build_netlist_b0_components(netlist, index);
  if (!components) return platform::forward_error(components);
  // Moving the vector hands over its buffer, so the row address held by the index still points at
  // the same rows inside the document.
  document.components = std::move(*components);
  if (auto r = reserve_rows(document.nets, netlist.nets.size(), "netlist_b0_nets"); !r) return platform::forward_error(r);
  for (const NetlistModelNet& net : netlist.nets) {
    // The uid is required because it orders the nets and tells them apart; the name has no such
    // check.
    if (net.uid.empty()) return std::unexpected(contract("/nets/uid", kEmptyIdentity));
    out::NetlistNet row;
    auto terminals = build_terminals(net, index);
    if (!terminals) return platform::forward_error(terminals);
    row.terminals = std::move(*terminals);
    auto endpoints = build_endpoints(net, index);
    if (!endpoints) return platform::forward_error(endpoints);
    row.endpoints = std::move(*endpoints);
    FieldCopier copier(kRowsPhase);
    copier(row.uid, net.uid, "netlist_b0_net_uid");
    copier(row.name, net.name, "netlist_b0_net_name");
    if (!copier.result()) return platform::forward_error(copier.result());
    row.auto_named = net.auto_named;
    auto pages = normalize_source_pages(net.source_pages);
    if (!pages) return platform::forward_error(pages);
    row.source_pages = std::move(*pages);
    auto graphical = build_netlist_b0_graphical(net.graphical, index);
    if (!graphical) return platform::forward_error(graphical);
    row.graphical = std::move(*graphical);
    auto aliases = sorted_unique_strings(net.aliases, "netlist_b0_alias");
    if (!aliases) return platform::forward_error(aliases);
    row.aliases = std::move(*aliases);
    auto paths = build_hierarchy_paths(net.hierarchy_paths, json_output_bytes);
    if (!paths) return platform::forward_error(paths);
    row.hierarchy_paths = std::move(*paths);
    document.nets.push_back(std::move(row));
  }
  // Left until the last net is resolved, since the index finds rows by position and this changes
  // the positions. The ids are compared as text, so rich-component:10 comes before
  // rich-component:2.
  if (auto ordered = stable_order_rows(
          document.components,
          [](const auto& a, const auto& b) {
            return std::tie(a.component_id, a.designator) < std::tie(b.component_id, b.designator);
          },
          "netlist_b0_components");
      !ordered) {
    return platform::forward_error(ordered);
  }
  if (auto ordered = stable_order_rows(
          document.nets, [](const auto& a, const auto& b) { return std::tie(a.uid, a.name) < std::tie(b.uid, b.name); },
          "netlist_b0_nets");
      !ordered) {
    return platform::forward_error(ordered);
  }
  // Sorting by uid first has put equal uids side by side. A different name does not excuse a
  // repeated uid.
  for (std::size_t i = 1; i < document.nets.size(); ++i) {
    if (document.nets[i].uid == document.nets[i - 1].uid) return std::unexpected(contract("/nets", "duplicate uid"));
  }
  return document;
}

}  // namespace norvex::design::internal::netlist

namespace norvex::design::internal::netlist {

// Runs from the cheapest check to the dearest: the limits themselves, the two list lengths, the
// nesting, the texts and counts, and then the build and the two writing passes. Nothing is
// returned unless all of them pass.
DesignResult<std::string> render_netlist_b0_json(const CompiledDesignNetlist& netlist,
                                                 const project::DesignLimits& limits) {
  // The limits are checked as a set before one of them is used below.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  if (netlist.components.size() > limits.components) {
    return std::unexpected(limit_exceeded(kModelPhase, "components", netlist.components.size(), limits.components));
  }
  if (netlist.nets.size() > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kModelPhase, "compiled_nets", netlist.nets.size(), limits.compiled_nets));
  }
  // Has to precede the budget, whose walk through nested parameter values relies on their depth
  // being bounded.
  if (auto nested = check_netlist_nesting(netlist, limits.json_recursion_depth); !nested) {
    return platform::forward_error(nested);
  }
  ModelBudget budget(limits);
  for (const NetlistComponent& component : netlist.components) {
    if (auto charged = budget.component(component); !charged) return platform::forward_error(charged);
  }
  for (const NetlistModelNet& net : netlist.nets) {
    if (auto charged = budget.net(net); !charged) return platform::forward_error(charged);
  }
  // The extensions are measured like the rest, though build_netlist_b0 reads only the components
  // and nets. Their depth is counted from level 0 of each value and is checked before json_texts
  // descends into it.
  for (const auto& [name, value] : netlist.extensions) {
    if (auto charged = budget.text(name); !charged) return platform::forward_error(charged);
    if (auto checked = check_json_depth(value, 0, limits.json_recursion_depth); !checked) {
      return platform::forward_error(checked);
    }
    if (auto charged = budget.json_texts(value); !charged) return platform::forward_error(charged);
  }
  // The totals are complete only now that the components, nets and extensions have all been
  // charged.
  if (auto totals = budget.totals(); !totals) return platform::forward_error(totals);

  auto document = build_netlist_b0(netlist, limits.json_output_bytes);
  if (!document) return platform::forward_error(document);
  // Writes the document once into a counter that yields only its size, so an oversized document is
  // refused before its buffer is allocated.
  out::NetlistByteCounter counter;
  if (!out::write_json(counter, *document)) {
    return std::unexpected(DesignError{DesignError::Serialization{kSchema, std::string(counter.failure())}});
  }
  if (counter.count() > limits.json_output_bytes) {
    return std::unexpected(limit_exceeded(kJsonPhase, "json_output_bytes", counter.count(), limits.json_output_bytes));
  }
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kJsonPhase, "json_output_bytes", counter.count()));
  // Repeats the counted pass on the unchanged document, into a buffer with room for exactly that
  // many bytes. A failure now means the two passes disagree, hence the invariant error where the
  // first pass reports a serialization error.
  if (!out::write_json(*buffer, *document)) {
    return std::unexpected(invariant_failed(kJsonPhase, std::string(buffer->failure())));
  }
  return buffer->take();
}

}  // namespace norvex::design::internal::netlist
