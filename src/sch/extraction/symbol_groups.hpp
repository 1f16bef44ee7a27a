#pragma once

// Which placed components of a document stand for the same library symbol.

#include <string>
#include <vector>

#include "sch/components/component_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::extraction {

// One placed component: its handle and its record, which lives in the document the group was
// formed from (the group must not outlive that document).
struct SymbolMember {
  schdoc::ObjectHandle handle;
  const SchRecord* record = nullptr;

  const ComponentRecord& component() const { return *record->get_if<SchRecordVariant::Component>(); }
};

// The components of a document that share one symbol key, in document order.
struct SymbolGroup {
  std::string key;
  std::vector<SymbolMember> members;
};

// The symbol key of a component: the first non-empty of its stored DesignItemId, its
// DesignItemId, its stored LibReference and its LibReference; empty when all are empty.
std::string symbol_key(const SchRecord& component);

// The groups of the Component records of FileHeader and then Additional, in the order their
// keys first appear. Components whose key is empty or "*" are in no group; keys are compared
// exactly.
std::vector<SymbolGroup> group_components_by_symbol(const schdoc::SchDocument& document);

}  // namespace norvex::sch::extraction
