#include "design/internal/logical_hierarchy/cycle.hpp"

#include <string>
#include <string_view>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/compiler.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

// The number of instances a sheet symbol stands for: its repeat range, or 1.
DesignResult<std::uint64_t> symbol_weight(const LogicalSheetSymbol& symbol) {
  if (!symbol.is_repeat || !symbol.repeat_start || !symbol.repeat_end || *symbol.repeat_end < *symbol.repeat_start) {
    return 1;
  }
  std::uint64_t weight = 0;
  if (core::add_wraps(*symbol.repeat_end - *symbol.repeat_start, 1, &weight)) {
    return std::unexpected(logical_count_overflow());
  }
  return weight;
}

DesignResult<HierarchyGraph> build_edges(const std::vector<LogicalDocument>& documents, const LogicalSymbolTable& table,
                                         const LogicalCounts& counts) {
  const std::uint64_t document_count = documents.size();
  std::uint64_t edge_count = 0;
  for (const auto& candidates : table.logical_child_indices) {
    if (core::add_wraps(edge_count, candidates.size(), &edge_count)) return std::unexpected(logical_count_overflow());
  }
  HierarchyGraph graph;
  if (auto room = reserve_items(graph.hierarchy_edges, edge_count, kLogicalPhase, "hierarchy_edges"); !room) {
    return platform::forward_error(room);
  }
  if (document_count > 0) {
    if (auto room = reserve_items(graph.hierarchy_edge_ranges, document_count, kLogicalPhase, "hierarchy_edge_ranges");
        !room) {
      return platform::forward_error(room);
    }
    if (auto room = reserve_items(graph.hierarchy_parent_counts, document_count, kLogicalPhase,
                                  "hierarchy_parent_counts");
        !room) {
      return platform::forward_error(room);
    }
    graph.hierarchy_parent_counts.assign(document_count, 0);
    if (auto room = reserve_items(graph.hierarchy_child_counts, document_count, kLogicalPhase,
                                  "hierarchy_child_counts");
        !room) {
      return platform::forward_error(room);
    }
    graph.hierarchy_child_counts.assign(document_count, 0);
  }
  if (table.logical_owner_ranges.size() != document_count ||
      table.logical_child_indices.size() != table.logical_sheet_symbols.size()) {
    return std::unexpected(invariant_failed(kLogicalPhase, "logical hierarchy inputs are misaligned"));
  }

  for (std::uint64_t p = 0; p < document_count; ++p) {
    const std::uint64_t first_edge = graph.hierarchy_edges.size();
    const IndexRange range = table.logical_owner_ranges[p];
    if (range.first > range.end || range.end > table.logical_sheet_symbols.size()) {
      return std::unexpected(invariant_failed(kLogicalPhase, "logical hierarchy inputs are misaligned"));
    }
    for (std::uint64_t s = range.first; s < range.end; ++s) {
      auto weight = symbol_weight(table.logical_sheet_symbols[s]);
      if (!weight) return platform::forward_error(weight);
      if (*weight > counts.limits.repeat_members_per_symbol) {
        return std::unexpected(limit_exceeded(kLogicalPhase, "repeat_members_per_symbol", *weight,
                                              counts.limits.repeat_members_per_symbol));
      }
      for (const std::uint64_t c : table.logical_child_indices[s]) {
        if (c == p) continue;
        if (c >= document_count) {
          return std::unexpected(invariant_failed(kLogicalPhase, "logical hierarchy inputs are misaligned"));
        }
        if (core::add_wraps(graph.hierarchy_parent_counts[c], *weight, &graph.hierarchy_parent_counts[c]) ||
            core::add_wraps(graph.hierarchy_child_counts[p], *weight, &graph.hierarchy_child_counts[p])) {
          return std::unexpected(logical_count_overflow());
        }
        graph.hierarchy_edges.push_back({p, c, s, *weight, false});
      }
    }
    graph.hierarchy_edge_ranges.push_back({first_edge, graph.hierarchy_edges.size()});
  }
  return graph;
}

// The documents by fewest parents, then most children, then the smaller file stem, built by
// insertion with one charged test per comparison, so that its quadratic worst case stays
// within the name-resolution budget.
DesignResult<std::vector<std::uint64_t>> managed_cycle_order(const std::vector<LogicalDocument>& documents,
                                                             const HierarchyGraph& graph, LogicalCounts& counts) {
  std::vector<std::uint64_t> order;
  if (auto room = reserve_items(order, documents.size(), kLogicalPhase, "managed_cycle_order"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t i = 0; i < documents.size(); ++i) {
    std::size_t position = order.size();
    while (position > 0) {
      const std::uint64_t x = order[position - 1];
      if (auto charged = counts.name_resolution_candidate_tests.charge(); !charged)
        return platform::forward_error(charged);
      // The stems are compared for every pair, so that a failing comparison always ends the
      // check, whatever the counts decide.
      auto stems = naming::compare_alpha_numeric(strip_schematic_extension(documents[i].file_name),
                                         strip_schematic_extension(documents[x].file_name));
      if (!stems) return platform::forward_error(stems);
      bool first;
      if (graph.hierarchy_parent_counts[i] != graph.hierarchy_parent_counts[x]) {
        first = graph.hierarchy_parent_counts[i] < graph.hierarchy_parent_counts[x];
      } else if (graph.hierarchy_child_counts[i] != graph.hierarchy_child_counts[x]) {
        first = graph.hierarchy_child_counts[i] > graph.hierarchy_child_counts[x];
      } else {
        first = *stems < 0;
      }
      if (!first) break;
      --position;
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(position), i);
  }
  return order;
}

// Appends one error diagnostic about `symbol`, charged to the counts, and links it to the symbol.
DesignResult<void> record_symbol_diagnostic(LogicalSheetSymbol& symbol, std::string_view code_text,
                                            std::string_view message_text, std::vector<DesignDiagnostic>& diagnostics,
                                            LogicalCounts& counts) {
  const std::uint64_t n = diagnostics.size();
  if (n >= counts.limits.diagnostics) {
    return std::unexpected(limit_exceeded(kLogicalPhase, "diagnostics", n + 1, counts.limits.diagnostics));
  }
  std::uint64_t bytes = 0;
  if (core::add_wraps(symbol.logical_sheet_symbol_id.size(), code_text.size() + message_text.size(), &bytes) ||
      core::add_wraps(counts.diagnostic_bytes, bytes, &bytes)) {
    return std::unexpected(logical_count_overflow());
  }
  if (bytes > counts.limits.diagnostic_bytes) {
    return std::unexpected(limit_exceeded(kLogicalPhase, "diagnostic_bytes", bytes, counts.limits.diagnostic_bytes));
  }
  auto code = copy_charged_text(counts.generated_string_bytes, code_text, counts.text("diagnostic_code"));
  if (!code) return platform::forward_error(code);
  auto message = copy_charged_text(counts.generated_string_bytes, message_text, counts.text("diagnostic_message"));
  if (!message) return platform::forward_error(message);
  auto source = copy_charged_text(counts.generated_string_bytes, symbol.logical_sheet_symbol_id,
                                  counts.text("diagnostic_source_identity"));
  if (!source) return platform::forward_error(source);
  DesignDiagnostic diagnostic{DiagnosticSeverity::Error, std::move(*code), std::move(*message), std::move(*source)};
  if (auto pushed = push_item(diagnostics, std::move(diagnostic), kLogicalPhase, "diagnostics", n + 1); !pushed) {
    return platform::forward_error(pushed);
  }
  counts.diagnostic_bytes = bytes;
  if (auto pushed = push_item(symbol.diagnostic_indices, n, kLogicalPhase, "symbol_diagnostic_indices"); !pushed) {
    return platform::forward_error(pushed);
  }
  return {};
}

// Cuts edge `e`, which leads back to `root`: marks it and its sheet symbol, takes its weight
// out of the counts and records one diagnostic for it.
DesignResult<void> cut_edge(std::uint64_t e, std::uint64_t root, HierarchyGraph& graph, LogicalSymbolTable& table,
                            std::vector<DesignDiagnostic>& diagnostics, LogicalCounts& counts) {
  HierarchyEdge& edge = graph.hierarchy_edges[e];
  std::uint64_t& parents = graph.hierarchy_parent_counts[root];
  std::uint64_t& children = graph.hierarchy_child_counts[edge.parent_document];
  if (parents < edge.member_count) return std::unexpected(logical_count_overflow());
  parents -= edge.member_count;
  if (children < edge.member_count) return std::unexpected(logical_count_overflow());
  children -= edge.member_count;
  edge.cyclic = true;
  LogicalSheetSymbol& symbol = table.logical_sheet_symbols[edge.sheet_symbol];
  symbol.cyclic = true;

  return record_symbol_diagnostic(symbol, kCyclicChildCode, kCyclicChildMessage, diagnostics, counts);
}

struct WalkFrame {
  std::uint64_t document;
  std::uint64_t cursor;  // edges from `first` up to here are still to be visited, last first
  std::uint64_t first;
};

// Walks every document in the managed order as a root and cuts the edges that lead back to
// it. The path flags mark the documents on the current path; a document whose walk under the
// current root is complete is not walked again under that root, since a second walk reaches
// no edge the first did not, so a hierarchy of shared sub-sheets costs its size per root, not
// its number of paths.
DesignResult<void> walk_cycles(const std::vector<std::uint64_t>& order, HierarchyGraph& graph,
                               LogicalSymbolTable& table, std::vector<DesignDiagnostic>& diagnostics,
                               LogicalCounts& counts) {
  const std::uint64_t document_count = order.size();
  std::vector<std::uint8_t> on_path;
  if (auto zeroed = assign_zeroed(on_path, document_count, kLogicalPhase, "hierarchy_cycle_visited"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // walked[d] == root + 1 when d's walk under that root is complete.
  std::vector<std::uint64_t> walked;
  if (auto zeroed = assign_zeroed(walked, document_count, kLogicalPhase, "hierarchy_cycle_visited"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  std::vector<WalkFrame> stack;
  if (auto room = reserve_items(stack, document_count, kLogicalPhase, "hierarchy_cycle_stack"); !room) {
    return platform::forward_error(room);
  }
  const std::uint64_t depth_limit = counts.limits.hierarchy_depth;
  const auto push = [&](std::uint64_t d) {
    on_path[d] = 1;
    const IndexRange range = graph.hierarchy_edge_ranges[d];
    stack.push_back({d, range.end, range.first});
  };

  for (const std::uint64_t root : order) {
    const std::uint64_t mark = root + 1;
    const IndexRange root_range = graph.hierarchy_edge_ranges[root];
    for (std::uint64_t e = root_range.first; e < root_range.end; ++e) {
      const HierarchyEdge& edge = graph.hierarchy_edges[e];
      const std::uint64_t child = edge.child_document;
      if (edge.cyclic || child == root || on_path[child] || walked[child] == mark) continue;
      if (depth_limit == 0) return std::unexpected(limit_exceeded(kLogicalPhase, "hierarchy_depth", 1, 0));
      push(child);
      while (!stack.empty()) {
        WalkFrame& top = stack.back();
        if (top.cursor == top.first) {
          on_path[top.document] = 0;
          walked[top.document] = mark;
          stack.pop_back();
          continue;
        }
        const std::uint64_t f = --top.cursor;
        const HierarchyEdge& next = graph.hierarchy_edges[f];
        if (next.cyclic) continue;
        if (next.child_document == root) {
          if (auto cut = cut_edge(f, root, graph, table, diagnostics, counts); !cut) {
            return platform::forward_error(cut);
          }
          continue;
        }
        const std::uint64_t d = next.child_document;
        if (on_path[d] || walked[d] == mark) continue;
        if (stack.size() >= depth_limit) {
          return std::unexpected(limit_exceeded(kLogicalPhase, "hierarchy_depth", stack.size() + 1, depth_limit));
        }
        push(d);
      }
    }
  }
  return {};
}

// The file stem a child file name gives, for telling a sheet that places itself from a missing
// child: its last path component without the sheet extension.
std::string_view child_stem(std::string_view child_filename) {
  const std::size_t slash = child_filename.find_last_of("/\\");
  if (slash != std::string_view::npos) child_filename.remove_prefix(slash + 1);
  return strip_schematic_extension(child_filename);
}

// A sheet symbol whose file names no other document of the design, or that names no file at all,
// leaves its child out of the hierarchy without a word from the cycle walk, which sees no edge for
// it: it is reported here, naming the sheet that places itself or the file that is not there.
DesignResult<void> report_unresolved_children(const std::vector<LogicalDocument>& documents, LogicalSymbolTable& table,
                                              std::vector<DesignDiagnostic>& diagnostics, LogicalCounts& counts) {
  for (std::size_t p = 0; p < documents.size(); ++p) {
    const IndexRange range = table.logical_owner_ranges[p];
    for (std::uint64_t s = range.first; s < range.end; ++s) {
      LogicalSheetSymbol& symbol = table.logical_sheet_symbols[s];
      if (symbol.child_match_kind == kMatchMissingFilename) {
        if (auto recorded = record_symbol_diagnostic(symbol, kMissingChildCode, kUnnamedChildMessage, diagnostics, counts);
            !recorded) {
          return recorded;
        }
        continue;
      }
      if (symbol.child_match_kind != kMatchUnresolved) continue;
      const bool itself = naming::compare_ignore_case(child_stem(symbol.child_filename),
                                                      strip_schematic_extension(documents[p].file_name)) == 0;
      const std::string message = itself ? std::string(kSelfChildMessage) + documents[p].file_name
                                         : std::string(kMissingChildMessage) + symbol.child_filename;
      if (auto recorded = record_symbol_diagnostic(symbol, itself ? kSelfChildCode : kMissingChildCode, message,
                                                   diagnostics, counts);
          !recorded) {
        return recorded;
      }
    }
  }
  return {};
}

}  // namespace

DesignResult<HierarchyGraph> check_sheet_symbol_cycles(const std::vector<LogicalDocument>& documents,
                                                       LogicalSymbolTable& table,
                                                       std::vector<DesignDiagnostic>& diagnostics,
                                                       LogicalCounts& counts) {
  auto graph = build_edges(documents, table, counts);
  if (!graph) return graph;
  auto order = managed_cycle_order(documents, *graph, counts);
  if (!order) return platform::forward_error(order);
  if (auto walked = walk_cycles(*order, *graph, table, diagnostics, counts); !walked) {
    return platform::forward_error(walked);
  }
  if (auto reported = report_unresolved_children(documents, table, diagnostics, counts); !reported) {
    return platform::forward_error(reported);
  }
  return graph;
}

}  // namespace norvex::design::internal::logical_hierarchy
