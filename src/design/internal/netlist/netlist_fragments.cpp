/*
 * Turns one net endpoint, one net's drawing objects or one component class into a JSON value. The
 * three writers share a path: take the default limits, check the nesting and charge the caller's
 * texts, build a row of views into the caller's data, then hand it to write_fragment. That
 * function runs the same row writer twice, first to count bytes and then to fill a buffer, and
 * parses the text it wrote. The describe overloads settle which members appear and in what order.
 * Refusals travel back as DesignError values, and the size checks come before the output buffer is
 * reserved.
 */
#include "design/internal/netlist/netlist_fragments.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

#include "design/internal/budget.hpp"
#include "design/json_documents.hpp"
#include "design/internal/netlist/netlist_b0_rows.hpp"
#include "design/internal/project/design_limits.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::netlist {

namespace out = json_output;
using compiled_design::NetlistCoordinate;
using compiled_design::NetlistEndpoint;
using compiled_design::NetlistGraphical;
using compiled_design::NetlistGraphicalPin;
using compiled_design::NetlistPinType;

namespace {

// Goes into the limit, allocation and invariant errors raised here; the tests compare against this
// exact text.
constexpr std::string_view kPhase = "netlist_json";

// Shared by the counting run and the read back, so both failures name the netlist b0 schema.
DesignError serialization(std::string reason) {
  return DesignError{DesignError::Serialization{std::string(out::kNetlistB0Schema), std::move(reason)}};
}

// The texts a fragment copies, charged one by one against the ceiling on one text and the running
// total.
class FragmentTexts {
 public:
  // Each write call makes its own object, so the running total covers a single fragment and does
  // not add up over calls.
  explicit FragmentTexts(const project::DesignLimits& limits)
      : per_text_(limits.generated_string_bytes),
        total_{CountRule{kPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                         limits.total_generated_string_bytes}} {}
  // The charge is the length in bytes, not in characters.
  DesignResult<void> charge(std::string_view text) {
    return charge_text(total_, text.size(), TextCharge{per_text_, "generated_string_bytes", "generated_string_bytes"});
  }

 private:
  std::uint64_t per_text_;
  RunningCount total_;
};

// The depth is a number the caller works out from the shape of its row, not one measured from the
// output. A member that nests deeper needs the number at its call raised too. A depth equal to the
// ceiling passes.
DesignResult<void> check_nesting(const project::DesignLimits& limits, std::uint64_t depth) {
  if (depth > limits.json_recursion_depth) {
    return std::unexpected(limit_exceeded(kPhase, "json_recursion_depth", depth, limits.json_recursion_depth));
  }
  return {};
}

// Count, check the size, write into a buffer of exactly that size, read back.
template <class Write>
DesignResult<core::JsonValue> write_fragment(std::uint64_t json_output_bytes, Write&& write) {
  // The callable runs on two kinds of sink, so it must be generic and must produce the same bytes
  // both times: the buffer below gets its size from this first run.
  out::NetlistByteCounter counter;
  if (!write(counter)) return std::unexpected(serialization(std::string(counter.failure())));
  // Checked before the buffer exists, so a fragment over the ceiling costs no output memory. A
  // count equal to the ceiling passes.
  if (counter.count() > json_output_bytes) {
    return std::unexpected(limit_exceeded(kPhase, "json_output_bytes", counter.count(), json_output_bytes));
  }
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kPhase, "json_output_bytes", counter.count()));
  // The counting run has already accepted this row, so a failure now means the two runs disagree.
  // That is why it is reported as a broken invariant and not as a serialization error.
  if (!write(*buffer)) return std::unexpected(invariant_failed(kPhase, std::string(buffer->failure())));
  const std::string text = buffer->take();
  // Callers place the fragment inside a document of their own, so they get a parsed value instead
  // of text.
  auto value = core::parse_json_strict(text);
  if (!value) return std::unexpected(netlist_json_error(value.error()));
  return std::move(*value);
}

// The writers take no limits from their callers. Validation can fail, so its result has to be
// checked before a limit is read.
DesignResult<project::DesignLimits> default_limits() { return project::validate_design_limits(project::DesignLimits{}); }

// The rows each fragment is written from.
namespace fragment_rows {

// A place in the source's own units, each coordinate a number or a truth value.
struct FragmentPoint {
  NetlistCoordinate x;
  NetlistCoordinate y;
};

// An endpoint as its fragment gives it: the identity texts always, the pin's texts only when not
// empty, the pin type on a pin (elsewhere only when it tells something: it is not passive), the
// sheet indexes and the connection point when present.
struct EndpointFragment {
  // The texts are views into the NetlistEndpoint, which must outlive the row. endpoint_fragment
  // fills these fields by position, and neighbours share a type, so a changed order here would
  // still compile there and swap values.
  std::string_view endpoint_id;
  std::string_view role;
  std::string_view element_id;
  std::string_view object_id;
  std::string_view name;
  std::string_view source_sheet;
  std::optional<std::string_view> designator;
  std::optional<std::string_view> pin;
  std::optional<std::string_view> pin_name;
  std::optional<std::string_view> pin_type;
  std::optional<std::int64_t> sheet_index;
  std::optional<std::int64_t> compiled_sheet_index;
  std::optional<FragmentPoint> connection_point;
};

// Turns an empty text into an absent one, which the omitted members then leave out: a designator
// of "R1" is written, while "" gives no designator member.
std::optional<std::string_view> unless_empty(std::string_view text) {
  return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
}

// The endpoint's component_id is not carried over. The pin type and connection point start absent
// and are set below when they apply.
EndpointFragment endpoint_fragment(const NetlistEndpoint& e) {
  EndpointFragment f{e.endpoint_id, e.role, e.element_id, e.object_id, e.name, e.source_sheet,
                     unless_empty(e.designator), unless_empty(e.pin), unless_empty(e.pin_name), std::nullopt,
                     e.sheet_index, e.compiled_sheet_index, std::nullopt};
  // A passive pin writes "PASSIVE" and a passive net label writes nothing, while a net label typed
  // as input writes "INPUT".
  if (e.role == "pin" || e.pin_type != NetlistPinType::Passive) f.pin_type = out::netlist_pin_type_name(e.pin_type);
  if (e.connection_point) f.connection_point = FragmentPoint{e.connection_point->x, e.connection_point->y};
  return f;
}

// A pin of a net's drawing objects without its component's identity.
struct FragmentPin {
  // The component's identity is dropped here, so two pins that differ in nothing else become equal
  // and are folded into one.
  std::string_view designator;
  std::string_view pin;
  std::string_view svg_id;
};

// The lists of a net's drawing objects, each text once in byte order, and its pins.
struct GraphicalSections {
  // Views into the strings of the NetlistGraphical, which must stay alive until the row is
  // written.
  std::vector<std::string_view> wires;
  std::vector<std::string_view> junctions;
  std::vector<std::string_view> labels;
  std::vector<std::string_view> power_ports;
  std::vector<std::string_view> ports;
  std::vector<std::string_view> sheet_entries;
  std::vector<FragmentPin> pins;
};

// A component's class by its designator's prefix.
struct PrefixFragment {
  std::string_view prefix;
  std::string_view type;
  std::int64_t pin_count;
};

// ---- The members of each fragment in their JSON order

constexpr auto describe(out::RowOf<FragmentPoint>) {
  using R = FragmentPoint;
  using namespace out;
  // The units have no field in the row; the constant supplies them, as in
  // {"x":30,"y":true,"units":"norvex_coord"}.
  return row_fields("FragmentPoint", field("x", &R::x), field("y", &R::y), constant("units", "norvex_coord"));
}
constexpr auto describe(out::RowOf<EndpointFragment>) {
  using R = EndpointFragment;
  using namespace out;
  // Members given with field are written even when their text is empty; those given with omitted
  // disappear when the optional holds nothing.
  return row_fields("EndpointFragment", field("endpoint_id", &R::endpoint_id), field("role", &R::role),
                    field("element_id", &R::element_id), field("object_id", &R::object_id), field("name", &R::name),
                    field("source_sheet", &R::source_sheet), omitted("designator", &R::designator),
                    omitted("pin", &R::pin), omitted("pin_name", &R::pin_name), omitted("pin_type", &R::pin_type),
                    omitted("sheet_index", &R::sheet_index),
                    omitted("compiled_sheet_index", &R::compiled_sheet_index),
                    omitted("connection_point", &R::connection_point));
}
constexpr auto describe(out::RowOf<FragmentPin>) {
  using R = FragmentPin;
  using namespace out;
  return row_fields("FragmentPin", field("designator", &R::designator), field("pin", &R::pin),
                    field("svg_id", &R::svg_id));
}
constexpr auto describe(out::RowOf<GraphicalSections>) {
  using R = GraphicalSections;
  using namespace out;
  // An empty list is still written as [], so readers find the same seven members for a net without
  // drawing objects.
  return row_fields("GraphicalSections", field("wires", &R::wires), field("junctions", &R::junctions),
                    field("labels", &R::labels), field("power_ports", &R::power_ports), field("ports", &R::ports),
                    field("sheet_entries", &R::sheet_entries), field("pins", &R::pins));
}
constexpr auto describe(out::RowOf<PrefixFragment>) {
  using R = PrefixFragment;
  using namespace out;
  return row_fields("PrefixFragment", field("prefix", &R::prefix), field("type", &R::type),
                    field("pin_count", &R::pin_count));
}

}  // namespace fragment_rows

using fragment_rows::endpoint_fragment;
using fragment_rows::EndpointFragment;
using fragment_rows::FragmentPin;
using fragment_rows::GraphicalSections;
using fragment_rows::PrefixFragment;

DesignResult<core::JsonValue> write_graphical_sections(const GraphicalSections& sections, std::uint64_t json_output_bytes) {
  return write_fragment(json_output_bytes, [&](auto& sink) { return out::write_row(sink, sections); });
}

}  // namespace

DesignError netlist_json_error(const core::JsonSyntaxError& error) {
  return serialization(error.line > 0 ? error.message() : error.reason);
}

DesignResult<std::vector<std::string_view>> canonical_text_list(std::span<const std::string> texts) {
  std::vector<std::string_view> list;
  if (texts.empty()) return list;
  if (auto r = reserve_items(list, texts.size(), kPhase, "canonical_string_index"); !r) {
    return platform::forward_error(r);
  }
  // Stores views and copies no text, so the result must not outlive the given strings.
  list.assign(texts.begin(), texts.end());
  // Sorting has to come first, because unique folds neighbours only: b, a, b becomes a, b, b and
  // then a, b.
  std::ranges::sort(list);
  const auto duplicates = std::ranges::unique(list);
  list.erase(duplicates.begin(), duplicates.end());
  return list;
}

DesignResult<core::JsonValue> write_netlist_endpoints(const NetlistEndpoint& endpoint) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  // The connection point is an object inside the endpoint's object, hence two levels with it and
  // one without.
  if (auto r = check_nesting(*limits, endpoint.connection_point ? 2 : 1); !r) return platform::forward_error(r);
  FragmentTexts texts(*limits);
  // A text newly written by endpoint_fragment has to be added to this list, or it escapes both
  // text ceilings. The pin type name and the units are not charged.
  for (const std::string* text : {&endpoint.endpoint_id, &endpoint.role, &endpoint.element_id, &endpoint.object_id,
                                  &endpoint.name, &endpoint.source_sheet, &endpoint.designator, &endpoint.pin,
                                  &endpoint.pin_name}) {
    if (auto r = texts.charge(*text); !r) return platform::forward_error(r);
  }
  const EndpointFragment fragment = endpoint_fragment(endpoint);
  return write_fragment(limits->json_output_bytes, [&](auto& sink) { return out::write_row(sink, fragment); });
}

DesignResult<core::JsonValue> write_netlist_graphical_links(const NetlistGraphical& graphical) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  FragmentTexts texts(*limits);
  // Links are counted as given, before folding: wires of b, a, b count as three links and three
  // charged texts although two are written.
  std::uint64_t links = 0;
  // The addition is checked, so a sum too large for the counter becomes an error instead of a
  // small number that passes the ceiling.
  const auto count_links = [&](std::uint64_t n) { return add_checked(links, n, kPhase, "graphical_artifact_links"); };
  const auto lists = graphical_id_lists(graphical);
  for (const std::vector<std::string>* list : lists) {
    if (auto r = count_links(list->size()); !r) return platform::forward_error(r);
    for (const std::string& text : *list) {
      if (auto r = texts.charge(text); !r) return platform::forward_error(r);
    }
  }
  if (auto r = count_links(graphical.pins.size()); !r) return platform::forward_error(r);
  for (const NetlistGraphicalPin& pin : graphical.pins) {
    for (const std::string* text : {&pin.designator, &pin.pin, &pin.svg_id}) {
      if (auto r = texts.charge(*text); !r) return platform::forward_error(r);
    }
  }
  // One ceiling covers the six lists and the pins together, and it is tested before memory for the
  // canonical lists is reserved.
  if (links > limits->graphical_artifact_links) {
    return std::unexpected(limit_exceeded(kPhase, "graphical_artifact_links", links, limits->graphical_artifact_links));
  }
  // The object and its lists make two levels; pins are objects within their list and add a third.
  if (auto r = check_nesting(*limits, graphical.pins.empty() ? 2 : 3); !r) return platform::forward_error(r);

  GraphicalSections sections;
  if (auto r = reserve_items(sections.pins, graphical.pins.size(), kPhase, "canonical_graphical_pins"); !r) {
    return platform::forward_error(r);
  }
  for (const NetlistGraphicalPin& pin : graphical.pins) sections.pins.push_back({pin.designator, pin.pin, pin.svg_id});
  // Order and equality use the same three texts, so equal pins end up next to each other for
  // unique. The comparison is by bytes, which puts pin "10" ahead of pin "2".
  const auto texts_of = [](const FragmentPin& pin) { return std::tie(pin.designator, pin.pin, pin.svg_id); };
  std::ranges::stable_sort(sections.pins, [&](const FragmentPin& a, const FragmentPin& b) {
    return texts_of(a) < texts_of(b);
  });
  const auto repeated = std::ranges::unique(
      sections.pins, [&](const FragmentPin& a, const FragmentPin& b) { return texts_of(a) == texts_of(b); });
  sections.pins.erase(repeated.begin(), repeated.end());
  // Must follow the order of graphical_id_lists and hold an entry for each of its lists. The
  // targets share one type, so a swap would compile and write one kind of object under another's
  // name.
  std::vector<std::string_view>* const targets[] = {&sections.wires, &sections.junctions,  &sections.labels,
                                                    &sections.power_ports, &sections.ports, &sections.sheet_entries};
  for (std::size_t i = 0; i < std::size(lists); ++i) {
    auto list = canonical_text_list(*lists[i]);
    if (!list) return platform::forward_error(list);
    *targets[i] = std::move(*list);
  }
  return write_graphical_sections(sections, limits->json_output_bytes);
}

DesignResult<core::JsonValue> write_netlist_components(const ComponentPrefixInfo& info) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  if (auto r = check_nesting(*limits, 1); !r) return platform::forward_error(r);
  FragmentTexts texts(*limits);
  if (auto r = texts.charge(info.prefix); !r) return platform::forward_error(r);
  // A component without a class gets the type "unknown", and the pin count passes through as
  // given, even -1.
  const PrefixFragment fragment{info.prefix, component_prefix_class_name(info.cls), info.pin_count};
  return write_fragment(limits->json_output_bytes, [&](auto& sink) { return out::write_row(sink, fragment); });
}

}  // namespace norvex::design::internal::netlist
