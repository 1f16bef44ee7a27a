#include "design/internal/design_parts/design_b0_graph.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "core/json_read/row_reader.hpp"
#include "core/text_decoders.hpp"
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/json_input/hierarchy_readers.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using core::JsonValue;
namespace jr = core::json_read;

// A counter that also notes whether everything written is well-formed UTF-8. The writer cuts a
// text only before the ASCII characters it escapes, so each piece is well formed exactly when
// the texts it comes from are.
class Utf8CheckingCounter : public json_output::DesignB0ByteCounter {
 public:
  using DesignB0ByteCounter::DesignB0ByteCounter;
  bool write(std::string_view piece) {
    if (well_formed_ && core::find_utf8_error(piece)) well_formed_ = false;
    return DesignB0ByteCounter::write(piece);
  }
  bool well_formed() const { return well_formed_; }

 private:
  bool well_formed_ = true;
};

// Whether reading a source identity back from its text gives the same value: a number that is
// not a 64-bit integer may come back in another form (an unsigned integer in range comes back as
// one), and a list holding numbers or containers is left to the reader as well.
bool identity_reads_back_unchanged(const json_output::GraphSourceIdentity& identity) {
  for (const auto& [name, value] : identity) {
    if (std::holds_alternative<core::JsonNumber>(value)) return false;
    if (const auto* list = std::get_if<std::vector<JsonValue>>(&value)) {
      for (const JsonValue& element : *list) {
        if (!element.is_string() && !element.is_bool() && !element.is_null()) return false;
      }
    }
  }
  return true;
}

bool identities_read_back_unchanged(const compiled_graph::CompiledSchematicGraph& graph) {
  const auto all = [](const auto& rows) {
    return std::ranges::all_of(rows, [](const auto& row) { return identity_reads_back_unchanged(row.source_identity); });
  };
  return all(graph.unit_definitions) && all(graph.page_definitions) && all(graph.unit_occurrences) &&
         all(graph.page_occurrences) && all(graph.hierarchy_occurrences) && all(graph.component_occurrences) &&
         all(graph.local_net_occurrences) && all(graph.terminal_occurrences) && all(graph.hierarchy_terminal_bindings) &&
         all(graph.graphical_artifact_links);
}

}  // namespace

DesignResult<SchematicHierarchy> schematic_hierarchy_from_json_value(JsonValue value) {
  jr::ReadContext ctx;
  SchematicHierarchy h;
  if (!jr::read_value(value, h, ctx)) return std::unexpected(design_b0_conversion_error(ctx.error().text()));
  // A document without harness bundle links has none.
  if (!h.harness_bundle_links) h.harness_bundle_links.emplace();
  return h;
}

DesignResult<SchematicHierarchy> schematic_hierarchy_from_design(const compiled_design::CompiledDesign& design,
                                                                 const project::DesignLimits& limits) {
  auto built = compiled_design::hierarchy_parts::build_schematic_hierarchy(design, limits);
  if (!built) return platform::forward_error(built);
  if (built->unreadable) return std::unexpected(design_b0_conversion_error(*built->unreadable));
  return std::move(built->record);
}

DesignResult<compiled_graph::projection_parts::GraphPair> read_compiled_schematic_graph_pair(std::string_view text) {
  core::JsonTextReader in(text);
  jr::ReadContext ctx;
  compiled_graph::projection_parts::GraphPair pair;
  const auto read = [&] {
    core::JsonValueKind kind;
    if (!in.peek_kind(kind)) return false;
    if (kind != core::JsonValueKind::Array) {
      return ctx.fail([&] { return jr::invalid_type(jr::describe_value(in), "a sequence"); });
    }
    return in.begin_array() && compiled_graph::projection_parts::deserialize_compiled_schematic_graph(in, pair, ctx) &&
           in.end_array_exact() && in.finish();
  };
  if (!read()) return std::unexpected(design_b0_conversion_error(ctx.error_at(in).text()));
  return pair;
}

DesignResult<compiled_graph::projection_parts::GraphPair> read_back_compiled_schematic_graph(
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const PhysicalPageMetadata> rows, std::uint64_t length) {
  auto buffer = json_output::JsonByteVec::with_capacity(length);
  if (!buffer) return std::unexpected(allocation_failed(kDesignB0Phase, "json_output_bytes", length));
  if (!write_design_b0_graph_pair(*buffer, graph, rows)) {
    return std::unexpected(design_b0_conversion_error(buffer->failure()));
  }
  return read_compiled_schematic_graph_pair(buffer->bytes());
}

DesignResult<compiled_graph::projection_parts::GraphPair> convert_compiled_schematic_graph(
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const PhysicalPageMetadata> rows, std::uint64_t limit) {
  Utf8CheckingCounter counter(limit);
  if (!write_design_b0_graph_pair(counter, graph, rows)) return std::unexpected(design_b0_count_error(counter, limit));
  const std::uint64_t length = counter.count();
  // What the text would not carry unchanged is read back from the text itself, so that its
  // value, or the reader's error with its place, is the text's.
  if (!counter.well_formed() || !identities_read_back_unchanged(graph)) {
    return read_back_compiled_schematic_graph(graph, rows, length);
  }
  std::optional<compiled_graph::projection_parts::GraphPair> pair;
  if (!platform::try_allocating([&] {
    pair.emplace(compiled_graph::projection_parts::GraphPair{graph, {rows.begin(), rows.end()}});
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "json_output_bytes", length));
  }
  return std::move(*pair);
}

}  // namespace norvex::design::internal::design_parts
