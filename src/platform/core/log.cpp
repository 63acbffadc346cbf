#include "platform/core/log.h"

#include <cstdio>

namespace gd {

Log::Log() {
    m_sink = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    };
}

}  // namespace gd
