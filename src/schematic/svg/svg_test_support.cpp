/*
 * Builds small paint documents for tests and checks the SVG text made from such documents, first
 * as XML and then in a headless Chromium. The builder keeps a stack of open groups and a stack of
 * transforms, so calls must nest: begin before draw and end, transform before pop_transform, and
 * finish after the last end. Bounds flow upward, from a drawn command to its group, then to the
 * parent group and at last to the document. The browser check puts a batch of pages into one
 * frames page, starts the browser once, and cuts the single screenshot back into one picture per
 * page. Problems are gathered as text, and an empty text means none were found.
 */
#include "schematic/svg/svg_test_support.hpp"

#include <png.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "core/base64.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/sha256.hpp"
#include "schematic/document/paint_validation/document/geometry_bounds.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"

namespace norvex::schematic::svg::testing {

using namespace paint_ir;
namespace pv = paint_validation;

SvgDocumentBuilder::SvgDocumentBuilder(PaintSourceKind kind, NumberList viewport) {
  document_.source_kind = kind;
  document_.viewport_mil = std::move(viewport);
}

// Ids follow the nesting: a group opened with nothing open is "group:0", and a child adds its
// index within its parent. The second child of the first child of the root is therefore
// "group:0.0.1".
SvgDocumentBuilder& SvgDocumentBuilder::begin(PaintGroupKind role, SharedPaintSource source) {
  std::string occurrence = "group:0";
  if (!open_.empty()) {
    const auto& parent = std::get<BeginGroup>(document_.commands[open_.back().command].kind);
    occurrence = parent.occurrence_id + "." + std::to_string(open_.back().children++);
  }
  const PaintPass pass = role == PaintGroupKind::Background        ? PaintPass::Background
                         : role == PaintGroupKind::TransparentBack ? PaintPass::TransparentBack
                                                                   : PaintPass::Ordinary;
  std::string name = "root";
  if (role != PaintGroupKind::Root) {
    // The name reads role, pass, record kind and source role, joined by slashes. Without a source
    // the last two parts are both "none".
    name = std::string(group_kind_wire_name(role)) + "/" + std::string(paint_pass_wire_name(pass)) + "/" +
           (source ? std::string(record_kind_wire_name(source->record_kind)) : "none") + "/" +
           (source ? std::string(group_role_wire_name(source->role)) : "none");
  }
  Open entry;
  // The group is remembered by its index in the command list, because later push_backs can
  // reallocate the list and would leave a pointer or reference dangling.
  entry.command = document_.commands.size();
  const bool own = role == PaintGroupKind::Source || role == PaintGroupKind::DerivedSource ||
                   role == PaintGroupKind::Synthetic;
  // These three roles set the boundary to their own source, even when that is empty; other groups
  // inherit the boundary of the group around them. The source is copied here before the next
  // statement moves it away.
  entry.boundary = own ? source : (open_.empty() ? std::nullopt : open_.back().boundary);
  document_.commands.push_back({BeginGroup{occurrence, name, role, pass, std::nullopt, std::move(source)}, {}});
  open_.push_back(std::move(entry));
  return *this;
}

// Needs an open group, as the stack is read without a check. The bounds are known only now, so
// they are written back into the BeginGroup command stored earlier; a group that drew nothing
// keeps the value begin gave it.
SvgDocumentBuilder& SvgDocumentBuilder::end() {
  Open entry = std::move(open_.back());
  open_.pop_back();
  auto& group = std::get<BeginGroup>(document_.commands[entry.command].kind);
  if (!entry.bounds.empty) group.bounds_mil = NumberList(entry.bounds.box.begin(), entry.bounds.box.end());
  document_.commands.push_back({EndGroup{group.occurrence_id}, {}});
  if (open_.empty()) {
    // The outermost group has no parent to pass its bounds to, so they become the scene bounds
    // that finish reads.
    scene_ = entry.bounds;
  } else {
    open_.back().bounds.unite(entry.bounds);
  }
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::transform(NumberList matrix) {
  transforms_.push_back(transform_);
  // The running transform is what draw measures with, so it must change together with the emitted
  // command. The old value is saved first for pop_transform, and the matrix is composed before it
  // is moved into the command. The matrix must be one that composes, since the result is
  // dereferenced unchecked.
  transform_ = *pv::compose_paint_transform(matrix, transform_);
  document_.commands.push_back({PushTransform{std::move(matrix)}, {}});
  return *this;
}

// Restores the saved transform instead of inverting the matrix, so no rounding error builds up. It
// needs a matching earlier transform call.
SvgDocumentBuilder& SvgDocumentBuilder::pop_transform() {
  transform_ = transforms_.back();
  transforms_.pop_back();
  document_.commands.push_back({PopTransform{}, {}});
  return *this;
}

// A clip is only recorded. It does not narrow the bounds, which draw computes from the command and
// the running transform alone.
SvgDocumentBuilder& SvgDocumentBuilder::clip(NumberList rect) {
  document_.commands.push_back({PushClip{std::move(rect)}, {}});
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::pop_clip() {
  document_.commands.push_back({PopClip{}, {}});
  return *this;
}

// Needs an open group, which supplies the source and receives the bounds.
SvgDocumentBuilder& SvgDocumentBuilder::draw(PaintCommandKind kind) {
  PaintCommand command{std::move(kind), {}};
  std::visit(
      [&](auto& k) {
        // Decided at compile time for each command kind: those with a source member get the
        // current boundary, overwriting whatever the caller set, and the rest pass unchanged.
        // BeginGroup is left out because its source belongs to the group itself.
        if constexpr (requires { k.source; }) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(k)>, BeginGroup>) k.source = open_.back().boundary;
        }
      },
      command.kind);
  // A command without bounds leaves the group's extent as it was.
  if (auto bounds = pv::paint_command_bounds(command, transform_)) open_.back().bounds.unite(*bounds);
  document_.commands.push_back(std::move(command));
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::resource(PaintResource resource) {
  document_.resources.push_back(std::move(resource));
  return *this;
}

// Moves the document out, so the builder is spent afterwards. Groups still open have not yet added
// their bounds to the scene.
PaintIrDocument SvgDocumentBuilder::finish() {
  if (!scene_.empty) document_.geometry_bounds_mil = NumberList(scene_.box.begin(), scene_.box.end());
  return std::move(document_);
}

Stroke test_stroke(std::string colour, double width) {
  Stroke stroke;
  stroke.color = std::move(colour);
  stroke.device_pixels_per_mil = pv::kStrokeScale;
  // The widths the document check accepts: float32 projections at the stroke scale.
  stroke.transformed_width_mil = static_cast<double>(static_cast<float>(width * pv::kStrokeScale)) / pv::kStrokeScale;
  // Kept equal to the transformed width, rounding included. The rounding is visible: a product of
  // 0.1 becomes about 0.1000000015 as a float before it is divided back.
  stroke.realized_width_mil = stroke.transformed_width_mil;
  stroke.miter_limit = 1000;
  stroke.line_join = LineJoin::Round;
  stroke.start_cap = stroke.end_cap = stroke.dash_cap = LineCap::Round;
  stroke.antialias = true;
  return stroke;
}

Stroke dashed_stroke(Stroke stroke, std::vector<double> values) {
  stroke.dash_values = std::move(values);
  stroke.dash_style = DashStyle::Custom;
  return stroke;
}

Brush solid(std::string colour) { return SolidBrush{std::move(colour), {}}; }

PaintSource source_of(PaintSourceLocator locator, PaintRecordKind kind, std::optional<std::string> unique_id) {
  PaintSource source;
  source.locator = std::move(locator);
  // The key is derived from the locator already stored in the source, since the parameter has been
  // moved from. The locator must be one that yields a key.
  source.source_key = *pv::locator_source_key(source.locator);
  source.record_kind = kind;
  source.unique_id = std::move(unique_id);
  return source;
}

// The same id goes into the locator and into the source's own unique_id, so the two agree.
PaintSource wire_source(std::string unique_id) {
  return source_of(PersistedUidLocator{std::nullopt, PaintRecordKind::Wire, unique_id}, PaintRecordKind::Wire,
                   unique_id);
}

// The id is a digest of the size and raw pixels, while encoded_sha256 and encoded_bytes describe
// the PNG file before base64. Encoding the same pixels differently would change the latter two but
// not the id. The encoding must succeed, as its result is dereferenced.
PaintResource png_resource(std::uint32_t width, std::uint32_t height, const std::string& pixels,
                           std::vector<PaintResourceUse> uses) {
  const std::string file = *core::encode_png_rgba8(width, height, pixels, 1 << 26);
  PaintResource r;
  r.id = core::rgba8_pixel_digest(width, height, pixels);
  r.uses = std::move(uses);
  r.width_px = width;
  r.height_px = height;
  r.encoded_sha256 = core::sha256_hex(file);
  r.encoded_bytes = static_cast<std::int64_t>(file.size());
  r.decoded_rgba_bytes = static_cast<std::int64_t>(pixels.size());
  r.data_base64 = core::encode_base64(file);
  return r;
}

namespace {

// Walks the tree depth first, gathering ids and references in one pass. References are not
// resolved here because one may point to an id that comes later in the document.
void collect(const pugi::xml_node& node, std::set<std::string>& ids, std::vector<std::string>& references,
             std::string& problems) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    const std::string name = a.name();
    const std::string value = a.value();
    if (name == "id" && !ids.insert(value).second) problems += "duplicate id " + value + "; ";
    // Only references within the document count; an href that does not start with '#', such as a
    // data URL, is passed over.
    if ((name == "href" || name == "xlink:href") && !value.empty() && value[0] == '#') references.push_back(value.substr(1));
    for (std::size_t at = value.find("url(#"); at != std::string::npos; at = value.find("url(#", at + 1)) {
      const std::size_t close = value.find(')', at);
      // For "url(#clip1)" found at 0, the bracket is at 10, so 5 characters from position 5 give
      // "clip1". If the bracket is missing, the rest of the value is taken as the id.
      references.push_back(value.substr(at + 5, close - at - 5));
    }
  }
  for (const pugi::xml_node& child : node.children()) collect(child, ids, references, problems);
}

// A file that is missing or cannot be opened gives an empty string, which the caller reports as a
// missing screenshot.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<std::string> find_browser() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (::access(candidate, X_OK) == 0) return std::string(candidate);
  }
  return std::nullopt;
}

std::string quote(const std::string& text) {
  std::string out = "'";
  // Inside single quotes the shell takes everything literally except the quote itself, so each one
  // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The status is -1 when the pipe cannot be opened and otherwise the wait status from pclose, not a
// plain exit code. Callers should only compare it with zero.
std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = ::pclose(pipe);
  return out;
}

}  // namespace

// Returns an empty string when nothing is wrong. Malformed XML ends the check at once with the
// parser's message and offset; otherwise duplicate ids come first, then references that match no
// id, one entry for each use.
std::string svg_xml_problems(std::string_view svg) {
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(svg.data(), svg.size(), pugi::parse_default | pugi::parse_declaration);
  if (!parsed) return std::string("not well-formed: ") + parsed.description() + " at " + std::to_string(parsed.offset);
  std::set<std::string> ids;
  std::vector<std::string> references;
  std::string problems;
  collect(xml, ids, references, problems);
  for (const std::string& r : references) {
    if (!ids.contains(r)) problems += "unresolved #" + r + "; ";
  }
  return problems;
}

namespace {

// A file path as a file URL: every byte outside the unreserved characters and '/' percent-encoded.
std::string file_url(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path.string()) {
    // The unsigned value is needed because isalnum is undefined for negative chars and the shift
    // below must give 0 to 15. A space, byte 32, gives 2 and 0, hence %20.
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) != 0 || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      url += c;
    } else {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 15];
    }
  }
  return url;
}

// The top left corner of a page, in pixels, both on the frames page and in the screenshot.
struct Placed {
  int x = 0;
  int y = 0;
};

// Rows of pages left to right, a new row when the next page would make the row wider than the
// widest page or kRowWidth, whichever is more.
std::vector<Placed> lay_out(const std::vector<BrowserPage>& pages, int& width, int& height) {
  constexpr int kRowWidth = 4000;
  int row_limit = kRowWidth;
  for (const BrowserPage& p : pages) row_limit = std::max(row_limit, p.width);
  std::vector<Placed> placed;
  int x = 0;
  int y = 0;
  int row_height = 0;
  width = 0;
  for (const BrowserPage& p : pages) {
    // With widths 3000, 800 and 500 and heights 100, 200 and 50, the second page ends at 3800, and
    // the third would reach 4300, so it starts a row at y 200. The total is then 3800 by 250. A
    // page that starts a row fits, as the limit is at least the widest page.
    if (x > 0 && x + p.width > row_limit) {
      y += row_height;
      x = 0;
      row_height = 0;
    }
    placed.push_back({x, y});
    x += p.width;
    width = std::max(width, x);
    row_height = std::max(row_height, p.height);
  }
  // The height of the last row has not been added to y yet.
  height = y + row_height;
  return placed;
}

// The frames page: each page in a frame of its size at its place, and, once everything has
// loaded, what each frame's document holds in a hidden element the dumped DOM shows.
std::string frames_page(const std::vector<BrowserPage>& pages, const std::vector<std::filesystem::path>& files,
                        const std::vector<Placed>& placed) {
  // Zero margins, no borders and absolute positions make a page's place in the screenshot equal
  // its computed place, which the later cropping relies on.
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>html,body{margin:0;background:#ffffff}"
      "iframe{position:absolute;border:0;display:block;overflow:hidden}</style></head><body>\n";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    html += "<iframe id=\"f" + std::to_string(i) + "\" scrolling=\"no\" src=\"" + file_url(files[i]) +
            "\" style=\"left:" + std::to_string(placed[i].x) + "px;top:" + std::to_string(placed[i].y) +
            "px;width:" + std::to_string(pages[i].width) + "px;height:" + std::to_string(pages[i].height) +
            "px\"></iframe>\n";
  }
  // The error element's name is put together so that this script never holds it whole.
  html +=
      "<script>\nwindow.addEventListener('load', function () {\n"
      "  var tag = 'parser' + 'error';\n"
      "  document.querySelectorAll('iframe').forEach(function (f) {\n"
      "    var d = null;\n    try { d = f.contentDocument; } catch (e) {}\n"
      "    var p = document.createElement('p');\n    p.hidden = true;\n    p.id = 'r' + f.id;\n"
      "    p.textContent = !d || !d.documentElement ? 'unread' : d.getElementsByTagName(tag).length ? 'broken' : "
      "'parsed';\n"
      "    document.body.appendChild(p);\n  });\n});\n</script>\n</body></html>\n";
  return html;
}

// What the dumped DOM says of frame I: parsed, broken, unread, or empty when it says nothing.
std::string frame_result(const std::string& dom, std::size_t i) {
  // The script names its result element 'r' plus the frame's id, so frame 1 answers in "rf1". The
  // closing quote is part of the search so that "rf1" does not match "rf10".
  const std::size_t at = dom.find("id=\"rf" + std::to_string(i) + "\"");
  const std::size_t end_of_tag = at == std::string::npos ? at : dom.find('>', at);
  if (end_of_tag == std::string::npos) return {};
  const std::size_t close = dom.find('<', end_of_tag);
  return close == std::string::npos ? std::string() : dom.substr(end_of_tag + 1, close - end_of_tag - 1);
}

}  // namespace

BrowserCheck browser_check(std::string_view svg, const std::filesystem::path& folder, const std::string& name,
                           int width, int height) {
  return browser_check_pages({{std::string(svg), name, width, height}}, folder).front();
}

// Results are in the order of the pages. Names must differ within a batch, because they name the
// files written to the folder. Without a browser each check is marked skipped and nothing is
// written.
std::vector<BrowserCheck> browser_check_pages(const std::vector<BrowserPage>& pages,
                                              const std::filesystem::path& folder) {
  std::vector<BrowserCheck> checks(pages.size());
  if (pages.empty()) return checks;
  const auto browser = find_browser();
  if (!browser) {
    for (BrowserCheck& c : checks) c.skipped = true;
    return checks;
  }
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Made absolute because the path goes into a file URL, which has no working directory to start
    // from.
    files.push_back(std::filesystem::absolute(folder / (pages[i].name + ".svg")));
    checks[i].screenshot = std::filesystem::absolute(folder / (pages[i].name + ".png"));
    std::ofstream out(files.back(), std::ios::binary);
    out.write(pages[i].svg.data(), static_cast<std::streamsize>(pages[i].svg.size()));
    // Removes the picture of an earlier run, so that a failed check does not leave an outdated one
    // behind.
    std::filesystem::remove(checks[i].screenshot);
  }
  const auto fail_all = [&checks](const std::string& problem) {
    for (BrowserCheck& c : checks) c.problem += problem;
    return checks;
  };
  // mkdtemp replaces the X characters in place, so this must be a writable array. A new folder per
  // call keeps runs from sharing browser state.
  char profile_pattern[] = "/tmp/norvex-browser-XXXXXX";
  if (::mkdtemp(profile_pattern) == nullptr) return fail_all("no browser profile folder");
  const std::filesystem::path profile = profile_pattern;
  int width = 0;
  int height = 0;
  const std::vector<Placed> placed = lay_out(pages, width, height);
  const std::filesystem::path frames = profile / "frames.html";
  const std::filesystem::path shot = profile / "frames.png";
  {
    const std::string html = frames_page(pages, files, placed);
    // The surrounding block closes the stream, so the page is fully on disk before the browser
    // starts.
    std::ofstream out(frames, std::ios::binary);
    out.write(html.data(), static_cast<std::streamsize>(html.size()));
  }
  // The sandbox needs an unprivileged user; as root it is turned off, never otherwise. The frames
  // page reads its frames' documents, which the browser allows file pages only when told to.
  const std::string sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";
  const std::string common = quote(*browser) +
                             " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                             " --disable-component-update --disable-sync --allow-file-access-from-files" +
                             sandbox + " --user-data-dir=" + quote((profile / "user").string());
  // One start of the browser gives everything: the frames page's document on standard output
  // and the screenshot of all the pages in its file. Starting it is most of what a check costs.
  int status = 0;
  // The window has exactly the size of the layout, so that one screenshot covers all the pages.
  const std::string dom = run(common + " --dump-dom --hide-scrollbars --screenshot=" + quote(shot.string()) +
                                  " --window-size=" + std::to_string(width) + "," + std::to_string(height) + " " +
                                  quote(file_url(frames)) + " 2>/dev/null",
                              status);
  // Must come before the profile folder is removed, as the screenshot lies inside it.
  const std::string file = read_file(shot);
  std::error_code ignored;
  // The error code overload keeps a failed cleanup from throwing and losing the results.
  std::filesystem::remove_all(profile, ignored);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string result = frame_result(dom, i);
    // A failed run or an empty DOM marks every page, while a missing or "unread" result marks just
    // its own.
    if (status != 0 || dom.empty() || result.empty() || result == "unread") {
      checks[i].problem += "browser could not load the page; ";
    }
    if (result == "broken") checks[i].problem += "browser reports a parser error; ";
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    return fail_all("no screenshot; ");
  }
  // The format must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it; RGBA
  // gives 4 bytes per pixel. The row stride of 0 below means tightly packed rows, which the
  // offsets further down assume.
  image.format = PNG_FORMAT_RGBA;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return fail_all("screenshot does not decode; ");
  const int shot_width = static_cast<int>(image.width);
  const int shot_height = static_cast<int>(image.height);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const BrowserPage& p = pages[i];
    // A wrong size is reported for each page, yet cropping goes on with what is there.
    if (shot_width != width || shot_height != height) {
      checks[i].problem += "screenshot is " + std::to_string(shot_width) + "x" + std::to_string(shot_height) + "; ";
    }
    // The page's region: its part of the screenshot, all of it where the screenshot has it.
    const int w = std::clamp(shot_width - placed[i].x, 0, p.width);
    // For a screenshot 250 high and a page 100 high at y 200, 50 rows remain. A page wholly
    // outside gets 0 and is skipped, with no picture written.
    const int h = std::clamp(shot_height - placed[i].y, 0, p.height);
    if (w == 0 || h == 0) continue;
    std::string region;
    region.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int row = 0; row < h; ++row) {
      // Byte offset of the row's first pixel: in an image 4000 wide, row 1 of a page at x 3000, y
      // 0 starts at (4000 + 3000) * 4 = 28000. The casts come before the multiplication so that it
      // is not done in int.
      const std::size_t from =
          (static_cast<std::size_t>(placed[i].y + row) * image.width + static_cast<std::size_t>(placed[i].x)) * 4;
      region.append(pixels, from, static_cast<std::size_t>(w) * 4);
    }
    if (const auto png = core::encode_png_rgba8(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), region,
                                                std::uint64_t{1} << 30)) {
      std::ofstream out(checks[i].screenshot, std::ios::binary);
      out.write(png->data(), static_cast<std::streamsize>(png->size()));
    }
    bool varied = false;
    // Compares each later pixel with the first and stops at the first difference. A blank page is
    // caught this way, but so is a page meant to be one flat colour or a region of a single pixel.
    for (std::size_t at = 4; at + 4 <= region.size() && !varied; at += 4) varied = region.compare(at, 4, region, 0, 4) != 0;
    if (!varied) checks[i].problem += "screenshot is one colour; ";
  }
  return checks;
}

}  // namespace norvex::schematic::svg::testing
