/*
 * Builds the pairs of kElectricalMarkerCodes and finds those a text mentions. Both functions run
 * the same nested loops, so found pairs keep the order of the full list, which depends on the
 * order of the code array.
 */
#include "sch/fields/marker_codes.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"

namespace norvex::sch {

const std::vector<std::string>& marker_pairs() {
  // Built once, on the first call; the returned reference stays valid until static objects are
  // destroyed at exit.
  static const std::vector<std::string> pairs = [] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kElectricalMarkerCodes.size(); ++i) {
      for (std::size_t j = i; j < kElectricalMarkerCodes.size(); ++j) {
        out.push_back(std::string(kElectricalMarkerCodes[i]) + "_" + std::string(kElectricalMarkerCodes[j]));
      }
    }
    return out;
  }();
  return pairs;
}

std::vector<std::string> marker_pairs_in_text(std::string_view text) {
  const std::string lower = core::full_lowercase_system(text);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < kElectricalMarkerCodes.size(); ++i) {
    for (std::size_t j = i; j < kElectricalMarkerCodes.size(); ++j) {
      const std::string a = core::ascii_lower(kElectricalMarkerCodes[i]);
      const std::string b = core::ascii_lower(kElectricalMarkerCodes[j]);
      if (lower.find(a + "_" + b) != std::string::npos || lower.find(b + "_" + a) != std::string::npos) {
        // The pair is reported in list order whichever order matched: "pno_pni" yields "PNI_PNO".
        found.push_back(std::string(kElectricalMarkerCodes[i]) + "_" + std::string(kElectricalMarkerCodes[j]));
      }
    }
  }
  return found;
}

}  // namespace norvex::sch
