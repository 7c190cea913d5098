/*
 * Rewrites a GLSL ES 1.00 shader as GLSL 410 core in one pass from left to right, without parsing
 * it. Each turn of the loop takes one comment, blank, directive start, word, number or other
 * character and appends its counterpart to the output, while flags track the position in the line
 * and shader. A missing version line and the colour output are inserted after the pass, when the
 * need for them is known.
 */
#include "platform/gfx/glsl410.hpp"

namespace gfx::detail {

namespace {

constexpr std::string_view VERSION = "#version 410 core";
constexpr std::string_view COLOUR = "quill_frag_colour";
// Ends in a space rather than a line break, so inserting it leaves the line count alone.
constexpr std::string_view COLOUR_DECLARATION = "layout(location = 0) out vec4 quill_frag_colour; ";

bool word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool word_char(char c) { return word_start(c) || digit(c); }

// The 410 spelling of an ES 1.00 word, or the word itself.
std::string_view translated(std::string_view word, ShaderStage stage) {
  const bool vertex = stage == ShaderStage::Vertex;
  if (word == "attribute" && vertex) return "in";
  if (word == "varying") return vertex ? "out" : "in";
  if (word == "gl_FragColor" && !vertex) return COLOUR;
  if (word == "texture2D" || word == "textureCube") return "texture";
  if (word == "texture2DProj") return "textureProj";
  if (word == "texture2DLod" || word == "textureCubeLod") return "textureLod";
  if (word == "texture2DProjLod") return "textureProjLod";
  return word;
}

// The end of what starts at `at` and runs to the end of the line (the line break excluded).
size_t line_end(std::string_view s, size_t at) {
  const size_t end = s.find('\n', at);
  return end == std::string_view::npos ? s.size() : end;
}

}  // namespace

std::string glsl410_from_es100(std::string_view source, ShaderStage stage) {
  std::string out;
  out.reserve(source.size() + COLOUR_DECLARATION.size() + VERSION.size() + 1);
  bool versioned = false;  // the source's own version line was replaced
  bool started = false;    // past the point where a version line may stand
  bool line_start = true, directive = false, writes_colour = false;
  size_t declare_at = std::string::npos;  // before the first token outside preprocessor lines
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == '/' && next == '/') {
      const size_t end = line_end(source, i);
      out.append(source.substr(i, end - i));
      i = end;
    } else if (c == '/' && next == '*') {
      const size_t close = source.find("*/", i + 2);
      const size_t end = close == std::string_view::npos ? source.size() : close + 2;
      out.append(source.substr(i, end - i));
      i = end;
    } else if (c == '\n') {
      out += c;
      line_start = true;
      directive = false;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      // Blanks leave line_start set, so an indented # still opens a directive.
      out += c;
      ++i;
    } else if (c == '#' && line_start) {
      line_start = false;
      directive = true;
      size_t name = i + 1;
      while (name < source.size() && (source[name] == ' ' || source[name] == '\t')) ++name;
      // Comments and blanks may precede the version line, other tokens may not. The test of the
      // following character keeps a longer word such as "versions" from matching.
      const bool version = !started && source.substr(name, 7) == "version" &&
                           (name + 7 == source.size() || !word_char(source[name + 7]));
      started = true;
      if (version) {
        out.append(VERSION);
        versioned = true;
        // Drops the old number with the rest of its line; the line break is left for the next
        // turn.
        i = line_end(source, i);
      } else {
        out += c;
        ++i;
      }
    } else {
      line_start = false;
      started = true;
      if (!directive && declare_at == std::string::npos) declare_at = out.size();
      size_t end = i + 1;
      if (word_start(c)) {
        while (end < source.size() && word_char(source[end])) ++end;
        const std::string_view word = translated(source.substr(i, end - i), stage);
        writes_colour = writes_colour || word == COLOUR;
        out.append(word);
      } else {
        // A number with its exponent or suffix letters is not a word.
        if (digit(c))
          while (end < source.size() && (word_char(source[end]) || source[end] == '.')) ++end;
        // Taking a number whole keeps the e5 of 1e5 from being looked up as a word. Punctuation
        // goes out one character at a time.
        out.append(source.substr(i, end - i));
      }
      i = end;
    }
  }
  // Must come before the version line is prepended, which would shift declare_at. With code right
  // below "#version 100", declare_at is 18: the 17 characters of the new version line and its line
  // break.
  if (writes_colour) out.insert(declare_at == std::string::npos ? out.size() : declare_at, COLOUR_DECLARATION);
  if (!versioned) out.insert(0, std::string(VERSION) + "\n");
  return out;
}

}  // namespace gfx::detail
