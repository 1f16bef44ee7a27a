#pragma once

// Where a drawn object came from: one locator per way a command points back into its source
// records. Kept apart from the commands so that the products which only point back at sources
// need not take the whole drawing-command document.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "schematic/document/paint_ir/wire_names.hpp"

namespace norvex::schematic::paint_ir {

struct PersistedUidLocator {
  std::optional<std::string> owner_source_key;  // null when the record has no owner
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::string unique_id;
  bool operator==(const PersistedUidLocator&) const = default;
};
struct SourceOrdinalLocator {
  std::optional<std::string> owner_source_key;
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::int64_t source_ordinal = 0;
  bool operator==(const SourceOrdinalLocator&) const = default;
};
struct TemplateOrdinalLocator {
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::string template_kind;
  std::int64_t ordinal = 0;
  bool operator==(const TemplateOrdinalLocator&) const = default;
};
struct SyntheticLocator {
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::string name_space;  // "namespace"
  std::int64_t ordinal = 0;
  bool operator==(const SyntheticLocator&) const = default;
};
struct PlacementLocator {
  std::string base_source_key;
  std::string instance_id;
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::optional<std::string> unique_id;
  bool operator==(const PlacementLocator&) const = default;
};
struct ExtractionLocator {
  std::string base_source_key;
  PaintRecordKind record_kind = PaintRecordKind::Line;
  std::optional<std::string> unique_id;
  bool operator==(const ExtractionLocator&) const = default;
};
// Equal when of the same kind with every member equal (texts byte for byte).
using PaintSourceLocator = std::variant<PersistedUidLocator, SourceOrdinalLocator, TemplateOrdinalLocator,
                                        SyntheticLocator, PlacementLocator, ExtractionLocator>;

}  // namespace norvex::schematic::paint_ir
