#pragma once

// What the program's allocator does with the memory its threads free. It keeps what a thread
// frees for a while before it gives it back to the system, so that the thread finds it ready when
// it allocates again soon. Where several threads each make and let go of large products side by
// side (the pages of a review), that memory is held again and again beside what the others are
// making.

namespace norvex::platform {

// From this call on, the allocator is asked to give freed memory back within a few milliseconds:
// a little more time in the kernel, and the work side by side holds only what it uses. Only a
// request: where the program's allocator has no such setting (the sanitized builds use the
// system's), nothing changes.
void give_freed_memory_back_promptly();

// How the program's allocator is asked that, registered by the program before any of its code
// runs (`heap_page_size.hpp`); with none registered the request goes unheard.
using PromptReturnSetting = void (*)();
void register_prompt_return_setting(PromptReturnSetting setting);

}  // namespace norvex::platform
