// Minimal INI reader used by Logger::InitFromFile. Nothing in the program calls it.
#pragma once

#include <map>
#include <string>

class IniReader {
public:
    // False when the file cannot be opened.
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
