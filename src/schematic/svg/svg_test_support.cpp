#include "schematic/svg/svg_test_support.hpp"

#include <png.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "core/base64.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/sha256.hpp"
#include "schematic/paint_validation/document/geometry_bounds.hpp"
#include "schematic/paint_validation/identity/source_identity.hpp"
#include "schematic/paint_validation/styles/style_validation.hpp"

namespace norvex::schematic::svg::testing {

using namespace paint_ir;
namespace pv = paint_validation;

SvgDocumentBuilder::SvgDocumentBuilder(PaintSourceKind kind, NumberList viewport) {
  document_.source_kind = kind;
  document_.viewport_mil = std::move(viewport);
}

SvgDocumentBuilder& SvgDocumentBuilder::begin(PaintGroupKind role, std::optional<PaintSource> source) {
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
    name = std::string(group_kind_wire_name(role)) + "/" + std::string(paint_pass_wire_name(pass)) + "/" +
           (source ? std::string(record_kind_wire_name(source->record_kind)) : "none") + "/" +
           (source ? std::string(group_role_wire_name(source->role)) : "none");
  }
  Open entry;
  entry.command = document_.commands.size();
  const bool own = role == PaintGroupKind::Source || role == PaintGroupKind::DerivedSource ||
                   role == PaintGroupKind::Synthetic;
  entry.boundary = own ? source : (open_.empty() ? std::nullopt : open_.back().boundary);
  document_.commands.push_back({BeginGroup{occurrence, name, role, pass, std::nullopt, std::move(source)}, {}});
  open_.push_back(std::move(entry));
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::end() {
  Open entry = std::move(open_.back());
  open_.pop_back();
  auto& group = std::get<BeginGroup>(document_.commands[entry.command].kind);
  if (!entry.bounds.empty) group.bounds_mil = NumberList(entry.bounds.box.begin(), entry.bounds.box.end());
  document_.commands.push_back({EndGroup{group.occurrence_id}, {}});
  if (open_.empty()) {
    scene_ = entry.bounds;
  } else {
    open_.back().bounds.unite(entry.bounds);
  }
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::transform(NumberList matrix) {
  transforms_.push_back(transform_);
  transform_ = *pv::compose_paint_transform(matrix, transform_);
  document_.commands.push_back({PushTransform{std::move(matrix)}, {}});
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::pop_transform() {
  transform_ = transforms_.back();
  transforms_.pop_back();
  document_.commands.push_back({PopTransform{}, {}});
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::clip(NumberList rect) {
  document_.commands.push_back({PushClip{std::move(rect)}, {}});
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::pop_clip() {
  document_.commands.push_back({PopClip{}, {}});
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::draw(PaintCommandKind kind) {
  PaintCommand command{std::move(kind), {}};
  std::visit(
      [&](auto& k) {
        if constexpr (requires { k.source; }) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(k)>, BeginGroup>) k.source = open_.back().boundary;
        }
      },
      command.kind);
  if (auto bounds = pv::paint_command_bounds(command, transform_)) open_.back().bounds.unite(*bounds);
  document_.commands.push_back(std::move(command));
  return *this;
}

SvgDocumentBuilder& SvgDocumentBuilder::resource(PaintResource resource) {
  document_.resources.push_back(std::move(resource));
  return *this;
}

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
  source.source_key = *pv::locator_source_key(source.locator);
  source.record_kind = kind;
  source.unique_id = std::move(unique_id);
  return source;
}

PaintSource wire_source(std::string unique_id) {
  return source_of(PersistedUidLocator{std::nullopt, PaintRecordKind::Wire, unique_id}, PaintRecordKind::Wire,
                   unique_id);
}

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

void collect(const pugi::xml_node& node, std::set<std::string>& ids, std::vector<std::string>& references,
             std::string& problems) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    const std::string name = a.name();
    const std::string value = a.value();
    if (name == "id" && !ids.insert(value).second) problems += "duplicate id " + value + "; ";
    if ((name == "href" || name == "xlink:href") && !value.empty() && value[0] == '#') references.push_back(value.substr(1));
    for (std::size_t at = value.find("url(#"); at != std::string::npos; at = value.find("url(#", at + 1)) {
      const std::size_t close = value.find(')', at);
      references.push_back(value.substr(at + 5, close - at - 5));
    }
  }
  for (const pugi::xml_node& child : node.children()) collect(child, ids, references, problems);
}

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
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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

BrowserCheck browser_check(std::string_view svg, const std::filesystem::path& folder, const std::string& name,
                           int width, int height) {
  BrowserCheck check;
  const auto browser = find_browser();
  if (!browser) {
    check.skipped = true;
    return check;
  }
  std::filesystem::create_directories(folder);
  const std::filesystem::path page = std::filesystem::absolute(folder / (name + ".svg"));
  check.screenshot = std::filesystem::absolute(folder / (name + ".png"));
  {
    std::ofstream out(page, std::ios::binary);
    out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  }
  std::filesystem::remove(check.screenshot);
  char profile_pattern[] = "/tmp/norvex-browser-XXXXXX";
  if (::mkdtemp(profile_pattern) == nullptr) {
    check.problem = "no browser profile folder";
    return check;
  }
  const std::string profile = profile_pattern;
  // The sandbox needs an unprivileged user; as root it is turned off, never otherwise.
  const std::string sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";
  const std::string common = quote(*browser) +
                             " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                             " --disable-component-update --disable-sync" +
                             sandbox + " --user-data-dir=" + quote(profile);
  // One start of the browser gives both: the document it parsed on standard output and the
  // screenshot in its file. Starting it is most of what a check costs.
  int status = 0;
  const std::string dom =
      run(common + " --dump-dom --hide-scrollbars --screenshot=" + quote(check.screenshot.string()) +
              " --window-size=" + std::to_string(width) + "," + std::to_string(height) + " " +
              quote("file://" + page.string()) + " 2>/dev/null",
          status);
  if (status != 0 || dom.empty()) check.problem += "browser could not load the page; ";
  if (dom.find("parsererror") != std::string::npos) check.problem += "browser reports a parser error; ";
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
  const std::string file = read_file(check.screenshot);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    check.problem += "no screenshot; ";
    return check;
  }
  image.format = PNG_FORMAT_RGBA;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    check.problem += "screenshot does not decode; ";
    return check;
  }
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
    check.problem += "screenshot is " + std::to_string(image.width) + "x" + std::to_string(image.height) + "; ";
  }
  bool varied = false;
  for (std::size_t i = 4; i + 4 <= pixels.size() && !varied; i += 4) varied = pixels.compare(i, 4, pixels, 0, 4) != 0;
  if (!varied) check.problem += "screenshot is one colour; ";
  return check;
}

}  // namespace norvex::schematic::svg::testing
