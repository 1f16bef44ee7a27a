#pragma once

// Test helpers: small libraries written by our own writers, and copies of them with one stream
// damaged, for the commands that read libraries (split, json-dump, extract of an IntLib).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/pcblib_builder.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::cli::testing {

// A SchLib of the symbols R1, C1 and U1, each a Component with two rectangles.
inline std::string three_symbol_schlib() {
  using namespace sch::schlib::testing;
  std::vector<sch::schlib::SchLibSymbol> symbols;
  for (const char* name : {"R1", "C1", "U1"}) symbols.push_back(make_symbol(name, name, {rectangle(), rectangle()}));
  return build_bytes(make_library(std::move(symbols)));
}

// A PcbLib of the footprints SOT23, R0603 and C0805, each two pads and an outline.
inline std::string three_footprint_pcblib() {
  pcb::pcblib::PcbLibBuilder builder;
  const auto layer = [](pcb::PcbLayerKind kind) { return *pcb::encode_legacy_layer(pcb::PcbLayer::of(kind)); };
  for (const char* name : {"SOT23", "R0603", "C0805"}) {
    pcb::pcblib::SourceFreeFootprint footprint;
    footprint.name = name;
    for (int i = 0; i < 2; ++i) {
      pcb::primitives::SourceFreePad pad;
      pad.designator = std::to_string(i + 1);
      pad.layer = layer(pcb::PcbLayerKind::Top);
      pad.x = i * 100000;
      pad.top_width = pad.top_height = 500000;
      footprint.primitives.push_back(pcb::pcblib::SourceFreePrimitive{{}, "PADIDENT", pad});
    }
    pcb::pcblib::SourceFreeTrack outline;
    outline.layer = layer(pcb::PcbLayerKind::TopOverlay);
    outline.end_x = 300000;
    outline.width = 10000;
    footprint.primitives.push_back(pcb::pcblib::SourceFreePrimitive{{}, {}, outline});
    EXPECT_TRUE(builder.add_footprint(std::move(footprint)));
  }
  auto bytes = builder.build();
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? *bytes : std::string();
}

// The compound file again with one stream replaced, or left out when `bytes` is none; every other
// stream as it was.
inline std::string with_stream(const std::string& file, const std::string& path, std::optional<std::string> bytes) {
  auto parsed = core::parse_compound_file(file);
  EXPECT_TRUE(parsed.has_value());
  core::CompoundFileTree tree;
  bool found = false;
  for (const std::string& stream : parsed->list_entries(true, false)) {
    if (stream != path) {
      tree.add_stream(stream, *parsed->read_stream(stream));
      continue;
    }
    found = true;
    if (bytes) tree.add_stream(stream, std::move(*bytes));
  }
  EXPECT_TRUE(found) << path;
  auto out = tree.serialize();
  EXPECT_TRUE(out.has_value());
  return out ? *out : std::string();
}

inline std::string stream_of(const std::string& file, const std::string& path) {
  auto parsed = core::parse_compound_file(file);
  EXPECT_TRUE(parsed.has_value());
  auto bytes = parsed->read_stream(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes ? *bytes : std::string();
}

// The ways one Data stream is damaged: removed, emptied, cut inside its last record, every byte
// garbled.
enum class DataDamage { Removed, Emptied, Cut, Garbled };

inline const char* damage_name(DataDamage damage) {
  switch (damage) {
    case DataDamage::Removed: return "removed";
    case DataDamage::Emptied: return "emptied";
    case DataDamage::Cut: return "cut";
    case DataDamage::Garbled: return "garbled";
  }
  return "";
}

inline std::string with_damaged_stream(const std::string& file, const std::string& path, DataDamage damage) {
  if (damage == DataDamage::Removed) return with_stream(file, path, std::nullopt);
  if (damage == DataDamage::Emptied) return with_stream(file, path, std::string());
  std::string data = stream_of(file, path);
  if (damage == DataDamage::Cut) {
    data.resize(data.size() - 3);
  } else {
    for (char& c : data) c = static_cast<char>(c ^ 0x5A);
  }
  return with_stream(file, path, std::move(data));
}

}  // namespace norvex::cli::testing
