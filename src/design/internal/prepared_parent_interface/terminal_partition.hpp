#pragma once

#include <compare>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/shared_text.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::prepared_parent_interface {

// Which hardware pins every flat net of a compiled design joins, traced through the compile's
// evidence back to the component and pin records of the schematic sources. The stable identities
// of a prepared design, its source association and its compiled view are built from this.

// A hardware pin: the component key and the pin's hardware designation, ordered by the first,
// then the second, each by bytes. The keys of one component's pins hold one copy of its key,
// which is long, wherever they are copied to.
struct TerminalKey {
  core::SharedText component_key;
  core::SharedText pin;
  // Two keys that hold one copy of their component's key are of one component: their pins
  // alone are compared, where the long component keys would be read through to their end.
  friend std::strong_ordering operator<=>(const TerminalKey& a, const TerminalKey& b) {
    if (!a.component_key.shares_copy_with(b.component_key)) {
      if (const auto order = a.component_key <=> b.component_key; order != 0) return order;
    }
    return a.pin <=> b.pin;
  }
  bool operator==(const TerminalKey&) const = default;
};

// One component body whose record was found in its source: where the compile placed it and which
// record it is (its UniqueID, empty when the record has none). The keys and documents are the
// copies the terminals of the body hold.
struct ComponentSourceRow {
  core::SharedText component_key;
  core::SharedText physical_document_id;
  core::SharedText logical_document_id;
  std::string unique_id;
  sch::schdoc::ObjectHandle handle;
  bool operator==(const ComponentSourceRow&) const = default;
};

// The source of one terminal: the component body it was traced to, its pin's PinUniqueId (empty
// when the pin has none) and the terminal's designation and name. The keys, the documents and
// the net are held once for all the terminals that name them, and the designation and name are
// the compiled terminal's own copies.
struct TerminalSourceMember {
  core::SharedText component_key;
  core::SharedText physical_document_id;
  core::SharedText logical_document_id;
  std::string component_unique_id;
  sch::schdoc::ObjectHandle component_handle;
  std::string pin_unique_id;
  core::SharedText pin;
  core::SharedText pin_name;
  bool operator==(const TerminalSourceMember&) const = default;
};

struct TerminalMemberRow {
  core::SharedText net_id;
  TerminalSourceMember member;
  sch::schdoc::ObjectHandle pin_handle;
  bool operator==(const TerminalMemberRow&) const = default;
};

// Flat net id to the hardware pins it joins.
using FlatNetPartitions = std::map<std::string, std::set<TerminalKey>, std::less<>>;

struct TerminalPartitions {
  // In the order of the compile's component bodies.
  std::vector<ComponentSourceRow> component_sources;
  // In compiled net order, then terminal order; a net left without a partition keeps the rows
  // of the terminals that did resolve.
  std::vector<TerminalMemberRow> terminal_members;
  // Why nets or components have no partition, in the order found; they come before the gaps of
  // the identities.
  std::vector<std::string> issues;
  // Only nets whose every terminal resolved and whose pins are theirs alone.
  FlatNetPartitions partitions;
  // The components whose source could not be found.
  std::set<std::string, std::less<>> unavailable_components;
  bool operator==(const TerminalPartitions&) const = default;
};

using PreparedTerminalPartition = TerminalPartitions;

}  // namespace norvex::design::internal::prepared_parent_interface
