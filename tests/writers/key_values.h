// The "key=value" lines the oracles under Node.js print, as a table.
#pragma once

#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, std::string> KeyValues(const std::string& output) {
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}
