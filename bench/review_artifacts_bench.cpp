/*
 * Builds large synthetic review documents and runs them through Google Benchmark, one case per
 * document kind. Each case passes a write callable, and a read callable or nullptr, to
 * time_document, which times them, tracks their heap peaks and publishes counters relative to a
 * plain string copy. The measurements are overwritten on every pass, so the counters describe the
 * last pass and not a mean. In the source-export case, generating the text takes the place of the
 * write.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design_review/documents/notes_document.hpp"
#include "design_review/documents/review_manifest.hpp"
#include "design_review/documents/routing_context.hpp"
#include "design_review/validation/review_validation.hpp"

// The review documents at two sizes each: write and read-back throughput against copying the
// same bytes, the most heap held while writing and while reading, and for the routing context
// the native-constraints warning lookups of every rule; and the shape check of a source export
// read back, at two sizes.

namespace {

using namespace norvex::design_review::documents;
using norvex::bench::AllocationScope;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The span covers allocating and zero-filling the destination as well as the memcpy, so the
// baseline is the cost of a fresh copy. DoNotOptimize keeps the compiler from dropping a copy
// nobody reads.
double copy_seconds(const std::string& text) {
  const auto start = Clock::now();
  std::string copy;
  copy.resize(text.size());
  std::memcpy(copy.data(), text.data(), text.size());
  benchmark::DoNotOptimize(copy.data());
  return seconds_since(start);
}

PcbRoutingContext routing_context(std::size_t scale) {
  PcbRoutingContext context;
  context.source = "boards/Main.PcbDoc";
  context.board = "Main";
  const std::size_t nets = 50'000 * scale;
  for (std::size_t i = 0; i < nets; ++i) {
    context.net_memberships.push_back(NetMembership{"NET_" + std::to_string(i), "uid" + std::to_string(i),
                                                    {"Class_" + std::to_string(i % 5000)}, {}, {}});
  }
  for (std::size_t c = 0; c < 5'000 * scale; ++c) {
    NetClass net_class{"Class_" + std::to_string(c), std::nullopt, true, {}, {}, {}};
    for (std::size_t m = 0; m < 20; ++m) {
      // The modulo keeps member names inside the generated nets. At scale 1, 5,000 classes of 20
      // want 100,000 members from 50,000 nets, so class 2500 starts again at NET_0 and each net
      // lands in two classes.
      net_class.stored_members.push_back("NET_" + std::to_string((c * 20 + m) % nets));
      net_class.resolved_nets.push_back(net_class.stored_members.back());
    }
    context.net_classes.push_back(std::move(net_class));
  }
  for (std::size_t r = 0; r < 10'000 * scale; ++r) {
    DesignRule rule;
    rule.index = r;
    rule.name = "Rule_" + std::to_string(r);
    // Odd indexes become Width and even ones Clearance, 5,000 of each per scale step. The
    // rules_by_kind totals below are written by hand and must change with this split.
    rule.kind = r % 2 ? "Width" : "Clearance";
    rule.enabled = true;
    rule.priority = static_cast<std::int64_t>(r);
    rule.scope = RuleScope{"InNetClass('Class_1')", "All", "DifferentialPair", "SameLayer", {}};
    rule.unmodeled_fields = norvex::design::internal::json_output::JsonMemberMap::from_entries(
        {{"GAP", norvex::core::JsonValue::string("10mil")}, {"LAYER", norvex::core::JsonValue::string("Top")}});
    context.rules.push_back(std::move(rule));
    // One warning per rule, carrying that rule's index and name. BM_RoutingContext requires a hit
    // for every rule, so a rule without its diagnostic would fail the read-back.
    context.diagnostics.push_back(RoutingContextDiagnostic{std::string(kNativeRuleConstraintsUnavailable),
                                                           "Native typed constraints are not projected", "rules", r,
                                                           "Rule_" + std::to_string(r)});
  }
  context.summary.net_count = context.net_memberships.size();
  context.summary.net_class_count = context.net_classes.size();
  context.summary.rule_count = context.rules.size();
  context.summary.enabled_rule_count = context.rules.size();
  context.summary.rules_by_kind = CountMap::from_entries({{"Clearance", 5'000 * scale}, {"Width", 5'000 * scale}});
  return context;
}

Notes notes(std::size_t scale) {
  Notes document;
  document.input = "Main.SchDoc";
  document.schdoc_count = 1;
  document.filters.default_suppression = "legacy";
  // The three lists start as present but empty, because the loop dereferences them to append.
  NotesPage page{"Main.SchDoc", std::vector<Note>{}, std::vector<Note>{}, std::vector<Note>{}};
  for (std::size_t i = 0; i < 100'000 * scale; ++i) {
    // i is converted to double before the subtraction, so y goes below zero instead of wrapping: i
    // = 3000 gives -1000.
    Note note{"Annotation \"" + std::to_string(i) + "\" \xc3\xa9", NotePoint{1000.5 + i, 2000.0 - i}, "UID" + std::to_string(i),
              NoteBounds{0, 0, 100.25, 50}, std::nullopt};
    // Notes are dealt out by i % 3: 0 goes to notes, 1 to text_frames, 2 to free_text. Only the
    // first group gets an author, so the document holds notes with and without one.
    if (i % 3 == 0) note.author = NoteAuthor{std::string("Author")};
    (i % 3 == 0 ? *page.notes : i % 3 == 1 ? *page.text_frames : *page.free_text).push_back(std::move(note));
  }
  document.schdocs.push_back(std::move(page));
  return document;
}

DesignReviewManifestC1 manifest(std::size_t scale) {
  DesignReviewManifestC1 document;
  document.input = "Main.PrjPcb";
  for (std::size_t i = 0; i < 100'000 * scale; ++i) {
    const std::string n = std::to_string(i);
    document.artifacts.push_back(ReviewArtifact{ReviewArtifactKind::SchematicGraphics, "definition-" + n,
                                                std::vector<std::string>{"U1", "U" + n}, "page-" + n, "Sheet.SchDoc",
                                                ArtifactWritten{"graphics/" + n + ".svg", "graphics/" + n + ".paint.json",
                                                                "graphics/" + n + ".bindings.json"}});
  }
  return document;
}

// Times the write and (when given) the read of one document; reports both against a copy.
template <class Write, class Read>
void time_document(benchmark::State& state, Write&& write, Read&& read) {
  std::string text;
  double write_seconds = 0;
  double read_seconds = 0;
  std::uint64_t write_peak = 0;
  std::uint64_t read_peak = 0;
  for (auto _ : state) {
    {
      AllocationScope scope;
      const auto start = Clock::now();
      auto written = write();
      write_seconds = seconds_since(start);
      // The peak is read while the result is still held and before the read starts, so it belongs
      // to the write alone.
      write_peak = scope.peak_bytes();
      if (!written) {
        state.SkipWithError("write failed");
        return;
      }
      text = std::move(*written);
    }
    // A literal nullptr deduces Read as std::nullptr_t and removes this block, in which read(text)
    // would not compile. Passing a named nullptr variable would deduce a reference type and defeat
    // the test.
    if constexpr (!std::is_same_v<Read, std::nullptr_t>) {
      AllocationScope scope;
      const auto start = Clock::now();
      const bool ok = read(text);
      read_seconds = seconds_since(start);
      read_peak = scope.peak_bytes();
      if (!ok) {
        state.SkipWithError("read-back failed");
        return;
      }
    }
  }
  // One copy of the final text is the yardstick: write_to_copy = 10 means the write took ten times
  // as long as copying its output.
  const double copy = copy_seconds(text);
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  state.counters["text_MB"] = megabytes;
  state.counters["copy_MBps"] = megabytes / copy;
  state.counters["write_MBps"] = megabytes / write_seconds;
  state.counters["write_to_copy"] = write_seconds / copy;
  state.counters["write_peak_MB"] = static_cast<double>(write_peak) / 1e6;
  // read_seconds stays 0 when no reader was given, so a write-only case publishes no read
  // counters.
  if (read_seconds > 0) {
    state.counters["read_MBps"] = megabytes / read_seconds;
    state.counters["read_to_copy"] = read_seconds / copy;
    state.counters["read_peak_MB"] = static_cast<double>(read_peak) / 1e6;
  }
}

void BM_RoutingContext(benchmark::State& state) {
  const PcbRoutingContext context = routing_context(static_cast<std::size_t>(state.range(0)));
  double lookup_seconds = 0;
  // Separate from the variable of the same name in time_document: that one spans the whole
  // callable, lookups included, while this one stops when the text has been read.
  double read_seconds = 0;
  time_document(
      state, [&] { return write_routing_context_text(context, UINT64_MAX); },
      [&](const std::string& text) {
        const auto start = Clock::now();
        const auto read = read_pcb_routing_context(text);
        read_seconds = seconds_since(start);
        if (!read) return false;
        const auto lookups = Clock::now();
        // Building the index counts as lookup time, so the figure is the full cost of answering
        // for every rule once.
        const NativeRuleWarningIndex index(read->diagnostics);
        std::size_t found = 0;
        for (const DesignRule& rule : read->rules) found += index.has_warning(rule) ? 1 : 0;
        lookup_seconds = seconds_since(lookups);
        return found == read->rules.size();
      });
  state.counters["lookups_to_read"] = lookup_seconds / read_seconds;
}
// The argument is the scale: 1 gives 50,000 nets and 10,000 rules, 2 doubles both.
BENCHMARK(BM_RoutingContext)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Notes(benchmark::State& state) {
  const Notes document = notes(static_cast<std::size_t>(state.range(0)));
  time_document(
      state, [&] { return write_notes_text(document, UINT64_MAX); },
      [&](const std::string& text) { return read_notes(text).has_value(); });
}
BENCHMARK(BM_Notes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReviewManifest(benchmark::State& state) {
  const DesignReviewManifestC1 document = manifest(static_cast<std::size_t>(state.range(0)));
  time_document(state, [&] { return write_review_manifest(document, UINT64_MAX); }, nullptr);
}
BENCHMARK(BM_ReviewManifest)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

// A source export's text of `records` rows, each row an object of a dozen members as the
// exports write them: names with overline backslashes, coordinates, flags and nested arrays.
std::string tagged_source(std::size_t records) {
  std::string text = R"({"schema":"norvex_tembly.schdoc.interop.a0","document":{"Header":{"HEADER":"Schematic document"},"Objects":[)";
  for (std::size_t i = 0; i < records; ++i) {
    if (i > 0) text += ',';
    const std::string n = std::to_string(i);
    text += R"({"RECORD":"25","OwnerIndex":")" + n + R"(","Location.X":")" + std::to_string(i * 10 % 9000) +
            R"(","Location.Y":")" + std::to_string(i * 7 % 6000) + R"(","Text":"R\E\S\E\T\_)" + n +
            R"(","Color":"128","FontID":"1","IsHidden":"T","UniqueID":"UID)" + n +
            R"(","Points":[{"X":1,"Y":2},{"X":3.5,"Y":-4}],"Note":"a "quoted" {brace} [bracket]"})";
  }
  text += "]}}";
  return text;
}

// std::optional adapts the generator to time_document, which tests and dereferences what the write
// returns. The write counters here therefore measure string generation, and the read counters
// measure the shape check.
void BM_TaggedSourceShape(benchmark::State& state) {
  const std::size_t records = static_cast<std::size_t>(state.range(0));
  time_document(
      state, [&] { return std::optional<std::string>(tagged_source(records)); },
      [&](const std::string& text) { return norvex::design_review::validation::check_tagged_source_shape(text).has_value(); });
}
// Here the argument is the number of rows, not a multiplier.
BENCHMARK(BM_TaggedSourceShape)->Arg(20'000)->Arg(80'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
