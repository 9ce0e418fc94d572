#pragma once

#include <cstddef>

namespace Quarvin {

// 64-byte aligned float storage for vector and FFT code.
float* AllocateAlignedFloats(std::size_t count);
void FreeAlignedFloats(float* data);
void ZeroFloats(float* data, std::size_t count);
void CopyFloats(const float* source, float* destination, std::size_t count);

} // namespace Quarvin
