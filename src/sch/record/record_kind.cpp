/*
 * Translates between RECORD numbers, kinds and printed names through one list of kinds and a
 * 256-entry index built from it at compile time. Both directions go through the index: a number or
 * kind gives a row, and the row gives the kind or the name. Both tables are constants, so lookups
 * share no changing state.
 */
#include "sch/record/record_kind.hpp"

#include <array>
#include <optional>

#include "sch/sch_error.hpp"

namespace norvex::sch {

namespace {

struct KindName {
  SchRecordKind kind;
  std::string_view name;
};

// Row order is free, since lookups go by the kind's value and not by its place. If a kind were
// listed twice, the later row would win.
constexpr KindName kKinds[] = {
    {SchRecordKind::Header, "Header"},
    {SchRecordKind::Component, "Component"},
    {SchRecordKind::Pin, "Pin"},
    {SchRecordKind::IeeeSymbol, "IeeeSymbol"},
    {SchRecordKind::Label, "Label"},
    {SchRecordKind::Bezier, "Bezier"},
    {SchRecordKind::Polyline, "Polyline"},
    {SchRecordKind::Polygon, "Polygon"},
    {SchRecordKind::Ellipse, "Ellipse"},
    {SchRecordKind::PieChart, "PieChart"},
    {SchRecordKind::RoundRectangle, "RoundRectangle"},
    {SchRecordKind::EllipticalArc, "EllipticalArc"},
    {SchRecordKind::Arc, "Arc"},
    {SchRecordKind::Line, "Line"},
    {SchRecordKind::Rectangle, "Rectangle"},
    {SchRecordKind::SheetSymbol, "SheetSymbol"},
    {SchRecordKind::SheetEntry, "SheetEntry"},
    {SchRecordKind::PowerPort, "PowerPort"},
    {SchRecordKind::Port, "Port"},
    {SchRecordKind::NoErc, "NoErc"},
    {SchRecordKind::NetLabel, "NetLabel"},
    {SchRecordKind::Bus, "Bus"},
    {SchRecordKind::Wire, "Wire"},
    {SchRecordKind::TextFrame, "TextFrame"},
    {SchRecordKind::Junction, "Junction"},
    {SchRecordKind::Image, "Image"},
    {SchRecordKind::Sheet, "Sheet"},
    {SchRecordKind::SheetName, "SheetName"},
    {SchRecordKind::FileName, "FileName"},
    {SchRecordKind::Designator, "Designator"},
    {SchRecordKind::BusEntry, "BusEntry"},
    {SchRecordKind::Template, "Template"},
    {SchRecordKind::Parameter, "Parameter"},
    {SchRecordKind::ParameterSet, "ParameterSet"},
    {SchRecordKind::ImplementationList, "ImplementationList"},
    {SchRecordKind::Implementation, "Implementation"},
    {SchRecordKind::MapDefinerList, "MapDefinerList"},
    {SchRecordKind::MapDefiner, "MapDefiner"},
    {SchRecordKind::ImplParams, "ImplParams"},
    {SchRecordKind::HarnessSplice, "HarnessSplice"},
    {SchRecordKind::HarnessLayoutLabel, "HarnessLayoutLabel"},
    {SchRecordKind::HarnessBundle, "HarnessBundle"},
    {SchRecordKind::ObjectDefinition, "ObjectDefinition"},
    {SchRecordKind::Note, "Note"},
    {SchRecordKind::CompileMask, "CompileMask"},
    {SchRecordKind::HarnessConnector, "HarnessConnector"},
    {SchRecordKind::HarnessEntry, "HarnessEntry"},
    {SchRecordKind::HarnessType, "HarnessType"},
    {SchRecordKind::SignalHarness, "SignalHarness"},
    {SchRecordKind::Blanket, "Blanket"},
    {SchRecordKind::Hyperlink, "Hyperlink"},
};
static_assert(std::size(kKinds) == 51);

// Minus one marks a number without a kind; zero cannot, being Header's row. Port (18) sits in row
// 18 and NoErc (22) in row 19, so entries 19 to 21 stay -1.
constexpr std::array<std::int16_t, 256> build_lookup() {
  std::array<std::int16_t, 256> table{};
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < std::size(kKinds); ++i) table[static_cast<std::uint8_t>(kKinds[i].kind)] = static_cast<std::int16_t>(i);
  return table;
}

constexpr std::array<std::int16_t, 256> kLookup = build_lookup();

}  // namespace

SchResult<SchRecordKind> record_kind_from_number(std::uint64_t number) {
  // The range test has to come first, because the number is 64 bits wide and the index ends at
  // 255.
  if (number < 256 && kLookup[number] >= 0) return kKinds[kLookup[number]].kind;
  return std::unexpected(SchError{SchError::UnknownRecordType{number, std::nullopt, std::nullopt, std::nullopt}});
}

std::string_view record_kind_name(SchRecordKind kind) {
  // A one-byte kind cannot run past the index, but a value cast from an unlisted number such as 19
  // finds -1 and prints as "Unknown".
  const auto i = kLookup[static_cast<std::uint8_t>(kind)];
  return i >= 0 ? kKinds[i].name : std::string_view("Unknown");
}

}  // namespace norvex::sch
