#include "OpenGL/ShaderSources.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
const char* const kPassThroughVertex = R"(
attribute vec2 position;
attribute vec2 textureCoordIn;
uniform mat4 projectionMatrix;
uniform mat4 modelViewMatrix;
varying vec2 textureCoordOut;
void main()
{
    textureCoordOut = textureCoordIn;
    gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 0.0, 1.0);
}
)";

// Weighted blur along one axis; AXIS is the unit step, SIZE the texture size.
std::string WeightedBlur(const char* sizeUniform, const char* axis)
{
    return std::string(R"(
uniform sampler2D texture0;
uniform float )") + sizeUniform + R"(;
uniform float blurSize;
uniform float bloom;
varying vec2 textureCoordOut;
void main()
{
    const float pi = 3.141592653589793;
    float radius = max(blurSize, 0.0);
    float steps = floor(min(radius * 0.7, sqrt(radius) * pi));
    if (steps < 1.0)
    {
        gl_FragColor = texture2D(texture0, textureCoordOut) * bloom;
        return;
    }
    float r = radius / steps;
    float t = bloom / (2.0 * steps + 1.0);
    vec4 sum = texture2D(texture0, textureCoordOut) * t;
    for (float i = 1.0; i <= steps; i += 1.0)
    {
        float v = (cos(i / (steps + 1.0) / pi) + 1.0) * 0.5;
        vec2 d = )" + axis + R"( * (i * r / )" + sizeUniform + R"();
        sum += (texture2D(texture0, textureCoordOut + d) + texture2D(texture0, textureCoordOut - d)) * (t * v);
    }
    gl_FragColor = sum;
}
)";
}

// Gaussian blur along one axis with a glow gain; the y pass samples downwards.
std::string ConvolutionBlur(const char* sizeUniform, const char* axis)
{
    return std::string(R"(
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
uniform float )") + sizeUniform + R"(;
varying vec2 textureCoordOut;
void main()
{
    int halfSize = 2 * int(sigma);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -halfSize; i <= halfSize; ++i)
    {
        float g = exp(-float(i * i) / (2.0 * sigma * sigma)) / (2.0 * 3.14159 * sigma * sigma);
        sum += texture2D(sourceTexture, textureCoordOut + )" + axis + R"( * (float(i) / )" + sizeUniform + R"()) * g;
        weights += g;
    }
    gl_FragColor = sum / weights * glowMultiplier;
}
)";
}

const char* const kTextureFragment = R"(
uniform sampler2D texture0;
varying vec2 textureCoordOut;
void main()
{
    gl_FragColor = texture2D(texture0, textureCoordOut);
}
)";
}  // namespace

const std::array<SShaderSource, 6> ShaderSources = {{
    {"Default Useless Shader", "nothing", "nothing"},
    {"Blur Shader X", kPassThroughVertex, WeightedBlur("width", "vec2(1.0, 0.0)")},
    {"Blur Shader Y", kPassThroughVertex, WeightedBlur("height", "vec2(0.0, 1.0)")},
    {"Texture Shader", kPassThroughVertex, kTextureFragment},
    {"Convo Blur X", kPassThroughVertex, ConvolutionBlur("width", "vec2(1.0, 0.0)")},
    {"Convo Blur Y", kPassThroughVertex, ConvolutionBlur("height", "vec2(0.0, -1.0)")},
}};

}  // namespace Quarvin::JuceQuarvinLib
