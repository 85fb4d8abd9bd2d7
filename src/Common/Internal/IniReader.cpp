/*
 * Parses a settings file into a map of section, then key, then value, and answers typed lookups
 * from it. ReadSmallFile reads the whole file first, and Load then splits it into lines. Every
 * getter goes through Find and falls back to the caller's default when the section or key is
 * absent. Load must run before any lookup, or every getter returns the default.
 */
#include "IniReader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "FileOpening.h"

namespace {
std::string Trim(const std::string& text)
{
    // Only blanks and tabs are stripped, from both ends. Text made only of them gives an empty
    // string; for example " a b\t" becomes "a b".
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
}  // namespace

bool IniReader::Load(const std::string& path)
{
    std::string content;
    if (!ReadSmallFile(path, kMaxFileBytes, &content))
        return false;
    std::istringstream in(content);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // Everything from the first '#' on is dropped, even inside a value: "Name=x#y" stores "x".
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        // A line holding both brackets is always a header, never a key. If ']' comes before '[',
        // the line is skipped and the current section stays. The section name is not trimmed, so
        // "[ net ]" gives " net ". Keys before any header go into section "".
        if (open != std::string::npos && close != std::string::npos) {
            if (close > open)
                section = line.substr(open + 1, close - open - 1);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        if (key.empty())
            continue;
        std::string value = Trim(line.substr(eq + 1));
        // Trim does not strip '\r', so a CR LF file leaves "v \r" after the trim. Removing the CR
        // then gives "v ".
        const std::size_t cr = value.find('\r');
        if (cr != std::string::npos)
            value.erase(cr, 1);
        const std::size_t lf = value.find('\n');
        if (lf != std::string::npos)
            value.erase(lf, 1);
        // If a key repeats within a section, the later line wins.
        m_data[section][key] = value;
    }
    return true;
}

const std::string* IniReader::Find(const std::string& section, const std::string& key) const
{
    const auto s = m_data.find(section);
    if (s == m_data.end())
        return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

std::string IniReader::GetString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const std::string* value = Find(section, key);
    return value ? *value : defaultValue;
}

long IniReader::GetInt(const std::string& section, const std::string& key, long defaultValue) const
{
    const std::string* value = Find(section, key);
    if (!value || value->empty())
        return defaultValue;
    // std::stoul would throw on a non-numeric value; a value that is no number gives the default.
    errno = 0;
    char* end = nullptr;
    // strtoul skips leading blanks and stops at the first non-digit. So "12MB" gives 12, "MB"
    // gives the default because end equals the start, and "-5" gives the default through the '-'
    // check.
    const unsigned long number = std::strtoul(value->c_str(), &end, 10);
    if (end == value->c_str() || errno == ERANGE || value->find('-') != std::string::npos)
        return defaultValue;
    return static_cast<long>(number);
}

bool IniReader::GetBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    const std::string* value = Find(section, key);
    // An empty value, "yes" or "1" all reach the final return and give the default.
    if (!value)
        return defaultValue;
    std::string upper = *value;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (upper == "TRUE")
        return true;
    if (upper == "FALSE")
        return false;
    return defaultValue;
}
