#pragma once

// Test helper: the SVG writer's services as a small stand-in, so that the outline writer can be
// driven without it. Numbers are written in their shortest form; the fill is black.

#include <cstdint>
#include <optional>
#include <string>

#include "text/truetype_text/outline/outline_services.hpp"

namespace norvex::text::truetype_text::outline::testing {

class TestPathWriter final : public GlyphPathWriter {
 public:
  TestPathWriter(double x_offset, double y_offset, std::uint64_t budget)
      : x_offset_(x_offset), y_offset_(y_offset), budget_(budget) {}
  void write(char letter, std::span<const OutlinePoint> points) override;
  bool failed() const override { return failed_; }
  std::string_view path_data() const override { return data_; }

 private:
  double x_offset_;
  double y_offset_;
  std::uint64_t budget_;
  std::string data_;
  bool failed_ = false;
};

// The shortest decimal text of a finite value; nothing otherwise.
std::optional<std::string> shortest_number(double value);

class TestOutlineServices final : public OutlineServices {
 public:
  explicit TestOutlineServices(std::uint64_t limit = 1 << 24) : limit_(limit) {}
  std::uint64_t output_limit() const override { return limit_; }
  OutlineFontCaches& caches() override { return caches_; }
  ServiceResult<std::string> normalize_line_breaks(std::string_view text, std::uint64_t limit) override;
  ServiceResult<void> append_within_limit(std::string& buffer, std::string_view bytes, std::uint64_t limit) override;
  ServiceResult<std::string> format_number(double value) override;
  std::unique_ptr<GlyphPathWriter> line_writer(double x_offset, double y_offset, std::uint64_t command,
                                               std::uint64_t budget) override;
  ServiceResult<std::string> paint_attributes(std::uint64_t command) override;

  // What the last failing service was, for the test to read.
  std::string last_failure;

 private:
  std::uint64_t limit_;
  OutlineFontCaches caches_;
};

}  // namespace norvex::text::truetype_text::outline::testing
