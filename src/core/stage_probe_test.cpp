/*
 * Installs a probe that writes "+name" for a begin and "-name" for an end, runs one stage inside
 * another, then removes the probe and opens a stage that must leave no trace.
 */
#include "core/stage_probe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::core {
namespace {

class Transcript final : public StageProbe {
 public:
  void begin(std::string_view stage) override { events.push_back("+" + std::string(stage)); }
  void end(std::string_view stage) override { events.push_back("-" + std::string(stage)); }
  std::vector<std::string> events;
};

TEST(StageProbe, NestedStagesReachTheInstalledProbeInnermostFirstAndNothingElseDoes) {
  Transcript transcript;
  StageProbe* const previous = install_stage_probe(&transcript);
  EXPECT_EQ(previous, nullptr);
  {
    const StageScope outer("outer");
    EXPECT_EQ(run_stage("inner", [] { return 7; }), 7);
  }
  // Puts the former probe back while `transcript` still lives; the thread-local pointer would
  // otherwise dangle.
  EXPECT_EQ(install_stage_probe(previous), &transcript);
  { const StageScope unseen("unseen"); }
  EXPECT_EQ(transcript.events, (std::vector<std::string>{"+outer", "+inner", "-inner", "-outer"}));
}

}  // namespace
}  // namespace norvex::core
