#pragma once

// Test helpers: integrated libraries built with our compound-file writer in the layout the
// suite uses (zlib-compressed sources under SchLib, PCBLib and PCB3DLib, and a cross-reference).

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/compound_file_writer.hpp"

namespace norvex::core::testing {

inline std::string zlib_compress(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

// A stored source: the type byte 2 and the zlib stream.
inline std::string packed(const std::string& data) { return "\x02" + zlib_compress(data); }

inline void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A cross-reference text: byte count, length byte, Windows-1252 bytes.
inline void put_text(std::string& out, const std::string& text) {
  put_u32(out, static_cast<std::uint32_t>(text.size() + 1));
  out.push_back(static_cast<char>(text.size()));
  out += text;
}

struct XrefModel {
  std::string stream_path;  // empty: no source named
  std::string original_path;
};
struct XrefComponent {
  std::string library_stream;
  std::string library_path;
  std::vector<XrefModel> models;
};

inline std::string cross_reference_payload(const std::vector<XrefComponent>& components) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(components.size()));
  for (const XrefComponent& c : components) {
    put_text(out, "Component");
    put_text(out, c.library_stream);
    put_u32(out, 0);
    put_text(out, "Description");
    put_text(out, c.library_path);
    put_u32(out, static_cast<std::uint32_t>(c.models.size()));
    for (const XrefModel& m : c.models) {
      put_text(out, "Footprint");
      put_text(out, "PCBLIB");
      put_u32(out, m.stream_path.empty() ? 0 : 1);
      if (!m.stream_path.empty()) {
        put_text(out, m.stream_path);
        put_text(out, m.original_path);
      }
    }
  }
  return out;
}

}  // namespace norvex::core::testing
