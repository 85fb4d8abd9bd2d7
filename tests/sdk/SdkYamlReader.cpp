// A child program of test_sdk (sdk/SdkYamlInputTests.cpp): reads one YAML file with one of the
// camera library's readers and exits with the reader's status, so that the test can kill a
// reader that never returns. A program of its own, started afresh, holds no lock that some other
// thread took before a fork.
//
//   sdk_yaml_reader configuration FILE   ParseConfiguration's status; 99 when it changed the block
//   sdk_yaml_reader configuration FILE N reads the file N times: 0 when each read took the file
//                                        (0) or refused it (10), else the first other status
//   sdk_yaml_reader device-table FILE    InitSDK's status with HALVOREN_SIM_CONFIG=FILE; 99 when
//                                        it refused the file and initialised the library anyway
//
// Its data may grow by 256 MiB at most, far more than reading a file of 64 KiB takes: a reader
// that grows without bound runs out of memory within a second or two instead of taking the
// machine's.
#include "HalvorenSDK.h"
#include "HalvorenSim.h"
#include "SdkSentinelBlock.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

constexpr rlim_t kDataGrowth = rlim_t(256) << 20;

void LimitDataGrowth()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmData:", 0) == 0) {
            const rlim_t now = static_cast<rlim_t>(std::strtoull(line.c_str() + 7, nullptr, 10))
                               << 10;
            const rlimit limit{now + kDataGrowth, now + kDataGrowth};
            setrlimit(RLIMIT_DATA, &limit);
            return;
        }
    }
}

int ReadConfiguration(const char* path)
{
    unsetenv("HALVOREN_SIM_CONFIG");
    if (InitSDK() != 0)
        return 98;
    SdkConfiguration block = Sentinel();
    const int rc = ParseConfiguration(0, path, &block);
    UnInitSDK();
    const SdkConfiguration expected = Sentinel();
    return std::memcmp(&block, &expected, sizeof block) == 0 ? rc : 99;
}

int ReadConfigurationRepeatedly(const char* path, long times)
{
    unsetenv("HALVOREN_SIM_CONFIG");
    if (InitSDK() != 0)
        return 98;
    int odd = 0;
    for (long i = 0; i < times && odd == 0; ++i) {
        SdkConfiguration block = SdkConfigurationDefault();
        const int rc = ParseConfiguration(0, path, &block);
        if (rc != 0 && rc != 10)
            odd = rc;
    }
    UnInitSDK();
    return odd;
}

int ReadDeviceTable(const char* path)
{
    setenv("HALVOREN_SIM_CONFIG", path, 1);
    const int rc = InitSDK();
    if (rc == 0) {
        UnInitSDK();
        return 0;
    }
    int count = 0;
    return FindDevice(&count, nullptr) == 0 ? 99 : rc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "configuration") == 0))
        return 2;
    LimitDataGrowth();
    if (argc == 4)
        return ReadConfigurationRepeatedly(argv[2], std::strtol(argv[3], nullptr, 10));
    if (std::strcmp(argv[1], "configuration") == 0)
        return ReadConfiguration(argv[2]);
    if (std::strcmp(argv[1], "device-table") == 0)
        return ReadDeviceTable(argv[2]);
    return 2;
}
