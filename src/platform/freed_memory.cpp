#include "platform/freed_memory.hpp"

namespace norvex::platform {

namespace {

// Set from the program's pre-initialisation array, before any thread starts, and read after.
PromptReturnSetting prompt_return_setting = nullptr;

}  // namespace

void register_prompt_return_setting(PromptReturnSetting setting) { prompt_return_setting = setting; }

void give_freed_memory_back_promptly() {
  if (prompt_return_setting != nullptr) prompt_return_setting();
}

}  // namespace norvex::platform
