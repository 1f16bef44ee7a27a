#pragma once

// What the processor the program runs on offers beyond the baseline it was built for, asked
// once, at the first question rather than as the program loads: each question costs a trap
// where the program runs under a hypervisor.

namespace norvex::core {

// Whether the processor has AVX2 and the system keeps its registers.
bool has_avx2();
// Whether it has AVX-512 with byte and word lanes (F and BW) and the system keeps its registers.
bool has_avx512bw();

}  // namespace norvex::core
