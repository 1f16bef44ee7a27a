#pragma once

// What the processor the program runs on offers beyond the baseline it was built for, asked
// once, at the first question rather than as the program loads: each question of the processor
// costs a trap where the program runs under a hypervisor, so the answers the C library's loader
// found are taken where it gives them.

namespace norvex::core {

// Whether the processor has AVX2 and the system keeps its registers.
bool has_avx2();
// Whether it has AVX-512 with byte and word lanes (F and BW) and the system keeps its registers.
bool has_avx512bw();

}  // namespace norvex::core
