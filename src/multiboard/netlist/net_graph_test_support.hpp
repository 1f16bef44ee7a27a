#pragma once

// Small system documents and boards for the tests of the net graph: logical.json values built
// by the loader's own test writers, and prepared boards made by hand with just the rows the
// join index reads.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/prepared_design/prepared_design.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/mbsdoc_document.hpp"

namespace norvex::multiboard::netlist::testing {

using mbsdoc::testing::Json;

struct TestParameter {
  const char* name;
  const char* value;
};

Json parameters(std::initializer_list<TestParameter> rows, std::int64_t first_id);
Json pin(std::int64_t id, std::initializer_list<TestParameter> rows);
Json pin_pair(std::int64_t id, const char* type, std::int64_t pin1, std::int64_t pin2);
// A loaded document over the given logical.json.
mbsdoc::MbsDocument load(const Json& logical);

// A board whose one System connector (document unique id DOC1, unique id CMP1) has the pins
// of `pins` (source id, net key), with flat nets of those keys: each net named after its key,
// holding `pins_on_net` pins.
struct TestBoardPin {
  std::string source_id;
  std::string net_key;
  std::uint64_t pins_on_net = 2;
};
design::internal::prepared_design::PreparedDesign board_with_connector(const std::vector<TestBoardPin>& pins);

}  // namespace norvex::multiboard::netlist::testing
