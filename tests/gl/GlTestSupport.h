// Support for the gl tests (Xvfb + Mesa under AddressSanitizer).
#pragma once

#include <dlfcn.h>

#include <fstream>
#include <set>
#include <string>

// Mesa's DRI/gallium driver is unloaded (dlclose) before LeakSanitizer reports at exit, so the
// driver's one-off allocations would show as "<unknown module>" and escape the suppressions in
// tests/lsan.supp. Marking the already loaded driver RTLD_NODELETE keeps it mapped, so those
// frames keep their module name. Call with a current context.
inline void KeepGlDriverLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.find("_dri.so") != std::string::npos ||
            path.find("libgallium") != std::string::npos ||
            path.find("libGLX_mesa") != std::string::npos)
            libraries.insert(path);
    }
    for (const std::string& path : libraries)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // handle kept on purpose
}
