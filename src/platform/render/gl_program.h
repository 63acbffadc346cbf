#pragma once

#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

namespace gd {

class ProgramCache;

/// A linked shader program written once for both GLSL 3.30 core and GLSL ES 3.00: the
/// sources hold the body only and get a version and precision prelude for the context.
class GlProgram {
  public:
    /// Compiles and links, or takes the linked binary from `cache` when it has one; `error()` says
    /// why when it fails. `defines` ("#define X\n"...) goes right after the prelude of both stages.
    GlProgram(const char* vertexBody, const char* fragmentBody, bool gles, const std::string& defines = {},
              ProgramCache* cache = nullptr);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Whether it compiled and linked.
    bool ok() const { return m_program != 0; }
    /// The compiler's or linker's complaint.
    const std::string& error() const { return m_error; }
    /// Makes it the current program.
    void use() const { glUseProgram(m_program); }
    /// A uniform's location, looked up once.
    GLint uniform(const char* name);
    /// The prelude put before every shader body for this kind of context.
    static std::string prelude(bool gles);

  private:
    void compileAndLink(const std::string& vertex, const std::string& fragment, const ProgramCache* cache);
    GLuint m_program = 0;
    std::string m_error;
    std::unordered_map<std::string, GLint> m_locations;
};

}  // namespace gd
