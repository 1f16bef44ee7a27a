#pragma once

// What the drawing of one page is given and hands between its steps: the options of the call,
// the facts the prepared design supplies, and the blanket plans and colours the item walk hands
// to the blanket painters.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

class ImageResourceCache;

struct ProjectRecord {
  std::string project_name;
  std::vector<ProjectParameter> project_parameters;
};

// The prepared facts of one page.
struct PreparedDocumentContext {
  std::string document_path;
  std::optional<ProjectRecord> project;
  std::optional<std::string> sheet_number;
  std::optional<std::string> sheet_total;
  std::optional<std::int64_t> modified_time;  // nanoseconds since 1970-01-01 UTC
};

struct ImportLimits {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

struct SchDocPaintOptions {
  std::optional<ImportLimits> import_limits;
  // The component render overrides of the page; none: every component shows its stored
  // designator. The lookup and what it answers with outlive the drawing of the page.
  ComponentRenderOverrideLookup component_render_overrides;
  // Must be absent on the page road, where the context comes as its own argument.
  const PreparedDocumentContext* prepared_context = nullptr;
  // The caller's realized page record, carried for the painters; never read here.
  const void* page_record = nullptr;
  std::optional<std::string> current_date;  // M/D/YYYY
  std::optional<std::string> document_path;
  bool show_visible_grid = false;
  std::array<bool, 3> import_flags{false, true, true};
  bool paint_sheet = true;
  // The run's picture cache, shared by its pages; none: the page decodes every picture itself.
  ImageResourceCache* image_cache = nullptr;
  // The reader of the pictures the page links to by file name; none: they are refused.
  LinkedImageReader linked_images;
  // Where the page records the objects it draws approximately (one whose own appearance no
  // rule reproduces); none: such an object refuses the page, for a caller with nowhere to say so.
  PageApproximations* approximations = nullptr;
  // Where a drawn page leaves the length of its drawing-command text in canonical form, as the
  // drawing counted it; none: not asked for.
  std::uint64_t* text_bytes = nullptr;
  // The source keys the caller has made already for the page's records; none: the drawing
  // makes each. What it answers with outlives the drawing of the page.
  source_document::KnownSourceKeys known_source_keys;
};

// One blanket of the draw order as its painters draw it.
struct BlanketPlan {
  Slot slot = 0;
  std::uint32_t line_color = 0;
  std::uint32_t area_color = 0;
  std::int64_t line_width = 0;
  std::int64_t line_style = 0;
  std::vector<NativeIntPoint> outline;  // fine units
  std::array<NativeIntPoint, 3> marker{};  // the marker triangle chosen while preparing
  bool translucent = false;
  bool collapsed = false;
};

struct BlanketColors {
  std::uint32_t line = 0;
  std::uint32_t area = 0;
  std::uint32_t third = 0;
};

}  // namespace norvex::schematic
