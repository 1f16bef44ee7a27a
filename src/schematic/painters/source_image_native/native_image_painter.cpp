/*
 * Paints one Image record as a draw_image command, with a rounded rectangle command after it when
 * the record has a border. The picture's bytes come from the record or from a linked file, and
 * their format picks a road that decides how the size is found, how the destination is mapped and
 * how the pixels become a registered resource. Size, geometry and the cost of both commands are
 * settled before anything is registered or pushed, so a picture over the sink's budget is turned
 * away before its pixels are decoded.
 */
#include "schematic/painters/source_image_native/native_image_painter.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "sch/primitives/image_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/storage/image_payload.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/painters/source_image_native/emf_playback.hpp"
#include "schematic/painters/source_image_native/native_image_geometry.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using Error = SourceRenderError;

// Refuses the appearance of this slot's picture. The variant matters: the SVG road below passes it
// on unchanged for a linked picture but replaces other errors.
std::unexpected<Error> image_refusal(Slot slot, std::string_view reason) {
  return std::unexpected(Error{Error::UnsupportedAppearance{slot, reason}});
}

constexpr std::string_view kEmfPlayback = "unqualified_native_emf_playback";
constexpr std::string_view kErrorText = "unqualified_native_image_error_text";
constexpr std::string_view kLinkedLoader = "unqualified_linked_image_loader";

enum class Road : std::uint8_t { Metafile, Svg, Bitmap, Other };

// A metafile counts as one only behind a BMP preview; a bare one falls through to Other and is
// refused. The other formats are judged by the image format alone.
Road road_of(const sch::DecodedImagePayload& split) {
  using F = sch::ImageFormat;
  const auto native = split.image_format;
  if (native == F::Emf && split.payload_format == F::Bmp) return Road::Metafile;
  if (native == F::Svg) return Road::Svg;
  if (native == F::Bmp || native == F::Png || native == F::Jpeg || native == F::Gif) return Road::Bitmap;
  return Road::Other;
}

// The difference wraps to 32 bits, and its lowest value has no positive counterpart, so its
// magnitude cannot be used for scaling. With a at -2147483648 and b at 0 the answer is false.
bool extent_representable(std::int64_t a, std::int64_t b) {
  return wrapping_sub_i32(a, b) != std::numeric_limits<std::int32_t>::min();
}

}  // namespace

// On success the optional holds the reason reported by metafile playback, if there is one; the
// picture has been painted even then. For SVG and bitmap pictures it stays empty.
SourceRenderResult<std::optional<std::string_view>> paint_native_image(Slot slot, const SourceView& view,
                                                                        FontRegistry& fonts,
                                                                        ImageResourceRegistry& registry,
                                                                        std::uint32_t border_color,
                                                                        bool emf_playback_allowed, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  // The slot is checked against the view before the document is asked. A slot out of range, a
  // missing record and a record of another kind all end in the same error.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const sch::ImageRecord* image = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::Image>();
  if (image == nullptr) return std::unexpected(Error{Error::InvalidSource{"image source family differs"}});
  const bool linked = !image->embed_image.value;
  // Both tests are needed: the pointer may be null, and the reader it points to may be empty.
  const bool readable = view.linked_images != nullptr && *view.linked_images;
  if (linked && !readable) return image_refusal(slot, kLinkedLoader);
  // -0.0 compares equal to 0.0 and passes; not a number does not.
  if (!(image->rotation_angle == 0.0)) return image_refusal(slot, "unqualified_native_image_rotation");
  if (!view.frame.flip_y) return image_refusal(slot, "unsupported_native_font_frame");
  // A linked picture is the file it names, read whole; whatever keeps it from becoming a
  // resource (the file refused or missing, its bytes no picture, the page's budgets) refuses the
  // picture alone, as the reader's refusal does.
  std::optional<std::string> linked_file;
  if (linked) {
    linked_file = (*view.linked_images)(image->file_name.value.view());
    if (!linked_file) return image_refusal(slot, kLinkedLoader);
  } else if (image->payload == nullptr) {
    return image_refusal(slot, kErrorText);
  }
  // This is a view into linked_file or the record's payload, so linked_file is declared outside
  // the branch and must stay unchanged while the view is in use.
  const std::string_view payload = linked ? std::string_view(*linked_file) : std::string_view(*image->payload);
  auto split = sch::decode_embedded_image_payload(payload);
  if (!split) {
    // A file that cannot be split gets the linked refusal, while bad embedded bytes are reported
    // as an invalid resource with the split's message.
    if (linked) return image_refusal(slot, kLinkedLoader);
    return std::unexpected(image_payload_failure(split.error().message()));
  }

  const Road road = road_of(*split);
  PixelSize size;
  std::string_view emf;
  switch (road) {
    case Road::Metafile: {
      // Framing and extent are checked ahead of the playback permission, so a broken metafile
      // reports its own error even where playback is not allowed.
      if (auto framed = check_emf_framing(split->image); !framed) return platform::forward_error(framed);
      if (image->keep_aspect.value &&
          (!extent_representable(native_coordinate(image->corner.x, image->corner.x_frac),
                                 native_coordinate(image->graphical.location.x)) ||
           !extent_representable(native_coordinate(image->corner.y, image->corner.y_frac),
                                 native_coordinate(image->graphical.location.y)))) {
        return std::unexpected(Error{Error::InvalidGeometry{"native image aspect extent overflow"}});
      }
      // A page's drawing road never plays a metafile; only a caller that allows it gets here.
      if (!emf_playback_allowed) return image_refusal(slot, kEmfPlayback);
      // Takes the whole payload, not the split image, because the preview's header is checked too.
      auto admitted = admit_emf_with_preview(slot, payload);
      if (!admitted) return platform::forward_error(admitted);
      emf = *admitted;
      auto declared = read_emf_header_field(emf, 48);
      if (!declared) return platform::forward_error(declared);
      // Offset 48 holds the metafile's declared byte count, which must match the carried bytes
      // exactly. A turned metafile is refused here as well, since only orientation 0 is played.
      if (*declared != emf.size() || image->orientation.value != 0) return image_refusal(slot, kEmfPlayback);
      auto admitted_size = native_emf_size(slot, emf);
      if (!admitted_size) return platform::forward_error(admitted_size);
      size = *admitted_size;
      break;
    }
    case Road::Svg: {
      auto svg = native_svg_size(slot, *split);
      // An unsupported appearance keeps its own reason for a linked file; another failure, such as
      // active content, becomes the linked refusal.
      if (!svg && linked && !std::holds_alternative<Error::UnsupportedAppearance>(svg.error().kind)) {
        return image_refusal(slot, kLinkedLoader);
      }
      if (!svg) return platform::forward_error(svg);
      size = *svg;
      break;
    }
    case Road::Bitmap: {
      const auto probed = sch::sniff_image_format(split->image);
      // A picture whose size cannot be read, or with a zero side, is refused before placement uses
      // its aspect.
      if (!probed || probed->first == 0 || probed->second == 0) return image_refusal(slot, kErrorText);
      size = PixelSize{probed->first, probed->second};
      break;
    }
    case Road::Other: return image_refusal(slot, "unqualified_native_nonbitmap_image");
  }

  auto placement = image_placement_frame(slot, *image, size);
  if (!placement) return platform::forward_error(placement);
  SourceRenderResult<DestinationRect> destination;
  if (road == Road::Svg || road == Road::Metafile) {
    // The font itself is not used here; only a failure to realize it matters, and it stops the
    // picture. Bitmaps skip this step.
    if (auto font = fonts.realize_font(slot, 0); !font) return platform::forward_error(font);
    destination = native_vector_destination(slot, view.frame, *placement);
  } else {
    destination = native_bitmap_destination(slot, view.frame, *placement);
  }
  if (!destination) return platform::forward_error(destination);

  std::optional<ImageBorder> border;
  if (image->is_solid.value) {
    auto made = native_image_border(slot, view.frame, *placement, border_color, image->line_width.value);
    if (!made) return platform::forward_error(made);
    border = std::move(*made);
  }

  const auto& source = sink.current_group_source();
  // The resource does not exist yet, so its id is charged at the fixed length. The id check after
  // registration keeps this figure true.
  auto image_cost = draw_image_cost(PaintCost{0, 0, kImageResourceIdLength, 0}, source, {});
  if (!image_cost) return platform::forward_error(image_cost);
  PaintCost border_cost;
  if (border) {
    // The cost is taken while the border still owns its stroke, which is moved into the command at
    // the end.
    auto style = paint_cost(paint_ir::Paint{paint_ir::StrokePaint{border->stroke}});
    if (!style) return platform::forward_error(style);
    auto cost = draw_rounded_rectangle_cost(*style, source, {});
    if (!cost) return platform::forward_error(cost);
    border_cost = *cost;
  }
  auto total = add_paint_cost(*image_cost, border_cost);
  if (!total) return platform::forward_error(total);
  // Picture and border are checked as one sum, so a picture that fits only without its border is
  // not pushed alone.
  if (auto fits = sink.check_cost_with_bounds(*total); !fits) return platform::forward_error(fits);
  // With 4,095 occurrences counted the picture still goes through; with 4,096 it is refused.
  if (sink.totals().image_occurrences >= 4096) return std::unexpected(Error{Error::Limit{"image_occurrence_limit"}});

  std::optional<std::string_view> reason;
  ImageResult<ImageResourceRef> resource;
  if (road == Road::Metafile) {
    if (emf.size() > kImageEncodedByteLimit) {
      return std::unexpected(Error{Error::Limit{"source image exceeds Paint IR encoded resource limit"}});
    }
    // The budget is checked before the raster is made, so an oversized one fails without being
    // drawn. What remains is passed on to the rasterizer as its limit.
    auto remaining = precheck_rgba8_image(registry.resource_count(), registry.decoded_total(), size.width, size.height);
    if (!remaining) return std::unexpected(image_failure_error(std::move(remaining.error())));
    auto raster = rasterize_emf(slot, emf, size.width, size.height, *remaining, emf_playback_allowed);
    if (!raster) return platform::forward_error(raster);
    reason = raster->reason;
    resource = registry.register_rgba8_image(size.width, size.height, std::move(raster->pixels));
  } else {
    // Linked bytes live only as long as this call and go in as a view; embedded ones go in as the
    // record's own payload pointer.
    resource = linked ? registry.decode_embedded_image(payload) : registry.decode_embedded_image(image->payload);
  }
  if (!resource) {
    if (linked) return image_refusal(slot, kLinkedLoader);
    return std::unexpected(image_failure_error(std::move(resource.error())));
  }
  // Placement was computed from the size found earlier, so the registry must report the same
  // source size. The comparison leaves out the resource's own width and height, which may be
  // smaller after reduction.
  if (resource->source_width != size.width || resource->source_height != size.height ||
      resource->id.size() != kImageResourceIdLength) {
    return std::unexpected(
        Error{Error::ResourceBackend{"normalized image identity/dimensions differ from admitted native source"}});
  }

  // A picture reduced to fit the page keeps its place: only its pixels are fewer.
  paint_ir::DrawImage draw{{destination->x_min, destination->y_min, destination->x_max, destination->y_max},
                           {0, 0, static_cast<double>(resource->width), static_cast<double>(resource->height)},
                           1.0,
                           std::string(resource->id),
                           source};
  if (auto pushed = sink.push_drawing_command(paint_ir::PaintCommand{std::move(draw), {}}, *image_cost); !pushed) {
    return platform::forward_error(pushed);
  }
  // The border follows the picture in command order. The group source is read from the sink again,
  // after the first push.
  if (border) {
    paint_ir::DrawRoundedRectangle rect{{border->rect.min_x, border->rect.min_y, border->rect.max_x, border->rect.max_y},
                                        border->rect.radius_x,
                                        border->rect.radius_y,
                                        paint_ir::Paint{paint_ir::StrokePaint{std::move(border->stroke)}},
                                        sink.current_group_source()};
    if (auto pushed = sink.push_drawing_command(paint_ir::PaintCommand{std::move(rect), {}}, border_cost); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return reason;
}

// With playback disallowed a metafile ends in a refusal, so a successful result never carries a
// playback reason and dropping the optional loses nothing.
SourceRenderResult<void> paint_native_image_without_emf(Slot slot, const SourceView& view, FontRegistry& fonts,
                                                        ImageResourceRegistry& registry, std::uint32_t border_color,
                                                        PaintSink& sink) {
  auto painted = paint_native_image(slot, view, fonts, registry, border_color, false, sink);
  if (!painted) return platform::forward_error(painted);
  return {};
}

}  // namespace norvex::schematic
