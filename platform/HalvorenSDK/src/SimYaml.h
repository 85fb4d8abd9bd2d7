// What the library's two YAML readers share (camera configurations, SimConfigYaml.cpp; the device
// table of HALVOREN_SIM_CONFIG, SimDeviceTableYaml.cpp): reading exactly one document, and file
// text shown in the reason for a refusal.
#pragma once

#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <string>

namespace hvsim {

// The one document of `text` (a null node for an empty text), with `refusal` left empty. When more
// follows the first document (a second document, or text that begins none), `refusal` says where
// and why. Text that is not YAML throws yaml-cpp's exception. Every input ends the parse, and the
// nodes built are bounded by the text's size.
YAML::Node LoadOneDocument(const std::string& text, std::string* refusal);

// `text` made safe for a terminal: every control character (C0, DEL and C1), every
// bidirectional control (U+202A..U+202E, U+2066..U+2069), the line and paragraph separators
// (U+2028, U+2029) and every byte that begins no valid UTF-8 character shown as '?'; cut to at
// most `maxBytes` bytes (at a character boundary), then "...".
std::string Printable(const std::string& text, size_t maxBytes);

// What a refusal shows of the path of the file it refuses.
constexpr size_t kPathBytesShown = 1024;

// File text quoted in a reason: at most 40 bytes of it, made printable, in single quotes.
std::string Quoted(const std::string& text);

}  // namespace hvsim
