#pragma once

// The hook through which a measuring program learns when each named stage of a run begins and
// ends, so that it can say where the time and the memory of a run went. The tool itself installs
// none: a stage then costs one load of a thread-local pointer.

#include <string_view>
#include <utility>

namespace norvex::core {

class StageProbe {
 public:
  virtual ~StageProbe() = default;
  // Stages nest: every begin is matched by the end of the same name, innermost first.
  virtual void begin(std::string_view stage) = 0;
  virtual void end(std::string_view stage) = 0;
};

inline thread_local StageProbe* installed_stage_probe = nullptr;

// Installs the probe of the calling thread (none: nullptr) and returns the one it replaces.
inline StageProbe* install_stage_probe(StageProbe* probe) {
  StageProbe* previous = installed_stage_probe;
  installed_stage_probe = probe;
  return previous;
}

// One stage of the calling thread, from its construction to its end of scope. The name must
// outlive the scope.
class StageScope {
 public:
  explicit StageScope(std::string_view stage) : probe_(installed_stage_probe), stage_(stage) {
    if (probe_ != nullptr) probe_->begin(stage_);
  }
  ~StageScope() {
    if (probe_ != nullptr) probe_->end(stage_);
  }
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  StageProbe* probe_;
  std::string_view stage_;
};

// Runs the work as one stage and gives what it gives.
template <class Work>
decltype(auto) run_stage(std::string_view stage, Work&& work) {
  const StageScope scope(stage);
  return std::forward<Work>(work)();
}

}  // namespace norvex::core
