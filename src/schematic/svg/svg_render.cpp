/*
 * Takes a drawing document through a chain of checks and, when they pass, hands it to
 * write_svg_document. Count limits come first, then header accounting, page rectangles, resource
 * identities, document validation, resource budgets and finally the image bytes, so costly
 * decoding waits until cheaper checks have passed. The first failure is returned, which makes the
 * order of steps part of what callers observe. Errors of the paint_validation calls pass through
 * from_validation to become SvgRenderError. The resource map built on the way holds views and
 * pointers into the document, which must therefore stay alive and unchanged until writing ends.
 */
#include "schematic/svg/svg_render.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "core/base64.hpp"
#include "core/image/checked_rgba8.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/sha256.hpp"
#include "core/overloaded.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/svg/encoding/svg_encoding.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/svg_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace pv = paint_validation;

namespace {

constexpr std::uint64_t kResourceLimit = 1024;
// A budget for the sum over a document's resources, 128 MiB or 33,554,432 pixels at four bytes
// each. It also serves as the ceiling for decoding a single PNG.
constexpr std::uint64_t kDecodedByteLimit = 134217728;  // 0x8000000
constexpr std::uint64_t kEncodedByteLimit = 33554432;   // 0x2000000
// This is 2^53, below which a double holds each whole number exactly. The comparison uses >=, so
// 2^53 itself is refused.
constexpr std::uint64_t kSafeIntegerBound = 9007199254740992;

// Viewport, resource and limit errors lose their details here. Point, geometry, color and
// structure errors keep just the command number; without one they become InvalidDocument, which
// preserves the code, path and reason.
SvgRenderError from_validation(pv::PaintValidationError error) {
  using C = pv::PaintValidationClass;
  // Moves the path out of `error`, so it may run at most once per call. Each branch below returns
  // straight after using it.
  const auto document = [&] {
    return SvgRenderError{SvgRenderError::InvalidDocument{error.command_index, error.code, std::move(error.path),
                                                          error.reason}};
  };
  switch (error.error_class) {
    case C::Viewport: return {SvgRenderError::InvalidViewport{}};
    case C::Point:
      return error.command_index ? SvgRenderError{SvgRenderError::InvalidPoint{*error.command_index}} : document();
    case C::Geometry:
      return error.command_index ? SvgRenderError{SvgRenderError::InvalidGeometry{*error.command_index}} : document();
    case C::Color:
      return error.command_index ? SvgRenderError{SvgRenderError::InvalidColor{*error.command_index}} : document();
    case C::Resource: return {SvgRenderError::InvalidResource{}};
    case C::Structure:
      return error.command_index ? SvgRenderError{SvgRenderError::InvalidStructure{*error.command_index}} : document();
    case C::Limit: return {SvgRenderError::AllocationLimit{}};
    case C::Document: return document();
  }
  // A class value that no case names ends here, instead of running off the end of a function that
  // must return a value.
  return document();
}

// Drops the value of a success, so a caller that still needs it, as with the geometry bounds
// below, keeps the original result.
template <class T>
SvgRenderResult<void> converted(const pv::PaintValidationResult<T>& result) {
  if (!result) return std::unexpected(from_validation(result.error()));
  return {};
}

// Empty text passes, so callers test the length as well.
bool is_lower_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The length is 7 characters for "sha256:" plus 64 hex digits.
bool is_resource_id(std::string_view id) {
  return id.size() == 71 && id.substr(0, 7) == "sha256:" && is_lower_hex(id.substr(7));
}

// Padded Base64 spends four characters on each started group of three bytes: 10 bytes make 3 full
// groups and a partial one, so 16 characters. Callers refuse negative counts first, since the cast
// would turn them into huge ones.
std::uint64_t base64_length(std::int64_t encoded_bytes) {
  const auto n = static_cast<std::uint64_t>(encoded_bytes);
  return (n / 3 + (n % 3 != 0 ? 1 : 0)) * 4;
}

std::unexpected<SvgRenderError> invalid_resource() { return svg_failure(SvgRenderError::InvalidResource{}); }

// Identities before the document validation: well-formed and unique ids, digests, safe
// integers and pixel sizes.
SvgRenderResult<void> check_resources(const paint_ir::PaintIrDocument& document) {
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < document.resources.size(); ++i) {
    const paint_ir::PaintResource& r = document.resources[i];
    const std::string path = fmt::format("/resources/{}", i);
    if (!is_resource_id(r.id) || r.encoded_sha256.size() != 64 || !is_lower_hex(r.encoded_sha256)) {
      return invalid_resource();
    }
    for (const auto& [value, member] : {std::pair{r.encoded_bytes, "/encoded_bytes"},
                                        std::pair{r.decoded_rgba_bytes, "/decoded_rgba_bytes"}}) {
      // The cast turns a negative number into a huge one, -1 becoming 2^64 - 1, so one comparison
      // refuses both negative and too large values.
      if (static_cast<std::uint64_t>(value) >= kSafeIntegerBound) {
        return svg_failure(SvgRenderError::InvalidDocument{std::nullopt, pv::kCodeInvariant, path + member,
                                                           "integer is outside the safe Nat range"});
      }
    }
    if (!ids.insert(r.id).second) return invalid_resource();
    if (!core::checked_rgba8_byte_len(static_cast<std::uint64_t>(r.width_px), static_cast<std::uint64_t>(r.height_px))) {
      return invalid_resource();
    }
  }
  return {};
}

// Works from declared sizes and text lengths without decoding anything. The map's keys view the id
// strings and its values point at elements of document.resources, so that vector must not be
// altered while the map is in use.
SvgRenderResult<SvgResourceMap> check_resource_bytes(const paint_ir::PaintIrDocument& document) {
  SvgResourceMap map;
  std::uint64_t decoded_total = 0;
  std::uint64_t encoded_total = 0;
  for (const paint_ir::PaintResource& r : document.resources) {
    if (map.contains(r.id)) return invalid_resource();
    const auto length =
        core::checked_rgba8_byte_len(static_cast<std::uint64_t>(r.width_px), static_cast<std::uint64_t>(r.height_px));
    // The declared size must equal the one computed from the pixels: a 4 by 2 image has to state
    // 32 bytes.
    if (!length || r.decoded_rgba_bytes < 0 || static_cast<std::uint64_t>(r.decoded_rgba_bytes) != *length ||
        r.encoded_bytes < 0) {
      return invalid_resource();
    }
    // Tested before adding, because a wrapped sum would slip under the budget. The encoded sum
    // needs no such test: it starts each round at 32 MiB or less and gains a nonnegative signed
    // 64-bit number, which cannot wrap 64 unsigned bits.
    if (decoded_total > UINT64_MAX - *length) return invalid_resource();
    decoded_total += *length;
    encoded_total += static_cast<std::uint64_t>(r.encoded_bytes);
    if (decoded_total > kDecodedByteLimit || encoded_total > kEncodedByteLimit) return invalid_resource();
    map.emplace(r.id, &r);
  }
  for (const paint_ir::PaintResource& r : document.resources) {
    if (r.encoded_bytes < 0 || r.data_base64.size() != base64_length(r.encoded_bytes)) return invalid_resource();
  }
  return map;
}

// Resource ids and the uses the commands make of them: image 1, pattern source 2, pattern
// export 4.
std::map<std::string_view, unsigned> referenced_uses(const paint_ir::PaintIrDocument& document) {
  // Indexing starts an unseen id at 0, so a resource both drawn as an image and used as a pattern
  // source ends at 1 | 2 = 3. The keys view strings inside the commands.
  std::map<std::string_view, unsigned> uses;
  const auto brush_uses = [&](const paint_ir::Brush& brush) {
    if (const auto* pattern = std::get_if<paint_ir::RareBrush<paint_ir::PatternBrush>>(&brush)) {
      uses[(*pattern)->source_resource_id] |= 2;
      uses[(*pattern)->export_resource_id] |= 4;
    }
  };
  // Serves two different paint variants. The branch must be chosen at compile time, because get_if
  // does not compile for a type the variant lacks. Paint without a fill adds no use.
  const auto paint_uses = [&](const auto& paint) {
    using Paint = std::decay_t<decltype(paint)>;
    if constexpr (std::is_same_v<Paint, paint_ir::Paint>) {
      if (const auto* fill = std::get_if<paint_ir::FillPaint>(&paint)) brush_uses(fill->brush);
    } else {
      if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&paint)) brush_uses(fill->brush);
    }
  };
  for (const paint_ir::PaintCommand& command : document.commands) {
    // The last, generic lambda silently takes the remaining command kinds. A new kind that carries
    // a brush or an image needs its own line here, or its resource would be refused as
    // unreferenced.
    std::visit(core::Overloaded{
                   [&](const paint_ir::DrawImage& c) { uses[c.resource_id] |= 1; },
                   [&](const paint_ir::DrawEllipse& c) { paint_uses(c.paint); },
                   [&](const paint_ir::DrawPolygons& c) { paint_uses(c.paint); },
                   [&](const paint_ir::DrawRoundedRectangle& c) { paint_uses(c.paint); },
                   [&](const paint_ir::DrawText& c) { brush_uses(c.brush); },
                   [](const auto&) {},
               },
               command.kind);
  }
  return uses;
}

// Compares what each resource declares with what the commands use, then verifies its bytes from
// cheap to costly. The two option callbacks can end the work for a resource early: made_resource
// before Base64 decoding, known_encoding after the digest and header checks but before pixel
// decoding.
SvgRenderResult<void> check_resource_contents(const paint_ir::PaintIrDocument& document, const SvgRenderOptions& options) {
  const auto uses = referenced_uses(document);
  std::string_view previous;
  for (std::size_t i = 0; i < document.resources.size(); ++i) {
    const paint_ir::PaintResource& r = document.resources[i];
    // Ids must rise strictly, which also rules out duplicates. The first has no predecessor and
    // need only be non-empty.
    if (i == 0 ? r.id.empty() : !(previous < std::string_view(r.id))) return invalid_resource();
    previous = r.id;
    if (r.uses.empty()) return invalid_resource();
    unsigned bits = 0;
    for (std::size_t k = 0; k < r.uses.size(); ++k) {
      if (k > 0 && !(r.uses[k - 1] < r.uses[k])) return invalid_resource();
      // The enumerator's number is the shift, so image, pattern source and pattern export must be
      // numbered 0, 1 and 2 to match the bits of referenced_uses.
      bits |= 1u << static_cast<unsigned>(r.uses[k]);
    }
    const auto found = uses.find(r.id);
    // Equality is required: a declared use that no command makes is refused just like an
    // undeclared one.
    if (found == uses.end() || found->second != bits) return invalid_resource();
    if (r.encoded_bytes < 0) return invalid_resource();
    const auto encoded = static_cast<std::uint64_t>(r.encoded_bytes);
    if (encoded > kEncodedByteLimit || base64_length(r.encoded_bytes) < r.data_base64.size()) return invalid_resource();
    if (r.width_px < 0 || r.height_px < 0 || r.width_px > UINT32_MAX || r.height_px > UINT32_MAX) {
      return invalid_resource();
    }
    if (encoded <= 32) return invalid_resource();
    // Every fault below is the same refusal, so a resource the caller made itself, which has none
    // of them, is not decoded to look for them.
    if (options.made_resource && options.made_resource(r)) continue;
    const auto bytes = core::decode_base64_canonical(r.data_base64);
    if (!bytes || bytes->size() != encoded || core::sha256_hex(*bytes) != r.encoded_sha256) return invalid_resource();
    // The header gives pixel format and size without decompressing the image, so a mismatch is
    // refused before that cost.
    const auto header = core::read_png_header(*bytes);
    if (!header || !core::is_plain_rgba8(*header) || header->width != static_cast<std::uint64_t>(r.width_px) ||
        header->height != static_cast<std::uint64_t>(r.height_px)) {
      return invalid_resource();
    }
    // The bytes are the ones of that digest (checked above), so an encoding the caller made
    // itself from these pixels names them already.
    if (options.known_encoding && options.known_encoding(r.id, r.encoded_sha256)) continue;
    // The budget pass has already held the decoded bytes of all resources to their limit.
    const auto image = core::decode_png_rgba8(*bytes, kDecodedByteLimit);
    // The id is the digest of the pixels and their size, whereas encoded_sha256 covers the PNG
    // file. Two encodings of one picture thus share an id but differ in the file digest.
    if (!image || image->width != header->width || image->height != header->height ||
        core::rgba8_pixel_digest(image->width, image->height, image->pixels) != r.id) {
      return invalid_resource();
    }
  }
  // The loop above showed that each resource is used; this shows the reverse, that each id used by
  // a command has a resource.
  std::set<std::string_view> ids;
  for (const auto& r : document.resources) ids.insert(r.id);
  for (const auto& [id, bits] : uses) {
    if (!ids.contains(id)) return invalid_resource();
  }
  return {};
}

}  // namespace

SvgRenderResult<std::string> render_paint_ir_svg(const paint_ir::PaintIrDocument& document, SvgRenderOptions options,
                                                 std::uint64_t output_limit) {
  if (document.commands.size() > pv::kCommandLimit) return allocation_limit();
  if (document.resources.size() > kResourceLimit) return allocation_limit();
  // built_by_sink skips the accounting here and the document validation below, while the rectangle
  // and resource checks still run.
  if (!options.built_by_sink) {
    pv::CanonicalSizeCounter counter;
    if (auto ok = converted(pv::account_paint_header(document, counter)); !ok) return platform::forward_error(ok);
  }
  if (document.viewport_mil) {
    const auto rect = pv::check_rect_mil(*document.viewport_mil, "/viewport_mil");
    // Equality is refused, so {5, 0, 5, 10}, with no width, is an invalid viewport. A missing
    // viewport passes this step.
    if (!rect || !((*rect)[0] < (*rect)[2]) || !((*rect)[1] < (*rect)[3])) {
      return svg_failure(SvgRenderError::InvalidViewport{});
    }
  }
  if (document.geometry_bounds_mil) {
    const auto rect = pv::check_rect_mil(*document.geometry_bounds_mil, "/geometry_bounds_mil");
    if (auto ok = converted(rect); !ok) return platform::forward_error(ok);
    // Unlike the viewport, bounds may be flat: a lone horizontal line gives {0, 50, 100, 50}.
    if (!((*rect)[0] <= (*rect)[2]) || !((*rect)[1] <= (*rect)[3])) {
      return svg_failure(SvgRenderError::InvalidDocument{std::nullopt, pv::kCodeInvariant, "/geometry_bounds_mil",
                                                         "rectangle ordering is invalid"});
    }
  }
  if (auto checked = check_resources(document); !checked) return platform::forward_error(checked);
  if (!options.built_by_sink) {
    if (auto ok = converted(pv::validate_paint_ir_document(document, pv::PaintResourceIndex(document.resources)));
        !ok) {
      return platform::forward_error(ok);
    }
  }
  auto resources = check_resource_bytes(document);
  if (!resources) return platform::forward_error(resources);
  if (auto checked = check_resource_contents(document, options); !checked) return platform::forward_error(checked);
  // The caller's limit can lower the ceiling but not raise it.
  return write_svg_document(document, std::move(options), std::move(*resources),
                            std::min<std::uint64_t>(output_limit, kSvgOutputCeiling));
}

}  // namespace norvex::schematic::svg
