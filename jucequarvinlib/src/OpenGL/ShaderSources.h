#pragma once

#include <array>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

struct SShaderSource
{
    std::string name;
    std::string vertexShader;
    std::string fragmentShader;
};

// Indices into ShaderSources.
enum EShaderProgram : int
{
    kNoShader = 0,
    kBlurShaderX = 1,
    kBlurShaderY = 2,
    kTextureShader = 3,
    kConvoBlurX = 4,
    kConvoBlurY = 5,
};

// Vertex inputs and matrices of every program. JUCE rewrites the sources for
// GLSL 150 (core) where fixed-function built-ins do not exist, so the vertex
// shader takes its position, texture coordinate and matrices from these.
namespace ShaderInputs
{
inline constexpr const char* kPosition = "position";
inline constexpr const char* kTextureCoord = "textureCoordIn";
inline constexpr const char* kProjectionMatrix = "projectionMatrix";
inline constexpr const char* kModelViewMatrix = "modelViewMatrix";
}  // namespace ShaderInputs

// Entry 0 only fills the slot: selecting it means "no program".
extern const std::array<SShaderSource, 6> ShaderSources;

}  // namespace Quarvin::JuceQuarvinLib
