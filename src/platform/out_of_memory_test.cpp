#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/fallible_alloc.hpp"
#include "platform/files.hpp"
#include "platform/memory.hpp"
#include "platform/out_of_memory.hpp"
#include "platform/program_allocation.hpp"

namespace norvex::platform {
namespace {

// What a body left behind: its status, whether its locals were destroyed, what it printed.
struct Outcome {
  int status = 0;
  bool unwound = false;
  std::string printed;
};

Outcome run_body(const std::function<int()>& body) {
  Outcome outcome;
  struct Marker {
    bool* unwound;
    ~Marker() { *unwound = true; }
  };
  ::testing::internal::CaptureStderr();
  outcome.status = run_reporting_out_of_memory([&] {
    const Marker marker{&outcome.unwound};
    return body();
  });
  outcome.printed = ::testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(OutOfMemory, AFailedAllocationEndsTheRunWithOneLineAfterUnwinding) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int status;
    const char* printed;
  };
  const std::vector<Case> cases{
      {"the body's own status", [] { return 7; }, 7, ""},
      {"a refused allocation", []() -> int { throw std::bad_alloc(); }, kOutOfMemoryStatus, kOutOfMemoryMessage},
      {"a request beyond what a container can hold",
       [] {
         std::string text;
         text.reserve(text.max_size() + 1);
         return 0;
       },
       kOutOfMemoryStatus, kOutOfMemoryMessage},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_body(c.body);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.printed, c.printed) << c.name;
    // The stack is unwound before the line is written, so a staged output is removed.
    EXPECT_TRUE(outcome.unwound) << c.name;
  }
}

TEST(OutOfMemory, TheCheckedReservationRefusesWhatNoContainerCanHold) {
  std::vector<int> items{1, 2};
  EXPECT_FALSE(try_reserve(items, items.max_size() + std::uint64_t{1}));
  EXPECT_EQ(items, (std::vector<int>{1, 2}));
  EXPECT_TRUE(try_reserve(items, 100));
  EXPECT_GE(items.capacity(), 100u);
  EXPECT_TRUE(try_emplace_back(items, 3));
  EXPECT_EQ(items.back(), 3);
}

// The program's operator new refuses at once what no machine could keep, even where the
// allocator would promise it, and otherwise gives memory that can be written and freed.
TEST(OutOfMemory, TheProgramsAllocationRefusesMoreThanTheMachineHas) {
  EXPECT_THROW((void)allocate_or_refuse(std::size_t{1} << 62), std::bad_alloc);
  EXPECT_THROW((void)allocate_or_refuse(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20}) {
    void* memory = allocate_or_refuse(size);
    ASSERT_NE(memory, nullptr) << size;
    if (size > 0) static_cast<char*>(memory)[size - 1] = 'x';
    std::free(memory);
  }
}

// Through the allocator a program chose, the same: what no machine could keep is refused before
// that allocator is asked, an empty request asks it for one byte, and a refusal of its own, once
// the new-handler has nothing to free, is std::bad_alloc.
std::vector<std::size_t> asked_sizes;
void* counting_allocate(std::size_t size) {
  asked_sizes.push_back(size);
  return std::malloc(size);
}
void* refusing_allocate(std::size_t size) {
  asked_sizes.push_back(size);
  return nullptr;
}

TEST(OutOfMemory, TheProgramsAllocationGoesThroughTheAllocatorItChose) {
  asked_sizes.clear();
  EXPECT_THROW((void)allocate_or_refuse_through(std::size_t{1} << 62, counting_allocate), std::bad_alloc);
  EXPECT_TRUE(asked_sizes.empty());
  for (const std::size_t size : {std::size_t{0}, std::size_t{24}, std::size_t{1} << 20}) {
    void* memory = allocate_or_refuse_through(size, counting_allocate);
    ASSERT_NE(memory, nullptr) << size;
    if (size > 0) static_cast<char*>(memory)[size - 1] = 'x';
    std::free(memory);
  }
  EXPECT_EQ(asked_sizes, (std::vector<std::size_t>{1, 24, std::size_t{1} << 20}));
  asked_sizes.clear();
  const std::new_handler before = std::set_new_handler(nullptr);
  EXPECT_THROW((void)allocate_or_refuse_through(64, refusing_allocate), std::bad_alloc);
  std::set_new_handler(before);
  EXPECT_EQ(asked_sizes, (std::vector<std::size_t>{64}));
}

// The sanitizers' allocator ends the process itself when memory is refused, so a real
// address-space limit is only tried where the system allocator answers.
#if !defined(__SANITIZE_ADDRESS__)

// The address space this process holds now, in bytes.
std::uint64_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs `child` in a child process whose address space may grow by 64 MiB at most, and gives its
// exit status (-1 when it did not exit on its own).
int status_under_small_address_space(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlim_t cap = address_space_in_use() + (rlim_t{64} << 20);
    const rlimit limit{cap, cap};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
    ::_exit(child());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(OutOfMemory, UnderASmallAddressSpaceAReadIsRefusedAndTheRunEndsWithItsStatus) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-oom-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // A sparse file: 512 MiB to read, nothing on disk.
  const std::filesystem::path big = dir / "big";
  std::ofstream(big).close();
  std::filesystem::resize_file(big, std::uint64_t{512} << 20);

  const int read_status = status_under_small_address_space([&] {
    auto read = read_file_at_most(big, std::uint64_t{1} << 30);
    return !read && read.error().is(IoErrorKind::OutOfMemory) ? 0 : 1;
  });
  EXPECT_EQ(read_status, 0);

  const int run_status = status_under_small_address_space([] {
    return run_reporting_out_of_memory([] {
      std::vector<char> block(std::size_t{1} << 30, 'x');
      return static_cast<int>(block[12345]) == 'x' ? 0 : 2;
    });
  });
  EXPECT_EQ(run_status, kOutOfMemoryStatus);
  std::filesystem::remove_all(dir);
}

#endif

}  // namespace
}  // namespace norvex::platform
