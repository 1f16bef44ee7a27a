#include "design/internal/compiled_view/view_conversion.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {

namespace {

using json_output::CompilationDefinition;
using json_output::CompilationDesignSource;
using json_output::CompiledDefinition;
using json_output::PageOccurrence;

// The conversion is one walk over a compilation definition that meets every member of the view
// definition it gives, in the view's order. A Build writes each member into a fresh definition; a
// Match compares each with the member a view already holds and stops at the first that differs,
// so that telling whether a held view is the one a compilation gives copies nothing.
class Build {
 public:
  // The rows of one list, each appended as it is met.
  template <class T>
  class Rows {
   public:
    Rows(std::vector<T>& rows, std::size_t expected) : rows_(rows) {
      rows_.clear();
      if (expected != 0) core::reserve_bounded(rows_, expected);
    }
    T* next() { return &rows_.emplace_back(); }
    void end() {}

   private:
    std::vector<T>& rows_;
  };

  static constexpr bool kStructuralFromBack = false;
  bool differs() const { return false; }
  template <class T, class U>
  void member(T& held, const U& value) {
    held = value;
  }
  template <class T>
  void absent(std::optional<T>& held) {
    held.reset();
  }
  template <class T>
  void empty(std::vector<T>& held) {
    held.clear();
  }
  // The source of the one alternative, made.
  template <class Alternative, class Variant>
  Alternative* alternative(std::optional<Variant>& held) {
    return &std::get<Alternative>(held.emplace(std::in_place_type<Alternative>));
  }
  template <bool = false, class T>
  Rows<T> rows(std::vector<T>& held, std::size_t expected = 0) {
    return Rows<T>(held, expected);
  }
  // A list whose order a held view may differ in: written as any other.
  template <class T, class Fill>
  void unordered(std::vector<T>& held, Fill&& fill) {
    fill(*this, held);
  }
};

bool page_before(const PageOccurrence* a, const PageOccurrence* b) {
  return std::tie(a->id, a->document_path, a->physical_document_key) <
         std::tie(b->id, b->document_path, b->physical_document_key);
}

// The same pages, in any order.
bool same_pages(const std::vector<PageOccurrence>& a, const std::vector<PageOccurrence>& b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  std::vector<const PageOccurrence*> x, y;
  core::reserve_bounded(x, a.size());
  core::reserve_bounded(y, b.size());
  for (const auto& page : a) x.push_back(&page);
  for (const auto& page : b) y.push_back(&page);
  std::sort(x.begin(), x.end(), page_before);
  std::sort(y.begin(), y.end(), page_before);
  return std::equal(x.begin(), x.end(), y.begin(), [](const auto* p, const auto* q) { return *p == *q; });
}

// `StructuralFromBack`: the structural lists (instances, terminals and nets, with their
// components, pins and naming) are walked from their last rows.
template <bool StructuralFromBack>
class Match {
 public:
  static constexpr bool kStructuralFromBack = StructuralFromBack;
  // The held rows of one list, met in turn (from the last when `FromBack`); none once the view
  // differs (a row too many or any earlier member), and `end` tells a row too few.
  template <class T, bool FromBack>
  class Rows {
   public:
    Rows(Match& match, std::vector<T>& rows) : match_(match), rows_(rows) {}
    T* next() {
      if (match_.differs_) return nullptr;
      if (at_ == rows_.size()) {
        match_.differs_ = true;
        return nullptr;
      }
      if constexpr (FromBack) return &rows_[rows_.size() - ++at_];
      return &rows_[at_++];
    }
    void end() {
      if (at_ != rows_.size()) match_.differs_ = true;
    }

   private:
    Match& match_;
    std::vector<T>& rows_;
    std::size_t at_ = 0;
  };

  explicit Match(std::vector<HeldViewMatch::PageOrder>& reordered) : reordered_(reordered) {}

  bool differs() const { return differs_; }
  template <class T, class U>
  void member(const T& held, const U& value) {
    if (!differs_ && !(held == value)) differs_ = true;
  }
  template <class T>
  void absent(const std::optional<T>& held) {
    if (held) differs_ = true;
  }
  template <class T>
  void empty(const std::vector<T>& held) {
    if (!held.empty()) differs_ = true;
  }
  template <class Alternative, class Variant>
  Alternative* alternative(std::optional<Variant>& held) {
    Alternative* found = held ? std::get_if<Alternative>(&*held) : nullptr;
    if (found == nullptr) differs_ = true;
    return differs_ ? nullptr : found;
  }
  template <bool FromBack = false, class T>
  Rows<T, FromBack> rows(std::vector<T>& held, std::size_t = 0) {
    return Rows<T, FromBack>(*this, held);
  }
  // A list the held view may hold in another order: compared in order first, and only when that
  // differs written out and compared as a set, its order then kept for the held view to take.
  template <class Fill>
  void unordered(std::vector<PageOccurrence>& held, Fill&& fill) {
    if (differs_) return;
    Match in_order(reordered_);
    fill(in_order, held);
    if (!in_order.differs_) return;
    std::vector<PageOccurrence> written;
    Build build;
    fill(build, written);
    if (same_pages(held, written)) {
      reordered_.push_back({&held, std::move(written)});
    } else {
      differs_ = true;
    }
  }

 private:
  std::vector<HeldViewMatch::PageOrder>& reordered_;
  bool differs_ = false;
};

// `each(element)` for the elements of `source` in turn, from the last when `FromBack`, until
// one gives false; gives false then.
template <bool FromBack, class Source, class Each>
bool each_element(const Source& source, Each&& each) {
  if constexpr (FromBack) {
    for (auto element = source.rbegin(); element != source.rend(); ++element) {
      if (!each(*element)) return false;
    }
  } else {
    for (const auto& element : source) {
      if (!each(element)) return false;
    }
  }
  return true;
}

// The rows of one list: a row of `held` for each element of `source` that `keep` takes, its
// members met through `members(row, element)`; `expected` is the count a Build reserves. Gives
// false once the walk stops (a held view that differs), as when `members` gives false (a list
// inside the row that stopped). `FromBack` walks both lists from their last rows.
template <bool FromBack = false, class Out, class T, class Source, class Keep, class Members>
bool walk_rows_of(Out& out, std::vector<T>& held, const Source& source, std::size_t expected, Keep&& keep,
                  Members&& members) {
  auto rows = out.template rows<FromBack>(held, expected);
  const bool walked = each_element<FromBack>(source, [&](const auto& element) {
    if (!keep(element)) return true;
    T* row = rows.next();
    if (row == nullptr) return false;
    if constexpr (std::is_void_v<decltype(members(*row, element))>) {
      members(*row, element);
      return true;
    } else {
      return static_cast<bool>(members(*row, element));
    }
  });
  if (!walked) return false;
  rows.end();
  return true;
}

// A row for every element.
template <bool FromBack = false, class Out, class T, class Source, class Members>
bool walk_rows(Out& out, std::vector<T>& held, const Source& source, Members&& members) {
  return walk_rows_of<FromBack>(out, held, source, source.size(), [](const auto&) { return true; },
                                std::forward<Members>(members));
}

// The first page of each physical document, in page order.
template <class Out>
void walk_first_pages(Out& out, std::vector<PageOccurrence>& held, const json_output::CompilationSchematic& schematic) {
  const auto& pages = schematic.pages;
  // Each page's place among the pages ordered by key, its page order kept among equal keys: the
  // first of each run of one key is that key's first page.
  std::vector<std::uint32_t> by_key(pages.size());
  for (std::uint32_t i = 0; i < by_key.size(); ++i) by_key[i] = i;
  std::stable_sort(by_key.begin(), by_key.end(), [&](std::uint32_t a, std::uint32_t b) {
    return pages[a].physical_document_key < pages[b].physical_document_key;
  });
  std::vector<bool> first(pages.size(), false);
  for (std::size_t i = 0; i < by_key.size(); ++i) {
    if (i == 0 || pages[by_key[i]].physical_document_key != pages[by_key[i - 1]].physical_document_key) {
      first[by_key[i]] = true;
    }
  }
  auto rows = out.rows(held);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!first[i]) continue;
    PageOccurrence* row = rows.next();
    if (row == nullptr) return;
    out.member(row->id, pages[i].physical_document_key);
    out.member(row->document_path, pages[i].document_path);
    out.member(row->physical_document_key, pages[i].physical_document_key);
  }
  rows.end();
}

template <class Out>
compile_errors::GraphContractResult<void> walk_design_source(Out& out, json_output::DesignSource& view,
                                                             const CompilationDefinition& definition,
                                                             const CompilationDesignSource& source) {
  out.member(view.project_path, source.entry_path);
  const auto components = [&](json_output::ComponentInfo& row, const auto& instance) {
    out.member(row.instance_ref, instance.id);
    out.member(row.designator, instance.component->base.designator);
  };
  const auto has_component = [](const auto& instance) { return static_cast<bool>(instance.component); };
  // The structural lists are met from the back when the walk asks so; the fields and bindings,
  // which the invariants read again right after, stay in their order.
  constexpr bool kFromBack = Out::kStructuralFromBack;
  if (!walk_rows_of<kFromBack>(out, view.components, definition.instances, 0, has_component, components)) return {};
  const auto terminals = [&](json_output::TerminalInfo& row, const auto& terminal) {
    out.member(row.terminal_ref, terminal.id);
    out.member(row.hardware_designation, terminal.pin->hardware_designation);
    out.member(row.pin_name, terminal.pin->pin_name);
  };
  const auto has_pin = [](const auto& terminal) { return static_cast<bool>(terminal.pin); };
  if (!walk_rows_of<kFromBack>(out, view.terminals, definition.terminals, 0, has_pin, terminals)) return {};
  out.member(view.compile_context, source.compile_context);
  {
    auto rows = out.template rows<kFromBack>(view.net_naming, definition.nets.size());
    bool refused = false;
    const bool walked = each_element<kFromBack>(definition.nets, [&](const auto& net) {
      if (!net.naming) {
        refused = true;
        return false;
      }
      json_output::DesignNetNaming* row = rows.next();
      if (row == nullptr) return false;
      out.member(row->net_ref, net.id);
      out.member(row->auto_named, net.naming->auto_named);
      out.member(row->aliases, net.naming->aliases);
      out.member(row->original_name, net.naming->original_name);
      out.member(row->override_name, net.naming->override_name);
      out.member(row->origin, net.naming->origin);
      return true;
    });
    if (refused) {
      return std::unexpected(compile_errors::GraphContractError::relationship(std::string(kNetLacksNamingFacts)));
    }
    if (!walked) return {};
    rows.end();
  }
  json_output::CompiledSchematicGraphB0& graph = view.schematic_graph;
  if (definition.schematic) {
    out.unordered(graph.pages, [&](auto& pages_out, std::vector<PageOccurrence>& pages) {
      walk_first_pages(pages_out, pages, *definition.schematic);
    });
  } else {
    out.empty(graph.pages);
  }
  const auto contexts = [&](json_output::FieldContext& row, const auto& context) {
    out.member(row.page_ref, context.physical_document_key);
    out.member(row.physical_document_key, context.physical_document_key);
    out.member(row.net_ref, context.net_ref);
    out.member(row.effective_value, context.effective_value);
    out.member(row.removed, context.removed);
  };
  const auto fields = [&](json_output::AuthoredField& row, const auto& field) {
    out.member(row.source_key, field.source_key);
    out.member(row.field, field.field);
    out.member(row.raw_value, field.raw_value);
    return walk_rows(out, row.contexts, field.contexts, contexts);
  };
  if (!walk_rows(out, graph.fields, source.fields, fields)) return {};
  const auto bindings = [&](json_output::SourceBinding& row, const auto& binding) {
    out.member(row.source_key, binding.source_key);
    out.member(row.page_ref, binding.physical_document_key);
    out.member(row.physical_document_key, binding.physical_document_key);
    out.member(row.targets, binding.targets);
    out.member(row.issues, binding.issues);
  };
  if (!walk_rows(out, graph.source_bindings, source.source_bindings, bindings)) return {};
  out.member(graph.naming_gaps, source.naming_gaps);
  if (definition.schematic) {
    out.member(graph.issues, definition.schematic->issues);
  } else {
    out.empty(graph.issues);
  }
  return {};
}

template <class Out>
compile_errors::GraphContractResult<void> walk_definition(Out& out, CompiledDefinition& view,
                                                          const CompilationDefinition& definition) {
  out.member(view.id, definition.id);
  const auto instances = [&](json_output::StructuralInstance& row, const auto& instance) {
    out.member(row.id, instance.id);
    out.member(row.definition_ref, instance.definition_ref);
  };
  constexpr bool kFromBack = Out::kStructuralFromBack;
  if (!walk_rows<kFromBack>(out, view.instances, definition.instances, instances)) return {};
  const auto terminals = [&](json_output::StructuralTerminal& row, const auto& terminal) {
    out.member(row.id, terminal.id);
    out.member(row.instance_ref, terminal.instance_ref);
  };
  if (!walk_rows<kFromBack>(out, view.terminals, definition.terminals, terminals)) return {};
  const auto nets = [&](json_output::StructuralNet& row, const auto& net) {
    out.member(row.id, net.id);
    out.member(row.name, net.name);
    out.member(row.members, net.members);
  };
  if (!walk_rows<kFromBack>(out, view.nets, definition.nets, nets)) return {};
  if (!definition.source) {
    out.absent(view.source);
    return {};
  }
  if (const auto* system = std::get_if<json_output::SystemSource>(&*definition.source)) {
    if (auto* held = out.template alternative<json_output::SystemSource>(view.source)) out.member(*held, *system);
    return {};
  }
  auto* held = out.template alternative<json_output::DesignSource>(view.source);
  if (held == nullptr) return {};
  return walk_design_source(out, *held, definition, std::get<CompilationDesignSource>(*definition.source));
}

// The held definitions against the conversion in its own order, stopping at the first difference
// or refusal. Kept out of line: it runs only when the walk from the back finds one, and the
// common walk then keeps its compares inlined.
[[gnu::noinline]] compile_errors::GraphContractResult<HeldViewMatch> match_in_order(
    std::span<const CompilationDefinition> definitions, std::span<CompiledDefinition* const> held) {
  HeldViewMatch match;
  Match<false> out(match.reordered);
  for (std::size_t i = 0; i < definitions.size() && !out.differs(); ++i) {
    if (auto walked = walk_definition(out, *held[i], definitions[i]); !walked) return platform::forward_error(walked);
  }
  match.same = !out.differs();
  if (!match.same) match.reordered.clear();
  return match;
}

}  // namespace

compile_errors::GraphContractResult<CompiledDefinition> view_definition_from_compilation(
    const CompilationDefinition& definition) {
  CompiledDefinition view;
  Build build;
  if (auto walked = walk_definition(build, view, definition); !walked) return platform::forward_error(walked);
  return view;
}

compile_errors::GraphContractResult<std::vector<CompiledDefinition>> view_definitions_from_compilation(
    const std::vector<CompilationDefinition>& definitions) {
  std::vector<CompiledDefinition> views;
  core::reserve_bounded(views, definitions.size());
  for (const CompilationDefinition& definition : definitions) {
    auto view = view_definition_from_compilation(definition);
    if (!view) return platform::forward_error(view);
    views.push_back(std::move(*view));
  }
  return views;
}

compile_errors::GraphContractResult<HeldViewMatch> match_view_definitions(
    std::span<const CompilationDefinition> definitions, std::span<CompiledDefinition* const> held) {
  HeldViewMatch match;
  if (definitions.size() != held.size()) return match;
  // Equality, the common answer, is told first by a walk from the structural lists' last rows,
  // which later walks of the compilation leave in cache more often than their first. A
  // difference or a refusal it meets is found again in order, by the walk that decides which
  // comes first.
  Match<true> from_back(match.reordered);
  bool refused = false;
  for (std::size_t i = 0; i < definitions.size() && !from_back.differs() && !refused; ++i) {
    refused = !walk_definition(from_back, *held[i], definitions[i]);
  }
  if (refused || from_back.differs()) return match_in_order(definitions, held);
  match.same = true;
  return match;
}

void HeldViewMatch::take_order() {
  for (auto& [pages, order] : reordered) *pages = std::move(order);
  reordered.clear();
}

}  // namespace norvex::design::internal::compiled_view
