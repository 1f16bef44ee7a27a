#pragma once

// A small system document for the tests and benchmarks of the loader: modules with connectors
// and entries, a wire connection, a harness connection, entry pin maps, a conflict and an
// unmodelled connection, written as a complete archive.

#include <string>

#include "core/json.hpp"

namespace norvex::multiboard::mbsdoc::testing {

// logical.json of three modules (the first and third made from one board project), a wire
// connection from module 1 to module 3, a harness connection from module 2 whose two
// connector entries are joined internally, a pin net-name conflict and an unmodelled connection.
core::JsonValue three_module_system();

// A synthetic system: `modules` modules of `connectors` connectors of `pins` pins each, every
// pin mapped to its connector's entry, and a cable connection between each pair of
// neighbouring modules that pairs the pins of the second half of one module's connectors with
// those of the first half of the next one's.
core::JsonValue synthetic_system(int modules, int connectors, int pins);

// The archive holding the given logical.json with the other members every document has.
std::string system_archive(const core::JsonValue& logical, bool deflate);

}  // namespace norvex::multiboard::mbsdoc::testing
