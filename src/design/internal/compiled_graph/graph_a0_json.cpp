#include "design/internal/compiled_graph/graph_a0_json.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/json_number.hpp"

namespace norvex::design::internal::compiled_graph {

template bool write_compiled_schematic_graph(json_output::JsonByteVec&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(json_output::DesignB0ByteCounter&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(json_output::CompiledGraphByteCounter&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(JoinedGraphByteCounter&, const CompiledSchematicGraph&);

bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer) {
  return write_compiled_schematic_graph(buffer, graph);
}

bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter) {
  return write_compiled_schematic_graph(counter, graph);
}

namespace {

namespace jo = json_output;

// The most bytes one byte of a text takes written: a control character as \u00xx.
constexpr std::uint64_t kEscapedByte = 6;
constexpr std::uint64_t kNumberText = core::JsonNumberText::kCapacity;
constexpr std::uint64_t kBoolText = 5;  // false
constexpr std::uint64_t kNullText = 4;

// Added up in 128 bits, which the texts memory can hold cannot fill (each takes at least eight
// bytes of it and is shorter than 2^63), and answered at the largest 64-bit value past 2^64 - 1:
// no addition needs a test of its own.
class LengthBound {
 public:
  std::uint64_t total() const { return total_ > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(total_); }
  void add(std::uint64_t n) { total_ += n; }
  // A string literal: its bytes, each escaped at worst, between quotation marks.
  void text(std::string_view t) { total_ += kEscapedByte * static_cast<unsigned __int128>(t.size()) + 2; }
  // A member's name, its colon and the comma before it.
  void name(std::string_view n) {
    text(n);
    add(2);
  }

  unsigned __int128 sum() const { return total_; }
  void add_sum(unsigned __int128 n) { total_ += n; }

 private:
  unsigned __int128 total_ = 0;
};

template <class T>
void bound_value(LengthBound& bound, const T& value);

void bound_json_value(LengthBound& bound, const core::JsonValue& value) {
  if (value.is_null()) return bound.add(kNullText);
  if (value.is_bool()) return bound.add(kBoolText);
  if (value.is_number()) return bound.add(kNumberText);
  if (value.is_string()) return bound.text(value.as_string());
  bound.add(2);
  if (value.is_array()) {
    for (const core::JsonValue& item : value.as_array()) {
      bound.add(1);
      bound_json_value(bound, item);
    }
    return;
  }
  for (const auto& [name, item] : value.as_object()) {
    bound.name(name);
    bound_json_value(bound, item);
  }
}

void bound_identity(LengthBound& bound, const jo::GraphSourceIdentity& identity) {
  bound.add(2);
  for (const auto& [name, value] : identity) {
    bound.name(name);
    if (const auto* text = std::get_if<std::string>(&value)) {
      bound.text(*text);
    } else if (std::holds_alternative<bool>(value)) {
      bound.add(kBoolText);
    } else if (const auto* list = std::get_if<std::vector<core::JsonValue>>(&value)) {
      bound.add(2);
      for (const core::JsonValue& item : *list) {
        bound.add(1);
        bound_json_value(bound, item);
      }
    } else {
      bound.add(kNumberText);
    }
  }
}

template <class T>
inline constexpr bool kIsVector = false;
template <class T>
inline constexpr bool kIsVector<std::vector<T>> = true;
// The rows of the graph's own lists, which are bounded one by one before the graph's frame.
template <class T>
concept GraphRow = requires(GraphRowsLengthBound& rows, std::span<const T> list) { rows.add(list); };

template <jo::DescribedRow Row>
void bound_row(LengthBound& bound, const Row& row) {
  bound.add(2);
  jo::all_fields(jo::kRowFields<Row>.fields, [&]<class F>(const F& f) {
    if constexpr (std::is_same_v<F, jo::ConstantField>) {
      bound.name(f.name.text());
      bound.text(f.text);
    } else if constexpr (requires { f.absent; }) {
      const auto& value = row.*f.member;
      if (value) {
        bound.name(f.name.text());
        bound_value(bound, *value);
      } else if (f.absent != jo::WhenAbsent::LeftOut) {
        bound.name(f.name.text());
        bound.add(kNullText);
      }
    } else {
      // A member the writer could refuse on its own (extra members that may collide with a known
      // one, a member that prepares its value first) would make the bound no answer.
      static_assert(requires { row.*f.member; } && !requires { f.known; } && !requires { f.write; },
                    "a graph row's members are written without a refusal of their own");
      bound.name(f.name.text());
      bound_value(bound, row.*f.member);
    }
    return true;
  });
}

template <class T>
void bound_value(LengthBound& bound, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    bound.text(std::string_view(value));
  } else if constexpr (std::is_same_v<T, core::SharedText>) {
    bound.text(value.view());
  } else if constexpr (std::is_same_v<T, bool>) {
    bound.add(kBoolText);
  } else if constexpr (std::is_arithmetic_v<T>) {
    bound.add(kNumberText);
  } else if constexpr (std::is_same_v<T, jo::GraphSourceIdentity>) {
    bound_identity(bound, value);
  } else if constexpr (kIsVector<T>) {
    bound.add(2);
    if constexpr (GraphRow<typename T::value_type>) {
      // A list of the graph's rows, bounded already: its commas are left.
      bound.add(value.size());
      return;
    }
    for (const auto& element : value) {
      bound.add(1);
      bound_value(bound, element);
    }
  } else {
    bound_row(bound, value);
  }
}

}  // namespace

template <class Row>
void GraphRowsLengthBound::add_rows(std::span<const Row> rows) {
  LengthBound bound;
  for (const Row& row : rows) bound_row(bound, row);
  total_ += bound.sum();
}
void GraphRowsLengthBound::add(std::span<const GraphUnitDefinition> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphPageDefinition> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphUnitOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphPageOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphHierarchyOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphComponentOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphLocalNetOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphTerminalOccurrence> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphHierarchyTerminalBinding> rows) { add_rows(rows); }
void GraphRowsLengthBound::add(std::span<const GraphGraphicalArtifactLink> rows) { add_rows(rows); }

std::uint64_t json_length_bound(const CompiledSchematicGraph& graph, const GraphRowsLengthBound& rows,
                                std::span<const json_output::PhysicalPageMetadata> metadata) {
  LengthBound bound;
  bound_row(bound, graph);
  bound.add_sum(rows.total_);
  bound.add(2);
  for (const json_output::PhysicalPageMetadata& row : metadata) {
    bound.add(1);
    bound_row(bound, row);
  }
  return bound.total();
}

std::uint64_t json_length_bound(const CompiledSchematicGraph& graph,
                                std::span<const json_output::PhysicalPageMetadata> metadata) {
  GraphRowsLengthBound rows;
  for_each_graph_list(graph, [&](auto list) { rows.add(list); });
  return json_length_bound(graph, rows, metadata);
}

}  // namespace norvex::design::internal::compiled_graph
