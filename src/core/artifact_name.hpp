#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvex::core {

// The one error of artifact naming: a tail that leaves no room in a portable name.
struct ArtifactNameError {
  std::string text;

  std::string message() const { return text; }
  std::string structured() const;
};

template <class T>
using ArtifactNameResult = std::expected<T, ArtifactNameError>;

// A portable name holds at most this many UTF-8 bytes and this many UTF-16 code units.
inline constexpr std::size_t kPortableNameLimit = 200;

// The names handed out in one output folder: the case-folded name to the next counter to try.
using ArtifactNameRegister = std::unordered_map<std::string, std::uint64_t>;

// A file name valid on Windows and elsewhere, made from a name found inside a design file:
// forbidden characters become '_', trailing spaces and full stops go, reserved device names
// get a '_', and a name too long is shortened with a digest tag so that different long names
// stay different. A name with nothing left becomes the fallback.
ArtifactNameResult<std::string> portable_artifact_name(std::string_view name, std::string_view fallback);

// The name itself when no name of the same case-folded form was handed out in the register,
// else the name with a counter ("a_2.txt"); the register is updated.
ArtifactNameResult<std::string> unique_artifact_name(std::string_view name, ArtifactNameRegister& used);

// The longest prefix of the stem that fits before the tail within the limit, followed by the tail.
ArtifactNameResult<std::string> fit_artifact_name(std::string_view stem, std::string_view tail);

// Eight random characters from A to Z and 0 to 9, for a fresh identifier.
std::string base36_suffix();

}  // namespace norvex::core
