#include "app/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gd {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;

// Closes the descriptor on every way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    if (path.empty()) {
        error = "--script needs a file name";
        return false;
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the kind of file is checked next.
    const Fd file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        error = path + ": cannot open the script: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file (a folder, device or pipe is not a script)";
        return false;
    }
    const std::string tooLarge =
        path + ": a script may be at most " + std::to_string(kMaxScriptBytes / kMiB) + " MiB";
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        error = tooLarge;
        return false;
    }
    // The file may grow while it is read, so the cap holds for what is read, not for its size.
    char chunk[kChunkBytes];
    while (text.size() <= kMaxScriptBytes) {
        const ssize_t n = read(file.fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read the script: " + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    error = tooLarge;
    text.clear();
    return false;
}

}  // namespace gd
