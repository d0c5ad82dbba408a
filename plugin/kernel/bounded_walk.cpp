#include "plugin/kernel/bounded_walk.h"

namespace kernel {
namespace {

uint64_t g_repeatedWalks = 0; // the reading thread only
uint64_t g_refusedWalks = 0;

} // namespace

uint64_t RepeatedWalks() { return g_repeatedWalks; }
void CountRepeatedWalk() { ++g_repeatedWalks; }
uint64_t RefusedWalks() { return g_refusedWalks; }
void CountRefusedWalk() { ++g_refusedWalks; }

} // namespace kernel
