// The simulated cameras: per-type defaults, the default table and the checks a replacement table
// passes.
#include "SimLibrary.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace hvsim {

namespace {

// Writes the values in order from dst[0] and sets *count to how many there were. The caller keeps
// each list within its destination array.
void SetList(int* dst, int* count, std::initializer_list<int> values)
{
    *count = 0;
    for (int v : values)
        dst[(*count)++] = v;
}

// Zero-fills all `size` bytes before copying at most size - 1 of them. The text always ends in a
// terminator, and every byte after it is zero, which DescEqual's whole-buffer comparison relies
// on. `size` must be at least 1.
void SetText(char* dst, size_t size, const char* text)
{
    std::memset(dst, 0, size);
    std::strncpy(dst, text, size - 1);
}

// Packs the first octet into the lowest byte, the same order ChangeDeviceIP reads. For example,
// Ipv4(192, 0, 2, 63) is 0xC0 | 0x0000 | 0x020000 | 0x3F000000 = 0x3F0200C0.
uint32_t Ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a | (b << 8) | (c << 16) | (d << 24);
}

// True when a NUL lies within the first `size` bytes, so string reads of the field stay inside its
// buffer.
bool Terminated(const char* text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

// The count must be 0..capacity and each code 1..6. An empty list passes.
bool ValidCodes(const int* codes, int count, int capacity)
{
    if (count < 0 || count > capacity)
        return false;
    for (int i = 0; i < count; ++i)
        if (codes[i] < 1 || codes[i] > 6)
            return false;
    return true;
}

// Stores the reason only when the caller asked for one, and returns false so a check can end with
// `return Fail(...)`.
bool Fail(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

}  // namespace

// Maps library types 1..7 to themselves and every other value to 0. For example, type 12 gives 0,
// which indexes the "TR9 AI" model name and takes the colour and stream-type-9 defaults.
int UiType(int libraryType)
{
    return libraryType >= 1 && libraryType <= 7 ? libraryType : 0;
}

HvSimDeviceDesc DefaultDescForType(uint32_t id, int type)
{
    static const char* const kModels[] = {"TR9 AI",     "TR7 Dual", "TR7 Single", "TR5 Dual",
                                          "TR5 Single", "TR5-X",    "TR9",        "TR9MAX"};
    HvSimDeviceDesc s;
    s.id = id;
    s.type = type;
    const int ui = UiType(type);
    SetText(s.model, sizeof s.model, kModels[ui]);
    // The default serial is "SIM" followed by the id, for example "SIM257" for id 257.
    SetText(s.serial, sizeof s.serial, ("SIM" + std::to_string(id)).c_str());
    SetText(s.hwVersion, sizeof s.hwVersion, "HW1.0_FW2.3.4");

    // Types 1, 2 and 7, and every type outside 1..7, get colour support types and RGB resolution
    // lists. Only the type-0 group also gets stream type 9.
    const bool color = ui == 1 || ui == 2 || ui == 7 || ui == 0;
    if (color) {
        SetList(s.supportTypes, &s.supportTypeCount, {1, 2, 3});
        if (ui == 0)
            SetList(s.streamTypes, &s.streamTypeCount, {1, 2, 3, 4, 5, 6, 7, 9});
        else
            SetList(s.streamTypes, &s.streamTypeCount, {1, 2, 3, 4, 5, 6, 7});
    } else {
        SetList(s.supportTypes, &s.supportTypeCount, {1});
        SetList(s.streamTypes, &s.streamTypeCount, {1, 2, 4});
    }
    // Each list starts with the camera's factory setting, on which it starts streaming.
    switch (ui) {
    case 1:
    case 2:
        SetList(s.depthCodes, &s.depthCodeCount, {1, 2});
        SetList(s.rgbCodes, &s.rgbCodeCount, {1, 4, 3, 2});
        SetList(s.rgbdCodes, &s.rgbdCodeCount, {1, 2, 3});
        break;
    case 3:
    case 4: SetList(s.depthCodes, &s.depthCodeCount, {2, 1}); break;
    case 5:
    case 6: SetList(s.depthCodes, &s.depthCodeCount, {2, 1}); break;
    case 7:
        SetList(s.depthCodes, &s.depthCodeCount, {2});
        SetList(s.rgbCodes, &s.rgbCodeCount, {2, 6, 5, 4});
        SetList(s.rgbdCodes, &s.rgbdCodeCount, {2, 6, 5});
        break;
    default:
        SetList(s.depthCodes, &s.depthCodeCount, {2, 1});
        SetList(s.rgbCodes, &s.rgbCodeCount, {4, 3, 2});
        SetList(s.rgbdCodes, &s.rgbdCodeCount, {2, 3, 4});
        break;
    }
    s.measureMin = 0;
    // Types 1..4 measure up to 3000; every other type, including the 0 group, measures up to 6000.
    s.measureMax = ui >= 1 && ui <= 4 ? 3000 : 6000;
    s.frameRateEnabled = ui == 5 || ui == 6 || ui == 7 || ui == 0;
    s.hardwareFilterMode = ui == 6 || ui == 7;
    s.trigger = ui == 7;
    s.network = ui == 5 || ui == 6 || ui == 7;
    // The last octet is 1 + id % 254, so it stays within 1..254. For example, id 261 gives 261 %
    // 254 = 7, so 192.0.2.8.
    s.ipv4 = s.network ? Ipv4(192, 0, 2, 1 + id % 254) : 0;
    return s;
}

// Four devices with ids 263, 257, 261 and 268. Type 12 falls outside 1..7 and so takes the
// UiType-0 defaults.
std::vector<HvSimDeviceDesc> DefaultDevices()
{
    std::vector<HvSimDeviceDesc> devices;

    HvSimDeviceDesc max = DefaultDescForType(263, 7);
    SetText(max.serial, sizeof max.serial, "SIMTR9M0001");
    SetText(max.hwVersion, sizeof max.hwVersion, "HW2.1_FW3.2.0");
    max.ipv4 = Ipv4(192, 0, 2, 63);
    devices.push_back(max);

    HvSimDeviceDesc dual = DefaultDescForType(257, 1);
    SetText(dual.serial, sizeof dual.serial, "SIMTR7D0001");
    SetText(dual.hwVersion, sizeof dual.hwVersion, "HW1.0_FW2.3.4");
    devices.push_back(dual);

    HvSimDeviceDesc x = DefaultDescForType(261, 5);
    SetText(x.serial, sizeof x.serial, "SIMTR5X0001");
    SetText(x.hwVersion, sizeof x.hwVersion, "HW1.2_FW2.8.1");
    x.ipv4 = Ipv4(192, 0, 2, 61);
    devices.push_back(x);

    HvSimDeviceDesc ai = DefaultDescForType(268, 12);
    SetText(ai.serial, sizeof ai.serial, "SIMAI000001");
    SetText(ai.hwVersion, sizeof ai.hwVersion, "HW1.0_FW1.0.7");
    devices.push_back(ai);
    return devices;
}

// Checks run in order and stop at the first failure, and only that failure's text goes to
// `reason`.
int ValidateDesc(const HvSimDeviceDesc& s, std::string* reason)
{
    auto check = [&]() -> bool {
        // The id range is the same 1..0x7FFFFFFF that the YAML reader accepts.
        if (s.id == 0 || s.id > 0x7FFFFFFFu)
            return Fail(reason, "id must be 1..2147483647");
        if (!Terminated(s.model, sizeof s.model) || !Terminated(s.hwVersion, sizeof s.hwVersion))
            return Fail(reason, "model or hardware version too long");
        if (!Terminated(s.serial, sizeof s.serial) || s.serial[0] == 0)
            return Fail(reason, "serial number missing or too long");
        // The loop ends at the terminator that the check above guarantees lies within the buffer.
        for (const char* c = s.serial; *c; ++c)
            if (!((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
                return Fail(reason, "serial number may hold only A-Z and 0-9");
        if (s.supportTypeCount < 0 || s.supportTypeCount > 3)
            return Fail(reason, "support type count out of range");
        for (int i = 0; i < s.supportTypeCount; ++i) {
            const int t = s.supportTypes[i];
            if (t < 1 || t > 3)
                return Fail(reason, "support types are 1, 2 and 3");
            for (int j = 0; j < i; ++j)
                if (s.supportTypes[j] == t)
                    return Fail(reason, "support type listed twice");
        }
        if (!ValidCodes(s.depthCodes, s.depthCodeCount, 6) ||
            !ValidCodes(s.rgbCodes, s.rgbCodeCount, 6) ||
            !ValidCodes(s.rgbdCodes, s.rgbdCodeCount, 6))
            return Fail(reason, "resolution codes are 1..6, at most 6 per list");
        // Indexed by support type minus one (1 depth, 2 RGB, 3 RGB-D). Those types were checked to
        // 1..3 above, so the index is 0..2.
        const int listSizes[3] = {s.depthCodeCount, s.rgbCodeCount, s.rgbdCodeCount};
        for (int i = 0; i < s.supportTypeCount; ++i)
            if (listSizes[s.supportTypes[i] - 1] == 0)
                return Fail(reason, "a support type without resolutions");
        if (s.streamTypeCount < 0 || s.streamTypeCount > 9)
            return Fail(reason, "stream type count out of range");
        for (int i = 0; i < s.streamTypeCount; ++i) {
            const int t = s.streamTypes[i];
            if (t < 1 || t > 9 || t == 8)
                return Fail(reason, "stream types are 1..7 and 9");
            for (int j = 0; j < i; ++j)
                if (s.streamTypes[j] == t)
                    return Fail(reason, "stream type listed twice");
            // Every stream type except 3 needs depth resolutions, and 3, 5, 6, 7 and 9 need RGB
            // ones. For example, type 5 needs both lists non-empty, while type 2 needs only the
            // depth list.
            const bool depth = t != 3;
            const bool color = t == 3 || t == 5 || t == 6 || t == 7 || t == 9;
            if (depth && s.depthCodeCount == 0)
                return Fail(reason, "a depth or IR stream without depth resolutions");
            if (color && s.rgbCodeCount == 0)
                return Fail(reason, "a colour stream without RGB resolutions");
        }
        // [0, 6000] passes, but [100, 100] fails because max must exceed min.
        if (s.measureMin < 0 || s.measureMax <= s.measureMin || s.measureMax > 65535)
            return Fail(reason, "measuring range must satisfy 0 <= min < max <= 65535");
        return true;
    };
    return check() ? HV_STATUS_OK : HV_STATUS_BAD_ARGUMENT;
}

// Compares field by field rather than the whole struct, so padding bytes never matter. Text and
// code arrays are compared over their full size, bytes past the count or terminator included, so
// two descriptions are equal only when those unused bytes match too.
bool DescEqual(const HvSimDeviceDesc& a, const HvSimDeviceDesc& b)
{
    auto same = [](const void* x, const void* y, size_t n) { return std::memcmp(x, y, n) == 0; };
    return a.id == b.id && a.type == b.type && same(a.model, b.model, sizeof a.model) &&
           same(a.serial, b.serial, sizeof a.serial) &&
           same(a.hwVersion, b.hwVersion, sizeof a.hwVersion) && a.ipv4 == b.ipv4 &&
           a.supportTypeCount == b.supportTypeCount &&
           same(a.supportTypes, b.supportTypes, sizeof a.supportTypes) &&
           a.depthCodeCount == b.depthCodeCount &&
           same(a.depthCodes, b.depthCodes, sizeof a.depthCodes) &&
           a.rgbCodeCount == b.rgbCodeCount && same(a.rgbCodes, b.rgbCodes, sizeof a.rgbCodes) &&
           a.rgbdCodeCount == b.rgbdCodeCount &&
           same(a.rgbdCodes, b.rgbdCodes, sizeof a.rgbdCodes) &&
           a.streamTypeCount == b.streamTypeCount &&
           same(a.streamTypes, b.streamTypes, sizeof a.streamTypes) &&
           a.measureMin == b.measureMin && a.measureMax == b.measureMax &&
           a.frameRateEnabled == b.frameRateEnabled &&
           a.hardwareFilterMode == b.hardwareFilterMode && a.trigger == b.trigger &&
           a.network == b.network;
}

}  // namespace hvsim
