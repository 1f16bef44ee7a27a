#include "design/compilation/native/engineering_terminals.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "design/compilation/native/native_reserve.hpp"
#include "design/compilation/native/known_components.hpp"
#include "design/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {
namespace {

namespace jo = json_output;

constexpr std::string_view kElectricalTypeNames[] = {"Input",  "I/O",  "Output",       "Open Collector",
                                                     "Passive", "Hi-Z", "Open Emitter", "Power"};

struct PinKeyHash {
  std::size_t operator()(const std::pair<std::string_view, RecordLocator>& key) const {
    const std::uint64_t words[3] = {hash_bytes(key.first), key.second.document_id, key.second.serial};
    return hash_words(words);
  }
};

// The names are views of the pins' own names, which the context keeps.
struct Description {
  std::set<std::string_view> names;
  std::set<std::string_view> types;
};

}  // namespace

std::string_view electrical_type_name(std::uint8_t value) {
  return kElectricalTypeNames[value < std::size(kElectricalTypeNames) ? value : std::size(kElectricalTypeNames) - 1];
}

compile_errors::NativeCompilationResult<std::vector<jo::CompilationTerminal>> build_engineering_terminals(
    const NativeCompilationContext& context, std::vector<jo::DefinitionIssue>& notes) {
  std::unordered_map<std::pair<std::string_view, RecordLocator>, const SourceViewRecords::Pin*, PinKeyHash> pins;
  auto views = source_views_of_documents(context);
  if (!views) return platform::forward_error(views);
  std::size_t pin_count = 0;
  for (const SourceViewRecords* view : *views) pin_count += view->pins.size();
  pins.reserve(pin_count);
  for (std::size_t i = 0; i < context.logical_documents.size(); ++i) {
    const std::string& path = context.logical_documents[i].document_path;
    for (const auto& pin : (*views)[i]->pins) pins.insert_or_assign({path, pin.locator}, &pin);
  }
  std::map<std::pair<std::string_view, std::string_view>, Description> descriptions;
  for (const TerminalSourceRow& row : context.terminal_source_rows) {
    const auto pin = pins.find({row.document_path, row.locator});
    if (pin == pins.end()) return std::unexpected(selection_failure("terminal source pin handle unavailable"));
    Description& d = descriptions[{row.owner_key, row.pin_designator}];
    d.names.insert(pin->second->name);
    d.types.insert(electrical_type_name(pin->second->electrical_type));
  }
  std::vector<jo::CompilationTerminal> terminals;
  if (auto reserved = reserve_native_rows(terminals, context.design_definition.terminals.size(), "native_compilation",
                                          "engineering_terminals");
      !reserved) {
    return platform::forward_error(reserved);
  }
  const Description none;
  for (const auto& terminal : context.design_definition.terminals) {
    const auto proof = context.terminal_proofs.find(terminal.id);
    if (proof == context.terminal_proofs.end()) {
      return std::unexpected(selection_failure("canonical terminal proof unavailable"));
    }
    const auto found = descriptions.find({proof->second.owner_key, proof->second.pin_designator});
    const Description& d = found == descriptions.end() ? none : found->second;
    if (d.names.size() != 1 || d.types.size() != 1) {
      notes.push_back(jo::CoverageIssue{jo::CoverageArea::Terminals,
                                        "Conflicting or unavailable source descriptions for canonical terminal " + terminal.id});
    }
    jo::CompilationPin pin{proof->second.pin_designator, std::nullopt, std::nullopt};
    if (d.names.size() == 1) pin.pin_name = std::string(*d.names.begin());
    if (d.types.size() == 1) pin.electrical_type = std::string(*d.types.begin());
    terminals.push_back({terminal.id, terminal.instance_ref, std::move(pin)});
  }
  return terminals;
}

}  // namespace norvex::design::compilation
