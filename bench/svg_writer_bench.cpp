// The SVG writer on documents at the command limit: mixed commands (groups, clips, transforms,
// lines native and dashed, arcs, ellipses, polygons, rectangles, texts), written two and twenty
// times over (100k and 1M commands), beside copying the same output bytes; dashed elliptical
// arcs expanded up to the document's budget of arc pieces; and 1,024 image resources of
// 128 MiB decoded in all, beside decoding the same PNG files alone. Time, heap peak and
// allocations should grow in step with the commands and the resource bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/base64.hpp"
#include "core/image/png_codec.hpp"
#include "peak_memory.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace svg = norvex::schematic::svg;
using svg::testing::SvgDocumentBuilder;

constexpr std::uint64_t kLimit = 134217728;
// An object: its source group, a transform, a child group without a source holding 22 drawing
// commands, a line and a text of the object's own, the transform's pop and the group's end. The
// commands of the child repeat no source, which keeps the document's UTF-16 units within their
// budget at 50,000 commands.
constexpr int kCommandsPerObject = 30;

// Objects until the document holds close to 50,000 commands.
ir::PaintIrDocument mixed_document() {
  SvgDocumentBuilder b(ir::PaintSourceKind::Schdoc, {0, 0, 11000, 8500});
  b.begin(ir::PaintGroupKind::Root).begin(ir::PaintGroupKind::DocumentItems);
  const ir::Stroke thin = svg::testing::test_stroke("#102030ff", 2);
  const ir::Stroke dashed = svg::testing::dashed_stroke(svg::testing::test_stroke("#206020ff", 1), {2, 2});
  const ir::FillPaint fill{svg::testing::solid("#c0c0ffff")};
  for (int object = 0; 2 + (object + 1) * kCommandsPerObject + 2 <= 50000; ++object) {
    const double x = (object % 100) * 100.0;
    const double y = (object / 100) * 100.0;
    b.begin(ir::PaintGroupKind::Source, svg::testing::wire_source("W" + std::to_string(object)));
    b.transform({1, 0, 0, 1, x, y});
    b.begin(ir::PaintGroupKind::Source);
    for (int k = 0; k < 9; ++k) b.draw(ir::DrawLines{{{0, k * 5.0}, {60, k * 5.0 + 1}}, thin, {}});
    b.draw(ir::DrawLines{{{0, 60}, {20, 60}}, dashed, {}});
    b.draw(ir::DrawLines{{{0, 70}, {20, 70}, {20, 80}}, dashed, {}});
    b.draw(ir::DrawArc{{50, 50}, 30, 20, 10, 200, thin, {}});
    b.draw(ir::DrawArc{{50, 50}, 20, 20, 0, 360, thin, {}});
    b.draw(ir::DrawEllipse{{70, 20}, 20, 10, fill, {}});
    b.draw(ir::DrawEllipse{{70, 20}, 22, 12, ir::StrokePaint{thin}, {}});
    b.draw(ir::DrawPolygons{{{{0, 0}, {10, 0}, {5, 8}}}, ir::PolygonFill{svg::testing::solid("#40a040ff"), {}}, {}});
    b.draw(ir::DrawPolygons{{{{20, 0}, {30, 0}, {25, 8}}}, ir::StrokePaint{thin}, {}});
    b.draw(ir::DrawRoundedRectangle{{0, 0, 90, 90}, 0, 0, ir::StrokePaint{thin}, {}});
    b.draw(ir::DrawRoundedRectangle{{40, 40, 60, 55}, 3, 3, fill, {}});
    for (int k = 0; k < 2; ++k) {
      ir::DrawText text;
      text.anchor_mil = {5, 85.0 - k * 12};
      text.text = k == 0 ? "R1" : "10k";
      text.font.family = "Arial";
      text.font.size_mil = 10;
      text.font.rotation_degree = k * 90.0;
      text.brush = svg::testing::solid("#000000ff");
      b.draw(text);
    }
    b.end();
    b.draw(ir::DrawLines{{{0, 95}, {90, 95}}, thin, {}});
    ir::DrawText name;
    name.anchor_mil = {0, 100};
    name.text = "W" + std::to_string(object);
    name.font.family = "Arial";
    name.font.size_mil = 10;
    name.brush = svg::testing::solid("#000000ff");
    b.draw(name);
    b.pop_transform();
    b.end();
  }
  b.end().end();
  return b.finish();
}

const ir::PaintIrDocument& mixed() {
  static const ir::PaintIrDocument document = mixed_document();
  return document;
}

void BM_SvgWriterMixedDocuments(benchmark::State& state) {
  const ir::PaintIrDocument& document = mixed();
  const auto documents = state.range(0);
  std::uint64_t bytes = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    bytes = 0;
    for (std::int64_t i = 0; i < documents; ++i) {
      auto page = svg::render_paint_ir_svg(document, svg::SvgRenderOptions::prepared_graphics(), kLimit);
      if (!page) {
        state.SkipWithError(page.error().message().c_str());
        return;
      }
      bytes += page->size();
      benchmark::DoNotOptimize(page->data());
    }
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  const double commands = static_cast<double>(document.commands.size() * static_cast<std::uint64_t>(documents));
  state.counters["commands"] = commands;
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["ns_per_command"] =
      benchmark::Counter(commands, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["heap_peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}
BENCHMARK(BM_SvgWriterMixedDocuments)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// Copying the bytes the writer produces, the floor its time is compared with.
void BM_SvgWriterOutputCopy(benchmark::State& state) {
  const auto page = svg::render_paint_ir_svg(mixed(), svg::SvgRenderOptions::prepared_graphics(), kLimit);
  std::string copy(page->size(), '\0');
  for (auto _ : state) {
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      std::memcpy(copy.data(), page->data(), page->size());
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.counters["output_bytes"] = static_cast<double>(page->size() * static_cast<std::uint64_t>(state.range(0)));
}
BENCHMARK(BM_SvgWriterOutputCopy)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// 512 expanded pieces on elliptical arcs, the document's budget: 64 dotted arcs of 8 dots.
void BM_SvgWriterDashedEllipticalArcs(benchmark::State& state) {
  SvgDocumentBuilder b(ir::PaintSourceKind::Schdoc, {0, 0, 11000, 8500});
  b.begin(ir::PaintGroupKind::Root).begin(ir::PaintGroupKind::DocumentItems);
  b.begin(ir::PaintGroupKind::Source, svg::testing::wire_source("ARCS"));
  for (int arc = 0; arc < 64; ++arc) {
    // Dots every 10 widths on an arc of about 78 mil: 8 dots each.
    const ir::Stroke dots = svg::testing::dashed_stroke(svg::testing::test_stroke("#000000ff", 1), {0, 10});
    b.draw(ir::DrawArc{{100.0 + arc * 120, 500}, 64, 56, arc * 3.0, 150, dots, {}});
  }
  b.end().end().end();
  const ir::PaintIrDocument document = b.finish();
  std::uint64_t bytes = 0;
  std::uint64_t dots = 0;
  for (auto _ : state) {
    auto page = svg::render_paint_ir_svg(document, svg::SvgRenderOptions::prepared_graphics(), kLimit);
    if (!page) {
      state.SkipWithError(page.error().message().c_str());
      return;
    }
    bytes = page->size();
    dots = 0;
    for (std::size_t at = page->find("<circle"); at != std::string::npos; at = page->find("<circle", at + 1)) ++dots;
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["arc_pieces"] = static_cast<double>(dots);
}
BENCHMARK(BM_SvgWriterDashedEllipticalArcs)->Unit(benchmark::kMillisecond);

// 1,024 resources of 256 x 128 pixels: 128 MiB of decoded pixels, each drawn once.
struct ResourceDocument {
  ir::PaintIrDocument document;
  std::vector<std::string> files;
};

const ResourceDocument& resource_document() {
  static const ResourceDocument built = [] {
    ResourceDocument out;
    std::vector<ir::PaintResource> resources;
    for (int i = 0; i < 1024; ++i) {
      std::string pixels(256 * 128 * 4, '\0');
      for (std::size_t p = 0; p < pixels.size(); p += 4) {
        const std::size_t pixel = p / 4;
        pixels[p] = static_cast<char>(i & 0xFF);
        pixels[p + 1] = static_cast<char>(i >> 8);
        pixels[p + 2] = static_cast<char>((pixel % 256) ^ (pixel / 256));
        pixels[p + 3] = '\xff';
      }
      resources.push_back(svg::testing::png_resource(256, 128, pixels));
    }
    std::sort(resources.begin(), resources.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    SvgDocumentBuilder b(ir::PaintSourceKind::Schdoc, {0, 0, 11000, 8500});
    b.begin(ir::PaintGroupKind::Root).begin(ir::PaintGroupKind::DocumentItems);
    for (std::size_t i = 0; i < resources.size(); ++i) {
      const double x = (i % 32) * 300.0;
      const double y = (i / 32) * 200.0;
      b.draw(ir::DrawImage{{x, y, x + 256, y + 128}, {0, 0, 256, 128}, 1, resources[i].id, {}});
      out.files.push_back(*norvex::core::decode_base64_canonical(resources[i].data_base64));
    }
    for (auto& r : resources) b.resource(std::move(r));
    b.end().end();
    out.document = b.finish();
    return out;
  }();
  return built;
}

void BM_SvgWriterResources(benchmark::State& state) {
  const ResourceDocument& built = resource_document();
  std::uint64_t bytes = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto page = svg::render_paint_ir_svg(built.document, svg::SvgRenderOptions::prepared_graphics(), kLimit);
    if (!page) {
      state.SkipWithError(page.error().message().c_str());
      return;
    }
    bytes = page->size();
    peak = scope.peak_bytes();
  }
  std::uint64_t encoded = 0;
  for (const auto& f : built.files) encoded += f.size();
  state.counters["encoded_bytes"] = static_cast<double>(encoded);
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["heap_peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_SvgWriterResources)->Unit(benchmark::kMillisecond);

void BM_PngDecodeAlone(benchmark::State& state) {
  const ResourceDocument& built = resource_document();
  for (auto _ : state) {
    for (const std::string& file : built.files) {
      auto image = norvex::core::decode_png_rgba8(file, 134217728);
      benchmark::DoNotOptimize(image->pixels.data());
    }
  }
}
BENCHMARK(BM_PngDecodeAlone)->Unit(benchmark::kMillisecond);

}  // namespace
