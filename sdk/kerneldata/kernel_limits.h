#pragma once
// What a kernel can be configured to hold, as the generator's editors allow it: the generator keeps its
// edits within these, and the readers of a running kernel take anything inside them as sound.

#include <cstdint>

namespace kerneldata {

// A class's maximum object name length (the Class Options dialog's range).
constexpr int32_t kShortestNameLimit = 1;
constexpr int32_t kLongestNameLimit = 1024;

// The most objects of one class, static and dynamic together, that any model allows: a model's class
// Maximum is a non-negative signed 32-bit number, and the editors keep a class's static plus dynamic
// objects within it. A running kernel's readers bound a class further by what its layout description
// says the kernel can number and place (the plug-in's class records).
constexpr uint32_t kMostClassObjects = 0x7FFFFFFF;

// The largest stack, a task's or the kernel's, in bytes: the model's maximum task and kernel stack sizes
// are signed 32-bit numbers (0x7FFFFFFF when the model gives none).
constexpr uint32_t kLargestStackSize = 0x7FFFFFFF;

} // namespace kerneldata
