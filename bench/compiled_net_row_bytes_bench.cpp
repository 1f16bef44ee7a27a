// Where the compiler's own net rows keep their bytes while the compile holds them all: the steps
// of one compile of the generated 100-sheet project (and of the real board project) run up to the
// copies for publication, then a walk over the logical local, physical local and inter-sheet nets
// and the two published copies counts for every list of rows and every text member how many rows
// hold it, how many texts sit on the heap, their heap bytes as the allocator hands them out
// (a text several rows share counted once) and how many distinct values there are. Nothing is
// timed; the walk only reads the rows.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "net_row_walk.hpp"
#include "product_bench_support.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/source/native_loader.hpp"

namespace {

namespace design = norvex::design;
namespace assembly = norvex::design::internal::assembly_parts;
namespace compiled_net = norvex::design::internal::compiled_net;

constexpr std::uint64_t kSharedCopyBytes = 48;

struct MemberFigures {
  std::uint64_t rows = 0;
  std::uint64_t on_heap = 0;
  std::uint64_t heap_bytes = 0;
  std::unordered_set<std::string> distinct;
};

// The figures of one list of nets, by "row kind.member".
struct ListFigures {
  std::uint64_t nets = 0;
  std::uint64_t net_bytes = 0;
  std::map<std::string, std::uint64_t> rows;        // by row kind
  std::map<std::string, std::uint64_t> list_bytes;  // by row kind
  std::map<std::string, MemberFigures> members;
  std::unordered_set<const void*> counted;

  template <class Text>
  void add(const std::string& member, const Text& given) {
    const std::string& text = given;
    MemberFigures& f = members[member];
    ++f.rows;
    f.distinct.insert(text);
    if constexpr (requires { given.shares_copy_with(given); }) {
      // A shared copy sits in a slot of a slab: the slot's bytes, and its text's own if any.
      if (text.empty() || !counted.insert(&text).second) return;
      ++f.on_heap;
      f.heap_bytes += kSharedCopyBytes;
    }
    if (text.capacity() > 15) {
      if constexpr (!requires { given.shares_copy_with(given); }) ++f.on_heap;
      f.heap_bytes += malloc_usable_size(const_cast<char*>(text.data()));
    }
  }
  template <class Row>
  void list(const std::string& kind, const std::vector<Row>& rows_of) {
    rows[kind] += rows_of.size();
    list_bytes[kind] += norvex::bench::list_bytes(rows_of);
  }
};

void add_item(ListFigures& f, const std::string& kind, const compiled_net::CompiledNetItem& i) {
  f.add(kind + ".id", i.item_id);
  f.add(kind + ".kind", i.item_kind);
  f.add(kind + ".name", i.item_name);
  f.add(kind + ".parent_id", i.item_parent_id);
  f.add(kind + ".element_id", i.item_element_id);
  f.add(kind + ".object_id", i.item_object_id);
  f.add(kind + ".designator", i.item_designator);
  f.add(kind + ".pin", i.item_pin);
  f.add(kind + ".pin_name", i.item_pin_name);
  f.add(kind + ".physical_document", i.item_physical_document);
}

ListFigures walk(const std::vector<compiled_net::CompiledNet>& nets) {
  ListFigures f;
  f.nets = nets.size();
  f.net_bytes = norvex::bench::list_bytes(nets);
  for (const compiled_net::CompiledNet& net : nets) {
    f.add("net.net_id", net.net_id);
    f.add("net.source_local_net_uid", net.source_local_net_uid);
    f.add("net.net_name", net.net_name);
    for (const auto& s : net.physical_documents) f.add("net.physical_documents", s);
    for (const auto& s : net.source_net_ids) f.add("net.source_net_ids", s);
    for (const auto& s : net.aliases) f.add("net.aliases", s);
    f.list("terminal", net.terminals);
    for (const auto& t : net.terminals) {
      f.add("terminal.id", t.terminal_id);
      f.add("terminal.designator", t.terminal_designator);
      f.add("terminal.pin", t.terminal_pin);
      f.add("terminal.pin_name", t.terminal_pin_name);
      f.add("terminal.component_uid", t.terminal_component_uid);
      f.add("terminal.pin_uid", t.terminal_pin_uid);
    }
    f.list("endpoint", net.endpoints);
    for (const auto& e : net.endpoints) {
      f.add("endpoint.id", e.endpoint_id);
      f.add("endpoint.role", e.endpoint_role);
      f.add("endpoint.element_id", e.endpoint_element_id);
      f.add("endpoint.object_id", e.endpoint_object_id);
      f.add("endpoint.name", e.endpoint_name);
      f.add("endpoint.parent_id", e.endpoint_parent_id);
      f.add("endpoint.designator", e.endpoint_designator);
      f.add("endpoint.pin", e.endpoint_pin);
      f.add("endpoint.pin_name", e.endpoint_pin_name);
      f.add("endpoint.source_sheet", e.endpoint_source_sheet);
      f.add("endpoint.occurrence_id", e.endpoint_occurrence_id);
      for (const auto& s : e.endpoint_path()) f.add("endpoint.path", s);
    }
    f.list("active_item", net.active_items);
    f.list("removed_item", net.removed_items);
    f.list("removed_harness_entry", net.removed_harness_entries());
    f.list("line", net.lines);
    f.list("graphical_artifact", net.graphical_artifacts());
    for (const auto& i : net.active_items) add_item(f, "active_item", i);
    for (const auto& i : net.removed_items) add_item(f, "removed_item", i);
    for (const auto& i : net.removed_harness_entries()) add_item(f, "removed_harness_entry", i);
    for (const auto& i : net.lines) add_item(f, "line", i);
    for (const auto& i : net.graphical_artifacts()) add_item(f, "graphical_artifact", i);
    f.list("visited_object", net.visited_objects);
    for (const auto& v : net.visited_objects) f.add("visited_object.schematic_id", v.visited_schematic_id);
  }
  return f;
}

void print(const char* label, const char* list, const ListFigures& f) {
  std::uint64_t heap = 0;
  for (const auto& [name, m] : f.members) heap += m.heap_bytes;
  std::uint64_t in_lists = 0;
  for (const auto& [kind, bytes] : f.list_bytes) in_lists += bytes;
  std::fprintf(stderr, "%s: %s: %llu nets (%.2f MiB in place), rows %.2f MiB in their lists, texts %.2f MiB on the heap\n",
               label, list, static_cast<unsigned long long>(f.nets),
               static_cast<double>(f.net_bytes) / norvex::bench::kMiB,
               static_cast<double>(in_lists) / norvex::bench::kMiB, static_cast<double>(heap) / norvex::bench::kMiB);
  for (const auto& [kind, rows] : f.rows) {
    if (rows == 0) continue;
    std::fprintf(stderr, "%s: %s:   %-22s %9llu rows %8.2f MiB\n", label, list, kind.c_str(),
                 static_cast<unsigned long long>(rows),
                 static_cast<double>(f.list_bytes.at(kind)) / norvex::bench::kMiB);
  }
  for (const auto& [name, m] : f.members) {
    if (m.heap_bytes < 256 * 1024) continue;
    std::fprintf(stderr, "%s: %s:     %-34s %9llu texts %8llu on heap %8.2f MiB %8zu distinct\n", label, list,
                 name.c_str(), static_cast<unsigned long long>(m.rows), static_cast<unsigned long long>(m.on_heap),
                 static_cast<double>(m.heap_bytes) / norvex::bench::kMiB, m.distinct.size());
  }
}

void walk_project(benchmark::State& state, const std::filesystem::path& folder, std::string_view project_file,
                  const char* label) {
  for (auto _ : state) {
    auto root = design::internal::source::canonicalize_project_root(folder);
    if (!norvex::bench::ok_or_skip(state, root)) return;
    auto loaded = design::internal::source::load_native_project(*root, project_file, {});
    if (!norvex::bench::ok_or_skip(state, loaded)) return;
    auto compiler = assembly::Compiler::from_loader(std::move(*loaded));
    if (!norvex::bench::ok_or_skip(state, compiler)) return;
    assembly::CompileState compile;
    for (std::uint8_t s = 1; s <= static_cast<std::uint8_t>(assembly::CompileStep::CompiledNetCopies); ++s) {
      auto ran = assembly::run_compile_step(static_cast<assembly::CompileStep>(s), *compiler, false, compile);
      if (!norvex::bench::ok_or_skip(state, ran)) return;
    }
    print(label, "logical local", walk(compile.extraction.local_compile.logical_local_nets));
    print(label, "physical local", walk(compile.physical_local_nets));
    print(label, "inter-sheet", walk(compile.inter_sheet->inter_sheet_nets));
    // The copies exist only where duplicate pins change the nets the publication reads.
    if (compile.published_physical_nets) print(label, "published physical", walk(*compile.published_physical_nets));
    if (compile.published_link_nets) print(label, "published links", walk(*compile.published_link_nets));
  }
}

// Argument: sheets of the generated project.
void BM_CompiledNetListBytes(benchmark::State& state) {
  norvex::bench::walk_generated_project(state, walk_project);
}
BENCHMARK(BM_CompiledNetListBytes)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompiledNetListBytesRealProject(benchmark::State& state) {
  norvex::bench::walk_real_project(state, walk_project);
}
BENCHMARK(BM_CompiledNetListBytesRealProject)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
