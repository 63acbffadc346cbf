#include "platform/os/open_url.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gd {

bool isOpenableUrl(const std::string& url) {
    std::size_t rest = 0;
    if (url.rfind("https://", 0) == 0)
        rest = 8;
    else if (url.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url.size() > 2048) return false;
    // A host must follow the scheme.
    if (url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool openUrl(const std::string& url, std::string& error) {
    if (!isOpenableUrl(url)) {
        error = "only http and https addresses are opened";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start xdg-open: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        // Fork again so the browser is not our child and never lingers as a zombie.
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "cannot start xdg-open";
        return false;
    }
    return true;
}

}  // namespace gd
