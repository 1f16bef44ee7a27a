/*
 * Lower-cases a UTF-8 name, folding pure ASCII byte by byte and passing any other text through ICU
 * as a whole.
 */
#include "sch/schlib/name_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace norvex::sch::schlib {

std::string lower_case_name(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(utf8);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The root locale keeps the result independent of the user's language; Turkish rules would map
  // "I" to a dotless letter.
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace norvex::sch::schlib
