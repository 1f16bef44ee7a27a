#pragma once

#include <cstdint>

namespace norvex::core {

// Fixed values of the compound-file layout shared by the reader and the writer.

inline constexpr std::uint8_t kCompoundFileMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint32_t kHeaderSize = 512;
inline constexpr std::uint32_t kDirEntrySize = 128;
inline constexpr std::uint32_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kHeaderDifatSlots = 109;

// Sector numbers from this value up are markers, not sectors.
inline constexpr std::uint32_t kFirstMarker = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatMarker = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatMarker = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// A sibling or child link that points nowhere.
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

inline constexpr std::uint8_t kObjectUnallocated = 0;
inline constexpr std::uint8_t kObjectStorage = 1;
inline constexpr std::uint8_t kObjectStream = 2;
inline constexpr std::uint8_t kObjectRoot = 5;

}  // namespace norvex::core
