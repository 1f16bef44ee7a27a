#include "platform/freed_memory.hpp"

#include <gtest/gtest.h>

namespace norvex::platform {
namespace {

int prompt_returns_asked = 0;
void count_prompt_return() { ++prompt_returns_asked; }

// The request reaches the allocator's setting the program registered, each time it is made; with
// none registered (a build on the system's allocator) it is a harmless no-op.
TEST(FreedMemory, APromptReturnIsAskedOfTheRegisteredSettingOnly) {
  prompt_returns_asked = 0;
  register_prompt_return_setting(nullptr);
  give_freed_memory_back_promptly();
  register_prompt_return_setting(count_prompt_return);
  give_freed_memory_back_promptly();
  give_freed_memory_back_promptly();
  EXPECT_EQ(prompt_returns_asked, 2);
  register_prompt_return_setting(nullptr);
  give_freed_memory_back_promptly();
  EXPECT_EQ(prompt_returns_asked, 2);
}

}  // namespace
}  // namespace norvex::platform
