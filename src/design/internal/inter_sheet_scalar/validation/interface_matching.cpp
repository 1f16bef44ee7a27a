#include "design/internal/inter_sheet_scalar/validation/interface_matching.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/unicode_text.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {
namespace {

// Names with the position of what carries them, sorted ignoring case (equal names in the order
// they were added), found by binary search. One list per document or symbol keeps the few
// names of each in one allocation.
class SortedNames {
 public:
  void add(std::string_view name, std::uint32_t position) { names_.push_back({name, position}); }
  void seal() {
    std::stable_sort(names_.begin(), names_.end(),
                     [](const Named& a, const Named& b) { return naming::compare_ignore_case(a.name, b.name) < 0; });
  }
  bool empty() const { return names_.empty(); }
  bool contains(std::string_view name) const { return !find(name).empty(); }
  struct Named {
    std::string_view name;
    std::uint32_t position;
  };
  // The entries of the name, in the order they were added.
  std::span<const Named> find(std::string_view name) const {
    const auto less = [](const Named& a, std::string_view n) { return naming::compare_ignore_case(a.name, n) < 0; };
    const auto low = std::lower_bound(names_.begin(), names_.end(), name, less);
    auto high = low;
    while (high != names_.end() && naming::compare_ignore_case(high->name, name) == 0) ++high;
    return {low, high};
  }

 private:
  std::vector<Named> names_;
};

// A signed 32-bit decimal number with an optional sign; none for anything else.
std::optional<std::int32_t> parse_bound(std::string_view text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    start = 1;
  }
  if (start == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The ports of one child document as the entry side looks them up: by whole name, by the
// base of a plain bus form and by the base of a range form.
struct PortIndex {
  SortedNames by_name;
  SortedNames plain_by_base;
  SortedNames range_by_base;
  std::vector<InterfaceBusName> forms;  // per port
};

DesignResult<std::unique_ptr<PortIndex>> index_ports(const InterfaceDocument& document) {
  std::unique_ptr<PortIndex> index;
  const bool allocated = platform::try_allocating([&] {
    index = std::make_unique<PortIndex>();
    index->forms.reserve(document.ports.size());
    for (std::uint32_t i = 0; i < document.ports.size(); ++i) {
      const std::string_view name = document.ports[i].name;
      index->by_name.add(name, i);
      const InterfaceBusName form = parse_interface_bus_name(name);
      index->forms.push_back(form);
      if (form.form == InterfaceBusName::Form::Plain) index->plain_by_base.add(form.base, i);
      if (form.form == InterfaceBusName::Form::Range) index->range_by_base.add(form.base, i);
    }
    index->by_name.seal();
    index->plain_by_base.seal();
    index->range_by_base.seal();
  });
  if (!allocated) {
    return std::unexpected(allocation_failed(kValidationPhase, "interface_port_index", document.ports.size()));
  }
  return index;
}

// Whether the digits `suffix` name a member of a range form.
bool covers(const InterfaceBusName& form, std::string_view suffix) {
  if (suffix.empty() || (suffix.size() > 1 && suffix.front() == '0')) return false;
  std::uint64_t value = 0;
  for (const char c : suffix) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 4294967295u) return false;
  }
  const std::int64_t low = std::min(form.lo, form.hi);
  const std::int64_t high = std::max(form.lo, form.hi);
  return static_cast<std::int64_t>(value) >= low && static_cast<std::int64_t>(value) <= high;
}

// A member number has at most ten digits (4294967295), so only the last ten characters of a
// name can be its member number.
constexpr std::size_t kMaxMemberDigits = 10;

// Whether some port of the document meets the entry name. Each lookup of the index is one
// test, and a range base that several ports share costs one test per port examined.
DesignResult<bool> document_meets(const PortIndex& index, std::string_view name, RunningCount& tests) {
  if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
  if (index.by_name.contains(name)) return true;
  if (!index.plain_by_base.empty()) {
    if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
    if (index.plain_by_base.contains(name)) return true;
  }
  if (index.range_by_base.empty()) return false;
  std::size_t digits = 0;
  while (digits < name.size() && digits < kMaxMemberDigits && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9') {
    ++digits;
  }
  for (std::size_t j = 1; j <= digits; ++j) {
    const std::string_view base = name.substr(0, name.size() - j);
    const std::string_view suffix = name.substr(name.size() - j);
    if (suffix.size() > 1 && suffix.front() == '0') continue;
    const auto found = index.range_by_base.find(base);
    if (found.empty()) {
      if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
      continue;
    }
    for (const SortedNames::Named& port : found) {
      if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
      if (covers(index.forms[port.position], suffix)) return true;
    }
  }
  return false;
}

bool inside_any(const std::vector<MaskRect>& masks, const InterfacePoint& point) {
  return std::any_of(masks.begin(), masks.end(), [&](const MaskRect& m) { return m.strictly_contains(point); });
}

// One mask holds the port's location and all its outline points.
bool port_masked(const std::vector<MaskRect>& masks, const InterfacePort& port) {
  return std::any_of(masks.begin(), masks.end(), [&](const MaskRect& m) {
    if (!m.strictly_contains(port.location)) return false;
    return std::all_of(port.outline_points.begin(), port.outline_points.end(),
                       [&](const InterfacePoint& p) { return m.strictly_contains(p); });
  });
}

DesignResult<void> report(std::string_view code, std::string_view lead, std::string_view name, std::string_view middle,
                          const InterfacePoint& location, bool metric,
                          const std::optional<std::string>& source_identity, const project::DesignLimits& limits,
                          DiagnosticCollector& collector, RunningCount& budget) {
  auto text = format_diagnostic_location(location, metric);
  if (!text) return platform::forward_error(text);
  auto diagnostic = make_interface_diagnostic(code, lead, name, middle, std::move(*text), source_identity,
                                              limits.generated_string_bytes);
  if (!diagnostic) return platform::forward_error(diagnostic);
  return record_diagnostic(collector, std::move(*diagnostic), budget);
}

// Orders the items stably by name ignoring case. Interfaces repeat a few names many times
// over (every channel and every copy of a sheet brings the same ports), so the distinct names
// are sorted once and the items are then placed by the rank of their name, in their order:
// the result is that of a stable sort by name, in time linear in the items.
template <class T, class NameOf>
DesignResult<void> stable_order_by_name(std::vector<T>& items, NameOf name_of, std::string_view resource) {
  const bool allocated = platform::try_allocating([&] {
    std::unordered_map<std::string_view, std::uint32_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> group_of;
    std::vector<std::string_view> names;
    std::vector<std::uint32_t> groups;
    groups.reserve(items.size());
    for (const T& item : items) {
      const auto [at, inserted] = group_of.try_emplace(name_of(item), static_cast<std::uint32_t>(names.size()));
      if (inserted) names.push_back(name_of(item));
      groups.push_back(at->second);
    }
    std::vector<std::uint32_t> by_name(names.size());
    for (std::uint32_t g = 0; g < by_name.size(); ++g) by_name[g] = g;
    std::sort(by_name.begin(), by_name.end(),
              [&](std::uint32_t a, std::uint32_t b) { return naming::compare_ignore_case(names[a], names[b]) < 0; });
    // The first place of each group in the ordered list, then each item at its group's next place.
    std::vector<std::uint32_t> start(names.size() + 1, 0);
    for (const std::uint32_t g : groups) ++start[g + 1];
    std::vector<std::uint32_t> place(names.size());
    std::uint32_t next = 0;
    for (const std::uint32_t g : by_name) {
      place[g] = next;
      next += start[g + 1];
    }
    std::vector<T> ordered(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) ordered[place[groups[i]]++] = std::move(items[i]);
    items = std::move(ordered);
  });
  if (!allocated) return std::unexpected(allocation_failed(kValidationPhase, resource, items.size()));
  return {};
}

// What matching one entry or port found, and the name tests it took.
struct MatchOutcome {
  std::uint64_t tests = 0;
  bool matched = false;
  bool skipped = false;
};

// A count of tests without a ceiling, for matching before the tests are charged.
RunningCount uncounted_tests() {
  return {.rule = {.phase = kValidationPhase,
                   .resource = "name_resolution_candidate_tests",
                   .overflow_resource = kValidationCount,
                   .limit = std::numeric_limits<std::uint64_t>::max()}};
}

}  // namespace

InterfaceBusName parse_interface_bus_name(std::string_view name) {
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return {};
  const std::size_t close = name.find(']', open + 1);
  if (close == std::string_view::npos) return {};
  const std::size_t dots = name.find("..", open + 1);
  if (dots == std::string_view::npos || dots >= close) return {};
  const std::string_view lo_text = core::trim_unicode_white_space(name.substr(open + 1, dots - open - 1));
  const std::string_view hi_text = core::trim_unicode_white_space(name.substr(dots + 2, close - dots - 2));
  if (lo_text.empty() || hi_text.empty()) return {};
  const std::optional<std::int32_t> lo = parse_bound(lo_text);
  const std::optional<std::int32_t> hi = parse_bound(hi_text);
  if ((lo && *lo < 0) || (hi && *hi < 0)) return {};
  const std::string_view base = name.substr(0, open);
  if (!lo || !hi) return {InterfaceBusName::Form::Plain, base, 0, 0};
  return {InterfaceBusName::Form::Range, base, *lo, *hi};
}

std::string_view interface_match_name(const InterfaceSheetSymbol& symbol, const InterfaceSheetEntry& entry) {
  if (symbol.repeated) {
    if (const auto inner = parse_repeat_name(entry.name)) return *inner;
  }
  return entry.name;
}

DesignResult<void> match_sheet_entries_to_ports(const InterfaceValidationInput& input,
                                                const InterfaceDocumentIndex& documents,
                                                const LogicalDocumentSet& physical_documents,
                                                const project::DesignLimits& limits, RunningCount& tests,
                                                DiagnosticCollector& collector, RunningCount& budget) {
  struct EntryPair {
    const InterfaceSheetSymbol* symbol;
    const InterfaceSheetEntry* entry;
    MatchOutcome outcome;
  };
  const auto total = total_length(
      input.sheet_symbols, [](const InterfaceSheetSymbol& symbol) -> const auto& { return symbol.entries; },
      kValidationPhase, kValidationCount);
  if (!total) return platform::forward_error(total);
  std::vector<EntryPair> pairs;
  if (auto room = reserve_items(pairs, *total, kValidationPhase, "sorted_interface_entries"); !room) return room;
  for (const InterfaceSheetSymbol& symbol : input.sheet_symbols) {
    if (symbol.masked || !physical_documents.contains(symbol.owner)) continue;
    for (const InterfaceSheetEntry& entry : symbol.entries) pairs.push_back({&symbol, &entry, {}});
  }

  // The port index of each child document and the child documents of each symbol, each found
  // or built the first time an entry asks, by the position of the document or symbol.
  std::vector<std::unique_ptr<PortIndex>> port_indexes(input.documents.size());
  std::vector<std::optional<std::vector<const PortIndex*>>> children_of(input.sheet_symbols.size());
  const auto children = [&](const InterfaceSheetSymbol& symbol) -> DesignResult<const std::vector<const PortIndex*>*> {
    auto& slot = children_of[&symbol - input.sheet_symbols.data()];
    if (slot) return &*slot;
    std::optional<DesignError> failure;
    const bool allocated = platform::try_allocating([&] {
      slot.emplace();
      for (const std::string& child : symbol.children) {
        const auto document = documents.find(child);
        if (document == documents.end()) continue;
        auto& index = port_indexes[document->second - input.documents.data()];
        if (!index) {
          auto built = index_ports(*document->second);
          if (!built) {
            failure = std::move(built.error());
            return;
          }
          index = std::move(*built);
        }
        slot->push_back(index.get());
      }
    });
    if (failure) return std::unexpected(std::move(*failure));
    if (!allocated) {
      return std::unexpected(allocation_failed(kValidationPhase, "interface_port_index", symbol.children.size()));
    }
    return &*slot;
  };
  // Each entry is matched where it stands, symbol by symbol, so that the indexes it reads stay
  // close; the tests and the diagnostics are then taken in name order, as if each entry were
  // matched there.
  for (EntryPair& pair : pairs) {
    const InterfaceDocument& owner = *documents.at(pair.symbol->owner);
    if (inside_any(owner.masks, pair.entry->location)) {
      pair.outcome.skipped = true;
      continue;
    }
    const std::string_view name = interface_match_name(*pair.symbol, *pair.entry);
    auto child_ports = children(*pair.symbol);
    if (!child_ports) return platform::forward_error(child_ports);
    RunningCount spent = uncounted_tests();
    for (const PortIndex* index : **child_ports) {
      auto meets = document_meets(*index, name, spent);
      if (!meets) return platform::forward_error(meets);
      if (*meets) {
        pair.outcome.matched = true;
        break;
      }
    }
    pair.outcome.tests = spent.used;
  }
  if (auto ordered = stable_order_by_name(
          pairs, [](const EntryPair& pair) -> std::string_view { return pair.entry->name; },
          "sorted_interface_entries");
      !ordered) {
    return ordered;
  }
  for (const EntryPair& pair : pairs) {
    if (pair.outcome.skipped) continue;
    if (auto charged = tests.charge(pair.outcome.tests); !charged) return charged;
    if (pair.outcome.matched) continue;
    const InterfaceDocument& owner = *documents.at(pair.symbol->owner);
    if (auto reported =
            report("sheet_entry_not_linked_to_port", "Sheet-Entry ", pair.entry->name, " not matched to Port at ",
                   pair.entry->location, owner.metric, pair.entry->source_identity, limits, collector, budget);
        !reported) {
      return reported;
    }
  }
  return {};
}

DesignResult<void> match_ports_to_sheet_entries(const InterfaceValidationInput& input,
                                                const RetainedParents& retained_parents,
                                                const project::DesignLimits& limits, RunningCount& tests,
                                                DiagnosticCollector& collector, RunningCount& budget) {
  struct PortTriple {
    const InterfaceDocument* document;
    const std::vector<const InterfaceSheetSymbol*>* parents;
    const InterfacePort* port;
    MatchOutcome outcome;
  };
  const auto total = total_length(
      input.documents, [](const InterfaceDocument& document) -> const auto& { return document.ports; },
      kValidationPhase, kValidationCount);
  if (!total) return platform::forward_error(total);
  std::vector<PortTriple> triples;
  if (auto room = reserve_items(triples, *total, kValidationPhase, "sorted_interface_ports"); !room) return room;
  for (const InterfaceDocument& document : input.documents) {
    const auto parents = retained_parents.find(document.identity);
    if (parents == retained_parents.end()) continue;
    for (const InterfacePort& port : document.ports) {
      if (port_masked(document.masks, port)) continue;
      triples.push_back({&document, &parents->second, &port, {}});
    }
  }
  // The match names of each parent symbol's entries, built the first time a port asks.
  std::vector<std::optional<SortedNames>> entry_names(input.sheet_symbols.size());
  const auto names_of = [&](const InterfaceSheetSymbol* symbol) -> DesignResult<const SortedNames*> {
    auto& slot = entry_names[symbol - input.sheet_symbols.data()];
    const bool allocated = platform::try_allocating([&] {
      if (slot) return;
      slot.emplace();
      for (const InterfaceSheetEntry& entry : symbol->entries) slot->add(interface_match_name(*symbol, entry), 0);
      slot->seal();
    });
    if (!allocated) {
      return std::unexpected(allocation_failed(kValidationPhase, "interface_entry_index", symbol->entries.size()));
    }
    return &*slot;
  };
  // As on the entry side: matched where they stand, charged and reported in name order.
  for (PortTriple& triple : triples) {
    for (const InterfaceSheetSymbol* symbol : *triple.parents) {
      auto names = names_of(symbol);
      if (!names) return platform::forward_error(names);
      ++triple.outcome.tests;
      if ((*names)->contains(triple.port->name)) {
        triple.outcome.matched = true;
        break;
      }
    }
  }
  if (auto ordered = stable_order_by_name(
          triples, [](const PortTriple& triple) -> std::string_view { return triple.port->name; },
          "sorted_interface_ports");
      !ordered) {
    return ordered;
  }
  for (const PortTriple& triple : triples) {
    if (auto charged = tests.charge(triple.outcome.tests); !charged) return charged;
    if (triple.outcome.matched) continue;
    if (auto reported = report("port_not_linked_to_sheet_symbol", "Port ", triple.port->name,
                               " not matched to Sheet Entry at ", triple.port->location, triple.document->metric,
                               triple.port->source_identity, limits, collector, budget);
        !reported) {
      return reported;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
