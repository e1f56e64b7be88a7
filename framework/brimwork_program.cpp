/*
 * Compiles and links a vertex and a fragment stage in the current context, reporting a failed
 * compile with the driver's log. The constructor passes both sources through compileStage and
 * links only when both gave a shader, and isLinked() keeps the outcome. The second constructor
 * wraps an existing program instead, which release() then leaves undeleted.
 */
#include "brimwork_program.h"
#include "brimwork_alert.h"

#include <vector>

using namespace juce::gl;

namespace
{
/** The driver's log of a shader. */
juce::String infoLog (GLuint shader)
{
    // This length counts the terminating null, while `written` below does not, so the string is
    // built from `written`.
    GLint length = 0;
    glGetShaderiv (shader, GL_INFO_LOG_LENGTH, &length);

    if (length <= 0)
        return {};

    std::vector<GLchar> text (static_cast<size_t> (length));
    GLsizei written = 0;
    glGetShaderInfoLog (shader, length, &written, text.data());
    return juce::String::fromUTF8 (text.data(), written);
}

/** Compiles one stage; 0 (and the user told) when it does not compile. */
GLuint compileStage (GLenum type, const juce::String& source, const char* errorTitle)
{
    const auto shader = glCreateShader (type);
    const GLchar* text = source.toRawUTF8();
    glShaderSource (shader, 1, &text, nullptr);
    glCompileShader (shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &compiled);

    if (compiled == GL_FALSE)
    {
        // The log belongs to the shader object, so it is read before the delete.
        reportShaderError (errorTitle, infoLog (shader));
        glDeleteShader (shader);
        return 0;
    }

    return shader;
}
} // namespace

brimwork_program::brimwork_program (const juce::String& vertexSource, const juce::String& fragmentSource)
    : id (glCreateProgram())
{
    const auto vertex = compileStage (GL_VERTEX_SHADER, vertexSource, "Vertex shader error");
    const auto fragment = compileStage (GL_FRAGMENT_SHADER, fragmentSource, "Fragment shader error");

    for (const auto stage : { vertex, fragment })
    {
        if (stage != 0)
        {
            // Deleted with the program once attached.
            glAttachShader (id, stage);
            glDeleteShader (stage);
        }
    }

    // Checked only after both compiles, so one run reports errors in both stages. The program name
    // still exists here, unlinked, until release() deletes it.
    if (vertex == 0 || fragment == 0)
        return;

    glLinkProgram (id);
    GLint status = GL_FALSE;
    glGetProgramiv (id, GL_LINK_STATUS, &status);
    linked = status != GL_FALSE;
}

brimwork_program::brimwork_program (GLuint keptProgram) noexcept
    : id (keptProgram)
    , linked (keptProgram != 0)
    , kept (true)
{
}

void brimwork_program::use() const noexcept
{
    glUseProgram (id);
}

void brimwork_program::release() noexcept
{
    if (! kept && id != 0)
        glDeleteProgram (id);

    // With the name at zero, a second release() deletes nothing.
    id = 0;
    linked = false;
}
