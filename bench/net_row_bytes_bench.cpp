// Where the compiled design's net rows keep their bytes: a walk over the rows of one compile of
// the generated 100-sheet project and of the real board project, counting for every text member
// of the terminals, endpoints and items how many rows hold it, how many of those texts live on
// the heap (longer than a string holds in place), their heap bytes as the allocator hands them
// out, how many distinct values there are, and, for an item, how often the text equals the same
// member of the terminal or endpoint with the item's id. The rows' own sizes and the lists' spare
// room are printed beside them. The compile is not measured; the walk only reads its rows.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net_row_walk.hpp"
#include "product_bench_support.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/model.hpp"
#include "design/internal/source/native_loader.hpp"

namespace {

namespace design = norvex::design;
namespace compiled = norvex::design::internal::compiled_design;

std::uint64_t heap_bytes_of(const std::string& text) {
  if (text.capacity() <= 15) return 0;
  return malloc_usable_size(const_cast<char*>(text.data()));
}

// The figures of one text member over every row that has it. A text several rows share (one
// that reads as a held std::string through text()) is counted on the heap once, with the block
// that holds it.
struct MemberFigures {
  std::uint64_t rows = 0;
  std::uint64_t non_empty = 0;
  std::uint64_t on_heap = 0;
  std::uint64_t heap_bytes = 0;
  std::uint64_t text_bytes = 0;
  std::uint64_t same_as_owner = 0;  // items: equal to its terminal's or endpoint's member
  std::unordered_set<std::string> distinct;
  std::unordered_set<const void*> counted;

  template <class Text>
  void add(const Text& given) {
    const std::string& text = given;
    ++rows;
    if (!text.empty()) ++non_empty;
    text_bytes += text.size();
    distinct.insert(text);
    if constexpr (requires { given.text(); }) {
      if (text.empty() || !counted.insert(&text).second) return;
      ++on_heap;
      // The shared copy sits in a 48-byte slot of a slab, beside its text's own bytes.
      heap_bytes += heap_bytes_of(text) + 48;
    } else {
      if (text.capacity() > 15) ++on_heap;
      heap_bytes += heap_bytes_of(text);
    }
  }
};

struct MemberTable {
  const char* row_kind;
  std::vector<std::pair<const char*, MemberFigures>> members;
  std::uint64_t rows = 0;
  std::uint64_t row_size = 0;

  MemberFigures& at(std::size_t k, const char* name) {
    if (members.size() <= k) members.resize(k + 1);
    members[k].first = name;
    return members[k].second;
  }

  void print(const char* label) const {
    std::uint64_t heap = 0;
    for (const auto& [name, f] : members) heap += f.heap_bytes;
    std::fprintf(stderr, "%s: %s rows %llu x %llu bytes = %.2f MiB in place, %.2f MiB of text on the heap\n", label,
                 row_kind, static_cast<unsigned long long>(rows), static_cast<unsigned long long>(row_size),
                 static_cast<double>(rows * row_size) / norvex::bench::kMiB, static_cast<double>(heap) / norvex::bench::kMiB);
    std::fprintf(stderr, "%s:   %-22s %9s %9s %9s %10s %10s %9s %9s\n", label, "member", "rows", "non-empty", "on heap",
                 "heap MiB", "text MiB", "distinct", "as owner");
    for (const auto& [name, f] : members) {
      std::fprintf(stderr, "%s:   %-22s %9llu %9llu %9llu %10.2f %10.2f %9zu %9llu\n", label, name,
                   static_cast<unsigned long long>(f.rows), static_cast<unsigned long long>(f.non_empty),
                   static_cast<unsigned long long>(f.on_heap), static_cast<double>(f.heap_bytes) / norvex::bench::kMiB,
                   static_cast<double>(f.text_bytes) / norvex::bench::kMiB, f.distinct.size(),
                   static_cast<unsigned long long>(f.same_as_owner));
    }
  }
};

void walk(const compiled::CompiledDesign& design, const char* label) {
  MemberTable nets{"net", {}, 0, sizeof(compiled::CompiledNetRow)};
  MemberTable terminals{"terminal", {}, 0, sizeof(compiled::CompiledNetTerminal)};
  MemberTable endpoints{"endpoint", {}, 0, sizeof(compiled::CompiledNetEndpoint)};
  MemberTable items{"item", {}, 0, sizeof(compiled::CompiledNetItem)};
  std::uint64_t lists = 0;
  std::uint64_t list_spare = 0;
  std::uint64_t item_of_terminal = 0;
  std::uint64_t item_of_endpoint = 0;
  std::uint64_t point_items = 0;
  for (const compiled::CompiledNetRow& net : design.nets) {
    ++nets.rows;
    std::size_t k = 0;
    nets.at(k++, "id").add(net.id);
    nets.at(k++, "name").add(net.name);
    nets.at(k++, "scope").add(net.scope);
    nets.at(k++, "logical_document_id").add(net.logical_document_id.value_or(""));
    nets.at(k++, "parent_net_id").add(net.parent_net_id);
    nets.at(k++, "child_net_id").add(net.child_net_id);
    for (const auto& s : net.physical_document_ids) nets.at(k, "physical_document_ids").add(s);
    ++k;
    for (const auto& s : net.source_net_ids) nets.at(k, "source_net_ids").add(s);
    ++k;
    for (const auto& s : net.link_ids) nets.at(k, "link_ids").add(s);
    ++k;
    for (const auto& s : net.aliases) nets.at(k, "aliases").add(s);
    lists += norvex::bench::list_bytes(net.terminals.list()) + norvex::bench::list_bytes(net.endpoints.list()) +
             norvex::bench::list_bytes(net.items.list());
    list_spare += (net.terminals.capacity() - net.terminals.size()) * sizeof(compiled::CompiledNetTerminal) +
                  (net.endpoints.capacity() - net.endpoints.size()) * sizeof(compiled::CompiledNetEndpoint) +
                  (net.items.capacity() - net.items.size()) * sizeof(compiled::CompiledNetItem);
    std::unordered_map<std::string_view, const compiled::CompiledNetTerminal*> terminal_of;
    std::unordered_map<std::string_view, const compiled::CompiledNetEndpoint*> endpoint_of;
    for (const auto& t : net.terminals) {
      ++terminals.rows;
      terminal_of.emplace(t.id, &t);
      std::size_t m = 0;
      terminals.at(m++, "id").add(t.id);
      terminals.at(m++, "designator").add(t.designator);
      terminals.at(m++, "pin").add(t.pin);
      terminals.at(m++, "pin_name").add(t.pin_name);
      terminals.at(m++, "pin_type").add(t.pin_type);
      terminals.at(m++, "component_uid").add(t.component_uid);
      terminals.at(m++, "pin_uid").add(t.pin_uid);
      terminals.at(m++, "legacy_display_desig").add(t.legacy_display_designator);
    }
    for (const auto& e : net.endpoints) {
      ++endpoints.rows;
      endpoint_of.emplace(e.id, &e);
      std::size_t m = 0;
      endpoints.at(m++, "id").add(e.id);
      endpoints.at(m++, "role").add(e.role);
      endpoints.at(m++, "element_id").add(e.element_id);
      endpoints.at(m++, "object_id").add(e.object_id);
      endpoints.at(m++, "name").add(e.name);
      endpoints.at(m++, "parent_id").add(e.parent_id);
      endpoints.at(m++, "designator").add(e.designator);
      endpoints.at(m++, "pin").add(e.pin);
      endpoints.at(m++, "pin_name").add(e.pin_name);
    }
    for (const auto& i : net.items) {
      ++items.rows;
      if (i.connection_point) ++point_items;
      const auto t = terminal_of.find(i.id);
      const auto e = endpoint_of.find(i.id);
      const compiled::CompiledNetTerminal* term = t == terminal_of.end() ? nullptr : t->second;
      const compiled::CompiledNetEndpoint* end = e == endpoint_of.end() ? nullptr : e->second;
      if (term != nullptr) ++item_of_terminal;
      if (end != nullptr) ++item_of_endpoint;
      std::size_t m = 0;
      const decltype(i.id)* none = nullptr;
      const auto add = [&](const char* name, const auto& text, const auto* of_terminal, const auto* of_endpoint) {
        MemberFigures& f = items.at(m++, name);
        f.add(text);
        if ((of_terminal != nullptr && *of_terminal == text) || (of_endpoint != nullptr && *of_endpoint == text)) {
          ++f.same_as_owner;
        }
      };
      add("id", i.id, term ? &term->id : none, end ? &end->id : none);
      add("kind", i.kind, none, end ? &end->role : none);
      add("name", i.name, none, end ? &end->name : none);
      add("parent_id", i.parent_id, none, end ? &end->parent_id : none);
      add("element_id", i.element_id, none, end ? &end->element_id : none);
      add("object_id", i.object_id, none, end ? &end->object_id : none);
      add("designator", i.designator, term ? &term->designator : none, end ? &end->designator : none);
      add("pin", i.pin, term ? &term->pin : none, end ? &end->pin : none);
      add("pin_name", i.pin_name, term ? &term->pin_name : none, end ? &end->pin_name : none);
      add("physical_document_id", i.physical_document_id, none, none);
    }
  }
  nets.print(label);
  terminals.print(label);
  endpoints.print(label);
  items.print(label);
  std::fprintf(stderr,
               "%s: member lists %.2f MiB on the heap (%.2f MiB spare); items of a terminal %llu, of an endpoint %llu, "
               "with a point %llu\n",
               label, static_cast<double>(lists) / norvex::bench::kMiB, static_cast<double>(list_spare) / norvex::bench::kMiB,
               static_cast<unsigned long long>(item_of_terminal), static_cast<unsigned long long>(item_of_endpoint),
               static_cast<unsigned long long>(point_items));
}

void walk_project(benchmark::State& state, const std::filesystem::path& folder, std::string_view project_file,
                  const char* label) {
  for (auto _ : state) {
    auto root = design::internal::source::canonicalize_project_root(folder);
    if (!norvex::bench::ok_or_skip(state, root)) return;
    auto loaded = design::internal::source::load_native_project(*root, project_file, {});
    if (!norvex::bench::ok_or_skip(state, loaded)) return;
    auto compiler = design::internal::assembly_parts::Compiler::from_loader(std::move(*loaded));
    if (!norvex::bench::ok_or_skip(state, compiler)) return;
    auto compiled = compiler->compile(true, false);
    if (!norvex::bench::ok_or_skip(state, compiled)) return;
    walk(compiled->get(), label);
  }
}

// Argument: sheets of the generated project.
void BM_CompiledNetRowBytes(benchmark::State& state) {
  norvex::bench::walk_generated_project(state, walk_project);
}
BENCHMARK(BM_CompiledNetRowBytes)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompiledNetRowBytesRealProject(benchmark::State& state) {
  norvex::bench::walk_real_project(state, walk_project);
}
BENCHMARK(BM_CompiledNetRowBytesRealProject)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
