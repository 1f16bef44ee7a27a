#pragma once

// The state of one playback pass and the rules by which each record of the played profile
// changes it: EMF+ comment records under the EMF+ gate, GDI records in two stages (their
// structure, then their meaning), the object table, the device context with its saved states,
// lines, fills and the text check. Lines and fills go to the canvas; nothing else is drawn.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/painters/source_image_native/emf_canvas.hpp"
#include "schematic/painters/source_image_native/emf_record_reader.hpp"

namespace norvex::schematic {

enum class EmfObjectKind : std::uint8_t { Empty, Pen, Brush, Font };

// One entry of the object table; a font is a view of its LOGFONTW in the metafile bytes.
struct EmfObject {
  EmfObjectKind kind = EmfObjectKind::Empty;
  std::uint32_t colour = 0;
  std::uint32_t width = 0;
  std::string_view logfont;
};

// Which object of a kind is selected: a stock one (handle 0) or a table entry.
struct EmfSelection {
  bool from_table = false;
  std::uint32_t handle = 0;
  bool operator==(const EmfSelection&) const = default;
};

struct EmfDcState {
  EmfSelection pen_selection, brush_selection, font_selection;
  bool pen_null = false;
  std::uint32_t pen_colour = 0;
  std::uint32_t pen_width = 0;
  bool brush_null = false;
  std::uint32_t brush_colour = 0xFFFFFF;
  std::int32_t x = 0;
  std::int32_t y = 0;
  EmfPixelRect clip;
  std::optional<std::string_view> font;
  std::uint32_t background_mode = 2;
  std::uint32_t text_align = 0;
  std::uint32_t rop2 = 13;
  std::uint32_t text_colour = 0;
  std::uint32_t background_colour = 0xFFFFFF;
};
// A null pen equals any null pen, a null brush any null brush; fonts compare by their bytes.
bool operator==(const EmfDcState& a, const EmfDcState& b);
EmfDcState emf_initial_dc_state(const EmfPixelRect& canvas);

struct EmfPlusGate {
  bool header_seen = false;
  bool world_identity = true;
  bool page_pixel_unit = true;
  bool clip_default = true;
  bool gdi_open = false;
  bool closing = false;
  std::array<bool, 64> infinite_region{};
  bool drawn = false;
  bool text_seen = false;
};

inline constexpr std::uint64_t kEmfSavedStateUnits = 136;

struct EmfPassState {
  std::vector<EmfObject> objects;
  EmfDcState dc;
  // Grows geometrically; `charged_capacity` is the capacity the work charges are reckoned by,
  // one more entry at each growth, so that the charges do not depend on how the storage grows.
  std::vector<EmfDcState> saved;
  std::uint64_t charged_capacity = 0;
  EmfPlusGate gate;
  EmfBudget memory;  // the state memory budget of the pass
};

// What a rule needs of the pass besides its state. `scratch` is null in the preflight pass.
struct EmfPassContext {
  std::uint64_t slot = 0;
  EmfAxisScales scales;
  EmfPixelRect canvas;
  EmfBudget* work = nullptr;
  std::string* scratch = nullptr;
};

// An EMR_GDICOMMENT record (type 70), whole.
SourceRenderResult<void> play_emf_comment(const EmfPassContext& pass, EmfPassState& state, std::string_view record);
// Any other record but EMR_HEADER and EMR_EOF, whole.
SourceRenderResult<void> play_emf_gdi_record(const EmfPassContext& pass, EmfPassState& state, std::uint32_t type,
                                             std::string_view record);
// The checks of one EMR_EXTTEXTOUTW against the device context; text itself is never drawn.
SourceRenderResult<void> check_emf_text_record(std::uint64_t slot, std::string_view record, std::uint64_t size,
                                               const EmfDcState& dc);

}  // namespace norvex::schematic
