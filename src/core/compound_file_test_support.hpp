#pragma once

// Test helpers for compound files: little-endian access, a builder of hand-made files with any
// sector size, for inputs our writer never produces, and damage done in place to one field of a
// file's directory or tables.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compound_file_reader.hpp"

namespace norvex::core::testing {

// The FAT entry that ends a chain, written out here rather than taken from the format header
// so that the tests check the value the files hold.
inline constexpr std::uint32_t kEnd = 0xFFFFFFFE;

inline std::uint32_t get_u32(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  return v;
}
inline std::uint16_t get_u16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}
inline void set_u32(std::string& bytes, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void set_u16(std::string& bytes, std::size_t offset, std::uint16_t v) {
  bytes[offset] = static_cast<char>(v & 0xFF);
  bytes[offset + 1] = static_cast<char>(v >> 8);
}

// One 128-byte directory record with an ASCII name.
struct RawEntry {
  std::string name;
  std::uint8_t type = 2;
  std::uint32_t left = 0xFFFFFFFF;
  std::uint32_t right = 0xFFFFFFFF;
  std::uint32_t child = 0xFFFFFFFF;
  std::uint32_t start = 0xFFFFFFFE;
  std::uint32_t size_low = 0;
  std::uint32_t size_high = 0;
  int name_length = -1;  // the stored length field; by default (units + 1) * 2

  std::string bytes() const {
    std::string r(128, '\0');
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) r[2 * i] = name[i];
    set_u16(r, 64, static_cast<std::uint16_t>(name_length >= 0 ? name_length : (name.size() + 1) * 2));
    r[66] = static_cast<char>(type);
    set_u32(r, 68, left);
    set_u32(r, 72, right);
    set_u32(r, 76, child);
    set_u32(r, 116, start);
    set_u32(r, 120, size_low);
    set_u32(r, 124, size_high);
    return r;
  }
};

// A file of header + sectors; the FAT lives in sector 0 unless told otherwise, and every
// sector not written is zero.
struct RawFile {
  std::uint16_t shift = 9;
  std::string header = std::string(512, '\0');
  std::map<std::uint32_t, std::string> sectors;

  RawFile() {
    const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), magic, 8);
    set_u16(header, 30, shift);
    set_u32(header, 44, 1);                          // one FAT sector
    set_u32(header, 48, 1);                          // directory in sector 1
    set_u32(header, 56, 4096);                       // mini-stream cutoff
    set_u32(header, 60, 0xFFFFFFFE);                 // no mini FAT
    set_u32(header, 68, 0xFFFFFFFE);                 // no DIFAT
    for (int i = 0; i < 109; ++i) set_u32(header, 76 + 4 * i, 0xFFFFFFFF);
    set_u32(header, 76, 0);                          // the FAT is sector 0
  }
  std::uint32_t sector_size() const { return std::uint32_t{1} << shift; }
  void set_shift(std::uint16_t s) {
    shift = s;
    set_u16(header, 30, s);
  }
  // FAT values starting at entry 0.
  void set_fat(std::initializer_list<std::uint32_t> values) {
    std::string fat(sector_size(), '\xFF');
    std::size_t i = 0;
    for (std::uint32_t v : values) set_u32(fat, 4 * i++, v);
    sectors[0] = fat;
  }
  void set_directory(std::uint32_t sector, std::initializer_list<RawEntry> entries) {
    std::string dir;
    for (const RawEntry& e : entries) dir += e.bytes();
    while (dir.size() % sector_size() != 0) {
      RawEntry empty;
      empty.type = 0;
      empty.name_length = 0;
      dir += empty.bytes();
    }
    for (std::size_t k = 0; k * sector_size() < dir.size(); ++k) {
      sectors[sector + static_cast<std::uint32_t>(k)] = dir.substr(k * sector_size(), sector_size());
    }
  }
  std::string bytes() const {
    std::string out = header;
    out.resize(sector_size() > 512 ? sector_size() : 512, '\0');
    std::uint32_t last = 0;
    for (const auto& [s, data] : sectors) last = std::max(last, s);
    const std::size_t total = static_cast<std::size_t>(sector_size()) * (last + 2);
    if (out.size() < total) out.resize(total, '\0');
    for (const auto& [s, data] : sectors) {
      std::memcpy(out.data() + static_cast<std::size_t>(s + 1) * sector_size(), data.data(),
                  std::min<std::size_t>(data.size(), sector_size()));
    }
    return out;
  }
};

// Where the directory record of an entry lies in the file's bytes, for damage done to one field
// of it. The file must read: its directory chain is followed as the reader followed it.
inline std::size_t directory_record_offset(const CompoundFile& file, std::uint32_t index) {
  const auto chain = follow_sector_chain(file.fat(), file.header().first_directory_sector).value();
  const std::uint32_t per_sector = file.sector_size() / 128;
  return static_cast<std::size_t>(chain.at(index / per_sector) + 1) * file.sector_size() + (index % per_sector) * 128;
}

// Where the FAT entry of a sector (or the mini FAT entry of a mini sector) lies in the file's
// bytes. The file must read: its tables are found as the reader found them.
inline std::size_t table_entry_offset(const CompoundFile& file, std::uint32_t sector, bool mini) {
  const std::uint32_t per_sector = file.sector_size() / 4;
  std::vector<std::uint32_t> table_sectors;
  if (mini) {
    table_sectors = follow_sector_chain(file.fat(), file.header().first_mini_fat_sector).value();
  } else {
    const auto fat_sectors = static_cast<std::size_t>(std::max(file.header().fat_sector_count, 0));
    for (std::size_t i = 0; i < fat_sectors && i < 109; ++i) table_sectors.push_back(file.header().difat[i]);
    // Beyond the header's slots, each DIFAT sector holds one less than a sector's worth and then
    // the next DIFAT sector.
    for (std::uint32_t difat = file.header().first_difat_sector; table_sectors.size() < fat_sectors && difat < 0xFFFFFFFA;) {
      const std::size_t at = static_cast<std::size_t>(difat + 1) * file.sector_size();
      for (std::uint32_t k = 0; k + 1 < per_sector && table_sectors.size() < fat_sectors; ++k) {
        table_sectors.push_back(get_u32(file.bytes(), at + 4 * k));
      }
      difat = get_u32(file.bytes(), at + 4 * (per_sector - 1));
    }
  }
  return static_cast<std::size_t>(table_sectors.at(sector / per_sector) + 1) * file.sector_size() +
         (sector % per_sector) * 4;
}

// The bytes of a file whose stream at `path` has its chain of sectors end after half of them,
// its recorded size as it was; none when the chain holds fewer than two sectors.
inline std::optional<std::string> with_chain_cut(std::string bytes, std::string_view path) {
  const auto file = parse_compound_file(bytes).value();
  const CompoundDirEntry& entry = file.entries()[file.find_exact_path(path).value()];
  const auto chain = follow_sector_chain(entry.in_mini_stream ? file.mini_fat() : file.fat(), entry.start_sector).value();
  if (chain.size() < 2) return std::nullopt;
  set_u32(bytes, table_entry_offset(file, chain[chain.size() / 2 - 1], entry.in_mini_stream), kEnd);
  return bytes;
}

// The bytes of a file whose directory's chain of sectors ends after half of them; none when the
// directory fills one sector alone.
inline std::optional<std::string> with_directory_cut(std::string bytes) {
  const auto file = parse_compound_file(bytes).value();
  const auto chain = follow_sector_chain(file.fat(), file.header().first_directory_sector).value();
  if (chain.size() < 2) return std::nullopt;
  set_u32(bytes, table_entry_offset(file, chain[chain.size() / 2 - 1], false), kEnd);
  return bytes;
}

// The bytes of a file with the object type of the entry at `path` changed.
inline std::string with_entry_type(std::string bytes, std::string_view path, std::uint8_t type) {
  const auto file = parse_compound_file(bytes).value();
  bytes[directory_record_offset(file, file.find_exact_path(path).value()) + 66] = static_cast<char>(type);
  return bytes;
}

// The bytes of a file whose entry at `path` records `size` bytes, its sectors as they were.
inline std::string with_entry_size(std::string bytes, std::string_view path, std::uint32_t size) {
  const auto file = parse_compound_file(bytes).value();
  set_u32(bytes, directory_record_offset(file, file.find_exact_path(path).value()) + 120, size);
  return bytes;
}

}  // namespace norvex::core::testing
