/*
 * Keeps linked GL programs on disk as driver binaries, so that a later run can skip compiling
 * their shaders. The constructor hashes the driver's strings into a seed and key() carries that
 * hash on through both sources, so another driver or a changed shader leads to another file. A
 * caller takes the key and tries load(); when that returns false it compiles, calling prepare()
 * before it links and store() after. A disabled cache fails each load() and ignores the other two.
 */
#include "platform/render/program_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/core/fnv.h"

namespace gd {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'G', 'D', 'P', 'B'};
// Raise this whenever Header changes, so that readEntry() turns down files written with the old
// fields.
constexpr std::uint32_t kLayoutVersion = 1;
// A real program binary is a few hundred kilobytes at most; anything far bigger is damage.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Written to disk as raw memory, so the order and size of the fields are the file format: 32 bytes
// without padding, in the machine's own byte order.
struct Header {
    char magic[4];
    std::uint32_t layout;
    std::uint64_t key;
    std::uint64_t checksum;
    std::uint32_t format;
    std::uint32_t length;
};

// The key names files that outlive the process, so it needs a hash that never changes between
// builds or library versions.
std::uint64_t fnv(const std::string& s, std::uint64_t h) {
    // The length goes in too, so "ab"+"c" and "a"+"bc" differ.
    const std::uint64_t n = s.size();
    return fnv1a(s.data(), s.size(), fnv1a(&n, sizeof(n), h));
}

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

bool contextHasBinaries() {
    // epoxy gives versions as ten times the major plus the minor, so 41 is GL 4.1 and 30 is ES
    // 3.0.
    const bool api = epoxy_is_desktop_gl()
                         ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                         : epoxy_gl_version() >= 30;
    if (!api) return false;
    // A driver may offer the calls and still support no format, which leaves nothing to store or
    // load.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

void clearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Readable, whole and for this key; empty otherwise.
std::vector<char> readEntry(const std::string& file, std::uint64_t key, Header& header) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // A missing file is an ordinary miss and ends here through ec. The lower bound also keeps the
    // header copy below inside the buffer.
    if (ec || size < sizeof(Header) || size > kMaxFileBytes) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != size) return {};
    std::memcpy(&header, bytes.data(), sizeof(Header));
    // The stored length must match what follows the header: a file of 1032 bytes has to say 1000.
    const bool whole = std::memcmp(header.magic, kMagic, sizeof(kMagic)) == 0 &&
                       header.layout == kLayoutVersion && header.key == key &&
                       header.length == size - sizeof(Header);
    if (!whole) return {};
    std::vector<char> payload(bytes.begin() + sizeof(Header), bytes.end());
    if (fnv1a(payload.data(), payload.size()) != header.checksum) return {};
    return payload;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
bool writeAtomically(const std::string& file, const Header& header, const std::vector<char>& payload) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    // The process id keeps two processes from writing the same temporary file, and staying in the
    // target's folder keeps the rename on one file system.
    const std::string temp = file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof(header));
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // Flushing brings out errors still hidden by buffering; a failed open or write shows here
        // too.
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

ProgramCache::ProgramCache(std::string folder) : m_folder(std::move(folder)) {
    if (m_folder.empty() || !contextHasBinaries()) return;
    m_enabled = true;
    std::uint64_t h = kFnvOffset;
    // The version strings are part of the seed, so after an update that changes them the old files
    // are no longer looked up.
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION})
        h = fnv(glString(name), h);
    m_driver = h;
}

std::uint64_t ProgramCache::key(const std::string& vertex, const std::string& fragment) const {
    return fnv(fragment, fnv(vertex, m_driver));
}

std::string ProgramCache::fileFor(std::uint64_t key) const {
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(key));
    return (fs::path(m_folder) / "programs" / name).string();
}

bool ProgramCache::load(std::uint64_t key, GLuint program) {
    if (!m_enabled) return false;
    Header header{};
    const std::vector<char> payload = readEntry(fileFor(key), key, header);
    if (payload.empty()) {
        ++m_counts.misses;
        return false;
    }
    // An error left by earlier GL code would otherwise be taken for a failure of this load.
    clearGlErrors();
    glProgramBinary(program, header.format, payload.data(), static_cast<GLsizei>(payload.size()));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    const bool taken = glGetError() == GL_NO_ERROR && linked;
    if (!taken) {
        // A driver update or a foreign file: the caller compiles and stores a fresh one.
        clearGlErrors();
        ++m_counts.refused;
        return false;
    }
    ++m_counts.hits;
    return true;
}

// GL reads this hint when it links, so setting it afterwards has no effect on that link.
void ProgramCache::prepare(GLuint program) const {
    if (m_enabled) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void ProgramCache::store(std::uint64_t key, GLuint program) {
    if (!m_enabled) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> payload(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, payload.data());
    if (written <= 0) {
        clearGlErrors();
        return;
    }
    // The reported length is only the buffer's size; checksum and length must cover exactly the
    // bytes written, as readEntry() compares both.
    payload.resize(static_cast<std::size_t>(written));
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.layout = kLayoutVersion;
    header.key = key;
    header.checksum = fnv1a(payload.data(), payload.size());
    header.format = format;
    header.length = static_cast<std::uint32_t>(payload.size());
    if (writeAtomically(fileFor(key), header, payload)) ++m_counts.stored;
}

}  // namespace gd
