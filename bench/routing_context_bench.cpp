/*
 * Generates a synthetic board file and times the three stages that turn it into a checked routing
 * context document. board_bytes assembles length-prefixed text records into table streams and has
 * the board writer pack them; the benchmark saves the result to a temporary file, from which
 * capture loads it. Each pass feeds one stage's output to the next and runs the two baselines
 * afterwards.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/bytes.hpp"
#include "core/testing_temp_dir.hpp"
#include "design_review/pcb_context/pcb_context.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "peak_memory.hpp"
#include "platform/files.hpp"

namespace {

namespace ctx = norvex::design_review::pcb_context;
namespace documents = norvex::design_review::documents;

std::string u32_text(std::uint32_t value) {
  std::string out;
  norvex::core::append_le(out, value);
  return out;
}

// A rule starts with the two bytes 01 00; then come a 32-bit little-endian length, the payload and
// a closing NUL. The length counts the NUL but neither itself nor the rule prefix, so a
// 10-character payload stores 11 and takes 15 bytes, or 17 as a rule.
void append_record(std::string& data, const std::string& payload, bool rule) {
  // The explicit 2 is needed because the literal contains a NUL, where a plain append would stop.
  if (rule) data.append("\x01\x00", 2);
  norvex::core::append_le(data, static_cast<std::uint32_t>(payload.size() + 1));
  data += payload;
  data.push_back('\0');
}

// A board of `scale` times 50,000 nets (every hundredth name repeated in another letter case),
// 5,000 net and pair classes of 20 members, 2,000 pairs and 10,000 rules whose two scope
// expressions hold three tests each.
std::string board_bytes(int scale) {
  const int nets = 50000 * scale;
  const int classes = 5000 * scale;
  const int pairs = 2000 * scale;
  const int rules = 10000 * scale;
  std::string net_data;
  for (int n = 0; n < nets; ++n) {
    // n = 199 yields net198, which differs from the earlier NET198 only in letter case.
    const std::string name = n % 100 == 99 ? "net" + std::to_string(n - 1) : "NET" + std::to_string(n);
    append_record(net_data, "|NAME=" + name + "|UNIQUEID=N" + std::to_string(n), false);
  }
  std::string class_data;
  for (int c = 0; c < classes; ++c) {
    // Every tenth class holds pairs, 500 of the 5,000 at scale 1. KIND, the member prefix and the
    // modulo below all follow this flag and must switch together.
    const bool pair_class = c % 10 == 9;
    std::string payload = "|NAME=Class" + std::to_string(c) + "|KIND=" + (pair_class ? "6" : "0");
    for (int m = 0; m < 20; ++m) {
      // Numbers wrap within the pairs or the nets: class 109 starts at 2180 % 2000, which is
      // PAIR180, just like class 9.
      const int member = pair_class ? (c * 20 + m) % pairs : (c * 20 + m) % nets;
      payload += "|M" + std::to_string(m) + "=" + (pair_class ? "PAIR" : "NET") + std::to_string(member);
    }
    append_record(class_data, payload, false);
  }
  std::string pair_data;
  for (int p = 0; p < pairs; ++p) {
    append_record(pair_data,
                  "|NAME=PAIR" + std::to_string(p) + "|POSITIVENETNAME=NET" + std::to_string(2 * p) +
                      "|NEGATIVENETNAME=NET" + std::to_string(2 * p + 1),
                  false);
  }
  // The r % 5 below must match the number of entries here.
  static constexpr const char* kKinds[] = {"Clearance", "Width", "RoutingVias", "HoleSize", "DiffPairsRouting"};
  std::string rule_data;
  for (int r = 0; r < rules; ++r) {
    const std::string a = "Class" + std::to_string(r % classes);
    // The factor 7 spreads the second class away from the first: at scale 1, rule 1000 uses
    // Class1000 and Class2000 (7000 % 5000).
    const std::string b = "Class" + std::to_string((r * 7) % classes);
    append_record(rule_data,
                  "|NAME=Rule" + std::to_string(r) + "|RULEKIND=" + kKinds[r % 5] + "|ENABLED=TRUE|PRIORITY=" +
                      std::to_string(r % 50) + "|GAP=8mil|WIDTH=10mil|SCOPE1EXPRESSION=InNetClass('" + a +
                      "') And InNet('NET1') Or InNetClass('" + b + "')|SCOPE2EXPRESSION=InDifferentialPairClass('" +
                      b + "') And InNetClass('" + a + "') And All",
                  true);
  }
  norvex::pcb::testing::BoardDescription board;
  // Each table is a Header stream with the record count and a Data stream with the records, so a
  // header must equal the number of append_record calls behind its data.
  board.extra_streams = {
      {"Nets6/Header", u32_text(static_cast<std::uint32_t>(nets))},
      {"Nets6/Data", std::move(net_data)},
      {"Classes6/Header", u32_text(static_cast<std::uint32_t>(classes))},
      {"Classes6/Data", std::move(class_data)},
      {"DifferentialPairs6/Header", u32_text(static_cast<std::uint32_t>(pairs))},
      {"DifferentialPairs6/Data", std::move(pair_data)},
      {"Rules6/Header", u32_text(static_cast<std::uint32_t>(rules))},
      {"Rules6/Data", std::move(rule_data)},
  };
  auto bytes = norvex::pcb::testing::write_board(board);
  // A failed write becomes an empty string, which the benchmark tests before saving.
  return bytes ? std::move(*bytes) : std::string();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Capture (read and open the board), build and write the document, and read it back checked,
// each against its plain baseline: reading the board's bytes, and copying the document's bytes.
void BM_PcbRoutingContextOfBoard(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const std::string bytes = board_bytes(scale);
  if (bytes.empty()) {
    state.SkipWithError("board writer failed");
    return;
  }
  // Must outlive the loop, because every pass opens the file again.
  norvex::testing::ScopedTempDir folder;
  const std::string selector = (folder.path() / "bench.PcbDoc").string();
  norvex::testing::write_test_file(selector, bytes);
  const std::vector<std::string> selectors{selector};
  const norvex::design::internal::project::ContractLimits limits;

  double capture_s = 0, build_s = 0, read_back_s = 0, read_bytes_s = 1e9, copy_s = 1e9;
  std::uint64_t peak_heap = 0, allocations = 0;
  std::size_t document_bytes = 0;
  for (auto _ : state) {
    // The scope spans all three stages, and the sources, the text and the checked result stay
    // alive together, so the peak includes what earlier stages still hold.
    const norvex::bench::AllocationScope scope;
    auto start = std::chrono::steady_clock::now();
    const auto sources = ctx::load_pcb_context_sources(selectors, limits);
    capture_s += seconds_since(start);
    if (!sources) {
      state.SkipWithError(sources.error().c_str());
      return;
    }
    start = std::chrono::steady_clock::now();
    const auto text = ctx::write_pcb_routing_context(*sources, selector, limits);
    build_s += seconds_since(start);
    if (!text) {
      state.SkipWithError(text.error().c_str());
      return;
    }
    start = std::chrono::steady_clock::now();
    const auto checked = ctx::read_checked_routing_context(*text, selector, "bench", limits);
    read_back_s += seconds_since(start);
    if (!checked) {
      state.SkipWithError(checked.error().c_str());
      return;
    }
    // Taken before the baselines, whose own buffers could otherwise count.
    peak_heap = scope.peak_bytes();
    allocations = scope.allocations();
    document_bytes = text->size();

    // The baselines run inside the benchmark loop, so its own time column includes them; the stage
    // counters do not.
    start = std::chrono::steady_clock::now();
    auto read = norvex::platform::read_file(selector);
    benchmark::DoNotOptimize(read);
    read_bytes_s = std::min(read_bytes_s, seconds_since(start));
    start = std::chrono::steady_clock::now();
    std::string copy = *text;
    benchmark::DoNotOptimize(copy);
    copy_s = std::min(copy_s, seconds_since(start));
  }
  const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["board_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["document_MB"] = static_cast<double>(document_bytes) / 1e6;
  state.counters["capture_ms"] = capture_s / runs * 1e3;
  state.counters["build_write_ms"] = build_s / runs * 1e3;
  state.counters["read_back_ms"] = read_back_s / runs * 1e3;
  // Mean stage time over the fastest baseline: 0.5 s of capture in 2 passes against a 0.05 s read
  // gives 5.
  state.counters["capture_vs_read_bytes"] = capture_s / runs / read_bytes_s;
  state.counters["read_back_vs_copy"] = read_back_s / runs / copy_s;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// Scale 2 doubles every table, to 100,000 nets and 20,000 rules.
BENCHMARK(BM_PcbRoutingContextOfBoard)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
