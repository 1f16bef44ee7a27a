#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "text/sfnt/big_endian_reader.hpp"

namespace norvex::text::ttf_metrics {

// Why the metrics of a face could not be loaded. The first failure ends the load.
struct FontMetricsError {
  struct Io { std::string message; };
  struct FaceUnavailable { std::string path; };
  struct MissingTable { std::string tag; };
  struct Variation { std::string_view reason; };
  struct Malformed { std::string_view label; };
  std::variant<Io, FaceUnavailable, MissingTable, Variation, Malformed> kind;

  // Making, copying, moving and destroying the error are defined once, in font_metrics_error.cpp:
  // every font reader returns it, and each source that made these inline would instantiate and
  // emit the variant's machinery for all its alternatives again.
  FontMetricsError();
  FontMetricsError(Io error);
  FontMetricsError(FaceUnavailable error);
  FontMetricsError(MissingTable error);
  FontMetricsError(Variation error);
  FontMetricsError(Malformed error);
  FontMetricsError(const FontMetricsError& other);
  FontMetricsError(FontMetricsError&& other) noexcept;
  FontMetricsError& operator=(const FontMetricsError& other);
  FontMetricsError& operator=(FontMetricsError&& other) noexcept;
  ~FontMetricsError();

  std::string message() const;
  std::string structured() const;
};

template <class T>
using MetricsResult = std::expected<T, FontMetricsError>;

inline FontMetricsError malformed(sfnt::FieldOutOfRange field) {
  return FontMetricsError{FontMetricsError::Malformed{field.label}};
}

}  // namespace norvex::text::ttf_metrics
