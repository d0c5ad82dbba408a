/*
 * Reads the registers saved for tasks and for exception frames, and walks the chain of exception
 * frames for backtraces. A task's context address is derived from its task fields 7 (saved stack),
 * 6 (status) and 10 (stack base). A register number maps through the port's RegisterMap row to a
 * context slot, and the KWS descriptor gives that slot's layout. Register 1 stands for the context
 * address itself. Backtraces start at KWS field 26 and follow each frame's link register under a
 * BoundedWalk, and refused reads pass upward as refusals so that callers can tell unread from
 * zero.
 */
#include "plugin/kernel/registers.h"

#include "plugin/kernel/bounded_walk.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_classes.h"
#include "plugin/kernel/target_access.h"

#include <algorithm>

namespace kernel {
namespace {

// This bounds `GetBacktraceDepth` only; `ReadBacktrace` is bounded by its caller's `maximum`,
// capped at `kMaxWalk`.
constexpr uint32_t kMaxBacktraceDepth = 16;

struct BacktraceRegisters {
    int link, a, b, c;
};

// Register numbers depend on the port code; ports not listed get 0 for all four.
BacktraceRegisters backtraceRegisters()
{
    switch (GetPortCode()) {
    case 3: case 10: case 13: return {69, 68, 70, 71};
    case 4: return {38, 39, 40, 41};
    case 6: return {40, 41, 42, 43};
    case 8: return {36, 37, 38, 39};
    case 9: return {22, 23, 24, 25};
    default: return {0, 0, 0, 0};
    }
}

const LayoutTable& contextLayout()
{
    static const LayoutTable empty;
    const KwsDescriptor* d = GetKwsDescriptor();
    return d ? d->contextSlots : empty;
}

// The newest exception frame: KWS field 26.
Word newestFrame()
{
    const KwsDescriptor* d = GetKwsDescriptor();
    return d ? ReadPointerField(d->kws, 26, d->kwsAddress) : Word::of(0);
}

} // namespace

// A zero task address or a zero saved-stack pointer means no context (0), which is not a refusal.
Word GetTaskContextAddress(uint32_t taskAddress)
{
    if (!taskAddress)
        return Word::of(0);
    const LayoutTable& t = KindLayout(ObjectKind::Task);
    const Word p = ReadWordPointerField(t, 7, taskAddress);
    if (p.is(0))
        return Word::of(0);
    return TaskContextFromFields(p, ReadField(t, 6, taskAddress), ReadPointerField(t, 10, taskAddress));
}

// The cases are checked in this order, so a known zero saved stack or status 0x800 gives no
// context even when another field was refused. A nonzero status with any 0x7E0 bit set is
// indirect: for example, status 0x20 makes the context the pointer stored at the saved stack.
// Status 0 uses the saved stack itself.
Word TaskContextFromFields(const Word& savedStack, const Word& status, const Word& stackBase)
{
    if (savedStack.is(0) || status.is(0x800))
        return Word::of(0);
    if (savedStack.refused() || status.refused() || stackBase.refused())
        return Word::refusal();
    const uint32_t p = savedStack.valueOr(0), s = status.valueOr(0);
    if (p == stackBase.valueOr(0) && s != 0)
        return Word::of(0);
    if (s != 0 && (s & 0x7E0) != 0)
        return ReadTargetPointer(p, GetUnitSize(PointerSize)).map(PortAddress);
    return Word::of(p);
}

Word ReadFrameRegister(uint32_t context, uint32_t taskAddress, int reg, uint32_t* size)
{
    // Each size reported is this width times the field's unit count.
    const int64_t width = GetAddressUnitWidth();
    // Without a context, register 1 falls back to the task's raw saved-stack field 7.
    if (reg == 1) {
        if (context) {
            if (size)
                *size = static_cast<uint32_t>(width * GetUnitSize(PointerSize));
            return Word::of(context);
        }
        const LayoutTable& t = KindLayout(ObjectKind::Task);
        if (size)
            *size = static_cast<uint32_t>(width * FieldSize(t, 7));
        return taskAddress ? ReadWordPointerField(t, 7, taskAddress) : Word::of(0);
    }
    if (!context)
        return Word::of(0);
    const RegisterMap* map = GetRegisterMap(GetPortCode());
    // Slot -1 stands for no map, or a register past `registersRead` or `rowCount`; such a register
    // reports size 0 and value 0.
    const int slot = (map && reg >= 0 && reg < map->registersRead && reg < map->rowCount) ? map->rows[reg].slot : -1;
    if (slot < 0 || slot >= GetContextSlotCount()) {
        if (size)
            *size = 0;
        return Word::of(0);
    }
    if (size)
        *size = static_cast<uint32_t>(width * FieldSize(contextLayout(), slot));
    return ReadField(contextLayout(), slot, context);
}

Word ReadTaskRegister(uint32_t task, int reg, uint32_t* size)
{
    if (reg > GetContextSlotCount())
        return Word::of(0);
    const uint32_t address = KindObjectAddress(ObjectKind::Task, task);
    // An unknown task number is refused, while a known task with no context yields 0.
    if (!address)
        return Word::refusal();
    const Word context = GetTaskContextAddress(address);
    if (context.refused())
        return Word::refusal();
    return ReadFrameRegister(context.valueOr(0), address, reg, size);
}

void GetFrameRegisterStates(uint32_t context, uint32_t, uint32_t* states, uint32_t count)
{
    if (!states)
        return;
    // A negative slot count clamps to 0, so nothing is filled.
    const uint32_t slots = std::min(count, static_cast<uint32_t>(std::max(GetContextSlotCount(), 0)));
    std::fill(states, states + slots, RegisterNoContext);
    if (!context)
        return;
    // Registers 0 to 2 are valid whenever a context exists.
    for (uint32_t r = 0; r < 3 && r < count; ++r)
        states[r] = RegisterValid;
    const RegisterMap* map = GetRegisterMap(GetPortCode());
    if (!map)
        return;
    const LayoutTable& ctx = contextLayout();
    // A frame is short only when the port has a frame-type slot of nonzero size whose value reads
    // as 0; rows marked shortFrame then count as not saved.
    const bool shortFrame = map->frameTypeSlot >= 0 && FieldSize(ctx, map->frameTypeSlot) > 0 &&
                            ReadField(ctx, map->frameTypeSlot, context).is(0);
    for (int r = 3; r < map->registersWithState && r < map->rowCount && static_cast<uint32_t>(r) < count; ++r) {
        const RegisterRow& row = map->rows[r];
        if (row.slot < 0 || FieldSize(ctx, row.slot) == 0)
            states[r] = RegisterNotPresent;
        else if (shortFrame && row.shortFrame)
            states[r] = RegisterNotSaved;
        else
            states[r] = RegisterValid;
    }
    // On port 4, registers 4 and 15 are forced to not present after the row loop.
    if (GetPortCode() == 4) {
        for (uint32_t r : {4u, 15u})
            if (r < count)
                states[r] = RegisterNotPresent;
    }
}

void GetTaskRegisterStates(uint32_t task, uint32_t* states, uint32_t count)
{
    const uint32_t address = KindObjectAddress(ObjectKind::Task, task);
    // An unknown task or a refused context address marks every slot as not read.
    const Word context = address ? GetTaskContextAddress(address) : Word::refusal();
    if (context.refused()) {
        if (states)
            std::fill(states, states + std::min(count, static_cast<uint32_t>(std::max(GetContextSlotCount(), 0))),
                      RegisterNotRead);
        return;
    }
    GetFrameRegisterStates(context.valueOr(0), address, states, count);
}

int GetFrameLinkRegister() { return backtraceRegisters().link; }
int GetBacktraceRegisterA() { return backtraceRegisters().a; }
int GetBacktraceRegisterB() { return backtraceRegisters().b; }
int GetBacktraceRegisterC() { return backtraceRegisters().c; }

uint32_t GetBacktraceDepth(bool* cut, bool* refused)
{
    const int link = GetFrameLinkRegister();
    BoundedWalk walk(kMaxBacktraceDepth);
    // Each frame's link register gives the next frame, and the BoundedWalk decides when to stop
    // and records whether the walk was cut or refused.
    for (Word f = newestFrame(); walk.visit(f.map(PortAddress));)
        f = ReadFrameRegister(PortAddress(f.valueOr(0)), 0, link, nullptr);
    if (cut)
        *cut = walk.cut();
    if (refused)
        *refused = walk.refused();
    return walk.steps();
}

uint32_t ReadBacktrace(BacktraceFrame* out, uint32_t maximum)
{
    if (!out)
        return 0;
    const BacktraceRegisters regs = backtraceRegisters();
    // Bounding the walk by `maximum` keeps `count` within the entries of `out`.
    BoundedWalk walk(std::min(maximum, kMaxWalk));
    uint32_t count = 0;
    for (Word f = newestFrame(); walk.visit(f.map(PortAddress));) {
        const uint32_t frame = PortAddress(f.valueOr(0));
        // Registers a, b and c are read from the frame alone, with task address 0.
        out[count++] = {frame, ReadFrameRegister(frame, 0, regs.a, nullptr), ReadFrameRegister(frame, 0, regs.b, nullptr),
                        ReadFrameRegister(frame, 0, regs.c, nullptr)};
        f = ReadFrameRegister(frame, 0, regs.link, nullptr);
    }
    return count;
}

} // namespace kernel
