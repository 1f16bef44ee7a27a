#pragma once

// A hand-built imported page for the tests of the view and of the painters above it: records of
// the given kinds, each admitted and owned by the sheet at slot 0, with a source identity per
// slot and the view tables built from them.

#include <memory>
#include <string_view>
#include <vector>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::schematic::testing {

std::string_view refusal_reason(const SourceRenderError& error);

struct TestPage {
  std::vector<std::unique_ptr<sch::SchRecord>> owned;
  SourceDocument document;
  SourceViewTables tables;
  SourceView view;

  // Slot 0 is a default sheet record; then one default record per kind.
  static std::unique_ptr<TestPage> make(const std::vector<sch::SchRecordVariant>& kinds);
  // Appends a record (slot = previous count) and rebuilds the tables and the view.
  Slot add(sch::SchRecord record);
  void rebuild();
};

sch::SchRecord default_record(sch::SchRecordVariant kind);
PaintSink test_sink();

}  // namespace norvex::schematic::testing
