/*
 * Adds up what paint commands, resources and whole documents take as canonical JSON, walking them
 * in memory. Each object gets its own CanonicalObjectState, which tracks commas, while all of them
 * share one CanonicalSizeCounter holding totals, depth and path. A member or list element has its
 * segment on the path while it is counted, so a failure can name the place. The list loops return
 * at once on failure, leaving their segment pushed and the depth raised, so a counter that has
 * failed must not be used for further counting.
 */
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"

#include <type_traits>

namespace norvex::schematic::paint_validation {

namespace {

using namespace paint_ir;

// Compares the running total without adding to it. A total equal to the limit passes, as in
// add_bytes, and the UTF-16 total is not looked at. Callers run it after opening an object and
// before its first member, when no member segment has been pushed, so the failure names the object
// itself.
PaintValidationResult<> over_byte_limit(const CanonicalSizeCounter& c) {
  if (c.byte_total > kCanonicalByteLimit) {
    return std::unexpected(accounting_failure(c, PaintValidationClass::Limit, kCodeCollectionLimit,
                                              "canonical_byte_limit"));
  }
  return {};
}

// The font object as a value.
PaintValidationResult<> account_font(CanonicalSizeCounter& c, const PaintFont& f) {
  // A fresh state starts member_count at 0, so the first member gets no comma: the key and colon
  // of "family" take 6 + 3 = 9 bytes, while those of "size_mil" take 1 + 8 + 3 = 12.
  CanonicalObjectState o{c};
  // The steps are lambdas so that writing one as an operand does not run it; plain calls would all
  // be evaluated, even after an earlier step had failed.
  return begin_json_object(o)
      | [&] { return account_string_field(o, "family", f.family); }
      | [&] { return account_optional_string_field(o, "localized_family", f.localized_family); }
      | [&] { return account_number_field(o, "size_mil", f.size_mil); }
      | [&] { return account_number_field(o, "rotation_degree", f.rotation_degree); }
      | [&] { return account_number_field(o, "line_space_ratio", f.line_space_ratio); }
      | [&] { return account_bool_field(o, "bold", f.bold); }
      | [&] { return account_bool_field(o, "italic", f.italic); }
      | [&] { return account_bool_field(o, "underline", f.underline); }
      | [&] { return account_bool_field(o, "strikeout", f.strikeout); }
      | [&] { return account_optional_number_field(o, "fixed_device_size_px", f.fixed_device_size_px); }
      | [&] { return account_extensions_field(o, f.extensions); }
      | [&] { return end_json_object(o); };
}

// The reuse sits inside the member, so the remembered amount covers only the font's value. The key
// is added every time, because its comma depends on this object: after other members it is 1 + 4 +
// 3 = 8 bytes.
PaintValidationResult<> account_font_field(CanonicalObjectState& s, const PaintFont& f) {
  return account_member(s, "font", [&](CanonicalSizeCounter& fc) {
    return account_repeated(fc, f, [&](CanonicalSizeCounter& c) { return account_font(c, f); });
  });
}

// Counts an array of point lists, one array level above what account_number_array_list handles.
// leave_json_nesting only lowers the depth and nothing here adds brackets, so both brackets have
// to be covered on entry. An empty list skips the loop and still balances the depth.
PaintValidationResult<> account_figures_field(CanonicalObjectState& s, const std::vector<PointList>& figures) {
  return account_member(s, "figures_mil", [&](CanonicalSizeCounter& c) -> PaintValidationResult<> {
    if (auto r = enter_json_nesting(c); !r) return r;
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (i > 0) {
        // One comma goes before each element but the first, so three figures add two. It is added
        // before the index is pushed, so a limit passed at the comma is reported at the array, not
        // at the next figure.
        if (auto r = c.add_bytes(1); !r) return r;
      }
      c.push(PathSegment::element(i));
      if (auto r = account_number_array_list(c, figures[i]); !r) return r;
      c.pop();
    }
    leave_json_nesting(c);
    return {};
  });
}

// Adds the members specific to one kind, between "kind" and the extensions. Their order does not
// change the total, but it decides which member is named when a limit is passed. Only kinds with a
// source use `sizes`; for the others it stays as the caller left it.
PaintValidationResult<> account_kind_members(CanonicalObjectState& o, const PaintCommandKind& kind, SourceSizes* sizes) {
  return std::visit(
      [&](const auto& k) -> PaintValidationResult<> {
        using K = std::decay_t<decltype(k)>;
        // K is decayed because decltype(k) is a const reference, which would match none of the
        // types compared here.
        if constexpr (std::is_same_v<K, BeginGroup>) {
          return account_string_field(o, "occurrence_id", k.occurrence_id)
              | [&] { return account_string_field(o, "name", k.name); }
              | [&] { return account_wire_name_field(o, "role", group_kind_wire_name(k.role)); }
              | [&] { return account_wire_name_field(o, "paint_pass", paint_pass_wire_name(k.paint_pass)); }
              | [&] { return account_optional_number_array_field(o, "bounds_mil", k.bounds_mil); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, EndGroup>) {
          // account_paint_command sends EndGroup elsewhere, but the visitor is compiled for every
          // alternative, and without this branch EndGroup would reach the static_assert below.
          return account_string_field(o, "occurrence_id", k.occurrence_id);
        } else if constexpr (std::is_same_v<K, PushTransform>) {
          return account_number_array_field(o, "transform", k.transform);
        } else if constexpr (std::is_same_v<K, PushClip>) {
          return account_number_array_field(o, "rect_mil", k.rect_mil);
        } else if constexpr (std::is_same_v<K, PopTransform> || std::is_same_v<K, PopClip>) {
          // These kinds have no members of their own, so the object holds just its kind and
          // whatever the extensions step adds.
          return {};
        } else if constexpr (std::is_same_v<K, DrawLines>) {
          return account_member(o, "points_mil",
                                [&](CanonicalSizeCounter& c) { return account_number_array_list(c, k.points_mil); })
              | [&] { return account_stroke_field(o, k.stroke); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, DrawArc>) {
          return account_number_array_field(o, "center_mil", k.center_mil)
              | [&] { return account_number_field(o, "width_mil", k.width_mil); }
              | [&] { return account_number_field(o, "height_mil", k.height_mil); }
              | [&] { return account_number_field(o, "start_degree", k.start_degree); }
              | [&] { return account_number_field(o, "sweep_degree", k.sweep_degree); }
              | [&] { return account_stroke_field(o, k.stroke); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, DrawEllipse>) {
          return account_number_array_field(o, "center_mil", k.center_mil)
              | [&] { return account_number_field(o, "width_mil", k.width_mil); }
              | [&] { return account_number_field(o, "height_mil", k.height_mil); }
              | [&] { return account_paint_field(o, k.paint); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, DrawPolygons>) {
          return account_figures_field(o, k.figures_mil)
              | [&] { return account_filled_paint_field(o, k.paint); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, DrawRoundedRectangle>) {
          return account_number_array_field(o, "rect_mil", k.rect_mil)
              | [&] { return account_number_field(o, "radius_x_mil", k.radius_x_mil); }
              | [&] { return account_number_field(o, "radius_y_mil", k.radius_y_mil); }
              | [&] { return account_paint_field(o, k.paint); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else if constexpr (std::is_same_v<K, DrawText>) {
          return account_number_array_field(o, "anchor_mil", k.anchor_mil)
              | [&] { return account_string_field(o, "text", k.text); }
              | [&] { return account_font_field(o, k.font); }
              | [&] { return account_brush_field(o, k.brush); }
              | [&] { return account_source_field(o, k.source, sizes); };
        } else {
          // A new alternative in PaintCommandKind stops the build here until it gets a branch,
          // instead of being counted as an image.
          static_assert(std::is_same_v<K, DrawImage>);
          return account_number_array_field(o, "destination_mil", k.destination_mil)
              | [&] { return account_number_array_field(o, "source_pixel", k.source_pixel); }
              | [&] { return account_number_field(o, "opacity", k.opacity); }
              | [&] { return account_string_field(o, "resource_id", k.resource_id); }
              | [&] { return account_source_field(o, k.source, sizes); };
        }
      },
      kind);
}

// The kind's name is looked up by variant index, so kCommandKindNames must keep the order of the
// alternatives in PaintCommandKind; reordering one alone would count a name of the wrong length.
PaintValidationResult<> account_command_object(const PaintCommandKind& kind, const PaintExtensions& extensions,
                                               CanonicalSizeCounter& c, SourceSizes* sizes) {
  CanonicalObjectState o{c};
  return begin_json_object(o)
      | [&] { return over_byte_limit(c); }
      | [&] { return account_wire_name_field(o, "kind", kCommandKindNames[kind.index()]); }
      | [&] { return account_kind_members(o, kind, sizes); }
      | [&] { return account_extensions_field(o, extensions); }
      | [&] { return end_json_object(o); };
}

// Counts an array member whose items are each counted by `count_item`, which receives the item and
// the counter and must leave path and depth as it found them when it succeeds.
template <class Items, class CountItem>
PaintValidationResult<> account_list_field(CanonicalObjectState& s, std::string_view name, const Items& items,
                                           CountItem&& count_item) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) -> PaintValidationResult<> {
    if (auto r = enter_json_nesting(c); !r) return r;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) {
        if (auto r = c.add_bytes(1); !r) return r;
      }
      // With the list's name below it, this index gives paths such as /commands/3, and
      // accounting_failure takes the command index from those two leading segments.
      c.push(PathSegment::element(i));
      if (auto r = count_item(items[i], c); !r) return r;
      c.pop();
    }
    leave_json_nesting(c);
    return {};
  });
}

}  // namespace

// EndGroup takes the direct route, without the visitor; it has no source, so `sizes` is not
// touched for it.
PaintValidationResult<> account_paint_command(const PaintCommand& command, CanonicalSizeCounter& counter,
                                              SourceSizes* sizes) {
  if (const auto* end = std::get_if<EndGroup>(&command.kind)) {
    return account_end_group_command(*end, command.extensions, counter);
  }
  return account_command_object(command.kind, command.extensions, counter, sizes);
}

// Takes the group and extensions separately, so no PaintCommand has to be built. Its steps must
// match account_command_object in content and order, or the same command would count or fail
// differently. The index 1 is EndGroup's position in the variant; its kind member takes 7 + 11 =
// 18 bytes.
PaintValidationResult<> account_end_group_command(const EndGroup& group, const PaintExtensions& extensions,
                                                  CanonicalSizeCounter& c) {
  CanonicalObjectState o{c};
  return begin_json_object(o)
      | [&] { return over_byte_limit(c); }
      | [&] { return account_wire_name_field(o, "kind", kCommandKindNames[1]); }  // "end_group"
      | [&] { return account_string_field(o, "occurrence_id", group.occurrence_id); }
      | [&] { return account_extensions_field(o, extensions); }
      | [&] { return end_json_object(o); };
}

// The size fields count as their decimal digits, not as the amounts they state: an encoded_bytes
// of 2048 adds 4 bytes after its key. The image itself weighs in through data_base64, which is
// counted as text.
PaintValidationResult<> account_paint_resource(const PaintResource& r, CanonicalSizeCounter& c) {
  CanonicalObjectState o{c};
  return begin_json_object(o)
      | [&] { return account_string_field(o, "id", r.id); }
      | [&] { return account_string_field(o, "kind", "png"); }
      | [&] {
        return account_list_field(o, "uses", r.uses, [](PaintResourceUse use, CanonicalSizeCounter& uc) {
          // The false marks a string value rather than a key, since UTF-16 units are counted for
          // values.
          return account_json_string(uc, resource_use_wire_name(use), false);
        });
      }
      | [&] { return account_string_field(o, "media_type", "image/png"); }
      | [&] { return account_integer_field(o, "width_px", r.width_px); }
      | [&] { return account_integer_field(o, "height_px", r.height_px); }
      | [&] { return account_string_field(o, "encoded_sha256", r.encoded_sha256); }
      | [&] { return account_integer_field(o, "encoded_bytes", r.encoded_bytes); }
      | [&] { return account_integer_field(o, "decoded_rgba_bytes", r.decoded_rgba_bytes); }
      | [&] { return account_string_field(o, "data_base64", r.data_base64); }
      | [&] { return account_extensions_field(o, r.extensions); }
      | [&] { return end_json_object(o); };
}

// Despite its name, this counts the entire document object, including every command and resource
// in the lists it is given.
PaintValidationResult<> account_paint_header(const PaintIrDocument& d, CanonicalSizeCounter& c) {
  CanonicalObjectState o{c};
  return begin_json_object(o)
      | [&] { return over_byte_limit(c); }
      | [&] { return account_string_field(o, "schema", kPaintIrSchema); }
      | [&] { return account_wire_name_field(o, "source_kind", source_kind_wire_name(d.source_kind)); }
      | [&] { return account_wire_name_field(o, "profile", profile_wire_name(d.profile)); }
      | [&] { return account_string_field(o, "realization", kPaintIrRealization); }
      | [&] {
        return account_member(o, "coordinate_space", [](CanonicalSizeCounter& cc) -> PaintValidationResult<> {
          // The nested object needs its own state over the same counter; reusing the outer one
          // would put a comma before its first member and disturb the outer member count.
          CanonicalObjectState space{cc};
          if (auto r = begin_json_object(space); !r) return r;
          for (const CoordinateSpaceMember& m : kCoordinateSpace) {
            if (auto r = account_wire_name_field(space, m.name, m.value); !r) return r;
          }
          return end_json_object(space);
        });
      }
      | [&] { return account_optional_number_array_field(o, "viewport_mil", d.viewport_mil); }
      | [&] { return account_optional_number_array_field(o, "geometry_bounds_mil", d.geometry_bounds_mil); }
      | [&] {
        // No sizes are passed on, so each command's source is counted without a known measurement
        // from the caller.
        return account_list_field(o, "commands", d.commands, [](const PaintCommand& command, CanonicalSizeCounter& cc) {
          return account_paint_command(command, cc);
        });
      }
      | [&] {
        return account_list_field(o, "resources", d.resources,
                                  [](const PaintResource& resource, CanonicalSizeCounter& cc) {
                                    return account_paint_resource(resource, cc);
                                  });
      }
      | [&] { return account_extensions_field(o, d.extensions); }
      | [&] { return end_json_object(o); };
}

}  // namespace norvex::schematic::paint_validation
