#include "platform/interruption.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvex::platform {
namespace {

// Each case runs in a child, as the handlers it installs are the process's.
template <class Body>
int child_wait_status(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(Interruption, RecordsTheFirstSignalAndEndsOnTheSecond) {
  const int status = child_wait_status([] {
    if (interruption()) return 10;
    record_interruptions();
    ::raise(SIGTERM);
    if (interruption() != SIGTERM) return 11;
    // Asking again keeps what was recorded.
    record_interruptions();
    if (interruption() != SIGTERM) return 12;
    ::raise(SIGINT);  // the second: its default action
    return 13;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Interruption, EndsAsTheRecordedSignalWould) {
  const int status = child_wait_status([]() -> int {
    record_interruptions();
    ::raise(SIGINT);
    end_as_interrupted(*interruption());
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Interruption, LeavesAnIgnoredSignalIgnored) {
  const int status = child_wait_status([] {
    ::signal(SIGHUP, SIG_IGN);
    record_interruptions();
    ::raise(SIGHUP);
    return interruption() ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace norvex::platform
