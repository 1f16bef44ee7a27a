#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

// Where every handle's record lies and which records each handle owns (children listed
// FileHeader first, then Additional, then ObjectDefinitions, each in record order).
struct AuthoringIndex {
  std::unordered_map<ObjectHandle, HandleLocation, ObjectHandleHash> locations;
  std::unordered_map<ObjectHandle, std::vector<ObjectHandle>, ObjectHandleHash> children;
};

AuthoringIndex build_authoring_index(const SchDocument& document);

// A Component record with the pins of its current part and display mode, its parameters, its
// first designator and its current PCB footprint implementation.
struct ComponentView {
  ObjectHandle component_handle;
  const SchRecord* component = nullptr;
  std::vector<std::pair<ObjectHandle, const SchRecord*>> pins;
  std::vector<std::pair<ObjectHandle, const SchRecord*>> parameters;
  std::optional<std::pair<ObjectHandle, const SchRecord*>> designator;
  std::optional<std::pair<ObjectHandle, const SchRecord*>> current_footprint;
};

std::vector<ComponentView> component_views(const SchDocument& document);

// One pin of a component's current part and display mode, with its component.
struct ComponentPinPair {
  const SchRecord* pin = nullptr;
  ObjectHandle pin_handle;
  ObjectHandle component_handle;
  const SchRecord* component = nullptr;
};

// The pins of every component view, views in order and pins in order.
std::vector<ComponentPinPair> component_pin_pairs(const SchDocument& document);

}  // namespace norvex::sch::schdoc
