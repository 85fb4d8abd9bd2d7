// Minimal INI reader used by Logger::InitFromFile. Nothing in the program calls it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class IniReader {
public:
    // The most a settings file may hold; a larger one is not read.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // False when the file cannot be read: missing, no regular file (a FIFO or a device is never
    // waited for), unreadable, or larger than kMaxFileBytes.
    bool Load(const std::string& path);
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;
    // The default when missing, empty or not a number (never throws).
    long GetInt(const std::string& section, const std::string& key, long defaultValue) const;
    // "TRUE"/"FALSE" in any case; anything else gives the default.
    bool GetBool(const std::string& section, const std::string& key, bool defaultValue) const;

private:
    const std::string* Find(const std::string& section, const std::string& key) const;
    std::map<std::string, std::map<std::string, std::string>> m_data;
};
