/*
 * Holds the GLSL text of two kinds of blur and a plain texture copy, assembled during static
 * initialisation. Each blur is split into an X and a Y program, both made by one function that
 * splices the size uniform's name and the sampling direction into a template. A blur in both
 * directions takes both passes, the second reading what the first one wrote.
 */
#include "OpenGL/ShaderSources.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// The render context draws with immediate-mode calls: the vertex shader reads
// the fixed-function matrices and the first texture coordinate.
const char* const kPassThroughVertex = R"(
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;
}
)";

// Weighted blur along one axis; AXIS is the unit step, SIZE the texture size.
std::string WeightedBlur(const char* sizeUniform, const char* axis)
{
    // The step count follows the radius but grows more slowly for large ones: blurSize 9 gives
    // min(6.3, 9.42), so 6 steps of 1.5 texels to each side and t = bloom / 13. Below a radius of
    // about 1.43 there are no steps, and the early return avoids dividing by zero.
    return std::string(R"(
uniform sampler2D texture0;
uniform float )") + sizeUniform + R"(;
uniform float blurSize;
uniform float bloom;
void main()
{
    const float pi = 3.141592653589793;
    vec2 at = gl_TexCoord[0].xy;
    float radius = max(blurSize, 0.0);
    float steps = floor(min(radius * 0.7, sqrt(radius) * pi));
    if (steps < 1.0)
    {
        gl_FragColor = texture2D(texture0, at) * bloom;
        return;
    }
    float r = radius / steps;
    float t = bloom / (2.0 * steps + 1.0);
    vec4 sum = texture2D(texture0, at) * t;
    for (float i = 1.0; i <= steps; i += 1.0)
    {
        float v = (cos(i / (steps + 1.0) / pi) + 1.0) * 0.5;
        vec2 d = )" + axis + R"( * (i * r / )" + sizeUniform + R"();
        sum += (texture2D(texture0, at + d) + texture2D(texture0, at - d)) * (t * v);
    }
    gl_FragColor = sum;
}
)";
}

// Gaussian blur along one axis with a glow gain; the y pass samples downwards.
std::string ConvolutionBlur(const char* sizeUniform, const char* axis)
{
    // The kernel reaches k texels each way: sigma 3.5 gives k = 6, so thirteen samples. Dividing
    // by the summed weights makes up for the cut-off tails of the curve.
    return std::string(R"(
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
uniform float )") + sizeUniform + R"(;
void main()
{
    vec2 at = gl_TexCoord[0].xy;
    float k = 2.0 * floor(sigma);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (float i = -k; i <= k; i += 1.0)
    {
        float g = exp(-(i * i) / (2.0 * sigma * sigma)) / (2.0 * 3.14159 * sigma * sigma);
        sum += texture2D(sourceTexture, at + )" + axis + R"( * (i / )" + sizeUniform + R"()) * g;
        weights += g;
    }
    gl_FragColor = weights > 0.0 ? sum / weights * glowMultiplier : vec4(0.0);
}
)";
}

const char* const kTextureFragment = R"(
uniform sampler2D texture0;
void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].xy);
}
)";
}  // namespace

// The order must match EShaderProgram, whose values index this array.
const std::array<SShaderSource, 6> ShaderSources = {{
    {"Default Useless Shader", "nothing", "nothing"},
    {"Blur Shader X", kPassThroughVertex, WeightedBlur("width", "vec2(1.0, 0.0)")},
    {"Blur Shader Y", kPassThroughVertex, WeightedBlur("height", "vec2(0.0, 1.0)")},
    {"Texture Shader", kPassThroughVertex, kTextureFragment},
    {"Convo Blur X", kPassThroughVertex, ConvolutionBlur("width", "vec2(1.0, 0.0)")},
    {"Convo Blur Y", kPassThroughVertex, ConvolutionBlur("height", "vec2(0.0, -1.0)")},
}};

}  // namespace Quarvin::JuceQuarvinLib
