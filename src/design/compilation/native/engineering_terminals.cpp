/*
 * Builds one compiled terminal row for each canonical terminal of the design, taking its pin name
 * and electrical type from the schematic pins behind it. The pins of the loaded documents are
 * sorted by path and locator, each terminal source row looks its pin up there, and the resulting
 * descriptions are sorted by owner key and pin designator. Each terminal then finds its run of
 * descriptions through its proof. Both sorts must be finished before the binary searches that rely
 * on them. A missing pin or proof ends the build, while conflicting descriptions only add a note.
 */
#include "design/compilation/native/engineering_terminals.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/compilation/native/native_reserve.hpp"
#include "design/compilation/native/known_components.hpp"
#include "design/compilation/native/row_texts.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {
namespace {

namespace jo = json_output;

// The position in this table is the numeric value of the electrical type, so the order of the
// names is part of the mapping: 0 gives Input, 4 gives Passive.
constexpr std::string_view kElectricalTypeNames[] = {"Input",  "I/O",  "Output",       "Open Collector",
                                                     "Passive", "Hi-Z", "Open Emitter", "Power"};

// A pin of a document's view under its loaded path.
struct PinAt {
  std::string_view path;
  RecordLocator locator;
  const SourceViewRecords::Pin* pin;
};
// Leaves the pin pointer out of the order, so a key with a null pin can search the sorted rows.
bool pin_key_before(const PinAt& a, const PinAt& b) {
  return std::tie(a.path, a.locator.document_id, a.locator.serial) <
         std::tie(b.path, b.locator.document_id, b.locator.serial);
}

// What one terminal source row says of the terminal it belongs to; the texts are views of the
// context's rows and pins.
struct Description {
  std::string_view owner_key;
  std::string_view pin_designator;
  std::string_view name;
  std::string_view type;
  auto key() const { return std::tie(owner_key, pin_designator); }
  // Owner key and designator lead the order, which keeps the descriptions of one terminal adjacent
  // and lets equal_range search by those two alone.
  bool operator<(const Description& other) const {
    return std::tie(owner_key, pin_designator, name, type) <
           std::tie(other.owner_key, other.pin_designator, other.name, other.type);
  }
};

// The one text `text_of` gives for every description of the range, or none when they differ or
// the range is empty.
template <class TextOf>
std::optional<std::string_view> only_text(std::span<const Description> range, TextOf&& text_of) {
  if (range.empty()) return std::nullopt;
  const std::string_view first = text_of(range.front());
  for (const Description& d : range) {
    if (text_of(d) != first) return std::nullopt;
  }
  return first;
}

}  // namespace

std::string_view electrical_type_name(std::uint8_t value) {
  // A value past the table takes its last name: 7 and 200 both give Power.
  return kElectricalTypeNames[value < std::size(kElectricalTypeNames) ? value : std::size(kElectricalTypeNames) - 1];
}

compile_errors::NativeCompilationResult<std::vector<jo::CompilationTerminal>> build_engineering_terminals(
    const NativeCompilationContext& context, std::vector<jo::DefinitionIssue>& notes, SharedTextTable& texts) {
  auto views = source_views_of_documents(context);
  if (!views) return platform::forward_error(views);
  std::size_t pin_count = 0;
  for (const SourceViewRecords* view : *views) pin_count += view->pins.size();
  // Every pin under its document's path, sorted by that key; of two pins with one key the later
  // one counts, as a table filled in document order would keep it.
  std::vector<PinAt> pins;
  if (auto reserved = reserve_native_rows(pins, pin_count, "native_compilation", "terminal_source_pins"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < context.logical_documents.size(); ++i) {
    const std::string& path = context.logical_documents[i].document_path;
    // Views and logical documents are read by the same index, so both lists must keep one order.
    for (const auto& pin : (*views)[i]->pins) pins.push_back({path, pin.locator, &pin});
  }
  // Only a stable sort keeps pins with equal keys in document order, on which the look-up below
  // relies to pick the later one.
  std::stable_sort(pins.begin(), pins.end(), pin_key_before);
  std::vector<Description> descriptions;
  if (auto reserved = reserve_native_rows(descriptions, context.terminal_source_rows.size(), "native_compilation",
                                          "terminal_descriptions");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const TerminalSourceRow& row : context.terminal_source_rows) {
    const PinAt key{row.document_path, row.locator, nullptr};
    // upper_bound stops just past the equal keys, so the row before it is the last pin with this
    // key. With keys A, B, B, C a search for B stops at C and takes the second B; a search for a
    // missing key lands after a smaller one, which the test below refuses.
    const auto after = std::upper_bound(pins.begin(), pins.end(), key, pin_key_before);
    if (after == pins.begin() || pin_key_before(*std::prev(after), key)) {
      return std::unexpected(selection_failure("terminal source pin handle unavailable"));
    }
    const SourceViewRecords::Pin& pin = *std::prev(after)->pin;
    descriptions.push_back({row.owner_key, row.pin_designator, pin.name, electrical_type_name(pin.electrical_type)});
  }
  std::sort(descriptions.begin(), descriptions.end());
  std::vector<jo::CompilationTerminal> terminals;
  if (auto reserved = reserve_native_rows(terminals, context.design_definition.terminals.size(), "native_compilation",
                                          "engineering_terminals");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& terminal : context.design_definition.terminals) {
    const auto proof = context.terminal_proofs.find(terminal.id);
    if (proof == context.terminal_proofs.end()) {
      return std::unexpected(selection_failure("canonical terminal proof unavailable"));
    }
    // Name and type stay empty because the comparison below reads only the key.
    const Description key{proof->second.owner_key, proof->second.pin_designator, {}, {}};
    const auto [first, last] = std::equal_range(descriptions.begin(), descriptions.end(), key,
                                                [](const Description& a, const Description& b) { return a.key() < b.key(); });
    const std::span<const Description> described(first, last);
    const auto name = only_text(described, [](const Description& d) { return d.name; });
    const auto type = only_text(described, [](const Description& d) { return d.type; });
    // Name and type are judged apart: descriptions VCC/Power and VDD/Power keep the type, drop the
    // name and add one note. The terminal is still written below.
    if (!name || !type) {
      notes.push_back(jo::CoverageIssue{jo::CoverageArea::Terminals,
                                        "Conflicting or unavailable source descriptions for canonical terminal " + terminal.id});
    }
    jo::CompilationPin pin{proof->second.pin_designator, std::nullopt, std::nullopt};
    if (name) pin.pin_name = std::string(*name);
    if (type) pin.electrical_type = std::string(*type);
    std::optional<SharedText> instance_ref;
    if (terminal.instance_ref) instance_ref = row_text(texts, *terminal.instance_ref);
    terminals.push_back({row_text(texts, terminal.id), std::move(instance_ref), std::move(pin)});
  }
  return terminals;
}

}  // namespace norvex::design::compilation
