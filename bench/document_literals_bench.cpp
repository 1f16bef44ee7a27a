// The texts a sheet shows: template formulas of Labels, "=Value" Comments through the owned
// literal evaluator, the formula words of one large text frame beside a plain copy of its text,
// and date formatting. Each at two sizes: time, heap and allocations should grow in step with
// the formulas, parameters, frame units and dates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_datetime_native/host_datetime.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "schematic/source/source_parameter_context/source_document_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace {

namespace lit = norvex::schematic::source_document_literal_native;
namespace pc = norvex::schematic::source_parameter_context;
namespace dt = norvex::schematic::source_datetime_native;
using norvex::schematic::PaintSink;
using norvex::schematic::SourceView;
using norvex::schematic::testing::SourceDocumentFixture;
using Slot = norvex::schematic::source_document::Slot;

// Takes the figures of the last iteration only, since each benchmark overwrites its two totals in
// every pass. Bytes are divided by 1024 × 1024 and the resident size, already in KiB, by 1024, so
// 1572864 heap bytes show as 1.5.
void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_heap) {
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// A sheet with a title block's Parameters and Templates of ten formula Labels each, as title
// blocks hold them (a name is sought among its owner's children first, so one owner of all
// Labels would make each lookup cost every Label).
void BM_TemplateFormulas(benchmark::State& state) {
  const auto count = static_cast<std::int64_t>(state.range(0));
  SourceDocumentFixture fixture;
  // These four have no owner argument, unlike the Labels below, so they belong to the sheet rather
  // than to a template.
  for (const char* p : {"|Name=Title|Text=Block diagram", "|Name=Revision|Text=v2.4", "|Name=Organization|Text=Lab",
                        "|Name=SheetNumber|Text=1"}) {
    fixture.add(std::string("|RECORD=41") + p);
  }
  // Four shapes of formula in equal shares: a bare name, a literal joined to a name, two names
  // around a literal, and a name no parameter here carries. The third writes "organization" in
  // lower case while the parameter is added as "Organization".
  const char* formulas[] = {"=Title", "='Rev ' + Revision", "=organization + ' / ' + SheetNumber", "=Missing"};
  std::vector<Slot> labels;
  Slot templ = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    // A new template starts at i = 0, 10, 20 and so on, so 1000 Labels make 100 templates. Because
    // i = 0 adds one, the starting value of templ is never used as an owner.
    if (i % 10 == 0) templ = fixture.add("|RECORD=39");
    // The Label's text is chosen by i % 4, and the timed loop picks its formula by the same index;
    // both must change together or a Label would be evaluated with another one's formula.
    labels.push_back(fixture.add(std::string("|RECORD=4|Text=") + formulas[i % 4], templ));
  }
  const PaintSink sink = norvex::schematic::testing::test_sink();
  const SourceView view;
  std::uint64_t allocations = 0, peak = 0;
  for (auto _ : state) {
    // The fixture, sink and view are built before the loop and stay out of the counts, while the
    // page built next falls inside the scope and is part of the measured cost.
    norvex::bench::AllocationScope scope;
    // Once per page, as the Label painter does.
    const lit::DocumentFormulaPage work = lit::document_formula_page(fixture.document(), nullptr);
    std::uint64_t bytes = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      const lit::DocumentLiteralContext context{&fixture.document(), 0, labels[i], nullptr, true};
      auto value = lit::evaluate_document_formula(context, formulas[i % 4], view, sink, &work);
      // The result has two levels: an empty outer value is a refusal, while an empty inner one is
      // an accepted formula without text, which adds 0 bytes.
      if (!value) state.SkipWithError("a formula was refused");
      bytes += value && *value ? (*value)->size() : 0;
    }
    // The summed sizes give the evaluated texts a use, so the compiler cannot drop the work.
    benchmark::DoNotOptimize(bytes);
    // Both figures are read while the scope is still open, and plain assignment keeps the last
    // iteration's figures instead of a sum over all of them.
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["formulas"] = static_cast<double>(count);
  report(state, allocations, peak);
}
// The sizes are a factor of ten apart, so linear growth shows as about ten times the time, heap
// and allocations.
BENCHMARK(BM_TemplateFormulas)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Components with a Value and a visible "=Value" Comment, each Comment shown through the
// owned literal evaluator.
void BM_ValueComments(benchmark::State& state) {
  const auto count = static_cast<std::int64_t>(state.range(0));
  SourceDocumentFixture fixture;
  std::vector<Slot> comments;
  // Each pass adds four records, a component and three that it owns, but keeps only the Comment's
  // slot. Values repeat after 1000 components: number 1234 has the designator C1234 and the value
  // 234n.
  for (std::int64_t i = 0; i < count; ++i) {
    const Slot component = fixture.add("|RECORD=1|PartCount=2|DisplayModeCount=1|CurrentPartId=1");
    fixture.add("|RECORD=34|Name=Designator|Text=C" + std::to_string(i), component);
    fixture.add("|RECORD=41|Name=Value|Text=" + std::to_string(i % 1000) + "n", component);
    // The first "=" ends the key and the second belongs to the text, which is therefore the
    // formula "=Value".
    comments.push_back(fixture.add("|RECORD=41|Name=Comment|Text==Value", component));
  }
  // One display context serves every Comment; only its evaluator pointer changes inside the loop.
  // The four optional inputs are explicitly marked absent.
  pc::ParameterDisplayContext display;
  display.display_override = pc::ThreeState<std::string_view>::absent();
  display.owner_override = pc::ThreeState<std::string_view>::absent();
  display.owner_description = pc::ThreeState<std::string_view>::absent();
  display.variant_suffix = pc::ThreeState<std::string_view>::absent();
  display.evaluator_availability = pc::kEvaluatorGiven;
  display.formula_display = true;
  display.special_name_mode = pc::kSpecialNamesSkipped;
  std::uint64_t allocations = 0, peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    std::uint64_t bytes = 0;
    for (Slot slot : comments) {
      auto context = lit::owned_literal_context(slot, fixture.document(), 0, nullptr);
      if (!context) {
        state.SkipWithError("no owned literal context");
        break;
      }
      // The evaluator is a local of this pass and the shared context only points to it, so the
      // pointer must be set again for each Comment before the text is resolved.
      lit::OwnedLiteralEvaluator evaluator(*context);
      display.evaluator = &evaluator;
      // The parameter lookup is dereferenced unchecked, which relies on comments holding only
      // slots of the parameter records added above.
      auto shown = pc::resolve_parameter_display_text(*pc::parameter_at(fixture.document(), slot), display);
      if (!shown) state.SkipWithError("a Comment was refused");
      bytes += shown ? shown->view().size() : 0;
    }
    benchmark::DoNotOptimize(bytes);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["parameters"] = static_cast<double>(count);
  report(state, allocations, peak);
}
BENCHMARK(BM_ValueComments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A frame of `units` UTF-16 units holding one formula word per ten units, every word replaced;
// beside it the same text copied once.
std::u16string frame_text(std::int64_t units) {
  std::u16string text;
  // The text is built from whole ten-unit pieces, so a size that is no multiple of ten is rounded
  // down: 25 units give 20. Reserving first avoids regrowth.
  text.reserve(static_cast<std::size_t>(units));
  while (static_cast<std::int64_t>(text.size()) + 10 <= units) text += u"=T abcdef ";
  return text;
}

void BM_FrameFormulaWords(benchmark::State& state) {
  const auto units = static_cast<std::int64_t>(state.range(0));
  SourceDocumentFixture fixture;
  const Slot frame = fixture.add("|RECORD=28|Text=x");
  // The value "tt" has two units, as many as the word "=T" that it replaces.
  fixture.add("|RECORD=41|Name=T|Text=tt");
  const std::u16string text = frame_text(units);
  const PaintSink sink = norvex::schematic::testing::test_sink();
  const SourceView view;
  std::uint64_t allocations = 0, peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    // A fresh state per iteration starts again from the unreplaced text, and building it counts
    // towards both time and heap. The text is passed in directly; the frame record's own text is
    // just "x".
    lit::FrameFormulaState state_of_frame(text, sink, {&fixture.document(), 0, frame, nullptr, false}, 0, view);
    // One call per word that frame_text wrote: 100000 units hold 10000 words. No position is
    // passed, only the word.
    for (std::int64_t w = 0; w < units / 10; ++w) {
      if (!lit::substitute_frame_formula(state_of_frame, u"=T")) {
        state.SkipWithError("a word was refused");
        break;
      }
    }
    benchmark::DoNotOptimize(state_of_frame.text());
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["tokens"] = static_cast<double>(units / 10);
  report(state, allocations, peak);
}
BENCHMARK(BM_FrameFormulaWords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FrameTextCopy(benchmark::State& state) {
  const auto units = static_cast<std::int64_t>(state.range(0));
  const std::u16string text = frame_text(units);
  for (auto _ : state) {
    // The copy is made and freed in each iteration, so its allocation is part of the baseline
    // time; handing its data to the benchmark library keeps the copy from being optimised away.
    std::u16string copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["units"] = static_cast<double>(units);
}
// Sizes match those of BM_FrameFormulaWords so that the two can be compared row by row.
BENCHMARK(BM_FrameTextCopy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DateFormats(benchmark::State& state) {
  const auto count = static_cast<std::int64_t>(state.range(0));
  // The profile is read once, ahead of the timing, so the loop measures formatting alone.
  const dt::HostProfileResult profile = dt::read_locale_datetime_formats(norvex::platform::en_us_regional_settings());
  std::uint64_t allocations = 0, peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    std::uint64_t bytes = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      // The first field moves on by 37 for each date, so neighbours differ: i = 2 gives
      // 1709631074. The flag passed below is true for even i and false for odd i, which splits the
      // dates evenly between both settings.
      const dt::HostInstant instant{1709631000 + i * 37, 0, 0};
      auto text = dt::format_host_datetime(profile, (i & 1) == 0, instant);
      bytes += text ? text->size() : 0;
    }
    benchmark::DoNotOptimize(bytes);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["dates"] = static_cast<double>(count);
  report(state, allocations, peak);
}
BENCHMARK(BM_DateFormats)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
