/*
 * Plays the EMF+ and GDI records of one pass against a shared EmfPassState and decides which of
 * them fit the profile. play_emf_comment splits a comment into EMF+ records, which set the gate; a
 * GetDC record opens it, and play_emf_gdi_record lets GDI records act only while it is open. A GDI
 * record is checked for structure, then against the gate, then for meaning, so a damaged record
 * reports its damage even when the gate is closed. Accepted records change the DC, the object
 * table or the stack of saved states, and drawing reads the DC.
 */
#include "schematic/painters/source_image_native/emf_record_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using Error = SourceRenderError;
using platform::forward_error;

std::unexpected<Error> invalid(std::string_view message) {
  return std::unexpected(Error{Error::ResourceInvalidSource{std::string(message)}});
}
std::unexpected<Error> refuse(const EmfPassContext& pass) { return std::unexpected(emf_refusal(pass.slot)); }

// Compared as a whole word in the header record and in region objects, so a difference in any bit
// is a refusal.
constexpr std::uint32_t kEmfPlusVersion = 0xDBC01002;

// Reads the words the caller names, or gives the first read's failure.
template <std::size_t N>
SourceRenderResult<std::array<std::uint32_t, N>> words_at(std::string_view r, const std::array<std::uint64_t, N>& at) {
  // Results keep the order of the offsets, which the callers' structured bindings depend on.
  std::array<std::uint32_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto w = read_emf_u32(r, at[i]);
    if (!w) return forward_error(w);
    out[i] = *w;
  }
  return out;
}

// ---- EMF+ records ----

SourceRenderResult<void> play_emf_plus_region(const EmfPassContext& pass, EmfPassState& state, std::uint8_t id,
                                              std::string_view data, std::uint32_t data_size) {
  // The one region accepted is a bare infinite one of exactly 12 bytes. The branches before that
  // test only decide whether another region is reported as truncated or refused as outside the
  // profile.
  if (data_size < 12) return invalid("truncated EMF+ region header/node");
  auto fields = words_at<3>(data, {0, 4, 8});
  if (!fields) return forward_error(fields);
  const auto [version, node_count, node_type] = *fields;
  // This node type carries 16 bytes after the 12-byte start, hence the 28.
  if (node_type == 0x10000000) {
    if (data_size < 28) return invalid("truncated EMF+ region node payload");
    return refuse(pass);
  }
  if (node_type == 0x10000001) {
    if (data_size < 16) return invalid("truncated EMF+ region path size");
    auto path_size = read_emf_u32(data, 12);
    if (!path_size) return forward_error(path_size);
    // The sum is made in 64 bits: in 32 bits a path size of 0xFFFFFFFF plus 16 would wrap to 15
    // and pass.
    if (16 + std::uint64_t{*path_size} > data_size) return invalid("truncated EMF+ region node payload");
    return refuse(pass);
  }
  if (node_type < 6 && data_size < 20) return invalid("truncated EMF+ region node payload");
  if (data_size != 12 || node_type != 0x10000003 || version != kEmfPlusVersion || node_count != 0) return refuse(pass);
  // The caller has limited id to 63. The flag cannot go stale when the id is defined again,
  // because any other object or region ends the pass with an error.
  state.gate.infinite_region[id] = true;
  return {};
}

// Runs at a GetDC that comes before anything was drawn and demands an untouched start: no saved
// states, an initial DC and an empty object table. A GDI segment that creates a brush but draws
// nothing therefore makes the next GetDC a refusal. The whole table is charged up front, even if
// the scan would stop early.
SourceRenderResult<void> pristine_check(const EmfPassContext& pass, EmfPassState& state) {
  if (auto charged = pass.work->charge(state.objects.size(), "EMF object scan work budget exceeded"); !charged) {
    return charged;
  }
  if (!state.saved.empty() || !(state.dc == emf_initial_dc_state(pass.canvas))) return refuse(pass);
  for (const auto& object : state.objects) {
    if (object.kind != EmfObjectKind::Empty) return refuse(pass);
  }
  return {};
}

SourceRenderResult<void> play_emf_plus_get_dc(const EmfPassContext& pass, EmfPassState& state) {
  EmfPlusGate& gate = state.gate;
  // World, page and clip are judged here and not where they are set, so a metafile may pass
  // through other settings as long as they are neutral again at each GetDC.
  if (!gate.header_seen || !gate.world_identity || !gate.page_pixel_unit || !gate.clip_default) return refuse(pass);
  if (gate.drawn) {
    // Once something is drawn, a further GetDC opens a closing segment, in which
    // play_emf_gdi_record accepts only RestoreDC and the clip reset. No later record clears this
    // flag.
    gate.closing = true;
  } else if (auto pristine = pristine_check(pass, state); !pristine) {
    return pristine;
  }
  gate.gdi_open = true;
  return {};
}

SourceRenderResult<void> play_emf_plus_record(const EmfPassContext& pass, EmfPassState& state, std::uint16_t type,
                                              std::uint16_t flags, std::string_view data, std::uint32_t data_size) {
  const auto fixed = [&](std::uint32_t size) { return check_emf_fixed_size(data_size, size); };
  EmfPlusGate& gate = state.gate;
  // Any EMF+ record except GetDC ends the GDI segment before its own checks run. GDI records after
  // it are refused until another GetDC succeeds.
  if (type != 0x4004) gate.gdi_open = false;
  switch (type) {
    case 0x4001: {
      if (auto f = fixed(16); !f) return f;
      // The word at offset 4 is not read; the last two need only be nonzero.
      auto fields = words_at<3>(data, {0, 8, 12});
      if (!fields) return forward_error(fields);
      if ((flags & 1) == 0 || (*fields)[0] != kEmfPlusVersion || (*fields)[1] == 0 || (*fields)[2] == 0) {
        return refuse(pass);
      }
      gate.header_seen = true;
      return {};
    }
    case 0x4002: return fixed(0);
    case 0x4004: {
      if (auto f = fixed(0); !f) return f;
      return play_emf_plus_get_dc(pass, state);
    }
    case 0x4008: {
      // The low byte of the flags is the object slot and the rest is the object type: 0x0405
      // defines a region, type 4, in slot 5.
      const auto id = static_cast<std::uint8_t>(flags & 0xFF);
      if (id > 63) return invalid("EMF+ object ID exceeds protocol table");
      if ((flags >> 8) != 4) return refuse(pass);
      return play_emf_plus_region(pass, state, id, data, data_size);
    }
    // These four are accepted on size alone; apart from ending the GDI segment they leave no trace
    // in the state.
    case 0x401E:
    case 0x4021:
    case 0x4022:
    case 0x4024: return fixed(0);
    case 0x402A: {
      if (auto f = fixed(24); !f) return f;
      static constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};
      bool identity = true;
      for (std::uint64_t i = 0; i < 6; ++i) {
        auto v = read_emf_f32(data, 4 * i);
        if (!v) return forward_error(v);
        // A transform other than identity is not an error yet: it clears the flag, and a later
        // identity sets it again. NaN equals nothing, so it counts as not identity.
        identity = identity && *v == kIdentity[i];
      }
      gate.world_identity = identity;
      return {};
    }
    case 0x4030: {
      if (auto f = fixed(4); !f) return f;
      auto scale = read_emf_f32(data, 0);
      if (!scale) return forward_error(scale);
      // Overwritten by each such record, like the world flag, so the last one before a GetDC
      // decides.
      gate.page_pixel_unit = (flags & 0xFF) == 2 && *scale == 1.0F;
      return {};
    }
    case 0x4032: {
      if (auto f = fixed(16); !f) return f;
      for (std::uint64_t i = 0; i < 4; ++i) {
        auto v = read_emf_f32(data, 4 * i);
        if (!v) return forward_error(v);
        if (!std::isfinite(*v)) return refuse(pass);
      }
      // Even a rectangle covering the whole canvas counts as a changed clip. Record 0x4034 with a
      // known infinite region is what sets the flag again.
      gate.clip_default = false;
      return {};
    }
    case 0x4034: {
      if (auto f = fixed(0); !f) return f;
      const auto id = static_cast<std::uint8_t>(flags & 0xFF);
      if (id > 63) return invalid("EMF+ clip object ID exceeds protocol table");
      // The upper flag bits hold the combine mode, and 0 is replace. With any other mode the
      // result would depend on the earlier clip, which is not tracked.
      if ((flags >> 8) != 0 || !gate.infinite_region[id]) return refuse(pass);
      gate.clip_default = true;
      return {};
    }
    default: return refuse(pass);
  }
}

// ---- GDI records, stage 1: structure ----

SourceRenderResult<void> check_gdi_structure(std::uint32_t type, std::string_view r) {
  // Judges sizes and declared extents only, so an error from here means damaged bytes and not an
  // unsupported feature. Types without a case pass and are refused by play_gdi_meaning, if the
  // closed gate has not refused them already.
  const std::uint64_t size = r.size();
  const auto truncated = [] { return invalid("truncated EMF declared record extent"); };
  const auto u32 = [&](std::uint64_t at) { return read_emf_u32(r, at); };
  switch (type) {
    case 18: case 20: case 22: case 24: case 25: case 34: case 37: case 40: return check_emf_fixed_size(size, 12);
    case 10: case 27: case 54: return check_emf_fixed_size(size, 16);
    case 30: case 39: return check_emf_fixed_size(size, 24);
    case 33: return check_emf_fixed_size(size, 8);
    case 38: return check_emf_fixed_size(size, 28);
    case 75: {
      if (size < 16) return truncated();
      auto length = u32(8);
      if (!length) return forward_error(length);
      return check_emf_record_range(size, 16, *length, 16);
    }
    case 76: {
      if (size < 100) return truncated();
      // Two offset and length pairs, for a bitmap header and its bits. Neither may start inside
      // the 100-byte fixed part, and a length of 0 means there is none.
      auto f = words_at<4>(r, {84, 88, 92, 96});
      if (!f) return forward_error(f);
      if (auto bmi = check_emf_record_range(size, (*f)[0], (*f)[1], 100); !bmi) return bmi;
      return check_emf_record_range(size, (*f)[2], (*f)[3], 100);
    }
    case 82: {
      if (size < 12) return truncated();
      // A record this short ends before the design vector, so there is nothing more to check.
      // Sizes from 333 to 367 break off before the end of the vector's two leading words.
      if (size <= 332) return {};
      if (size < 368) return truncated();
      auto f = words_at<2>(r, {360, 364});
      if (!f) return forward_error(f);
      if ((*f)[0] != 0x08007664 || (*f)[1] > 16) return invalid("invalid EMF design vector metadata");
      // With the most axes allowed, 16, the record needs 368 + 64 = 432 bytes.
      if (size < 368 + 4 * std::uint64_t{(*f)[1]}) return truncated();
      return {};
    }
    case 84: {
      if (size < 56) return truncated();
      auto options = u32(52);
      if (!options) return forward_error(options);
      const bool no_rect = (*options & 0x100) != 0;
      // Without the 16-byte rectangle the fixed part shrinks from 76 to 60 bytes, and the spacing
      // offset moves from 72 to 56.
      const std::uint64_t fixed_part = no_rect ? 60 : 76;
      if (size < fixed_part) return truncated();
      auto f = words_at<3>(r, {44, 48, no_rect ? 56ull : 72ull});
      if (!f) return forward_error(f);
      const auto [chars, off_string, off_dx] = *f;
      // The count is widened before doubling, so 0x80000000 characters ask for 2^32 bytes instead
      // of wrapping to an empty extent, which would pass.
      if (auto s = check_emf_record_range(size, off_string, 2 * std::uint64_t{chars}, fixed_part); !s) return s;
      if (off_dx != 0) {
        // This option stores a horizontal and a vertical step for each character, two words
        // instead of one.
        const std::uint64_t per_char = (*options & 0x2000) != 0 ? 8 : 4;
        if (auto d = check_emf_record_range(size, off_dx, per_char * chars, fixed_part); !d) return d;
      }
      return {};
    }
    case 95: {
      if (size < 52) return truncated();
      auto entries = u32(48);
      if (!entries) return forward_error(entries);
      // The style entries follow the fixed 52 bytes and push back the earliest place for a bitmap:
      // 3 entries end at 64.
      const std::uint64_t styles_end = 52 + 4 * std::uint64_t{*entries};
      if (styles_end > size) return truncated();
      auto f = words_at<4>(r, {12, 16, 20, 24});
      if (!f) return forward_error(f);
      if (auto bmi = check_emf_record_range(size, (*f)[0], (*f)[1], styles_end); !bmi) return bmi;
      return check_emf_record_range(size, (*f)[2], (*f)[3], styles_end);
    }
    default: return {};
  }
}

// ---- GDI records, stage 2: meaning ----

SourceRenderResult<void> create_object(const EmfPassContext& pass, EmfPassState& state, std::uint32_t type,
                                       std::string_view r) {
  auto handle = read_emf_u32(r, 8);
  if (!handle) return forward_error(handle);
  // Entry 0 is never filled, so it stays Empty for the whole pass.
  if (*handle == 0 || *handle >= state.objects.size()) return invalid("EMF created object handle exceeds table");
  EmfObject& entry = state.objects[*handle];
  // A slot must be deleted before it is used again. As delete_object refuses handles that are
  // still selected, a selection cannot end up naming a different object.
  if (entry.kind != EmfObjectKind::Empty) return invalid("EMF replaces a live object handle");
  switch (type) {
    case 38: {
      auto f = words_at<4>(r, {12, 16, 20, 24});
      if (!f) return forward_error(f);
      const auto [style, width_x, width_y, colour] = *f;
      // Only a solid pen of width 0 or 1 fits the profile. A colour uses the low 24 bits, so a set
      // top byte is refused here and for brushes.
      if (style != 0 || width_x > 1 || width_y != 0 || colour > 0xFFFFFF) return refuse(pass);
      entry = EmfObject{EmfObjectKind::Pen, colour, width_x, {}};
      return {};
    }
    case 39: {
      auto f = words_at<3>(r, {12, 16, 20});
      if (!f) return forward_error(f);
      const auto [style, colour, hatch] = *f;
      if (style != 0 || hatch != 0 || colour > 0xFFFFFF) return refuse(pass);
      entry = EmfObject{EmfObjectKind::Brush, colour, 0, {}};
      return {};
    }
    case 95: {
      // Exactly 52 bytes leaves no room for style entries or a bitmap.
      if (r.size() != 52) return refuse(pass);
      auto f = words_at<10>(r, {12, 16, 20, 24, 28, 32, 36, 40, 44, 48});
      if (!f) return forward_error(f);
      const auto& w = *f;
      // What remains is the same pen that type 38 gives: solid, w[5] as width 1 and w[7] as
      // colour, with all other words 0.
      if (w[0] != 0 || w[1] != 0 || w[2] != 0 || w[3] != 0 || w[4] != 0 || w[5] != 1 || w[6] != 0 ||
          w[7] > 0xFFFFFF || w[8] != 0 || w[9] != 0) {
        return refuse(pass);
      }
      entry = EmfObject{EmfObjectKind::Pen, w[7], 1, {}};
      return {};
    }
    case 82: {
      if (r.size() != 368) return refuse(pass);
      bool terminated = false;
      // The face name is 32 UTF-16 units from byte 40 to 104. It must end with a zero unit inside
      // that field and hold no surrogates before it; units after the zero are not looked at.
      for (std::uint64_t at = 40; at < 104 && !terminated; at += 2) {
        auto unit = read_emf_u16(r, at);
        if (!unit) return forward_error(unit);
        if (*unit == 0) terminated = true;
        else if (*unit >= 0xD800 && *unit <= 0xDFFF) return refuse(pass);
      }
      if (!terminated) return refuse(pass);
      // These 92 bytes are the LOGFONTW structure, face name included.
      entry = EmfObject{EmfObjectKind::Font, 0, 0, r.substr(12, 92)};
      return {};
    }
    default: return refuse(pass);
  }
}

SourceRenderResult<void> select_object(const EmfPassContext& pass, EmfPassState& state, std::string_view r) {
  auto handle = read_emf_u32(r, 8);
  if (!handle) return forward_error(handle);
  EmfDcState& dc = state.dc;
  // The high bit marks a stock object, numbered by the low bits; without it the handle is an index
  // into this metafile's table.
  if ((*handle & 0x80000000u) != 0) {
    // A stock choice replaces the table handle recorded in the DC, so the object chosen before is
    // no longer held by this DC and can be deleted unless a saved state holds it.
    const EmfSelection stock{};
    switch (*handle & 0x7FFFFFFFu) {
      case 0: dc.brush_null = false, dc.brush_colour = 0xFFFFFF, dc.brush_selection = stock; return {};
      case 4: dc.brush_null = false, dc.brush_colour = 0, dc.brush_selection = stock; return {};
      // The old colour stays behind; operator== ignores it while the brush is null, and the null
      // pen below works the same way.
      case 5: dc.brush_null = true, dc.brush_selection = stock; return {};
      case 6: dc.pen_null = false, dc.pen_colour = 0xFFFFFF, dc.pen_width = 0, dc.pen_selection = stock; return {};
      case 7: dc.pen_null = false, dc.pen_colour = 0, dc.pen_width = 0, dc.pen_selection = stock; return {};
      case 8: dc.pen_null = true, dc.pen_selection = stock; return {};
      case 13: dc.font.reset(), dc.font_selection = stock; return {};
      default: return refuse(pass);
    }
  }
  // Handle 0 fails here too, since create_object never fills that entry.
  if (*handle >= state.objects.size() || state.objects[*handle].kind == EmfObjectKind::Empty) {
    return invalid("EMF selects an unavailable object");
  }
  const EmfObject& object = state.objects[*handle];
  const EmfSelection chosen{true, *handle};
  switch (object.kind) {
    case EmfObjectKind::Pen:
      // Colour and width are copied into the DC, so line_to and patcopy draw without going back to
      // the object table.
      dc.pen_null = false, dc.pen_colour = object.colour, dc.pen_width = object.width, dc.pen_selection = chosen;
      break;
    case EmfObjectKind::Brush: dc.brush_null = false, dc.brush_colour = object.colour, dc.brush_selection = chosen; break;
    case EmfObjectKind::Font: dc.font = object.logfont, dc.font_selection = chosen; break;
    case EmfObjectKind::Empty: break;
  }
  return {};
}

bool selects(const EmfDcState& dc, std::uint32_t handle) {
  const EmfSelection table{true, handle};
  return dc.pen_selection == table || dc.brush_selection == table || dc.font_selection == table;
}

SourceRenderResult<void> delete_object(const EmfPassContext& pass, EmfPassState& state, std::string_view r) {
  auto handle = read_emf_u32(r, 8);
  if (!handle) return forward_error(handle);
  if (*handle == 0 || *handle >= state.objects.size()) return invalid("EMF delete handle exceeds table");
  // Three selections in the current DC and three in each saved one: with two saved states the scan
  // costs 3 * (2 + 1) = 9.
  const std::uint64_t scan = 3 * (std::uint64_t{state.saved.size()} + 1);
  if (auto charged = pass.work->charge(scan, "EMF selected object scan budget exceeded"); !charged) return charged;
  if (selects(state.dc, *handle)) return refuse(pass);
  // Saved states count as users because RestoreDC would otherwise bring back a selection whose
  // table entry is empty.
  for (const auto& saved : state.saved) {
    if (selects(saved, *handle)) return refuse(pass);
  }
  if (state.objects[*handle].kind == EmfObjectKind::Empty) return invalid("EMF deletes an unavailable object");
  state.objects[*handle] = EmfObject{};
  return {};
}

SourceRenderResult<void> save_dc(const EmfPassContext& pass, EmfPassState& state) {
  const std::uint64_t k = state.saved.size();
  // restore_dc gives this memory charge back, so it limits how deep saves nest. The work charge
  // below is not returned, so it limits how many saves a pass makes in total.
  if (auto charged = state.memory.charge(kEmfSavedStateUnits, "EMF saved DC memory budget exceeded"); !charged) {
    return charged;
  }
  // Charged as if the stack grew by exactly one entry whenever it is full; it grows by doubling.
  const bool grows = k >= state.charged_capacity;
  // A growing stack pays for the k states already there and the new one. With charged_capacity 2
  // and k = 2 the cost is 3 units and the capacity becomes 3; after one restore the next save
  // costs a single unit.
  const std::uint64_t cost = grows ? (k + 1) * kEmfSavedStateUnits : kEmfSavedStateUnits;
  if (auto charged = pass.work->charge(cost, "EMF saved DC work budget exceeded"); !charged) return charged;
  if (grows) state.charged_capacity = k + 1;
  // Real growth follows the vector's own capacity, apart from charged_capacity, so the work
  // charged does not depend on how the library allocates.
  if (state.saved.size() == state.saved.capacity() &&
      !platform::try_reserve(state.saved, std::max<std::uint64_t>(8, 2 * state.saved.capacity()))) {
    return std::unexpected(Error{Error::ResourceBackend{"EMF saved DC allocation failed"}});
  }
  state.saved.push_back(state.dc);  // room reserved above: cannot throw
  return {};
}

SourceRenderResult<void> restore_dc(const EmfPassContext& pass, EmfPassState& state, std::string_view r) {
  auto which = read_emf_i32(r, 8);
  if (!which) return forward_error(which);
  // Only -1, the most recent save, is played; absolute levels and deeper restores are refused.
  if (*which != -1) return refuse(pass);
  if (state.saved.empty()) return invalid("EMF RestoreDC has no saved state");
  // Brings back the whole DC: position, clip, selections, colours and modes.
  state.dc = state.saved.back();
  state.saved.pop_back();
  // charged_capacity stays as it is, since popping does not shrink the stack's storage.
  state.memory.left += kEmfSavedStateUnits;
  return {};
}

SourceRenderResult<void> line_to(const EmfPassContext& pass, EmfPassState& state, std::string_view r) {
  auto x = read_emf_i32(r, 8);
  if (!x) return forward_error(x);
  auto y = read_emf_i32(r, 12);
  if (!y) return forward_error(y);
  EmfDcState& dc = state.dc;
  // Record 20 stores any mode, so this is where it is judged: only 13, which copies the pen
  // colour, is accepted, and that holds for a null pen too.
  if (dc.rop2 != 13) return refuse(pass);
  // A null pen only moves the position: nothing is mapped, charged or marked as drawn.
  if (!dc.pen_null) {
    if (dc.pen_width > 1) return refuse(pass);
    auto from = map_emf_point(pass.slot, pass.scales, dc.x, dc.y);
    if (!from) return forward_error(from);
    auto to = map_emf_point(pass.slot, pass.scales, *x, *y);
    if (!to) return forward_error(to);
    if (auto drawn = draw_emf_cosmetic_line(pass.slot, *from, *to, dc.pen_colour, pass.canvas, dc.clip, *pass.work,
                                            pass.scratch);
        !drawn) {
      return drawn;
    }
    state.gate.drawn = true;
  }
  // The position is kept in logical units, so the next line starts from the exact point and pixel
  // rounding does not add up along a chain of lines.
  dc.x = *x;
  dc.y = *y;
  return {};
}

SourceRenderResult<void> patcopy(const EmfPassContext& pass, EmfPassState& state, std::string_view r) {
  // 100 bytes is the fixed part alone, so a record that carries a source bitmap is refused.
  if (r.size() != 100) return refuse(pass);
  auto rop = read_emf_u32(r, 40);
  if (!rop) return forward_error(rop);
  // This raster operation, PATCOPY, paints the brush and uses no source.
  if (*rop != 0x00F00021) return refuse(pass);
  auto f = words_at<4>(r, {24, 28, 32, 36});
  if (!f) return forward_error(f);
  const auto x = static_cast<std::int32_t>((*f)[0]);
  const auto y = static_cast<std::int32_t>((*f)[1]);
  // Width and height are signed and added in 64 bits. An x of 2147483647 with width 1 gives
  // 2147483648, which is refused below instead of overflowing.
  const std::int64_t right = std::int64_t{x} + static_cast<std::int32_t>((*f)[2]);
  const std::int64_t bottom = std::int64_t{y} + static_cast<std::int32_t>((*f)[3]);
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (right < kMin || right > kMax || bottom < kMin || bottom > kMax) return refuse(pass);
  auto mapped = map_emf_rect(pass.slot, pass.scales,
                             {x, y, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
  if (!mapped) return forward_error(mapped);
  // A negative width or height gives reversed corners: x 10 with width -8 runs from 10 to 2, and
  // the min and max put the mapped edges in order for the fill.
  const EmfPixelRect rect{std::min(mapped->left, mapped->right), std::min(mapped->top, mapped->bottom),
                          std::max(mapped->left, mapped->right), std::max(mapped->top, mapped->bottom)};
  // Comes after the mapping, so a rectangle that cannot be mapped is an error even with a null
  // brush. A skipped fill does not count as drawing.
  if (state.dc.brush_null) return {};
  if (auto filled = fill_emf_rect(pass.canvas, state.dc.clip, rect, state.dc.brush_colour, *pass.work, pass.scratch);
      !filled) {
    return filled;
  }
  state.gate.drawn = true;
  return {};
}

SourceRenderResult<void> play_gdi_meaning(const EmfPassContext& pass, EmfPassState& state, std::uint32_t type,
                                          std::string_view r) {
  EmfDcState& dc = state.dc;
  // Stores the word at offset 8 and checks colours only. Modes are kept unjudged until used: rop2
  // in line_to, text alignment and background mode in check_emf_text_record.
  const auto set_word = [&](std::uint32_t& field, bool colour) -> SourceRenderResult<void> {
    auto v = read_emf_u32(r, 8);
    if (!v) return forward_error(v);
    if (colour && *v > 0xFFFFFF) return refuse(pass);
    field = *v;
    return {};
  };
  switch (type) {
    case 10: {
      auto f = words_at<2>(r, {8, 12});
      if (!f) return forward_error(f);
      // The window origin must stay at 0, 0, because the mapping receives only scales and no
      // offset.
      if ((*f)[0] != 0 || (*f)[1] != 0) return refuse(pass);
      return {};
    }
    case 18: return set_word(dc.background_mode, false);
    case 20: return set_word(dc.rop2, false);
    case 22: return set_word(dc.text_align, false);
    case 24: return set_word(dc.text_colour, true);
    case 25: return set_word(dc.background_colour, true);
    case 27: {
      auto f = words_at<2>(r, {8, 12});
      if (!f) return forward_error(f);
      dc.x = static_cast<std::int32_t>((*f)[0]);
      dc.y = static_cast<std::int32_t>((*f)[1]);
      return {};
    }
    case 30: {
      auto f = words_at<4>(r, {8, 12, 16, 20});
      if (!f) return forward_error(f);
      auto rect = map_emf_rect(pass.slot, pass.scales,
                               {static_cast<std::int32_t>((*f)[0]), static_cast<std::int32_t>((*f)[1]),
                                static_cast<std::int32_t>((*f)[2]), static_cast<std::int32_t>((*f)[3])});
      if (!rect) return forward_error(rect);
      // Intersecting can only shrink the clip; a clip reset or RestoreDC widens it again. Ranges
      // that do not meet leave the edges crossed: 0..4 with 6..8 is stored as 6..4.
      dc.clip = EmfPixelRect{std::max(dc.clip.left, rect->left), std::max(dc.clip.top, rect->top),
                             std::min(dc.clip.right, rect->right), std::min(dc.clip.bottom, rect->bottom)};
      return {};
    }
    case 33: return save_dc(pass, state);
    case 34: return restore_dc(pass, state, r);
    case 37: return select_object(pass, state, r);
    case 38: case 39: case 82: case 95: return create_object(pass, state, type, r);
    case 40: return delete_object(pass, state, r);
    case 54: return line_to(pass, state, r);
    case 75: return std::unexpected(emf_refusal(pass.slot));  // the clip reset is handled before
    case 76: return patcopy(pass, state, r);
    case 84: {
      if (auto checked = check_emf_text_record(pass.slot, r, r.size(), dc); !checked) return checked;
      auto chars = read_emf_u32(r, 44);
      if (!chars) return forward_error(chars);
      // Text with characters counts as drawn although no pixel changes, so a metafile of text
      // alone can finish its pass. Empty text sets neither flag.
      if (*chars != 0) state.gate.text_seen = state.gate.drawn = true;
      return {};
    }
    default: return refuse(pass);
  }
}

// EMR_EXTSELECTCLIPRGN of no region in RGN_COPY mode: the clip back to the canvas.
SourceRenderResult<bool> is_clip_reset(std::string_view r) {
  if (r.size() != 16) return false;
  auto f = words_at<2>(r, {8, 12});
  if (!f) return forward_error(f);
  return (*f)[0] == 0 && (*f)[1] == 5;
}

}  // namespace

// Colour and width under a null pen or brush are leftovers and do not count. Selections do count,
// so a table pen that looks just like the initial one still makes the DC differ.
bool operator==(const EmfDcState& a, const EmfDcState& b) {
  const bool pens = a.pen_null == b.pen_null && (a.pen_null || (a.pen_colour == b.pen_colour && a.pen_width == b.pen_width));
  const bool brushes = a.brush_null == b.brush_null && (a.brush_null || a.brush_colour == b.brush_colour);
  return a.pen_selection == b.pen_selection && a.brush_selection == b.brush_selection &&
         a.font_selection == b.font_selection && pens && brushes && a.x == b.x && a.y == b.y && a.clip == b.clip &&
         a.font == b.font && a.background_mode == b.background_mode && a.text_align == b.text_align &&
         a.rop2 == b.rop2 && a.text_colour == b.text_colour && a.background_colour == b.background_colour;
}

// The initial state is the member defaults plus a clip of the whole canvas. pristine_check builds
// it again to compare, so a field added to the DC needs a place in operator== as well.
EmfDcState emf_initial_dc_state(const EmfPixelRect& canvas) {
  EmfDcState dc;
  dc.clip = canvas;
  return dc;
}

SourceRenderResult<void> play_emf_comment(const EmfPassContext& pass, EmfPassState& state, std::string_view record) {
  const std::uint64_t size = record.size();
  // Twelve bytes hold the record's type, its size and the length of the comment data.
  if (size < 12) return invalid("truncated EMF record field");
  auto cb_data = read_emf_u32(record, 8);
  if (!cb_data) return forward_error(cb_data);
  if (size < std::uint64_t{*cb_data} + 12) return invalid("truncated EMF comment");
  // The data may be padded to a multiple of four and no further: 5 data bytes allow a record of 17
  // to 20 bytes.
  if (size - 12 - *cb_data > 3) return invalid("EMF comment padding extent differs");
  const std::string_view data = record.substr(12, *cb_data);
  if (data.size() < 4) return refuse(pass);
  auto identifier = read_emf_u32(data, 0);
  if (!identifier) return forward_error(identifier);
  // In file order the bytes are 45 4D 46 2B, the text EMF+. Comments with another identifier are
  // refused, not skipped.
  if (*identifier != 0x2B464D45) return refuse(pass);
  // One comment may hold several EMF+ records; they play in order and share the gate with earlier
  // comments. The walk starts after the 4-byte identifier.
  for (std::uint64_t offset = 4; offset < data.size();) {
    if (offset + 12 > data.size()) return invalid("truncated EMF+ record header");
    const std::string_view rest = data.substr(static_cast<std::size_t>(offset));
    auto type = read_emf_u16(rest, 0);
    auto flags = read_emf_u16(rest, 2);
    auto fields = words_at<2>(rest, {4, 8});
    if (!type || !flags || !fields) return invalid("truncated EMF+ record header");
    const auto [plus_size, data_size] = *fields;
    // The size includes its 12-byte header and at most 3 bytes of padding: 5 data bytes need 20,
    // as 20 - 12 - 5 = 3. The order of the tests matters, since each one keeps the next
    // subtraction from wrapping. The minimum of 12 also makes the loop advance.
    if (plus_size < 12 || plus_size % 4 != 0 || plus_size - 12 < data_size || plus_size - 12 - data_size > 3) {
      return invalid("invalid EMF+ record extent");
    }
    if (offset + plus_size > data.size()) return invalid("truncated complete EMF+ record");
    const std::string_view plus_data = rest.substr(12, data_size);
    if (auto played = play_emf_plus_record(pass, state, *type, *flags, plus_data, data_size); !played) return played;
    offset += plus_size;
  }
  return {};
}

SourceRenderResult<void> play_emf_gdi_record(const EmfPassContext& pass, EmfPassState& state, std::uint32_t type,
                                             std::string_view record) {
  if (auto structured = check_gdi_structure(type, record); !structured) return structured;
  if (!state.gate.gdi_open) return refuse(pass);
  // Handled ahead of the closing test, so a clip reset is still allowed in a closing segment.
  if (type == 75) {
    auto reset = is_clip_reset(record);
    if (!reset) return forward_error(reset);
    if (!*reset) return refuse(pass);
    state.dc.clip = pass.canvas;
    return {};
  }
  // After drawing, a new segment may only unwind saved states, which play_emf requires to be gone
  // at the end of the pass.
  if (state.gate.closing && type != 34) return refuse(pass);
  return play_gdi_meaning(pass, state, type, record);
}

SourceRenderResult<void> check_emf_text_record(std::uint64_t slot, std::string_view r, std::uint64_t size,
                                               const EmfDcState& dc) {
  const auto refused = [&] { return std::unexpected(emf_refusal(slot)); };
  auto f = words_at<6>(r, {24, 36, 44, 48, 52, 72});
  if (!f) return forward_error(f);
  const auto [graphics_mode, reference_x, chars, off_string, options, off_dx] = *f;
  // With no options the rectangle is present and spacing takes one word per character, which is
  // what the fixed offset 72 and the factor 4 below assume.
  if (options != 0) return refused();
  if (std::uint64_t{off_string} + 2 * std::uint64_t{chars} > size) return invalid("truncated EMF UTF16 text");
  if (off_dx != 0 && std::uint64_t{off_dx} + 4 * std::uint64_t{chars} > size) {
    return invalid("truncated EMF original text spacing");
  }
  // Text must be top-left aligned on a transparent background, with a table font selected and
  // graphics mode 2. Empty text has to meet this too, since the early return comes after.
  if (dc.text_align != 0 || dc.background_mode != 1 || !dc.font || graphics_mode != 2) return refused();
  if (chars == 0) return {};
  // Both arrays must lie past the 76-byte fixed part and be aligned to their element size; the
  // spacing array is required here even though the structure check lets it be absent.
  if (off_string < 76 || off_string % 2 != 0 || off_dx == 0 || off_dx < 76 || off_dx % 4 != 0) return refused();
  for (std::uint64_t i = 0; i < chars; ++i) {
    auto unit = read_emf_u16(r, off_string + 2 * i);
    if (!unit) return forward_error(unit);
    // Limits text to printable ASCII, one unit per character: U+00E9 is refused.
    if (*unit < 0x20 || *unit > 0x7E) return refused();
  }
  std::int64_t x = static_cast<std::int32_t>(reference_x);
  // Follows the start of each character and refuses text that leaves the 32-bit range. The last
  // advance is not added, as no character starts after it: two characters use only the first. The
  // check after each step keeps the 64-bit sum from overflowing.
  for (std::uint64_t i = 0; i + 1 < chars; ++i) {
    auto dx = read_emf_i32(r, off_dx + 4 * i);
    if (!dx) return forward_error(dx);
    x += *dx;
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return refused();
  }
  return {};
}

}  // namespace norvex::schematic
