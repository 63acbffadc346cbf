/*
 * Sends each line to the current sink after storing it in a history that drops its oldest entry at
 * 256.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace gd {

Log::Log() {
    m_sink = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    };
}

void Log::debug(std::string_view line) {
    if (m_recent.size() == kRecentLines) m_recent.erase(m_recent.begin());
    m_recent.emplace_back(line);
    m_sink(line);
}

}  // namespace gd
