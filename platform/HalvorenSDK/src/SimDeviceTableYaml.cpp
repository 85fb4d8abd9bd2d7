// The device table file named by HALVOREN_SIM_CONFIG, read at InitSDK.
//
// Format (YAML, one document of at most 64 KiB, at most 64 devices):
//
//   devices:
//     - id: 300                    # required: 1..2147483647, unique
//       type: 7                    # required: library device type (1..7; any other value is a
//                                  #   camera the viewer does not name, with AI detection)
//       model: TR9MAX              # up to 39 bytes
//       serial: SIMTR9M0300        # A-Z and 0-9, up to 31 characters
//       hw_version: HW2.1_FW3.2.0  # up to 47 bytes
//       ip: 192.0.2.80             # four decimal numbers 0..255 (0.0.0.0 for USB); nothing ever
//                                  #   contacts it
//       support_types: [1, 2, 3]   # 1 depth, 2 RGB, 3 RGB-D, in library order
//       depth_resolutions: [2]     # resolution codes 1..6, in library order
//       rgb_resolutions: [2, 6, 5, 4]
//       rgbd_resolutions: [2, 6, 5]
//       stream_types: [1, 2, 3, 4, 5, 6, 7]   # library stream types 1..7 and 9
//       measure_range: [0, 6000]   # millimetres
//       frame_rate_settable: true
//       hardware_filter_mode: true
//       trigger: true              # offers trigger modes 1 and 2
//       network: true              # the IP can be changed
//
// Every key but id and type is optional and defaults to what a device of that type has (model
// name by type, serial "SIM" + id, lists and offers by type, IP 192.0.2.x for the network types
// 5, 6 and 7). An unknown or repeated key is an error, at the top level as inside a device entry,
// so that a misspelt key is not silently ignored and no value silently wins over another.
#include "SimLibrary.h"
#include "SimYaml.h"

#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace hvsim {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxDevices = 64;

struct LoadError {
    std::string text;
};

[[noreturn]] void Throw(const std::string& text)
{
    throw LoadError{text};
}

long long Integer(const YAML::Node& node, const std::string& key, long long min, long long max)
{
    long long value = 0;
    if (!node.IsScalar() || !ParseInt(node.Scalar(), &value) || value < min || value > max)
        Throw(key + ": expected an integer in " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

bool Boolean(const YAML::Node& node, const std::string& key)
{
    bool value = false;
    if (!node.IsScalar() || !ParseBool(node.Scalar(), &value))
        Throw(key + ": expected true or false");
    return value;
}

void Text(const YAML::Node& node, const std::string& key, char* dst, size_t size)
{
    if (!node.IsScalar() || node.Scalar().size() >= size)
        Throw(key + ": expected a text of at most " + std::to_string(size - 1) + " bytes");
    std::memset(dst, 0, size);
    std::memcpy(dst, node.Scalar().data(), node.Scalar().size());
}

void List(const YAML::Node& node, const std::string& key, int* dst, int* count, int capacity,
          int min, int max)
{
    if (!node.IsSequence() || node.size() > static_cast<size_t>(capacity))
        Throw(key + ": expected a list of at most " + std::to_string(capacity) + " values");
    *count = 0;
    for (const YAML::Node& item : node)
        dst[(*count)++] = static_cast<int>(Integer(item, key, min, max));
}

// Four decimal numbers of 1 to 3 digits, each 0..255, joined by dots: no sign, blank, fifth part
// or number that a wider reading would wrap into range.
uint32_t Address(const YAML::Node& node)
{
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    auto refuse = [&] {
        Throw("ip: " + Quoted(text) + " is not a dotted IPv4 address (four numbers 0..255)");
    };
    if (!node.IsScalar())
        refuse();
    uint32_t address = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                refuse();
            ++pos;
        }
        unsigned value = 0;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits <= 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            refuse();
        address |= value << (8 * part);
    }
    if (pos != text.size())
        refuse();
    return address;
}

// The keys of one map, each a plain name and each once: YAML itself lets a repeated key through,
// and only one of the two values would be read. Only this map is walked.
void CheckKeys(const YAML::Node& map, const std::string& where)
{
    std::set<std::string> seen;
    for (const auto& entry : map) {
        if (!entry.first.IsScalar())
            Throw("a key" + where + " is not a plain name");
        if (!seen.insert(entry.first.Scalar()).second)
            Throw("key " + Quoted(entry.first.Scalar()) + where + " appears twice");
    }
}

HvSimDeviceDesc ReadDevice(const YAML::Node& node)
{
    if (!node.IsMap())
        Throw("each device is a map of keys");
    CheckKeys(node, " in a device");
    if (!node["id"] || !node["type"])
        Throw("each device needs id and type");
    const uint32_t id = static_cast<uint32_t>(Integer(node["id"], "id", 1, 0x7FFFFFFF));
    const int type = static_cast<int>(Integer(node["type"], "type", -0x7FFFFFFF, 0x7FFFFFFF));
    HvSimDeviceDesc s = DefaultDescForType(id, type);
    for (const auto& entry : node) {
        const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
        const YAML::Node& value = entry.second;
        if (key == "id" || key == "type")
            continue;
        if (key == "model")
            Text(value, key, s.model, sizeof s.model);
        else if (key == "serial")
            Text(value, key, s.serial, sizeof s.serial);
        else if (key == "hw_version")
            Text(value, key, s.hwVersion, sizeof s.hwVersion);
        else if (key == "ip")
            s.ipv4 = Address(value);
        else if (key == "support_types")
            List(value, key, s.supportTypes, &s.supportTypeCount, 3, 1, 3);
        else if (key == "depth_resolutions")
            List(value, key, s.depthCodes, &s.depthCodeCount, 6, 1, 6);
        else if (key == "rgb_resolutions")
            List(value, key, s.rgbCodes, &s.rgbCodeCount, 6, 1, 6);
        else if (key == "rgbd_resolutions")
            List(value, key, s.rgbdCodes, &s.rgbdCodeCount, 6, 1, 6);
        else if (key == "stream_types")
            List(value, key, s.streamTypes, &s.streamTypeCount, 9, 1, 9);
        else if (key == "measure_range") {
            int range[2] = {};
            int count = 0;
            List(value, key, range, &count, 2, 0, 65535);
            if (count != 2)
                Throw("measure_range: expected [min, max]");
            s.measureMin = range[0];
            s.measureMax = range[1];
        } else if (key == "frame_rate_settable")
            s.frameRateEnabled = Boolean(value, key);
        else if (key == "hardware_filter_mode")
            s.hardwareFilterMode = Boolean(value, key);
        else if (key == "trigger")
            s.trigger = Boolean(value, key);
        else if (key == "network")
            s.network = Boolean(value, key);
        else
            Throw("unknown key " + Quoted(key));
    }
    std::string reason;
    if (ValidateDesc(s, &reason) != HV_STATUS_OK)
        Throw(reason);
    return s;
}

}  // namespace

bool LoadDeviceTableFile(const std::string& path, std::vector<HvSimDeviceDesc>* descs,
                         std::string* error)
{
    std::string text;
    if (!ReadSmallFile(path, kMaxFileBytes, &text, error))
        return false;
    try {
        std::string refusal;
        const YAML::Node root = LoadOneDocument(text, &refusal);
        if (!refusal.empty())
            Throw(refusal);
        if (!root.IsMap())
            Throw("expected a map with a 'devices' list");
        CheckKeys(root, "");
        if (!root["devices"] || !root["devices"].IsSequence())
            Throw("expected a map with a 'devices' list");
        for (const auto& entry : root) {
            const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
            if (key != "devices")
                Throw("unknown key " + Quoted(key));
        }
        const YAML::Node devices = root["devices"];
        if (devices.size() > kMaxDevices)
            Throw("at most 64 devices");
        std::vector<HvSimDeviceDesc> out;
        std::set<uint32_t> ids;
        for (const YAML::Node& node : devices) {
            const HvSimDeviceDesc desc = ReadDevice(node);
            if (!ids.insert(desc.id).second)
                Throw("device id " + std::to_string(desc.id) + " appears twice");
            out.push_back(desc);
        }
        *descs = std::move(out);
        return true;
    } catch (const LoadError& e) {
        *error = e.text;
    } catch (const std::exception& e) {
        *error = "not valid YAML: " + Printable(e.what(), 200);
    }
    return false;
}

}  // namespace hvsim
