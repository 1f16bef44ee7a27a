#include "design/internal/compilation/native/engineering_terminals.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/internal/compilation/native/row_texts.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/row_groups.hpp"
#include "design/internal/id_index.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;

constexpr std::string_view kElectricalTypeNames[] = {"Input",  "I/O",  "Output",       "Open Collector",
                                                     "Passive", "Hi-Z", "Open Emitter", "Power"};

// A pin's key: its document's loaded path, with that path's hash taken once per document, and
// its locator.
struct PinKey {
  std::string_view path;
  std::uint64_t path_hash;
  RecordLocator locator;
};
struct PinKeyHash {
  std::uint64_t operator()(const PinKey& key) const {
    core::WordHasher hasher;
    hasher.add(key.path_hash);
    hasher.add(key.locator.document_id);
    hasher.add(key.locator.serial);
    return hasher.finish();
  }
};
struct PinKeyEqual {
  bool operator()(const PinKey& a, const PinKey& b) const { return a.locator == b.locator && a.path == b.path; }
};

// What one terminal source row says of the terminal it belongs to; the texts are views of the
// context's rows and pins.
struct Description {
  std::string_view owner_key;
  std::string_view pin_designator;
  std::string_view name;
  std::string_view type;
};

// The one text `text_of` gives for every description at `positions`, or none when they differ
// or there are none.
template <class TextOf>
std::optional<std::string_view> only_text(std::span<const Description> descriptions,
                                          std::span<const std::size_t> positions, TextOf&& text_of) {
  if (positions.empty()) return std::nullopt;
  const std::string_view first = text_of(descriptions[positions.front()]);
  for (const std::size_t at : positions) {
    if (text_of(descriptions[at]) != first) return std::nullopt;
  }
  return first;
}

// Whether every terminal's proof is the one at its own position: the proofs are as many as the
// terminals, each names the terminal at its place, and no two ids are alike. Both lists are
// made in the order of one table of terminal keys, so they nearly always stand so; the check
// reads them side by side, and ids alike are told by their hashes, a pair of equal hashes
// answering no. The hashes take the room the index would, refused as its room would be.
compile_errors::NativeCompilationResult<bool> proofs_stand_in_place(
    std::span<const jo::StructuralTerminal> terminals, std::span<const std::pair<std::string, TerminalProof>> proofs) {
  if (terminals.size() != proofs.size()) return false;
  std::vector<std::uint64_t> hashes;
  if (auto reserved = reserve_native_rows(hashes, proofs.size(), "native_compilation", "terminal_proofs"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < proofs.size(); ++i) {
    if (terminals[i].id != proofs[i].first) return false;
    hashes.push_back(FirstIdIndex::hash_of(proofs[i].first));
  }
  std::ranges::sort(hashes);
  return std::ranges::adjacent_find(hashes) == hashes.end();
}

}  // namespace

std::string_view electrical_type_name(std::uint8_t value) {
  return kElectricalTypeNames[value < std::size(kElectricalTypeNames) ? value : std::size(kElectricalTypeNames) - 1];
}

compile_errors::NativeCompilationResult<std::vector<jo::CompilationTerminal>> build_engineering_terminals(
    const NativeCompilationContext& context, std::vector<jo::DefinitionIssue>& notes, core::SharedTextTable& texts) {
  auto views = source_views_of_documents(context);
  if (!views) return platform::forward_error(views);
  std::size_t pin_count = 0;
  for (const SourceViewRecords* view : *views) pin_count += view->pins.size();
  // Every pin under its document's path, grouped by that key; of two pins with one key the later
  // one counts, as a table filled in document order would keep it.
  std::vector<PinKey> pin_keys;
  std::vector<const SourceViewRecords::Pin*> pins;
  if (auto reserved = reserve_native_rows(pin_keys, pin_count, "native_compilation", "terminal_source_pins"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_native_rows(pins, pin_count, "native_compilation", "terminal_source_pins"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < context.logical_documents.size(); ++i) {
    const std::string& path = context.logical_documents[i].document_path;
    const std::uint64_t path_hash = core::hash_bytes(path);
    for (const auto& pin : (*views)[i]->pins) {
      pin_keys.push_back({path, path_hash, pin.locator});
      pins.push_back(&pin);
    }
  }
  RowGroups<PinKey> pins_by_key;
  if (auto built = build_native_rows(
          [&] {
            pins_by_key.build(pin_keys.size(), [&](std::size_t i) { return std::optional<PinKey>(pin_keys[i]); },
                              PinKeyHash{}, PinKeyEqual{});
          },
          pin_count, "native_compilation", "terminal_source_pins");
      !built) {
    return platform::forward_error(built);
  }
  std::vector<Description> descriptions;
  if (auto reserved = reserve_native_rows(descriptions, context.terminal_source_rows.size(), "native_compilation",
                                          "terminal_descriptions");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The rows of a document stand together and share its path's copy, so the path is hashed once
  // for its run of rows.
  LastCopyMemo<std::uint64_t> path_hash;
  for (const TerminalSourceRow& row : context.terminal_source_rows) {
    const std::string_view path = row.document_path;
    const std::uint64_t hash = path_hash.of(path, [](std::string_view text) { return core::hash_bytes(text); });
    const auto found = pins_by_key.find({path, hash, row.locator}, PinKeyHash{}, PinKeyEqual{});
    if (found.empty()) return std::unexpected(selection_failure("terminal source pin handle unavailable"));
    const SourceViewRecords::Pin& pin = *pins[found.back()];
    descriptions.push_back({row.owner_key, row.pin_designator, pin.name, electrical_type_name(pin.electrical_type)});
  }
  // The descriptions of each terminal: those of its owner and pin designator. The rows, and the
  // proofs that ask, name their components by shared copies of the long component keys, in runs:
  // a key is hashed once for its run.
  LastCopyMemo<std::uint64_t> owner_hash;
  const auto described_hash = [&](const core::TextViewPair& key) {
    core::WordHasher hasher;
    hasher.add(owner_hash.of(key.first, [](std::string_view text) { return core::hash_bytes(text); }));
    hasher.add(core::hash_bytes(key.second));
    return hasher.finish();
  };
  RowGroups<core::TextViewPair> described_terminals;
  if (auto built = build_native_rows(
          [&] {
            described_terminals.build(
                descriptions.size(),
                [&](std::size_t i) {
                  return std::optional<core::TextViewPair>(
                      core::TextViewPair{descriptions[i].owner_key, descriptions[i].pin_designator});
                },
                described_hash, std::equal_to<>{});
          },
          descriptions.size(), "native_compilation", "terminal_descriptions");
      !built) {
    return platform::forward_error(built);
  }
  // The terminals' proofs. Of two proofs of one id the later counts. Proofs standing at their
  // terminals' places with distinct ids are read in place; otherwise they are looked up by id
  // through one hashed index, filled from the end, which keeps the first position it is given.
  const auto& proofs = context.terminal_proofs;
  const auto& definition_terminals = context.design_definition.terminals;
  auto in_place = proofs_stand_in_place(definition_terminals, proofs);
  if (!in_place) return platform::forward_error(in_place);
  FirstIdIndex proof_of;
  if (!*in_place) {
    if (auto built = build_native_rows(
            [&] {
              proof_of.reserve(proofs.size());
              for (std::size_t i = proofs.size(); i-- > 0;) proof_of.insert(proofs[i].first, i);
            },
            proofs.size(), "native_compilation", "terminal_proofs");
        !built) {
      return platform::forward_error(built);
    }
  }
  std::vector<jo::CompilationTerminal> terminals;
  // The terminals of one instance follow one another, each naming it by its own copy of the
  // id: the id is shared once for its run, as the table would hand every one of them that copy.
  LastCopyMemo<core::SharedText> instance_text;
  if (auto reserved = reserve_native_rows(terminals, context.design_definition.terminals.size(), "native_compilation",
                                          "engineering_terminals");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t at = 0; at < definition_terminals.size(); ++at) {
    const auto& terminal = definition_terminals[at];
    const auto proof_at = *in_place ? std::optional<std::size_t>(at) : proof_of.find(terminal.id);
    if (!proof_at) return std::unexpected(selection_failure("canonical terminal proof unavailable"));
    const TerminalProof& proof = proofs[*proof_at].second;
    const auto described =
        described_terminals.find(core::TextViewPair{proof.owner_key, proof.pin_designator}, described_hash, std::equal_to<>{});
    const auto name = only_text(descriptions, described, [](const Description& d) { return d.name; });
    const auto type = only_text(descriptions, described, [](const Description& d) { return d.type; });
    if (!name || !type) {
      notes.push_back(jo::CoverageIssue{jo::CoverageArea::Terminals,
                                        "Conflicting or unavailable source descriptions for canonical terminal " + terminal.id});
    }
    // Made in its place: the room for every terminal is reserved up front.
    jo::CompilationTerminal& row = terminals.emplace_back();
    if (terminal.instance_ref) {
      row.instance_ref = instance_text.of_bytes(*terminal.instance_ref,
                                                [&](std::string_view id) { return row_text(texts, id); });
    }
    row.id = row_text(texts, terminal.id);
    jo::CompilationPin& pin = row.pin.emplace();
    pin.hardware_designation = proof.pin_designator;
    if (name) pin.pin_name.emplace(*name);
    if (type) pin.electrical_type.emplace(*type);
  }
  return terminals;
}

}  // namespace norvex::design::internal::compilation
