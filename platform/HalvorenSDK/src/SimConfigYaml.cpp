// Camera configuration files: ParseConfiguration and ExportConfiguration.
//
// Format (YAML, at most 64 KiB; unknown keys are ignored, comments allowed):
//
//   format: tavirolumena-sim-config/1   # optional; a file naming another format is refused
//   depth_resolution: 2      # resolution code 1..6
//   rgb_resolution: 4        # code 1..6; not written for a device without RGB
//   frame_rate: 30           # 1..30
//   integral_time: 1000      # microseconds, 100..4000
//   mirror: false
//   flip: false
//   filter_on: true
//   filters:                 # the camera's chain in order, at most 10 entries
//     - type: 2              # 1 median, 2 amplitude, 3 edge, 4 speckle, 8 time, 11 IR
//       params: [20]         # all of the filter's own parameters (or none), each within its range
//     - type: 1
//       params: [3, 1]
//
// Parsing fills only the keys present into the caller's block and refuses the whole file
// (HV_STATUS_IO, block untouched) on the first value it cannot take. Numbers are written and read
// without the C locale's help, so a viewer running under a comma-decimal locale reads back what
// it wrote.
#include "SimLibrary.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <fstream>

namespace {

using namespace hvsim;

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr const char* kFormat = "tavirolumena-sim-config/1";

struct Refused {};

int32_t Integer(const YAML::Node& node, long long min, long long max)
{
    long long value = 0;
    if (!node.IsScalar() || !ParseInt(node.Scalar(), &value) || value < min || value > max)
        throw Refused{};
    return static_cast<int32_t>(value);
}

bool Boolean(const YAML::Node& node)
{
    bool value = false;
    if (!node.IsScalar() || !ParseBool(node.Scalar(), &value))
        throw Refused{};
    return value;
}

SdkFilterEntry Filter(const YAML::Node& node)
{
    if (!node.IsMap() || !node["type"])
        throw Refused{};
    SdkFilterEntry entry{};
    const int32_t type = Integer(node["type"], 0, 0x7FFFFFFF);
    if (!FilterKnown(type))
        throw Refused{};
    entry.nFilterType = static_cast<uint32_t>(type);
    if (const YAML::Node params = node["params"]) {
        // The camera takes a filter's parameters only all at once, so a file gives all or none
        // (an empty list, as a filter in the chain without parameters is exported).
        const size_t own = static_cast<size_t>(FilterParamCount(type));
        if (!params.IsSequence() || (params.size() != 0 && params.size() != own))
            throw Refused{};
        int i = 0;
        for (const YAML::Node& p : params) {
            double value = 0;
            if (!p.IsScalar() || !ParseReal(p.Scalar(), &value) || !std::isfinite(value))
                throw Refused{};
            float min = 0, max = 0;
            if (FilterParamRange(type, i, &min, &max) && (value < min || value > max))
                throw Refused{};
            entry.fParams[i++] = static_cast<float>(value);
        }
        entry.nParamCount = i;
    }
    return entry;
}

void ParseBlock(const std::string& text, SdkConfiguration* block)
{
    const YAML::Node root = YAML::Load(text);
    if (!root.IsMap())
        throw Refused{};
    if (const YAML::Node format = root["format"]) {
        if (!format.IsScalar() || format.Scalar() != kFormat)
            throw Refused{};
        block->reserved = 1;
    }
    if (const YAML::Node n = root["depth_resolution"])
        block->nDepthResolutionCode = Integer(n, 1, 6);
    if (const YAML::Node n = root["rgb_resolution"])
        block->nRgbResolutionCode = Integer(n, 1, 6);
    if (const YAML::Node n = root["frame_rate"])
        block->nFrameRate = Integer(n, 1, 30);
    if (const YAML::Node n = root["integral_time"])
        block->nIntegralTime = Integer(n, 100, 4000);
    if (const YAML::Node n = root["mirror"])
        block->bMirror = Boolean(n);
    if (const YAML::Node n = root["flip"])
        block->bFlip = Boolean(n);
    if (const YAML::Node n = root["filter_on"])
        block->bFilterOn = Boolean(n);
    if (const YAML::Node filters = root["filters"]) {
        if (!filters.IsSequence() || filters.size() > 10)
            throw Refused{};
        SdkFilterEntry entries[10] = {};
        int count = 0;
        for (const YAML::Node& f : filters)
            entries[count++] = Filter(f);
        for (int i = 0; i < 10; ++i)
            block->filters[i] = entries[i];
        block->nFilterCount = count;
    }
}

void AppendBool(std::string& out, const char* key, bool value)
{
    out += key;
    out += value ? ": true\n" : ": false\n";
}

void AppendInt(std::string& out, const char* key, long long value)
{
    out += key;
    out += ": ";
    AppendNumber(out, value);
    out += '\n';
}

// The device's settings as a configuration file; called with the device's state lock held.
std::string ExportText(const Device& device, const DeviceState& st)
{
    std::string out = "# Camera configuration of ";
    out += device.desc.serial;
    out += "\nformat: ";
    out += kFormat;
    out += '\n';
    AppendInt(out, "depth_resolution", st.depthCode);
    if (device.HasColor() && st.rgbCode != 0)
        AppendInt(out, "rgb_resolution", st.rgbCode);
    AppendInt(out, "frame_rate", st.frameRate);
    AppendInt(out, "integral_time", st.integrationUs);
    AppendBool(out, "mirror", st.mirror);
    AppendBool(out, "flip", st.flip);
    AppendBool(out, "filter_on", st.filterOn);
    if (st.chain.empty()) {
        out += "filters: []\n";
        return out;
    }
    out += "filters:\n";
    for (int type : st.chain) {
        out += "  - type: ";
        AppendNumber(out, static_cast<long long>(type));
        out += "\n    params: [";
        auto it = st.params.find(type);
        if (it != st.params.end()) {
            for (size_t i = 0; i < it->second.size(); ++i) {
                if (i > 0)
                    out += ", ";
                AppendFloat(out, it->second[i]);
            }
        }
        out += "]\n";
    }
    return out;
}

}  // namespace

// Log: "ParseConfiguration <pathLength> <path>".
extern "C" HVSDK_API int ParseConfiguration(int pathLength, const char* utf8Path,
                                            SdkConfiguration* out)
{
    std::string path;
    const bool pathOk = PathArgument(utf8Path, &path);
    ExportCall call("ParseConfiguration");
    if (int rc = call.Arg(pathLength).Text(path.c_str()).Begin())
        return rc;
    if (!pathOk || !out)
        return HV_STATUS_BAD_ARGUMENT;
    std::string text;
    if (!ReadSmallFile(path, kMaxFileBytes, &text))
        return HV_STATUS_IO;
    SdkConfiguration block = *out;
    try {
        ParseBlock(text, &block);
    } catch (...) {
        return HV_STATUS_IO;
    }
    *out = block;
    return HV_STATUS_OK;
}

// Log: "ExportConfiguration <id> <pathLength> <path>".
extern "C" HVSDK_API int ExportConfiguration(uint32_t id, int pathLength, const char* utf8Path)
{
    std::string path;
    const bool pathOk = PathArgument(utf8Path, &path);
    ExportCall call("ExportConfiguration");
    if (int rc = call.Id(id).Arg(pathLength).Text(path.c_str()).Begin())
        return rc;
    if (!pathOk)
        return HV_STATUS_BAD_ARGUMENT;
    std::string text;
    const int rc = WithDevice(id, true, [&](Device& device, DeviceState& st) {
        text = ExportText(device, st);
        return HV_STATUS_OK;
    });
    if (rc != HV_STATUS_OK)
        return rc;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return HV_STATUS_IO;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    return file ? HV_STATUS_OK : HV_STATUS_IO;
}
