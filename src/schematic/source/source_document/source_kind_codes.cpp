/*
 * Resolves a stored kind code to its variant by arithmetic, and a RECORD number to a drawing
 * source kind through a table built at compile time. The two inputs are different numberings and
 * must not be mixed: 2 is Component as a kind code but Pin as a RECORD number. Neither function
 * keeps mutable state, and both answer an unassigned number with nullopt, so callers test the
 * result before using it.
 */
#include "schematic/source/source_document/source_kind_codes.hpp"

#include <array>
#include <optional>
#include <utility>

namespace norvex::schematic::source_document {

std::optional<sch::SchRecordVariant> variant_of_kind_code(std::uint8_t code) {
  // Code 2 is variant 0, and the upper bound follows the variant count: with 51 variants, 52 is
  // the last code and 53 gives nullopt.
  if (code < 2 || static_cast<std::size_t>(code - 2) >= sch::kSchRecordVariantCount) return std::nullopt;
  return static_cast<sch::SchRecordVariant>(code - 2);
}

std::optional<paint_ir::PaintRecordKind> identity_record_kind(std::uint64_t record_number) {
  using K = paint_ir::PaintRecordKind;
  static constexpr std::array<std::pair<std::uint16_t, K>, 50> kTable{{
      {0, K::FileHeader},      {1, K::Component},        {2, K::Pin},
      {3, K::IeeeSymbol},      {4, K::Label},            {5, K::Bezier},
      {6, K::Polyline},        {7, K::Polygon},          {8, K::Ellipse},
      {9, K::PieChart},        {10, K::RoundRectangle},  {11, K::EllipticalArc},
      {12, K::Arc},            {13, K::Line},            {14, K::Rectangle},
      {15, K::SheetSymbol},    {16, K::SheetEntry},      {17, K::PowerPort},
      {18, K::Port},           {22, K::NoErc},           {25, K::NetLabel},
      {26, K::Bus},            {27, K::Wire},            {28, K::TextFrame},
      {29, K::Junction},       {30, K::Image},           {31, K::Sheet},
      {32, K::SheetName},      {33, K::FileName},        {34, K::Designator},
      {37, K::BusEntry},       {39, K::Template},        {41, K::Parameter},
      {43, K::ParameterSet},   {44, K::ImplementationList}, {45, K::Implementation},
      {46, K::MapDefinerList}, {47, K::MapDefiner},      {48, K::ImplParams},
      {108, K::HarnessSplice}, {109, K::HarnessLayoutLabel}, {111, K::HarnessBundle},
      {209, K::Note},          {211, K::CompileMask},    {215, K::HarnessConnector},
      {216, K::HarnessEntry},  {217, K::HarnessType},    {218, K::SignalHarness},
      {225, K::Blanket},       {226, K::Hyperlink},
  }};
  // Every number in the table is below 256: the kinds are looked up by number, one step each.
  static constexpr auto kByNumber = [] {
    // Filled during constant evaluation, so a table number of 256 or more fails the build instead
    // of writing past the array.
    std::array<std::optional<K>, 256> by_number{};
    for (const auto& [number, kind] : kTable) {
      // The first row for a number wins; numbers without a row, such as 19, stay empty.
      if (!by_number[number]) by_number[number] = kind;
    }
    return by_number;
  }();
  // Compared at full 64-bit width before indexing, so 297 gives nothing instead of wrapping to 41,
  // a Parameter.
  return record_number < kByNumber.size() ? kByNumber[record_number] : std::nullopt;
}

}  // namespace norvex::schematic::source_document
