#pragma once
// Registers of a saved task context or exception frame, by processor port: the register-to-slot maps,
// register states, and the exception frame chain for the backtrace.

#include "plugin/kernel/target_word.h"

#include <array>
#include <cstdint>

namespace kernel {

enum RegisterState : uint32_t {
    RegisterValid = 0,
    RegisterNotSaved = 1,   // a short frame did not save it
    RegisterNotPresent = 2, // the kernel has no slot for it
    RegisterNoContext = 3,
    RegisterNotRead = 4,    // the task's context could not be read (its saved stack pointer leads nowhere)
};

// A task's saved context (0: none) from the task's address; refused when a word on the way is.
Word GetTaskContextAddress(uint32_t taskAddress);
// The same from the task's fields already read: saved stack pointer (field 7), status, stack base.
Word TaskContextFromFields(const Word& savedStack, const Word& status, const Word& stackBase);
// Register `reg` of the context (register 1, the stack pointer, is the context address itself, or the
// task's saved stack pointer without a context). `size` (bytes) may be null.
Word ReadFrameRegister(uint32_t context, uint32_t taskAddress, int reg, uint32_t* size);
Word ReadTaskRegister(uint32_t task, int reg, uint32_t* size);
// Fills at most `count` states (the port's context slot count of them are meaningful).
void GetFrameRegisterStates(uint32_t context, uint32_t taskAddress, uint32_t* states, uint32_t count);
void GetTaskRegisterStates(uint32_t task, uint32_t* states, uint32_t count);

int GetFrameLinkRegister();
int GetBacktraceRegisterA();
int GetBacktraceRegisterB();
int GetBacktraceRegisterC();
// Exception frames from the newest one, at most 16. `refused`: the chain stops at a link not read.
uint32_t GetBacktraceDepth(bool* cut = nullptr, bool* refused = nullptr);
// {frame address, the three shown registers}
struct BacktraceFrame {
    uint32_t frame = 0;
    Word a, b, c;
};
uint32_t ReadBacktrace(BacktraceFrame* out, uint32_t maximum);

// The port's register rows: context slot (-1 none) and short-frame flag. Null for a port without a map.
struct RegisterRow {
    int slot;
    bool shortFrame;
};
struct RegisterMap {
    const RegisterRow* rows;
    int rowCount;
    int registersRead;
    int registersWithState;
    int frameTypeSlot; // -1: none
};
const RegisterMap* GetRegisterMap(int port);

} // namespace kernel
