// The GLSL ES 1.00 to GLSL 410 core rewrite of the desktop GL back end, word by word.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/glsl410.hpp"

namespace {

using gfx::detail::glsl410_from_es100;
using gfx::detail::ShaderStage;

struct Case {
  const char* what;
  // Decides what `varying` turns into and whether gl_FragColor is touched: a vertex shader keeps
  // that word.
  ShaderStage stage;
  const char* es100;
  // Spaces and line breaks count: an indented `#  version 100` keeps its indent but loses the
  // spaces after the #.
  const char* glsl410;
};

// `attribute` becomes `in`; `varying` becomes `out` in a vertex shader and `in` in a fragment
// shader. GLSL 410 core has no gl_FragColor, so a fragment shader that uses it gets an output of
// its own, declared after the leading directives because #version has to come first. The
// declaration shares a line with the code after it, so later lines keep their numbers; a source
// with no version line gains one line. Words in comments stay, but a #define body is rewritten:
// SAMPLE texture2D becomes SAMPLE texture.
const Case CASES[] = {
    {"vertex inputs and outputs", ShaderStage::Vertex,
     "#version 100\nattribute vec3 position;\nvarying highp vec2 uv;\nvoid main() { uv = position.xy; }\n",
     "#version 410 core\nin vec3 position;\nout highp vec2 uv;\nvoid main() { uv = position.xy; }\n"},
    {"fragment input, colour output after the precision line's comment", ShaderStage::Fragment,
     "#version 100\n// colour\nprecision mediump float;\nvarying lowp vec4 c;\nvoid main() { gl_FragColor = c; }\n",
     "#version 410 core\n// colour\nlayout(location = 0) out vec4 quill_frag_colour; precision mediump float;\n"
     "in lowp vec4 c;\nvoid main() { quill_frag_colour = c; }\n"},
    {"the output goes after leading directives", ShaderStage::Fragment,
     "#version 100\n#define LIGHT 2.0\nvoid main() { gl_FragColor = vec4(LIGHT); }\n",
     "#version 410 core\n#define LIGHT 2.0\nlayout(location = 0) out vec4 quill_frag_colour; void main() { "
     "quill_frag_colour = vec4(LIGHT); }\n"},
    {"texture functions", ShaderStage::Fragment,
     "uniform sampler2D t; uniform samplerCube c; void f(vec2 v, vec3 w) { texture2D(t, v); texture2DProj(t, w);"
     " textureCube(c, w); texture2DLod(t, v, 0.0); texture2DProjLod(t, w, 0.0); textureCubeLod(c, w, 1.0); }",
     "#version 410 core\nuniform sampler2D t; uniform samplerCube c; void f(vec2 v, vec3 w) { texture(t, v); "
     "textureProj(t, w); texture(c, w); textureLod(t, v, 0.0); textureProjLod(t, w, 0.0); textureLod(c, w, 1.0); }"},
    {"only whole words outside comments", ShaderStage::Vertex,
     "#version 100\n/* attribute varying\n texture2D */ float my_varying; float texture2DLike; // varying\n"
     "float e = 1e5; vec4 gl_FragColorish;\n",
     "#version 410 core\n/* attribute varying\n texture2D */ float my_varying; float texture2DLike; // varying\n"
     "float e = 1e5; vec4 gl_FragColorish;\n"},
    {"words of the other stage stay", ShaderStage::Vertex, "#version 100\nvoid main() { gl_FragColor; }",
     "#version 410 core\nvoid main() { gl_FragColor; }"},
    {"a version line after leading comments and spaces", ShaderStage::Fragment,
     "// lighting\n  #  version 100\nvarying vec2 uv;", "// lighting\n  #version 410 core\nin vec2 uv;"},
    {"no version line", ShaderStage::Vertex, "attribute vec4 p;\nvoid main() { gl_Position = p; }\n",
     "#version 410 core\nin vec4 p;\nvoid main() { gl_Position = p; }\n"},
    {"directives keep their words", ShaderStage::Fragment, "#version 100\n#define SAMPLE texture2D\n",
     "#version 410 core\n#define SAMPLE texture\n"},
    {"an unclosed comment ends the text", ShaderStage::Vertex, "#version 100\n/* varying", "#version 410 core\n/* varying"},
};

TEST(Glsl410, RewritesTheWordsOfGlslEs100) {
  for (const Case& c : CASES) {
    // Names the case in a failure, since the rows share one assertion.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(glsl410_from_es100(c.es100, c.stage), c.glsl410);
  }
}

}  // namespace
