#pragma once

#include <cstdint>
#include <string>

#include <epoxy/gl.h>

namespace gd {

/// Linked shader programs kept on disk between runs, so a start skips the compiler. A file
/// belongs to one pair of sources on one driver; any other driver, version or source misses.
class ProgramCache {
  public:
    /// What the cache did, for tests and benchmarks.
    struct Counts {
        int hits = 0;     ///< programs made from a stored binary
        int misses = 0;   ///< no usable file: compiled
        int refused = 0;  ///< a file the driver would not take: compiled and replaced
        int stored = 0;   ///< binaries written
    };

    /// Needs the context current. Keeps files in `folder`/programs; does nothing when `folder`
    /// is empty or the context cannot hand out program binaries.
    explicit ProgramCache(std::string folder);

    /// Whether binaries are read and written at all.
    bool enabled() const { return m_enabled; }
    /// The identity of a program from these complete sources on this driver.
    std::uint64_t key(const std::string& vertex, const std::string& fragment) const;
    /// Loads the stored binary into `program`; false when there is none or it is refused.
    bool load(std::uint64_t key, GLuint program);
    /// Writes the binary of the linked `program`; a failure only costs the next start a compile.
    void store(std::uint64_t key, GLuint program);
    /// Asks the driver to keep `program`'s binary retrievable; call before linking.
    void prepare(GLuint program) const;
    /// The file a key is kept in.
    std::string fileFor(std::uint64_t key) const;
    /// What happened so far.
    const Counts& counts() const { return m_counts; }

  private:
    std::string m_folder;
    std::uint64_t m_driver = 0;
    bool m_enabled = false;
    Counts m_counts;
};

}  // namespace gd
