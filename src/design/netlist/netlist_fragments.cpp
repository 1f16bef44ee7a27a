/*
 * Builds small JSON values for one endpoint, one set of graphical links or one component prefix.
 * Each public writer takes the default limits, checks the nesting depth, charges the texts it is
 * given, and then passes a generic writing lambda to write_fragment, which measures, writes and
 * parses it. The running total of text bytes lives in a FragmentTexts made anew in each call, so
 * nothing is carried from one fragment to the next. Every failure comes back as a DesignError, and
 * the first one ends the call.
 */
#include "design/netlist/netlist_fragments.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

#include "design/budget.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/netlist/netlist_b0_rows.hpp"
#include "design/project/design_limits.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::netlist {

namespace out = json_output;
using compiled_design::NetlistCoordinate;
using compiled_design::NetlistEndpoint;
using compiled_design::NetlistGraphical;
using compiled_design::NetlistGraphicalPin;
using compiled_design::NetlistPinType;

namespace {

constexpr std::string_view kPhase = "netlist_json";

// The error names the b0 schema even when the failing text is only a fragment.
DesignError serialization(std::string reason) {
  return DesignError{DesignError::Serialization{std::string(out::kNetlistB0Schema), std::move(reason)}};
}

// The texts a fragment copies, charged one by one against the ceiling on one text and the running
// total.
class FragmentTexts {
 public:
  explicit FragmentTexts(const project::DesignLimits& limits)
      : per_text_(limits.generated_string_bytes),
        total_{CountRule{kPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                         limits.total_generated_string_bytes}} {}
  // Counts the raw bytes of the text. Quotes, escapes and member names are not charged here; they
  // count only towards json_output_bytes.
  DesignResult<void> charge(std::string_view text) {
    return charge_text(total_, text.size(), TextCharge{per_text_, "generated_string_bytes", "generated_string_bytes"});
  }

 private:
  std::uint64_t per_text_;
  RunningCount total_;
};

// The depth is the number of objects and arrays open at the deepest point. A depth equal to the
// limit passes: with a limit of 2, depth 2 is accepted and 3 is refused.
DesignResult<void> check_nesting(const project::DesignLimits& limits, std::uint64_t depth) {
  if (depth > limits.json_recursion_depth) {
    return std::unexpected(limit_exceeded(kPhase, "json_recursion_depth", depth, limits.json_recursion_depth));
  }
  return {};
}

// Count, check the size, write into a buffer of exactly that size, read back.
template <class Write>
DesignResult<core::JsonValue> write_fragment(std::uint64_t json_output_bytes, Write&& write) {
  // `write` runs twice, first on the counter and then on the buffer, so it has to give the same
  // bytes both times and must not move from what it captures. Counting first means that an
  // oversized fragment is refused before its buffer is allocated.
  out::NetlistByteCounter counter;
  if (!write(counter)) return std::unexpected(serialization(std::string(counter.failure())));
  if (counter.count() > json_output_bytes) {
    return std::unexpected(limit_exceeded(kPhase, "json_output_bytes", counter.count(), json_output_bytes));
  }
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kPhase, "json_output_bytes", counter.count()));
  // The same writer already succeeded on the counter with this size, so a failure now is reported
  // as a broken invariant and not as a serialization error.
  if (!write(*buffer)) return std::unexpected(invariant_failed(kPhase, std::string(buffer->failure())));
  const std::string text = buffer->take();
  // The caller gets a value parsed from the very bytes that were counted, so the writers also have
  // to produce text that the strict parser accepts.
  auto value = core::parse_json_strict(text);
  if (!value) return std::unexpected(netlist_json_error(value.error()));
  return std::move(*value);
}

// Validation can fail, so callers check the result before they use a limit.
DesignResult<project::DesignLimits> default_limits() { return project::validate_design_limits(project::DesignLimits{}); }

template <class Sink>
bool write_coordinate(Sink& sink, const NetlistCoordinate& coordinate) {
  // The coordinate is a variant. A bool goes out as true or false, never as 1 or 0, and std::get
  // would throw if the variant held neither a bool nor a 64-bit integer.
  if (const bool* flag = std::get_if<bool>(&coordinate)) return out::write_bool(sink, *flag);
  return out::write_integer(sink, std::get<std::int64_t>(coordinate));
}

template <class Sink>
bool write_endpoint(Sink& sink, const NetlistEndpoint& e) {
  out::JsonObjectOut<Sink> o(sink);
  if (!(o.open() && o.str("endpoint_id", e.endpoint_id) && o.str("role", e.role) && o.str("element_id", e.element_id) &&
        o.str("object_id", e.object_id) && o.str("name", e.name) && o.str("source_sheet", e.source_sheet))) {
    return false;
  }
  // An empty text here means an absent fact, and its member is left out.
  for (const auto& [name, text] : {std::pair<std::string_view, std::string_view>{"designator", e.designator},
                                   {"pin", e.pin},
                                   {"pin_name", e.pin_name}}) {
    if (!text.empty() && !o.str(name, text)) return false;
  }
  // A pin always says its type; other endpoints only when it tells something.
  if ((e.role == "pin" || e.pin_type != NetlistPinType::Passive) &&
      !o.str("pin_type", out::netlist_pin_type_name(e.pin_type))) {
    return false;
  }
  // The test is for presence and not for value, so an index of 0 is still written.
  if (e.sheet_index && !o.integer("sheet_index", *e.sheet_index)) return false;
  if (e.compiled_sheet_index && !o.integer("compiled_sheet_index", *e.compiled_sheet_index)) return false;
  if (e.connection_point) {
    const auto& point = *e.connection_point;
    const bool written = o.member("connection_point", [&](Sink& s) {
      out::JsonObjectOut<Sink> p(s);
      // p writes the names and write_coordinate puts the values into the same sink, so each key
      // must be followed at once by its value.
      return p.open() && p.key("x") && write_coordinate(s, point.x) && p.key("y") && write_coordinate(s, point.y) &&
             p.str("units", "norvex_coord") && p.close();
    });
    if (!written) return false;
  }
  return o.close();
}

using PinRef = std::reference_wrapper<const NetlistGraphicalPin>;

// Holds views and references into the NetlistGraphical being written, which has to outlive it.
struct GraphicalSections {
  std::vector<std::string_view> lists[6];
  std::vector<PinRef> pins;
};

// The list at index i is written under the name at index i, so this order has to agree with the
// order in which graphical_id_lists returns the lists.
constexpr std::string_view kSectionNames[6] = {"wires", "junctions", "labels", "power_ports", "ports", "sheet_entries"};

template <class Sink>
bool write_sections(Sink& sink, const GraphicalSections& sections) {
  out::JsonObjectOut<Sink> o(sink);
  if (!o.open()) return false;
  for (std::size_t i = 0; i < std::size(kSectionNames); ++i) {
    const bool written = o.member(kSectionNames[i], [&](Sink& s) {
      return out::write_array(s, sections.lists[i], [](Sink& e, std::string_view text) { return out::write_string(e, text); });
    });
    if (!written) return false;
  }
  return out::write_pins_without_component(o, sections.pins) && o.close();
}

DesignResult<core::JsonValue> write_graphical_sections(const GraphicalSections& sections, std::uint64_t json_output_bytes) {
  return write_fragment(json_output_bytes, [&](auto& sink) { return write_sections(sink, sections); });
}

// The sort and repeat key: designator, then pin, then svg_id, compared as text, so pin "10" comes
// before pin "2". The component_id is left out, as it is in the output; pins that differ only
// there count as repeats.
auto pin_texts(const NetlistGraphicalPin& pin) { return std::tie(pin.designator, pin.pin, pin.svg_id); }

}  // namespace

DesignError netlist_json_error(const core::JsonSyntaxError& error) {
  // A line of 0 means that the error has no position, so the bare reason is used in place of the
  // full message.
  return serialization(error.line > 0 ? error.message() : error.reason);
}

DesignResult<std::vector<std::string_view>> canonical_text_list(std::span<const std::string> texts) {
  // The result holds views into `texts`, which must stay alive and unchanged while the list is in
  // use.
  std::vector<std::string_view> list;
  if (texts.empty()) return list;
  if (auto r = reserve_items(list, texts.size(), kPhase, "canonical_string_index"); !r) {
    return platform::forward_error(r);
  }
  list.assign(texts.begin(), texts.end());
  // unique removes only neighbours that are equal, so the sort has to come first: b, a, b becomes
  // a, b, b and then a, b.
  std::ranges::sort(list);
  const auto duplicates = std::ranges::unique(list);
  list.erase(duplicates.begin(), duplicates.end());
  return list;
}

DesignResult<core::JsonValue> write_netlist_endpoints(const NetlistEndpoint& endpoint) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  // The connection point is an object inside the endpoint's object, which makes the second level.
  if (auto r = check_nesting(*limits, endpoint.connection_point ? 2 : 1); !r) return platform::forward_error(r);
  FragmentTexts texts(*limits);
  // All nine texts are charged, including empty ones that will not be written; those add no bytes.
  for (const std::string* text : {&endpoint.endpoint_id, &endpoint.role, &endpoint.element_id, &endpoint.object_id,
                                  &endpoint.name, &endpoint.source_sheet, &endpoint.designator, &endpoint.pin,
                                  &endpoint.pin_name}) {
    if (auto r = texts.charge(*text); !r) return platform::forward_error(r);
  }
  return write_fragment(limits->json_output_bytes, [&](auto& sink) { return write_endpoint(sink, endpoint); });
}

DesignResult<core::JsonValue> write_netlist_graphical_links(const NetlistGraphical& graphical) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  FragmentTexts texts(*limits);
  // Links and texts are counted as given, before repeats are dropped: a wire id listed twice
  // counts as two links, though the fragment shows it once.
  std::uint64_t links = 0;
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
  if (links > limits->graphical_artifact_links) {
    return std::unexpected(limit_exceeded(kPhase, "graphical_artifact_links", links, limits->graphical_artifact_links));
  }
  // The object and its arrays make two levels; the row objects of the pins add a third.
  if (auto r = check_nesting(*limits, graphical.pins.empty() ? 2 : 3); !r) return platform::forward_error(r);

  GraphicalSections sections;
  if (auto r = reserve_items(sections.pins, graphical.pins.size(), kPhase, "canonical_graphical_pins"); !r) {
    return platform::forward_error(r);
  }
  sections.pins.assign(graphical.pins.begin(), graphical.pins.end());
  // The stable sort keeps pins with equal texts in input order, so the unique step below keeps the
  // first of them.
  std::ranges::stable_sort(sections.pins, [](const NetlistGraphicalPin& a, const NetlistGraphicalPin& b) {
    return pin_texts(a) < pin_texts(b);
  });
  const auto repeated = std::ranges::unique(sections.pins, [](const NetlistGraphicalPin& a, const NetlistGraphicalPin& b) {
    return pin_texts(a) == pin_texts(b);
  });
  sections.pins.erase(repeated.begin(), repeated.end());
  // Every list is stored at its own index in sections.lists, which has room for six.
  for (std::size_t i = 0; i < std::size(lists); ++i) {
    auto list = canonical_text_list(*lists[i]);
    if (!list) return platform::forward_error(list);
    sections.lists[i] = std::move(*list);
  }
  return write_graphical_sections(sections, limits->json_output_bytes);
}

// Writes a flat object, hence depth 1. Only the prefix is charged as a text; the class name counts
// just towards the output size.
DesignResult<core::JsonValue> write_netlist_components(const ComponentPrefixInfo& info) {
  auto limits = default_limits();
  if (!limits) return platform::forward_error(limits);
  if (auto r = check_nesting(*limits, 1); !r) return platform::forward_error(r);
  FragmentTexts texts(*limits);
  if (auto r = texts.charge(info.prefix); !r) return platform::forward_error(r);
  return write_fragment(limits->json_output_bytes, [&](auto& sink) {
    // `sink` is a reference, so decltype gives a reference type; JsonObjectOut needs the plain
    // sink type.
    out::JsonObjectOut<std::remove_reference_t<decltype(sink)>> o(sink);
    return o.open() && o.str("prefix", info.prefix) && o.str("type", component_prefix_class_name(info.cls)) &&
           o.integer("pin_count", info.pin_count) && o.close();
  });
}

}  // namespace norvex::design::netlist
