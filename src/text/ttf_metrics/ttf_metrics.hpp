#pragma once

// Face metrics: takes a font file's path (or bytes) and the family asked for, gives the face's
// advances, bearings, extents, character map, kerning and cell metrics read by our own table
// readers, at a named variation instance when the family names one, or a FontMetricsError.
// Also the opened face the outline writer and the synthetic italic rule work on.

#include "text/ttf_metrics/face_metrics.hpp"
#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/opened_face.hpp"
#include "text/ttf_metrics/synthetic_italic.hpp"
#include "text/ttf_metrics/variation_instance.hpp"
