/*
 * Holds the GLSL ES sources that animate the background painting and builds the material from
 * them. The vertex shader hands the texture coordinate on as uv; the fragment shader maps uv
 * through View to a point of the painting, samples it there and adds light that varies with
 * Seconds. Both uniforms have to be set for each frame, as draw_background does before it draws
 * the painting with this material. Each source opens with #version because GLSL accepts nothing
 * but blanks and comments ahead of it.
 */
#include "screen/lighting.hpp"

namespace screen {

// The background's living light: candles, lantern, drifting clouds, waterfall, lake and a
// darkened bottom edge, all anchored in painting pixels of the visible crop. These sources are
// part of the product's look; keep them byte for byte.
const std::string_view lighting_vertex_source = R"glsl(#version 100
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 Projection;
uniform mat4 Model;
varying highp vec2 uv;
void main() {
    uv = texcoord;
    gl_Position = Projection * Model * vec4(position, 1.0);
}
)glsl";

// Positions are pixels of the 1586 x 992 canvas. The box tests skip work away from each effect;
// the masks and pools have faded to nothing or nearly so at the box edges, so moving a light means
// moving its box too. A candle flickers between 0.44 and 1 (0.72 +/- 0.28), and the second runs
// 3.7 seconds ahead so the pair never beats in step. The square root in travel makes foam speed up
// as it falls. Lake glints need wave above 1.83 of a possible 3, where the three sines nearly
// align. The final darkening uses uv.y, so it follows the drawn edge, not the crop.
const std::string_view lighting_fragment_source = R"glsl(#version 100
precision highp float;
uniform sampler2D Texture;
uniform float Seconds;
uniform vec4 View;
varying highp vec2 uv;

// All lights and reflections are anchored in the painted terrace.
float pool(vec2 delta, vec2 radius) {
    vec2 d = delta / radius;
    return exp(-dot(d, d));
}
float band(float x, float a, float b, float feather) {
    return smoothstep(a, a+feather, x) * (1.0-smoothstep(b-feather, b, x));
}
float candle(vec2 p, vec2 wick, float t) {
    float flicker = 0.72 + 0.14*sin(5.3*t+sin(t)) + 0.08*sin(13.7*t) + 0.06*sin(8.4*t);
    vec2 delta = p-wick;
    return flicker * (0.49*pool(delta, vec2(17.0, 32.0))
                    + 0.23*pool(delta, vec2(72.0))
                    + 0.21*pool(delta-vec2(0., 138.), vec2(72., 16.)));
}

void main() {
    vec2 canvas = vec2(1586.0, 992.0);
    vec2 coord = View.xy + View.zw * uv;
    vec2 p = coord * canvas;
    float t = Seconds;
    vec3 paint = texture2D(Texture, coord).rgb;
    vec3 honey = vec3(1.0, 0.57, 0.13);

    // Drift the high bank behind the hanging crystal and mountain ridge.
    if (p.y > 320.0 && p.y < 445.0 && p.x > 796.0 && p.x < 1100.0) {
        float mask = band(p.x,796.,1100.,55.) * band(p.y,320.,445.,19.);
        float shift = 20.0 * sin(t*0.083);
        vec3 clouds = texture2D(Texture, coord - vec2(shift/canvas.x,0.)).rgb;
        paint = mix(paint,clouds,mask);
    }

    if (p.x > 520.0 && p.y < 540.0) {
        float lantern = 0.19 + 0.055*sin(2.4*t) + 0.034*sin(6.7*t + sin(2.1*t));
        paint += honey * lantern * pool(p-vec2(762., 268.), vec2(112.));
        paint += vec3(0.1, 0.08, 0.04) * (0.8+0.2*sin(t)) * pool(p-vec2(1227., 176.), vec2(114.));
    }
    if (p.x > 1100.0 && p.y > 560.0) {
        paint += honey*(candle(p,vec2(1319.,725.),t) + candle(p,vec2(1373.,684.),t+3.7));
        paint += vec3(0.04, 0.21, 0.23) * (0.8 + 0.2*sin(t*1.67)) * pool(p-vec2(1518.,801.),vec2(48.));
    }

    // Accelerating rivulets and fine highlights at the foot of the falls.
    if (p.x > 1130.0 && p.x < 1260.0 && p.y > 509.0 && p.y < 655.0) {
        float drop = p.y - 509.0;
        float x = p.x - (1200.0 + 11.0*exp(-drop*0.094) - 0.086*drop);
        float curtain = band(x, -13.0, 14.0, 5.0) * band(drop, 0.0, 115.0, 8.0);
        float travel = sqrt(drop+4.0)-2.1*t;
        float foam = sin(travel*4.5 + x*0.52) + sin(travel*2.1 - x*0.61);
        float spray = pool(p-vec2(1189.,619.), vec2(23.,7.));
        paint += vec3(0.86, 0.98, 1.0) * (curtain*(0.042*foam+0.02) +
                 spray*(0.06+0.04*sin(0.27*x+2.8*t)));
    }
    if (p.y > 605.0 && p.y < 705.0 && p.x > 816.0 && p.x < 1290.0) {
        float farBank = 606.0 + smoothstep(882.,1140.,p.x)*21.0;
        float shore = 704.0 - smoothstep(1100.,1220.,p.x)*51.0;
        float lake = band(p.y,farBank,shore,6.) * band(p.x,822.,1244.,56.);
        float wave = sin(p.y*0.74+p.x*0.045-t) + sin(p.y*1.16-p.x*0.067+1.5*t)
                   + sin(p.x*0.117+p.y*0.28+0.7*t);
        paint += vec3(0.76, 0.88, 1.0)*lake*(0.016*wave+0.14*smoothstep(1.83,3.0,wave));
    }
    // The bottom edge keeps the server status legible on the brighter stones.
    paint = mix(paint, vec3(0.045,0.024,0.096), 0.91*smoothstep(0.76,1.0,uv.y));
    gl_FragColor = vec4(paint,1.);
}
)glsl";

gfx::GfxResult<gfx::Material> lighting_material() {
  // Names and types must match the shader's declarations (float Seconds, vec4 View) and the names
  // draw_background sets.
  return gfx::load_material(lighting_vertex_source, lighting_fragment_source,
                            {.uniforms = {{"Seconds", gfx::UniformType::Float1}, {"View", gfx::UniformType::Float4}}});
}

}  // namespace screen
