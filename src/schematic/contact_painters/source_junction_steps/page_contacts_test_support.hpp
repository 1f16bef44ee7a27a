#pragma once

// Contact analyses built by hand over a test page, for the tests of the painters that read
// them: the document's per-slot tables sized as the analysis expects, the analysis made for the
// page's record list, and the view pointing at it.

#include <cstdint>
#include <vector>

#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::testing {

struct ContactPage {
  std::unique_ptr<TestPage> page;
  source_contacts::SourceContacts contacts;

  explicit ContactPage(std::unique_ptr<TestPage> test_page);
  Slot add(sch::SchRecord record);
  // Sizes the document's tables, copies the admission and membership flags into the analysis
  // and points the view at it; call after every change of the document.
  void refresh();
  // A junction site of `count` contacts of line width class `width_class` at a native point.
  void site(std::int64_t x, std::int64_t y, std::uint64_t count, std::uint64_t width_class = 1, bool bus = false);
  // The pieces of the polyline at `slot`, keys 1, 2, ... in order.
  void pieces(Slot slot, const std::vector<NativeIntPoint>& vertices);
};

}  // namespace norvex::schematic::testing
