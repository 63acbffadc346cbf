/*
 * Turns two shader bodies into one linked GL program, going through the cache first when one is
 * enabled. The constructor builds the full source texts, and compileAndLink runs only when no
 * cached binary loads. The program id is set only after a successful load or link, so a failure
 * leaves it zero with the reason in the error string. Uniform locations are then remembered by
 * name.
 */
#include "platform/render/gl_program.h"

#include <vector>

#include "platform/render/program_cache.h"

namespace gd {

namespace {

// Shaders and programs keep their logs the same way behind different getters.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // The extra zeroed char keeps the buffer non-empty and terminated even when the log length is
    // 0.
    std::vector<char> log(static_cast<std::size_t>(len) + 1);
    getLog(object, len, nullptr, log.data());
    return log.data();
}

GLuint compileStage(GLenum stage, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + infoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::string GlProgram::prelude(bool gles) {
    // GLSL wants the version line before everything else, so this must stay at the front of the
    // source.
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GlProgram::GlProgram(const char* vertexBody, const char* fragmentBody, bool gles, const std::string& defines,
                     ProgramCache* cache) {
    const std::string head = prelude(gles) + defines;
    const std::string vertex = head + vertexBody;
    const std::string fragment = head + fragmentBody;
    if (!cache || !cache->enabled()) {
        compileAndLink(vertex, fragment, nullptr);
        return;
    }
    // The key covers prelude, defines and body, so variants differing only in a define are told
    // apart.
    const std::uint64_t key = cache->key(vertex, fragment);
    const GLuint p = glCreateProgram();
    if (cache->load(key, p)) {
        m_program = p;
        return;
    }
    // A program that failed to load is dropped; compileAndLink creates its own.
    glDeleteProgram(p);
    compileAndLink(vertex, fragment, cache);
    if (m_program) cache->store(key, m_program);
}

void GlProgram::compileAndLink(const std::string& vertex, const std::string& fragment,
                               const ProgramCache* cache) {
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, m_error);
    if (!vs) return;
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment, m_error);
    if (!fs) {
        glDeleteShader(vs);
        return;
    }
    GLuint p = glCreateProgram();
    if (cache) cache->prepare(p);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        m_error = "link: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        return;
    }
    m_program = p;
}

GlProgram::~GlProgram() {
    if (m_program) glDeleteProgram(m_program);
}

GLint GlProgram::uniform(const char* name) {
    auto it = m_locations.find(name);
    if (it != m_locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(m_program, name);
    // A missing uniform's -1 is kept too, and glUniform calls ignore that location.
    m_locations.emplace(name, loc);
    return loc;
}

}  // namespace gd
