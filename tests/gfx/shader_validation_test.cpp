// Every shader the program compiles, checked by the reference compiler: as the GLSL ES 1.00
// that the ES 3 back end compiles, and rewritten as the GLSL 410 core that the desktop back end
// compiles, whichever back end this build uses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

#include "platform/gfx/default_shaders.hpp"
#include "platform/gfx/glsl410.hpp"
#include "screen/lighting.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using gfx::detail::glsl410_from_es100;
using gfx::detail::ShaderStage;

struct Shader {
  const char* name;
  ShaderStage stage;
  std::string_view es100;
};

const Shader PROGRAM_SHADERS[] = {
    {"default vertex", ShaderStage::Vertex, gfx::detail::DEFAULT_VERTEX},
    {"default fragment", ShaderStage::Fragment, gfx::detail::DEFAULT_FRAGMENT},
    {"lighting vertex", ShaderStage::Vertex, screen::lighting_vertex_source},
    {"lighting fragment", ShaderStage::Fragment, screen::lighting_fragment_source},
};

// Whether glslangValidator accepts the source as this stage, under the version line it carries.
bool valid(std::string_view source, ShaderStage stage) {
  const TempDir scratch("shader");
  const fs::path file = scratch / (stage == ShaderStage::Vertex ? "shader.vert" : "shader.frag");
  std::ofstream(file, std::ios::binary) << source;
  const std::string command = std::string(GLSLANG_VALIDATOR) + " '" + file.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ShaderValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command = std::string(GLSLANG_VALIDATOR) + " --version >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << GLSLANG_VALIDATOR << " does not run: scripts/deps.sh installs it";
  }
};

TEST_F(ShaderValidation, EveryShaderOfTheProgramIsValidEs100AndValid410) {
  for (const Shader& shader : PROGRAM_SHADERS) {
    SCOPED_TRACE(shader.name);
    EXPECT_TRUE(valid(shader.es100, shader.stage));
    EXPECT_TRUE(valid(glsl410_from_es100(shader.es100, shader.stage), shader.stage));
  }
}

// The validator holds each text to its own version: ES 1.00 fragment shaders must give float a
// precision and have no "in"; 410 has no sampler bindings (4.20). It does let 410 keep the words
// of ES 1.00 that core profiles dropped, so those are looked for apart.
TEST_F(ShaderValidation, TheValidatorHoldsEachTextToItsVersion) {
  constexpr std::string_view no_precision = "#version 100\nvoid main() { float x = 1.0; gl_FragColor = vec4(x); }\n";
  const std::string translated = glsl410_from_es100(no_precision, ShaderStage::Fragment);
  const struct {
    std::string_view source;
    bool valid;
  } cases[] = {
      {no_precision, false},
      {translated, true},
      {"#version 100\nprecision mediump float;\nin vec4 v;\nvoid main() { gl_FragColor = v; }\n", false},
      {"#version 410 core\nlayout(binding = 0) uniform sampler2D s;\nout vec4 c;\n"
       "void main() { c = texture(s, vec2(0.0)); }\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(valid(c.source, ShaderStage::Fragment), c.valid);
  }
}

TEST(ShaderTranslation, NoWordOfGlslEs100IsLeftIn410) {
  const std::regex es100_words(
      R"(\b(attribute|varying|gl_FragColor|gl_FragData|texture2D\w*|textureCube\w*)\b)");
  for (const Shader& shader : PROGRAM_SHADERS) {
    SCOPED_TRACE(shader.name);
    std::smatch found;
    const std::string translated = glsl410_from_es100(shader.es100, shader.stage);
    EXPECT_FALSE(std::regex_search(translated, found, es100_words)) << found.str();
  }
}

}  // namespace
