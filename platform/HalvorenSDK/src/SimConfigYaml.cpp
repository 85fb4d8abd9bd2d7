// Camera configuration files: ParseConfiguration and ExportConfiguration.
//
// Format (YAML, one document of at most 64 KiB, comments allowed):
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
// Parsing fills only the keys present into the caller's block, so that a caller who starts from
// the camera's current settings keeps them for every key the file leaves out. `filters` is filled
// whole: a list, `[]` included, sets the entries and nFilterCount; no `filters` key touches
// neither, so a caller can tell "empty the chain" from "keep it" by the count it started with.
// The whole file is refused (HV_STATUS_IO, block untouched, the reason on standard error) when it
// holds an unknown or repeated key, a value it cannot take, no camera setting at all, or one
// filter type with two different parameter sets (the camera keeps one set per type, so one would
// silently win). A type may appear twice in the chain with the same parameters, as an export of
// such a chain has it. Numbers are written and read without the C locale's help, so a viewer
// running under a comma-decimal locale reads back what it wrote.
#include "SimLibrary.h"
#include "SimYaml.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

namespace {

using namespace hvsim;

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr const char* kFormat = "tavirolumena-sim-config/1";
constexpr int kMaxFilters = 10;

struct Refused {
    std::string text;
};

// Refuses the file, naming the line of `node` when it has one.
[[noreturn]] void Refuse(const YAML::Node& node, const std::string& text)
{
    const YAML::Mark mark = node.Mark();
    if (mark.line >= 0)
        throw Refused{"line " + std::to_string(mark.line + 1) + ": " + text};
    throw Refused{text};
}

// The keys of one map: each a plain name, each once, each one of `known`. Only this map is
// walked; the format has no deeper maps.
void CheckKeys(const YAML::Node& map, std::initializer_list<const char*> known,
               const std::string& where)
{
    std::set<std::string> seen;
    for (const auto& entry : map) {
        if (!entry.first.IsScalar())
            Refuse(entry.first, "a key" + where + " is not a plain name");
        const std::string& key = entry.first.Scalar();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            Refuse(entry.first, "unknown key " + Quoted(key) + where);
        if (!seen.insert(key).second)
            Refuse(entry.first, "key " + Quoted(key) + where + " appears twice");
    }
}

int32_t Integer(const YAML::Node& node, const std::string& what, long long min, long long max)
{
    long long value = 0;
    if (!node.IsScalar() || !ParseInt(node.Scalar(), &value) || value < min || value > max)
        Refuse(node, what + ": expected an integer in " + std::to_string(min) + ".." +
                         std::to_string(max));
    return static_cast<int32_t>(value);
}

bool Boolean(const YAML::Node& node, const std::string& what)
{
    bool value = false;
    if (!node.IsScalar() || !ParseBool(node.Scalar(), &value))
        Refuse(node, what + ": expected true or false");
    return value;
}

// Entry `index` (from 1) of the filters list.
SdkFilterEntry Filter(const YAML::Node& node, int index)
{
    const std::string where = "filters entry " + std::to_string(index);
    if (!node.IsMap())
        Refuse(node, where + ": expected a map of type and params");
    CheckKeys(node, {"type", "params"}, " in " + where);
    if (!node["type"])
        Refuse(node, where + ": needs a type");
    SdkFilterEntry entry{};
    const int32_t type = Integer(node["type"], where + " type", 0, 0x7FFFFFFF);
    if (!FilterKnown(type))
        Refuse(node["type"], where + ": unknown filter type " + std::to_string(type));
    entry.nFilterType = static_cast<uint32_t>(type);
    if (const YAML::Node params = node["params"]) {
        // The camera takes a filter's parameters only all at once, so a file gives all or none
        // (an empty list, as a filter in the chain without parameters is exported).
        const int own = FilterParamCount(type);
        if (!params.IsSequence() ||
            (params.size() != 0 && params.size() != static_cast<size_t>(own)))
            Refuse(params, where + " params: expected [] or the " + std::to_string(own) +
                               " parameters of filter type " + std::to_string(type));
        int i = 0;
        for (const YAML::Node& p : params) {
            double value = 0;
            if (!p.IsScalar() || !ParseReal(p.Scalar(), &value) || !std::isfinite(value))
                Refuse(p, where + " params: expected numbers");
            float min = 0, max = 0;
            if (FilterParamRange(type, i, &min, &max) && (value < min || value > max)) {
                std::string range;
                AppendFloat(range, min);
                range += "..";
                AppendFloat(range, max);
                Refuse(p, where + " parameter " + std::to_string(i + 1) + ": outside " + range);
            }
            entry.fParams[i++] = static_cast<float>(value);
        }
        entry.nParamCount = i;
    }
    return entry;
}

bool SameParams(const SdkFilterEntry& a, const SdkFilterEntry& b)
{
    if (a.nParamCount != b.nParamCount)
        return false;
    for (int i = 0; i < a.nParamCount && i < 10; ++i)
        if (a.fParams[i] != b.fParams[i])
            return false;
    return true;
}

void Filters(const YAML::Node& filters, SdkConfiguration* block)
{
    if (!filters.IsSequence() || filters.size() > static_cast<size_t>(kMaxFilters))
        Refuse(filters, "filters: expected a list of at most 10 filters");
    SdkFilterEntry entries[kMaxFilters] = {};
    int count = 0;
    for (const YAML::Node& f : filters) {
        const SdkFilterEntry entry = Filter(f, count + 1);
        for (int j = 0; j < count; ++j) {
            const SdkFilterEntry& earlier = entries[j];
            if (earlier.nFilterType == entry.nFilterType && earlier.nParamCount > 0 &&
                entry.nParamCount > 0 && !SameParams(earlier, entry))
                Refuse(f, "filter type " + std::to_string(entry.nFilterType) +
                              " is given two different parameter sets (entries " +
                              std::to_string(j + 1) + " and " + std::to_string(count + 1) + ")");
        }
        entries[count++] = entry;
    }
    for (int i = 0; i < kMaxFilters; ++i)
        block->filters[i] = entries[i];
    block->nFilterCount = count;
}

void ParseBlock(const std::string& text, SdkConfiguration* block)
{
    std::string refusal;
    const YAML::Node root = LoadOneDocument(text, &refusal);
    if (!refusal.empty())
        throw Refused{refusal};
    if (!root.IsMap() && !root.IsNull())
        Refuse(root, "expected a map of configuration keys");
    CheckKeys(root,
              {"format", "depth_resolution", "rgb_resolution", "frame_rate", "integral_time",
               "mirror", "flip", "filter_on", "filters"},
              "");
    if (const YAML::Node format = root["format"]) {
        if (!format.IsScalar() || format.Scalar() != kFormat)
            Refuse(format, std::string("format: expected ") + kFormat);
        block->reserved = 1;
    }
    if (root.size() == (root["format"] ? 1u : 0u))
        Refuse(root, "no camera setting in the file");
    if (const YAML::Node n = root["depth_resolution"])
        block->nDepthResolutionCode = Integer(n, "depth_resolution", 1, 6);
    if (const YAML::Node n = root["rgb_resolution"])
        block->nRgbResolutionCode = Integer(n, "rgb_resolution", 1, 6);
    if (const YAML::Node n = root["frame_rate"])
        block->nFrameRate = Integer(n, "frame_rate", 1, 30);
    if (const YAML::Node n = root["integral_time"])
        block->nIntegralTime = Integer(n, "integral_time", 100, 4000);
    if (const YAML::Node n = root["mirror"])
        block->bMirror = Boolean(n, "mirror");
    if (const YAML::Node n = root["flip"])
        block->bFlip = Boolean(n, "flip");
    if (const YAML::Node n = root["filter_on"])
        block->bFilterOn = Boolean(n, "filter_on");
    if (const YAML::Node filters = root["filters"])
        Filters(filters, block);
}

// The library's one way to say why it refused a file (the C interface has no error-text call).
// The path is the caller's text and reaches a terminal: masked and bounded like file text.
void Report(const char* function, const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "HalvorenSDK: %s %s: %s\n", function,
                 hvsim::Printable(path, hvsim::kPathBytesShown).c_str(), reason.c_str());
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
    std::string reason;
    if (!ReadSmallFile(path, kMaxFileBytes, &text, &reason)) {
        Report("ParseConfiguration", path, reason);
        return HV_STATUS_IO;
    }
    SdkConfiguration block = *out;
    try {
        ParseBlock(text, &block);
    } catch (const Refused& e) {
        Report("ParseConfiguration", path, e.text);
        return HV_STATUS_IO;
    } catch (const std::exception& e) {
        Report("ParseConfiguration", path, "not valid YAML: " + Printable(e.what(), 200));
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
    std::string reason;
    if (!WriteWholeFile(path, text, &reason)) {
        Report("ExportConfiguration", path, reason);
        return HV_STATUS_IO;
    }
    return HV_STATUS_OK;
}
