/*
 * Collects hand-made rows for one sheet into `sources`, so that a test can run the local scalar
 * code without reading a document. A component has to be added before its pins, because the index
 * its call returns is what a pin stores to refer to it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/internal/connectivity/connectivity_test_support.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_scalar::testing {

using connectivity::testing::at;

// A sheet's scalar sources built by hand, one call per source.
struct SheetBuilder {
  LocalScalarSources sources;

  SheetBuilder() { sources.source_sheet = "sheet.SchDoc"; }

  std::uint64_t component(std::string designator, std::string uid = "", ConnectivityPoint location = {}) {
    LocalComponent row;
    row.designator = std::move(designator);
    row.uid = std::move(uid);
    row.location = location;
    // Ids count from 1 within each list, so the first component has id 1 but is returned as index
    // 0.
    row.source_object_id = sources.components.size() + 1;
    sources.components.push_back(std::move(row));
    return sources.components.size() - 1;
  }
  // The returned reference lets a test set further fields. It points into the vector, so the next
  // added pin may leave it dangling.
  LocalPin& pin(std::uint64_t component, std::string designator, ConnectivityPoint point, std::string uid = "") {
    LocalPin row;
    row.component = component;
    row.designator = std::move(designator);
    row.uid = std::move(uid);
    row.location = point;
    row.connection_point = point;
    row.source_object_id = sources.pins.size() + 1;
    sources.pins.push_back(std::move(row));
    return sources.pins.back();
  }
  void wire(std::vector<ConnectivityPoint> points, std::string uid) {
    sources.wires.push_back({std::move(points), std::move(uid)});
  }
  NamedItem& item(NamedItemKind kind, std::string name, ConnectivityPoint anchor, std::string element_id = "") {
    NamedItem row;
    row.kind = kind;
    row.name = std::move(name);
    row.anchor = anchor;
    // Copied here because the next line moves from `element_id`.
    row.object_id = element_id;
    row.element_id = std::move(element_id);
    row.source_object_id = sources.named_items.size() + 1;
    sources.named_items.push_back(std::move(row));
    return sources.named_items.back();
  }
};

}  // namespace norvex::design::internal::local_scalar::testing
