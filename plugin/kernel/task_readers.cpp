// Readers of tasks: records, priorities, stacks, timeouts, what a blocked task waits on, the ready list.
#include "plugin/kernel/bounded_walk.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/stack_scan.h"
#include "plugin/kernel/target_access.h"

#include <algorithm>

namespace kernel {
namespace {

// The status of an inactive task; priorityOf falls back to the base priority only for this exact
// value.
constexpr uint32_t kStatusInactive = 0x800;

// 0 means there is no task n, and callers check for it before reading any field.
uint32_t taskAddress(uint32_t n) { return KindObjectAddress(ObjectKind::Task, n); }
const LayoutTable& taskLayout() { return KindLayout(ObjectKind::Task); }

// The attribute bits gate optional task fields: 0x40 the slice count and limit, 0x100 the
// argument, 0x4 the semaphore, 0x8 the stack fill scan.
uint32_t taskClassAttributes() { return GetClassAttributes(ClassOf(ObjectKind::Task)); }

// Field 4, or for an inactive task whose field 4 is 0 the base priority (field 12).
SignedWord priorityOf(const SignedWord& priority, const Word& status, const SignedWord& basePriority)
{
    // For example a priority of 0 with status 0x800 and base 5 gives 5; a priority of 0 with any
    // other status read stays 0; a nonzero or refused priority passes through unchanged.
    if (priority.is(0) && status.refused())
        return SignedWord::refusal(); // which of the two it is depends on a status not read
    return priority.is(0) && status.is(kStatusInactive) ? basePriority : priority;
}

// On these ports the wait nodes lie below the pointer in field 7 and are walked downward; on every
// other port they lie above it and are walked upward.
bool waitNodesBelow(int port) { return port == 3 || port == 6 || port == 8 || port == 10 || port == 13; }

const LayoutTable& waitNodeLayout()
{
    // A static empty table lets a reference be returned even when there is no descriptor.
    static const LayoutTable empty;
    const KwsDescriptor* d = GetKwsDescriptor();
    return d ? d->waitNode : empty;
}

Word readyListHead()
{
    const KwsDescriptor* d = GetKwsDescriptor();
    // With no descriptor the head reads as 0, an empty list, not a refusal.
    if (!d)
        return Word::of(0);
    const Word head = ReadWordPointerField(d->kws, 13, d->kwsAddress);
    if (head.read())
        KernelWorkspaceValues()[12] = head.valueOr(0); // a refused read never replaces the value held
    return head;
}

} // namespace

void ReadTaskRecord(uint32_t n, TaskRecord& out)
{
    // Reset first: default Reads are refusals, so with no task address the record shows nothing
    // read.
    out = {};
    const uint32_t t = taskAddress(n);
    if (!t)
        return;
    // Each field once: the status feeds the priority and the context, the context the program counter.
    const LayoutTable& l = taskLayout();
    const Word base = ReadPointerField(l, 10, t);
    const Word size = ReadField(l, 11, t);
    const Word status = ReadField(l, 6, t);
    const SignedWord basePriority = ReadSignedField(l, 12, t);
    const Word context = TaskContextFromFields(ReadWordPointerField(l, 7, t), status, base);
    out = {ReadField(l, 3, t),
           status,
           priorityOf(ReadSignedField(l, 4, t), status, basePriority).as<uint32_t>(),
           basePriority.as<uint32_t>(),
           context,
           Both(base, size, [](uint32_t b, uint32_t s) { return b + s; }),
           context.refused() ? Word::refusal() : ReadFrameRegister(context.valueOr(0), t, 0, nullptr),
           ReadWordPointerField(l, 9, t),
           base,
           size};
}

Word ReadTaskStatus(uint32_t n) { return ReadKindField(ObjectKind::Task, n, 6); }

SignedWord ReadTaskPriority(uint32_t n)
{
    const SignedWord priority = ReadKindSignedField(ObjectKind::Task, n, 4);
    // Only a priority read as 0 needs the status; the base priority is fetched just for an
    // inactive task, and otherwise the 0 passed in is never used.
    if (!priority.is(0))
        return priority;
    const Word status = ReadTaskStatus(n);
    return priorityOf(priority, status, status.is(kStatusInactive) ? ReadKindSignedField(ObjectKind::Task, n, 12) : SignedWord::of(0));
}

// Without attribute 0x40 these report 0, not a refusal.
Word ReadTaskSliceCount(uint32_t n) { return (taskClassAttributes() & 0x40) ? ReadKindField(ObjectKind::Task, n, 13) : Word::of(0); }
Word ReadTaskSliceLimit(uint32_t n) { return (taskClassAttributes() & 0x40) ? ReadKindField(ObjectKind::Task, n, 14) : Word::of(0); }

Word ReadTaskArgAddress(uint32_t n)
{
    if (!(taskClassAttributes() & 0x100))
        return Word::of(0);
    const uint32_t t = taskAddress(n);
    // A missing task is refused here, whereas a missing attribute gives 0.
    return t ? ReadPointerField(taskLayout(), 15, t) : Word::refusal();
}

Word ReadTaskSemaphore(uint32_t n) { return (taskClassAttributes() & 0x4) ? ReadKindField(ObjectKind::Task, n, 16) : Word::of(0); }

void ReadTaskStackInfo(uint32_t n, TaskStackInfo& out)
{
    out = {};
    const uint32_t t = taskAddress(n);
    if (!t)
        return;
    const Word baseWord = ReadPointerField(taskLayout(), 10, t);
    // A base of 0 means no stack: every size is 0 and the scan counts as finished.
    if (baseWord.is(0)) {
        out = {Word::of(0), Word::of(0), Word::of(0), Word::of(0), Word::of(ScanUsed)};
        return;
    }
    const Word sizeWord = ReadField(taskLayout(), 11, t);
    // Start from refusals so a base or size that was not read leaves the free and used figures
    // unknown.
    out = {baseWord, sizeWord, Word::refusal(), Word::refusal(), Word::of(ScanRefused)};
    if (baseWord.refused() || sizeWord.refused())
        return;
    const uint32_t base = baseWord.valueOr(0), size = sizeWord.valueOr(0);
    out = {baseWord, sizeWord, Word::of(0), Word::of(0), Word::of(ScanUsed)};
    const int32_t unit = GetUnitSize(StackUnit);
    // Without attribute 0x8 or a positive stack unit size, the free and used figures stay 0.
    if (!(taskClassAttributes() & 0x8) || unit <= 0)
        return;
    const uint32_t u = static_cast<uint32_t>(unit);
    const bool down = GetStackGrowthFlag() != 0;
    // A downward stack is scanned from its last unit toward its base; for example base 0x1000,
    // size 0x100 and unit 4 give a start of 0x10FC and 64 units.
    const FillScan scan = CountFillUnits(down ? base + size - u : base, size / u, unit, down,
                                         GetKwsDescriptor()->stackFillPattern);
    out[4] = Word::of(static_cast<uint32_t>(scan.end));
    if (scan.end == ScanRefused) {
        out[2] = out[3] = Word::refusal();
        return;
    }
    // scan.units counts units still holding the fill pattern; for 40 such 4-byte units in a
    // 256-byte stack the entries become 96 and 160.
    out[2] = Word::of(size - u * scan.units);
    out[3] = Word::of(u * scan.units);
}

int ReadTaskAlarmInfo(uint32_t n, TaskAlarmInfo& out)
{
    out = {};
    const uint32_t t = taskAddress(n);
    // A missing task reads as having no alarm, so the function returns 0.
    const Word alarmWord = t ? ReadWordPointerField(taskLayout(), 8, t) : Word::of(0);
    if (alarmWord.is(0))
        return 0;
    if (alarmWord.refused())
        return 1; // a timeout not known: every word of it is shown as not read
    const uint32_t alarm = alarmWord.valueOr(0);
    const LayoutTable& a = KindLayout(ObjectKind::Alarm);
    const LayoutTable& c = KindLayout(ObjectKind::Counter);
    const Word counter = ReadWordPointerField(a, 12, alarm);
    auto counterField = [&](int f) {
        // A counter pointer of 0 gives 0 for its fields; a refused one gives refusals.
        return counter.refused() ? Word::refusal() : counter.is(0) ? Word::of(0) : ReadField(c, f, counter.valueOr(0));
    };
    out = {ReadField(a, 8, alarm),
           ReadField(a, 9, alarm),
           ReadField(a, 13, alarm),
           AlarmTicksLeft(alarm),
           ReadSignedField(a, 11, alarm).as<uint32_t>(),
           counterField(4),
           counterField(5)};
    return 1;
}

Word ReadTaskWaitObject(uint32_t n)
{
    const uint32_t t = taskAddress(n);
    if (!t)
        return Word::refusal();
    const Word p = ReadWordPointerField(taskLayout(), 7, t);
    if (p.refused())
        return Word::refusal();
    // For example with p = 0x2000 and a 4-byte pointer, an upward port reads its node at 0x2004.
    const uint32_t node = waitNodesBelow(GetPortCode()) ? p.valueOr(0) - static_cast<uint32_t>(GetUnitSize(WaitNodeSize))
                                                        : p.valueOr(0) + static_cast<uint32_t>(GetUnitSize(PointerSize));
    return ReadField(waitNodeLayout(), 4, node);
}

uint32_t ReadTaskMultipleWaitList(uint32_t n, Word* out, uint32_t maximum, bool* notRead)
{
    if (notRead)
        *notRead = false;
    const uint32_t t = taskAddress(n);
    const Word pWord = t ? ReadWordPointerField(taskLayout(), 7, t) : Word::refusal();
    // The cell at p points at the saved context, a word address on port 8 as GetTaskContextAddress reads it.
    const Word eWord = pWord.refused() ? Word::refusal() : ReadTargetPointer(pWord.valueOr(0), GetUnitSize(PointerSize));
    if (eWord.refused()) {
        // Where the list ends is not known: counting down to a stack pointer not read lists nothing.
        if (notRead)
            *notRead = true;
        return 0;
    }
    // Checked only after e, so that a refused e is still reported as not read.
    if (maximum == 0)
        return 0;
    const int port = GetPortCode();
    const uint32_t p = pWord.valueOr(0);
    const uint32_t e = PortAddress(eWord.valueOr(0));
    const int64_t step = GetUnitSize(WaitNodeSize);
    const uint32_t limit = std::min(maximum, kMaxWalk);
    const LayoutTable& node = waitNodeLayout();
    uint32_t count = 0;
    if (waitNodesBelow(port)) {
        const int64_t bottom = int64_t{e} + GetUnitSize(WaitListBias);
        int64_t q = int64_t{p} - step;
        // If the first node sits exactly on the bottom, it is the only entry.
        if (q == bottom) {
            if (out)
                out[0] = ReadField(node, 4, static_cast<uint32_t>(q));
            return 1;
        }
        // Ports 3, 10 and 13 include the node at the bottom, while ports 6 and 8 stop above it;
        // for example p = 0x2010, step 8 and bottom 0x2000 list 0x2008 and, inclusively, 0x2000.
        const bool inclusive = port == 3 || port == 10 || port == 13;
        // A step of 0 or less would never leave the stack: one entry at most.
        while (count < limit && (inclusive ? q >= bottom : q > bottom) && q >= 0) {
            if (out)
                out[count] = ReadField(node, 4, static_cast<uint32_t>(q));
            ++count;
            if (step <= 0)
                break;
            q -= step;
        }
    } else {
        // For example p = 0x1000, a 4-byte pointer, step 8 and e = 0x1014 list the nodes at 0x1004
        // and 0x100C.
        int64_t q = int64_t{p} + GetUnitSize(PointerSize);
        while (count < limit && q < int64_t{e}) {
            if (out)
                out[count] = ReadField(node, 4, static_cast<uint32_t>(q));
            ++count;
            if (step <= 0)
                break;
            q += step;
        }
    }
    return count;
}

uint32_t ReadReadyList(ReadyEntry* out, uint32_t maximum, bool* notRead)
{
    if (notRead)
        *notRead = false;
    if (!out)
        return 0;
    const LayoutTable& l = taskLayout();
    // The walk is capped at kMaxWalk; the loop ends when visit turns a task down, and the walk's
    // refused() then supplies notRead.
    BoundedWalk walk(std::min(maximum, kMaxWalk));
    uint32_t count = 0;
    // Each task links to the next through its field 1, starting from the head.
    for (Word t = readyListHead(); walk.visit(t); t = ReadWordPointerField(l, 1, t.valueOr(0)))
        out[count++] = {ReadField(l, 5, t.valueOr(0)), ReadSignedField(l, 4, t.valueOr(0)).as<uint32_t>()};
    if (notRead)
        *notRead = walk.refused();
    return count;
}

Word GetCurrentTask()
{
    const Word head = readyListHead();
    // A refused or zero head is returned as it stands; otherwise the current task is field 5 of
    // the head.
    if (head.refused() || head.is(0))
        return head;
    return ReadField(taskLayout(), 5, head.valueOr(0));
}

} // namespace kernel
