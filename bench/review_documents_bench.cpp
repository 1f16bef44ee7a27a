/*
 * Measures how fast naming-review JSON is read into NetExplanation rows, relative to loading the
 * same bytes onto a JsonTape. The fixture functions nest: explanation builds its links from
 * endpoint, which embeds child_net, and review_text serialises explanations until the requested
 * size is reached. The benchmark takes that cached text, times the tape baseline first and the
 * typed read second, and publishes their ratio with allocation and memory counters.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"
#include "peak_memory.hpp"
#include "review_documents/review_documents.hpp"
#include "review_documents/review_documents_test_support.hpp"

namespace {

namespace jo = norvex::design::internal::json_output;
namespace cv = norvex::design::internal::compiled_view;
namespace rd = norvex::review_documents;
using rd::testing::RecordLayout;

jo::SchematicSourceKey label_key(std::int64_t ordinal) {
  return jo::SchematicSourceKey{"Schematics/Power.SchDoc",
                                jo::PersistedUidLocator{std::nullopt, jo::SchematicObjectKind::NetLabel, "UID" + std::to_string(ordinal)}};
}

cv::ChildNetSummary child_net(int i) {
  cv::ChildNetSummary s;
  s.target = jo::NetOccurrence{{"M1", "U" + std::to_string(i)}, "NetVCC_" + std::to_string(i)};
  s.project_path = "boards/Main.PrjPcb";
  s.name = "VCC_" + std::to_string(i);
  s.naming.aliases = {"VCC_ALT"};
  s.naming.origin = jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, jo::LocalWinningField{label_key(i), jo::SourceFieldName::Text}};
  return s;
}

cv::EndpointExplanation endpoint(int i) {
  cv::EndpointExplanation e;
  e.source = jo::SourceOccurrence{{}, jo::SystemSourceKey{"system/Main.MbsDoc", jo::SystemObjectKind::Pin, {2, i}}};
  e.module = "M1";
  e.connector = "J" + std::to_string(i % 7);
  e.pin_number = std::to_string(i);
  e.pin_name = "P" + std::to_string(i);
  e.snapshot_name = "VCC_" + std::to_string(i);
  e.resolved_snapshot_name = e.snapshot_name;
  e.child_binding = cv::ExactTerminalOccurrence{cv::TerminalOccurrence{{"M1"}, "T" + std::to_string(i)}};
  e.system_net_binding = cv::ExactNetOccurrence{jo::NetOccurrence{{}, "SN" + std::to_string(i)}};
  e.child_net = child_net(i);
  return e;
}

// One net explanation of a System net: two links, each with four explained endpoints, two
// reached board nets, one authored field with two impacts and one issue.
cv::NetExplanation explanation(int n) {
  cv::NetExplanation x;
  x.target = jo::NetOccurrence{{}, "SN" + std::to_string(n)};
  x.primary_name = "VCC_" + std::to_string(n);
  for (int l = 0; l < 2; ++l) {
    cv::LinkExplanation link;
    link.source = jo::SourceOccurrence{{}, jo::SystemSourceKey{"system/Main.MbsDoc", jo::SystemObjectKind::Connection, {n, l}}};
    link.connection_source =
        jo::SourceOccurrence{{}, jo::SystemSourceKey{"system/Main.MbsDoc", jo::SystemObjectKind::PhysicalConnection, {n}}};
    link.connection_designator = "C" + std::to_string(n);
    link.derived_name = x.primary_name;
    link.effective_name = x.primary_name;
    // The formula numbers endpoints without overlap: explanation 1 uses 8 to 11 for its first link
    // and 12 to 15 for its second, and explanation 2 starts at 16. Changing the link or endpoint
    // counts means changing these factors.
    for (int e = 0; e < 4; ++e) link.endpoints.push_back(cv::PresentEndpointExplanation{endpoint(n * 8 + l * 4 + e)});
    link.system_net_binding = cv::ExactNetOccurrence{x.target};
    x.system_links.push_back(std::move(link));
  }
  // Consecutive explanations share a board net: n = 3 lists VCC_3 and VCC_4, and n = 4 lists VCC_4
  // again.
  x.design_nets = {child_net(n), child_net(n + 1)};
  cv::FieldExplanation field{cv::FieldKey{"Main", label_key(n), jo::SourceFieldName::Text}, "boards/Main.PrjPcb", "VCC", {}};
  for (int c = 0; c < 2; ++c) {
    field.impacts.push_back(cv::FieldImpact{jo::NetOccurrence{{"M1"}, "N" + std::to_string(n)}, "boards/Main.PrjPcb",
                                            "VCC", "page" + std::to_string(c), "Power.SchDoc", "VCC", false});
  }
  x.fields = {std::move(field)};
  x.issues = {jo::QueryIssue{std::nullopt, x.target, std::nullopt, "unresolved pin"}};
  return x;
}

// The explanations of a naming review of about `megabytes` MB, with every tag first (as the
// records declare them) or last.
const std::string& review_text(std::int64_t megabytes, bool tags_last) {
  static std::map<std::pair<std::int64_t, bool>, std::string> texts;
  // A new key gets an empty string here, and empty means not built yet. The returned reference
  // stays valid because std::map does not move its elements when others are inserted.
  std::string& text = texts[{megabytes, tags_last}];
  if (!text.empty()) return text;
  const std::size_t target = static_cast<std::size_t>(megabytes) * 1000 * 1000;
  const RecordLayout layout = tags_last ? RecordLayout::TagsLast : RecordLayout::Declared;
  text = "[";
  // The size is checked before each explanation, so the text passes the target by roughly one
  // explanation at most: 50 stops just after 50,000,000 bytes.
  for (int n = 0; text.size() < target; ++n) {
    if (n > 0) text += ',';
    rd::testing::write_node(rd::testing::to_node(explanation(n)), layout, text);
  }
  text += "]";
  return text;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reading the explanations into the query rows, against reading the same bytes onto a tape.
void BM_ReviewExplanationsRead(benchmark::State& state) {
  const std::string& text = review_text(state.range(0), state.range(1) != 0);
  // Starts far above any real time so that the first pass replaces it; the faster of the two
  // passes becomes the baseline.
  double tape_seconds = 1e9;
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    norvex::core::JsonTextReader reader(text);
    norvex::core::JsonTape tape;
    if (!tape.read(reader)) state.SkipWithError("tape read failed");
    tape_seconds = std::min(tape_seconds, seconds_since(start));
  }
  double read_seconds = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t allocations = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const norvex::bench::AllocationScope scope;
    norvex::core::JsonTextReader reader(text);
    auto read = norvex::core::json_read::read_json<std::vector<cv::NetExplanation>>(reader);
    if (!read) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(read.error().text().c_str());
      break;
    }
    rows = read->size();
    peak_heap = scope.peak_bytes();
    allocations = scope.allocations();
    benchmark::DoNotOptimize(read);
    // The time is added before the rows are destroyed, so freeing them is left out, as it is for
    // the tape above.
    read_seconds += seconds_since(start);
  }
  // The count is 0 when the tape read failed, since an error raised before the loop keeps it from
  // running; max avoids dividing by zero.
  const double mean = read_seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["explanations"] = static_cast<double>(rows);
  // The mean read time over the fastest tape pass: 0.6 s against 0.2 s gives 3.
  state.counters["vs_tape"] = mean / tape_seconds;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  // Covers the whole process so far, including the cached texts and earlier cases, so it is
  // comparable only between runs of a single case.
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// Each pair is the text size in MB and whether tags come last (1) or in declared order (0).
BENCHMARK(BM_ReviewExplanationsRead)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
