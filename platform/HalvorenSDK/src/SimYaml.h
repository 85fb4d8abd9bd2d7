// What the library's two YAML readers share (camera configurations, SimConfigYaml.cpp; the device
// table of HALVOREN_SIM_CONFIG, SimDeviceTableYaml.cpp): reading exactly one document.
#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

namespace hvsim {

// The one document of `text` (a null node for an empty text), with `refusal` left empty. When more
// follows the first document (a second document, or text that begins none), `refusal` says where
// and why. Text that is not YAML throws yaml-cpp's exception. Every input ends the parse, and the
// nodes built are bounded by the text's size.
YAML::Node LoadOneDocument(const std::string& text, std::string* refusal);

}  // namespace hvsim
