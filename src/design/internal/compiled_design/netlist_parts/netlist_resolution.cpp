/*
 * Answers which designator, component and source page a netlist element belongs to, from the
 * indexes in a NetlistResolutionContext. register_designator_aliases fills the context's two name
 * maps, and the resolve functions only read. A name claimed by two different displays keeps its
 * entry but loses its value, so that readers don't pick one of them. Page lookups rest on the page
 * id that stands at the front of an element's identity text.
 */
#include "design/internal/compiled_design/netlist_parts/netlist_resolution.hpp"

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

namespace {

constexpr std::string_view kPhysicalNetMark = ":physical_net:";

// Null means the name was never entered, which differs from an entry without a value;
// resolve_plain_designator treats the two differently.
const UniqueValue* find_entry(const ResolverMap& map, std::string_view name) {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Enters a name the map borrows, or updates its entry.
DesignResult<void> enter_name(ResolverMap& map, std::string_view name, std::string_view display) {
  if (const auto it = map.find(name); it != map.end()) {
    enter_unique(it->second, display);
    return {};
  }
  if (!platform::try_allocating([&] {
    map.emplace(name, display);
  })) {
    return std::unexpected(allocation_failed(kNetlistPhase, "designator_resolver_index", 1));
  }
  return {};
}

}  // namespace

// Once emptied, an entry stays empty: U1, U1, U2, U1 leaves no value, since the last U1 meets an
// entry that is already reset. The order of entry therefore does not change the outcome.
void enter_unique(UniqueValue& entry, std::string_view value) {
  if (entry && *entry != value) entry.reset();
}

// The page is hashed exactly and only the text may fold case. This has to match PageTextEqual,
// since equal keys must have equal hashes.
std::size_t PageTextHash::operator()(const PageTextKey& key) const {
  const std::uint64_t words[2] = {core::hash_bytes(key.page),
                                  ignore_case ? naming::hash_ignore_case(key.text) : core::hash_bytes(key.text)};
  return core::hash_words(words);
}

bool PageTextEqual::operator()(const PageTextKey& a, const PageTextKey& b) const {
  if (a.page != b.page) return false;
  return ignore_case ? naming::compare_ignore_case(a.text, b.text) == 0 : a.text == b.text;
}

// Both flags have to agree. With a case-blind equality over an exact hash, "ab" and "AB" could
// fall in different buckets and never be compared.
PageTextIndex case_blind_page_text_index() { return PageTextIndex(0, PageTextHash{true}, PageTextEqual{true}); }

std::size_t PageNumberHash::operator()(const PageNumberKey& key) const {
  const std::uint64_t words[2] = {core::hash_bytes(key.page), key.number};
  return core::hash_words(words);
}

// Counts in letters without a zero: 1 gives A, 26 gives Z, 27 gives AA. For 28 the loop takes 27 %
// 26 = 1, B, then goes on with 27 / 26 = 1, A, and the reversed letters read AB. Zero gives an
// empty suffix, and a 64-bit number needs at most 14 letters, so the buffer is large enough.
std::string part_suffix(std::uint64_t part) {
  char letters[16];
  std::size_t count = 0;
  for (std::uint64_t rest = part; rest > 0; rest = (rest - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (rest - 1) % 26);
  }
  return std::string(std::make_reverse_iterator(letters + count), std::make_reverse_iterator(letters));
}

// Makes each name lead to the component's display designator, and for a component of several parts
// the name with each part's suffix too: U3 with two parts enters U3, U3A and U3B.
DesignResult<void> register_designator_aliases(NetlistResolutionContext& context, const CompiledComponentRow& component,
                                               std::initializer_list<std::string_view> names, ResolverTarget target,
                                               AliasBudget& budget) {
  const std::string_view display = component.display_designator;
  ResolverMap& map = target == ResolverTarget::Primary ? context.primary : context.secondary;
  // A secondary name gives way to a primary one already present, so primaries should be registered
  // first; otherwise secondary aliases are stored and charged that a primary then hides.
  const auto held_by_primary = [&](std::string_view key) {
    return target == ResolverTarget::Secondary && find_entry(context.primary, key) != nullptr;
  };
  for (auto it = names.begin(); it != names.end(); ++it) {
    const std::string_view name = *it;
    // The search covers only the names before this one, so the first of several equal names is the
    // one that is entered.
    if (name.empty() || std::find(names.begin(), it, name) != it) continue;
    if (!held_by_primary(name)) {
      if (auto entered = enter_name(map, name, display); !entered) return entered;
    }
    // Also stops zero or negative counts, so the cast below sees only values of two or more.
    if (component.part_count < 2) continue;
    for (std::uint64_t part = 1; part <= static_cast<std::uint64_t>(component.part_count); ++part) {
      std::string suffix;
      if (!platform::try_allocating([&] {
        suffix = part_suffix(part);
      })) {
        return std::unexpected(allocation_failed(kNetlistPhase, "component_part_suffix", 1));
      }
      auto length = checked_add(name.size(), suffix.size(), kNetlistPhase, "component_part_alias");
      if (!length) return platform::forward_error(length);
      if (auto checked = check_text_length(*length, budget.limits.generated_string_bytes, kNetlistPhase, "generated_string_bytes");
          !checked) {
        return checked;
      }
      // The room is taken up front, so the two appends do not need to allocate.
      auto alias = reserve_text(std::max<std::uint64_t>(*length, 8), kNetlistPhase, "component_part_alias");
      if (!alias) return std::unexpected(allocation_failed(kNetlistPhase, "component_part_alias", *length));
      alias->append(name);
      alias->append(suffix);
      if (held_by_primary(*alias)) continue;
      // An alias already in the map is updated in place and not charged, since no new text is
      // stored for it.
      if (const auto found = map.find(*alias); found != map.end()) {
        enter_unique(found->second, display);
        continue;
      }
      if (auto charged = add_to_total(budget.total_generated_string_bytes_used, *length,
                                      {.phase = kNetlistPhase,
                                       .resource = "total_generated_string_bytes",
                                       .overflow_resource = "designator_resolver_alias_bytes",
                                       .limit = budget.limits.total_generated_string_bytes});
          !charged) {
        return charged;
      }
      if (!platform::try_allocating([&] {
        // The map's key views the stored string, so the alias is moved into the context before it
        // is entered. A view of the local one would dangle, and owned_aliases has to keep its
        // strings in place while the map is used.
        const std::string& owned = context.owned_aliases.emplace_back(std::move(*alias));
        map.emplace(owned, display);
      })) {
        return std::unexpected(allocation_failed(kNetlistPhase, "designator_resolver_index", 1));
      }
    }
  }
  return {};
}

// From "P2:physical_net:7" this takes "P2", and returns it only if the context knows that
// document. The result views the identity passed in, so it lives no longer than that text.
std::optional<std::string_view> physical_document_of_identity(const NetlistResolutionContext& context,
                                                              std::string_view identity) {
  const std::size_t mark = identity.find(kPhysicalNetMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view page = identity.substr(0, mark);
  if (!context.designator_physical_document_index.contains(page)) return std::nullopt;
  return page;
}

// A display designator stands for itself, even if it is also an alias of another component. An
// ambiguous primary entry ends the search with the name unchanged; the secondary map is asked only
// when the primary has no entry.
std::string_view resolve_plain_designator(const NetlistResolutionContext& context, std::string_view designator) {
  if (context.designator_display_index.contains(designator)) return designator;
  for (const ResolverMap* map : {&context.primary, &context.secondary}) {
    if (const UniqueValue* entry = find_entry(*map, designator)) return entry->value_or(designator);
  }
  return designator;
}

// Tries the evidence tied to one page first, the uid and then the occurrence key, where zero means
// there is none. Entries without a value fall through to the next step.
std::string_view resolve_occurrence_designator(const NetlistResolutionContext& context, std::string_view designator,
                                               std::string_view page, std::string_view source_uid,
                                               std::uint64_t occurrence_key) {
  if (!source_uid.empty()) {
    const auto found = context.designator_occurrence_uid_index.find(PageTextKey{page, source_uid});
    if (found != context.designator_occurrence_uid_index.end() && found->second) return *found->second;
  }
  if (occurrence_key != 0) {
    const auto found = context.designator_occurrence_pin_index.find(PageNumberKey{page, occurrence_key});
    if (found != context.designator_occurrence_pin_index.end() && found->second) return *found->second;
  }
  return resolve_plain_designator(context, designator);
}

std::string_view resolve_terminal_designator(const NetlistResolutionContext& context,
                                             const CompiledNetTerminal& terminal) {
  // A legacy display designator wins outright, before the page or the indexes are looked at.
  if (!terminal.legacy_display_designator.empty()) return terminal.legacy_display_designator;
  if (const auto page = physical_document_of_identity(context, terminal.id)) {
    return resolve_occurrence_designator(context, terminal.designator, *page, terminal.component_uid,
                                         terminal.occurrence_key);
  }
  return resolve_plain_designator(context, terminal.designator);
}

// Expects the designator already resolved, as it is the key of the fallback lookup. Empty means no
// page or no single component was found.
std::string_view resolve_terminal_component_id(const NetlistResolutionContext& context,
                                               const CompiledNetTerminal& terminal, std::string_view designator) {
  const auto page = physical_document_of_identity(context, terminal.id);
  if (!page) return {};
  if (!terminal.component_uid.empty()) {
    const auto found = context.component_occurrence_uid_index.find(PageTextKey{*page, terminal.component_uid});
    if (found != context.component_occurrence_uid_index.end() && found->second) return *found->second;
  }
  const auto found = context.component_identity_index.find(PageTextKey{*page, designator});
  if (found != context.component_identity_index.end() && found->second) return *found->second;
  return {};
}

// An unknown document gives an empty optional, a known one gives a page, and an error means a
// failed copy. A known document without an indexed file still gives a page, with only its id
// filled in.
DesignResult<std::optional<NetlistSourcePage>> lookup_source_page_file(const NetlistResolutionContext& context,
                                                                       std::string_view physical_document_id) {
  if (!context.designator_physical_document_index.contains(physical_document_id)) {
    return std::optional<NetlistSourcePage>{};
  }
  NetlistSourcePage page;
  auto id = try_copy_string(physical_document_id, kNetlistPhase, "source_page_physical_document_id");
  if (!id) return platform::forward_error(id);
  page.physical_document_id = std::move(*id);
  if (const auto file = context.source_page_index.find(physical_document_id); file != context.source_page_index.end()) {
    auto copy = try_copy_string(file->second, kNetlistPhase, "source_page_file");
    if (!copy) return platform::forward_error(copy);
    page.source_sheet_file = std::move(*copy);
  }
  return std::optional<NetlistSourcePage>{std::move(page)};
}

}  // namespace norvex::design::internal::compiled_design::netlist_parts
