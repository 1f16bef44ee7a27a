#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "sch/sch_error_fwd.hpp"

namespace norvex::sch {

// The kinds of schematic record; the value is the RECORD number itself.
enum class SchRecordKind : std::uint8_t {
  Header = 0,
  Component = 1,
  Pin = 2,
  IeeeSymbol = 3,
  Label = 4,
  Bezier = 5,
  Polyline = 6,
  Polygon = 7,
  Ellipse = 8,
  PieChart = 9,
  RoundRectangle = 10,
  EllipticalArc = 11,
  Arc = 12,
  Line = 13,
  Rectangle = 14,
  SheetSymbol = 15,
  SheetEntry = 16,
  PowerPort = 17,
  Port = 18,
  NoErc = 22,
  NetLabel = 25,
  Bus = 26,
  Wire = 27,
  TextFrame = 28,
  Junction = 29,
  Image = 30,
  Sheet = 31,
  SheetName = 32,
  FileName = 33,
  Designator = 34,
  BusEntry = 37,
  Template = 39,
  Parameter = 41,
  ParameterSet = 43,
  ImplementationList = 44,
  Implementation = 45,
  MapDefinerList = 46,
  MapDefiner = 47,
  ImplParams = 48,
  HarnessSplice = 108,
  HarnessLayoutLabel = 109,
  HarnessBundle = 111,
  ObjectDefinition = 129,
  Note = 209,
  CompileMask = 211,
  HarnessConnector = 215,
  HarnessEntry = 216,
  HarnessType = 217,
  SignalHarness = 218,
  Blanket = 225,
  Hyperlink = 226,
};

// The kind whose RECORD number is `number`, or UnknownRecordType without position.
SchResult<SchRecordKind> record_kind_from_number(std::uint64_t number);
// The kind's printed name, as in the enumeration.
std::string_view record_kind_name(SchRecordKind kind);
inline std::uint8_t record_number_of(SchRecordKind kind) { return static_cast<std::uint8_t>(kind); }

}  // namespace norvex::sch
