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

// The programs are legacy GLSL over the fixed-function state (matrices,
// texture coordinates), which the compatibility context keeps.
// Entry 0 only fills the slot: selecting it means "no program".
extern const std::array<SShaderSource, 6> ShaderSources;

}  // namespace Quarvin::JuceQuarvinLib
