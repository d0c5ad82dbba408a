// Every class reader, the registers, the trace buffer, the services table and the texts, over the
// generated demo kernel on every processor port, both byte orders, plain and shuffled layouts.
#include "plugin/kernel/kernel_info.h"
#include "plugin/kernel/tests/word_compare.h"
#include "plugin/kernel/memory_image.h"
#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/trace.h"
#include "standins/debugger/simtarget/kernel_objects.h"
#include "standins/debugger/simtarget/port_frames.h"
#include "standins/debugger/simtarget/tests/generated_fixture.h"

#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <tuple>

namespace simtarget::test {
namespace {

using K = kernel::ObjectKind;
using Variant = std::tuple<int, bool, uint32_t>;

// `size` bytes at `address` of the generated memory; empty when any of them is not there.
std::string textAt(const std::vector<MemoryBlock>& memory, uint32_t address, uint32_t size)
{
    // The first block that holds every byte of the range supplies the text. The end is summed in
    // 64 bits so that a range running past the top of the address space cannot wrap into a block.
    for (const MemoryBlock& block : memory)
        if (address >= block.address && uint64_t{address} + size <= block.address + block.data.size())
            return std::string(block.data.begin() + (address - block.address),
                               block.data.begin() + (address - block.address + size));
    return {};
}

// Each parameter (port, byte order, seed) builds the demo kernel, loads it with a second image,
// and makes sure every class record reads before any test runs. The builder is kept so that tests
// can compare against the addresses and fields it wrote.
class DemoKernel : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        KernelSpec spec;
        spec.port = std::get<0>(GetParam());
        spec.littleEndian = std::get<1>(GetParam());
        spec.seed = std::get<2>(GetParam());
        builder = std::make_unique<TargetBuilder>(spec);
        BuildDemo(*builder);
        fixture = std::make_unique<GeneratedFixture>(builder->build(), spec.littleEndian);
        ASSERT_EQ(fixture->load(), kernel::LoadOk);
        fixture->loadSecondImage();
        // Every later reader call depends on its class record, so a class that fails to load stops
        // the test here rather than showing up as scattered value mismatches.
        for (int k = 0; k < kernel::kObjectKindCount; ++k)
            ASSERT_EQ(kernel::EnsureClassRecord(kernel::GetClassNumber(static_cast<K>(k))), 1) << k;
    }
    int port() const { return std::get<0>(GetParam()); }
    // Port 8 gives addresses in two-byte words, so byte addresses from the builder are halved
    // before they are compared with what the readers return.
    uint32_t word(uint32_t address) const { return port() == 8 ? address / 2 : address; }
    std::unique_ptr<TargetBuilder> builder;
    std::unique_ptr<GeneratedFixture> fixture;
};

TEST_P(DemoKernel, ClassesCountsNamesAndUse)
{
    kernel::ClassCounts counts;
    kernel::GetTaskCounts(counts);
    EXPECT_EQ(counts, (kernel::ClassCounts{0x14C, 5, 1}));
    kernel::GetAlarmCounts(counts);
    EXPECT_EQ(counts, (kernel::ClassCounts{0, 3, 1}));
    kernel::GetLevelCounts(counts);
    // Field 1 of the level counts, the same field the task counts carry first among their object
    // counts.
    EXPECT_EQ(counts[1], 2u);
    EXPECT_TRUE(kernel::IsThreadClassConfigured());
    EXPECT_EQ(kernel::EnsureThreadClassRecords(), 1);
    EXPECT_EQ(kernel::GetTaskName(2).value_or("?"), "Sleeper");
    EXPECT_EQ(kernel::GetTaskName(6).value_or("?"), "Worker");
    EXPECT_EQ(kernel::GetCounterName(1).value_or("?"), "SysClk");
    EXPECT_EQ(kernel::GetAlarmName(4).value_or("?"), ""); // dynamic, null name pointer
    EXPECT_EQ(kernel::GetExceptionName(1).value_or("?"), ""); // names not kept
    EXPECT_EQ(kernel::IsTaskInUse(6), 1);
    fixture->target().poke8(0, 0); // keep the fake's region map alive for the next poke
    EXPECT_EQ(kernel::GetObjectAddress(kernel::GetClassNumber(K::Queue), 2), builder->objectAddress(K::Queue, 2));
    EXPECT_EQ(kernel::FormatTaskName(0), "<Null Task>");
    EXPECT_EQ(kernel::FormatExceptionName(2), "<Excptn #2>");
    EXPECT_EQ(kernel::FormatAlarmName(4), "<Alarm #4>");
    EXPECT_EQ(kernel::FormatHandleText(kernel::GetClassNumber(K::Queue), 1), "QueueA");
    // Only two queues are built, so handle 3 formats as an invalid handle instead of reading past
    // the table.
    EXPECT_EQ(kernel::FormatHandleText(kernel::GetClassNumber(K::Queue), 3), "<Invalid Queue handle #3>");
    EXPECT_EQ(kernel::ClassNameText(kernel::GetClassNumber(K::EventSource)), "Evntsrc");
}

TEST_P(DemoKernel, Tasks)
{
    kernel::TaskRecord r;
    kernel::ReadTaskRecord(1, r);
    EXPECT_EQ(r[1], 0u);
    EXPECT_EQ(r[2], 5u);
    EXPECT_EQ(r[7], word(0x00400100) * (port() == 8 ? 2 : 1));
    // The two fields read for task 1 add up to its field 5.
    EXPECT_EQ(kernel::Value(r[8]) + kernel::Value(r[9]), kernel::Value(r[5]));
    // Field 6 holds what the generator stored in the context slot that register 0 maps to on this
    // port.
    EXPECT_EQ(r[6], ContextSlotValue(1, FramesOf(port()).slotOf(0)));
    EXPECT_EQ(kernel::ReadTaskPriority(5), 12); // inactive with priority 0: the base priority
    EXPECT_EQ(kernel::ReadTaskSliceCount(1), 2u);
    EXPECT_EQ(kernel::ReadTaskSliceLimit(1), 4u);
    // Every task has an argument block in target memory; tasks 1 to 3 a task semaphore.
    for (uint32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(textAt(fixture->generated().memory, kernel::Value(kernel::ReadTaskArgAddress(n)), 1), std::string(1, char(0xA0 + n)))
            << n;
    // Task 4 has no task semaphore, so it reads 0; tasks 1 and 3 share semaphore 1.
    EXPECT_EQ((std::array<uint32_t, 4>{kernel::Value(kernel::ReadTaskSemaphore(1)), kernel::Value(kernel::ReadTaskSemaphore(2)),
                                       kernel::Value(kernel::ReadTaskSemaphore(3)), kernel::Value(kernel::ReadTaskSemaphore(4))}),
              (std::array<uint32_t, 4>{1, 2, 1, 0}));
    kernel::TaskStackInfo stack;
    kernel::ReadTaskStackInfo(1, stack);
    EXPECT_EQ(kernel::Value(stack[0]) + kernel::Value(stack[3]), kernel::Value(r[4])); // the pattern ends where the used part (the context) starts
    // The two stack fields add up to the first one.
    EXPECT_EQ(kernel::Value(stack[2]) + kernel::Value(stack[3]), kernel::Value(stack[1]));
    kernel::TaskAlarmInfo alarm;
    EXPECT_EQ(kernel::ReadTaskAlarmInfo(2, alarm), 1);
    EXPECT_EQ(alarm[3], 25u);
    EXPECT_EQ(alarm[5], 1u);
    // Task 1 has no timeout alarm, so the call reports 0.
    EXPECT_EQ(kernel::ReadTaskAlarmInfo(1, alarm), 0);
    EXPECT_EQ(kernel::ReadTaskWaitObject(6), 1u);
    kernel::Word waits[8];
    // Task 3 waits on two objects, listed here as 3 then 1. Giving room for only one entry cuts
    // the count to 1, not to an error.
    ASSERT_EQ(kernel::ReadTaskMultipleWaitList(3, waits, 8), 2u);
    EXPECT_EQ(waits[0], 3u);
    EXPECT_EQ(waits[1], 1u);
    EXPECT_EQ(kernel::ReadTaskMultipleWaitList(3, waits, 1), 1u);
    kernel::ReadyEntry ready[4];
    ASSERT_EQ(kernel::ReadReadyList(ready, 4), 1u);
    // Only task 1 is on the ready list.
    EXPECT_EQ(ready[0], (kernel::Words<kernel::ReadyEntry>({1, 5})));
    EXPECT_EQ(kernel::GetCurrentTask(), 1u);
}

TEST_P(DemoKernel, Registers)
{
    // The generator's own register stacking against the plug-in's decoding of it.
    const PortFrames& frames = FramesOf(port());
    // The context address found through task 1's record, which register 1 must read back below.
    const uint32_t context = kernel::Value(kernel::GetTaskContextAddress(builder->objectAddress(K::Task, 1)));
    ASSERT_NE(context, 0u);
    for (int reg = 0; reg < frames.registersRead; ++reg) {
        const int slot = frames.slotOf(reg);
        uint32_t size = 99;
        const uint32_t value = kernel::Value(kernel::ReadTaskRegister(1, reg, &size));
        // Register 1 is the saved stack pointer, which is the context's own address.
        if (reg == 1) {
            EXPECT_EQ(value, context);
        } else if (slot >= 0 && slot < frames.contextSlots) {
            // The frame-type word is a register of its own on some ports: 1 marks a full frame.
            EXPECT_EQ(value, slot == frames.frameTypeSlot ? 1u : ContextSlotValue(1, slot)) << reg;
            EXPECT_EQ(size, 4u);
        } else {
            EXPECT_EQ(value, 0u) << reg;
            EXPECT_EQ(size, 0u);
        }
    }
    // The buffer is filled with 77 so that any state written past the registers the port reports
    // can be seen.
    std::vector<uint32_t> states(1024, 77);
    kernel::GetTaskRegisterStates(1, states.data(), 1024);
    for (int reg = 0; reg < frames.registersWithState; ++reg) {
        // On port 4, registers 4 and 15 are always reported as not present (2), as are registers
        // whose slot lies beyond the context.
        const bool forced = port() == 4 && (reg == 4 || reg == 15);
        const bool absent = frames.slotOf(reg) >= frames.contextSlots;
        EXPECT_EQ(states[static_cast<std::size_t>(reg)], forced || absent ? 2u : 0u) << reg;
    }
    kernel::GetTaskRegisterStates(3, states.data(), 1024); // a short frame
    for (int reg = 3; reg < frames.registersWithState; ++reg) {
        const bool forced = port() == 4 && (reg == 4 || reg == 15);
        const bool absent = frames.slotOf(reg) >= frames.contextSlots;
        // Task 3 was built with a short frame, so on ports with a frame-type slot the registers
        // that only a full frame saves report as not saved.
        const bool notSaved = frames.frameTypeSlot >= 0 && frames.savedOnlyInFullFrame(reg);
        EXPECT_EQ(states[static_cast<std::size_t>(reg)],
                  forced || absent ? kernel::RegisterNotPresent : notSaved ? kernel::RegisterNotSaved : kernel::RegisterValid)
            << reg;
    }
    kernel::GetTaskRegisterStates(5, states.data(), 1024); // inactive: no context
    // State 3 marks every register of a task that has no saved context.
    EXPECT_EQ(states[0], 3u);
    EXPECT_EQ(states[static_cast<std::size_t>(builder->contextSlots() - 1)], 3u);
    // Nothing is written beyond the registers the port has states for.
    EXPECT_EQ(states[static_cast<std::size_t>(std::max(builder->contextSlots(), frames.registersWithState))], 77u);
    EXPECT_EQ(kernel::ReadTaskRegister(5, 0, nullptr), 0u);
    // Even an inactive task has a stack pointer, although its other registers read 0.
    EXPECT_NE(kernel::ReadTaskRegister(5, 1, nullptr), 0u); // the saved stack pointer
    // The ports on which the demo kernel carries an exception chain. On the other ports the depth
    // and the backtrace are both 0.
    const bool chained = port() == 3 || port() == 4 || port() == 6 || port() == 8 || port() == 9 || port() == 10 ||
                         port() == 13;
    EXPECT_EQ(kernel::GetBacktraceDepth(), chained ? 3u : 0u);
    kernel::BacktraceFrame trace[5];
    ASSERT_EQ(kernel::ReadBacktrace(trace, 5), chained ? 3u : 0u);
    if (chained) {
        // {frame, exception, thread, level} as the generator wrote them.
        EXPECT_EQ((std::array<uint32_t, 3>{kernel::Value(trace[0].a), kernel::Value(trace[0].b), kernel::Value(trace[0].c)}), (std::array<uint32_t, 3>{3, 0, 0}));
        EXPECT_EQ((std::array<uint32_t, 3>{kernel::Value(trace[1].a), kernel::Value(trace[1].b), kernel::Value(trace[1].c)}), (std::array<uint32_t, 3>{2, 2, 1}));
        EXPECT_EQ((std::array<uint32_t, 3>{kernel::Value(trace[2].a), kernel::Value(trace[2].b), kernel::Value(trace[2].c)}), (std::array<uint32_t, 3>{1, 0, 0}));
    }
}

TEST_P(DemoKernel, WaitableObjects)
{
    kernel::SemaphoreRecord sem;
    kernel::ReadSemaphoreRecord(1, sem);
    // Semaphore 1's two words as the demo writes them; 0x41 is the value tracing changes below.
    EXPECT_EQ(sem, (kernel::Words<kernel::SemaphoreRecord>({0x41, 2})));
    kernel::WaiterRecord waiters[4];
    ASSERT_EQ(kernel::ReadSemaphoreWaiters(1, waiters, 4), 1u);
    EXPECT_EQ(waiters[0][0], 3u);
    // Asking for no waiters returns 0, not an error.
    EXPECT_EQ(kernel::ReadSemaphoreWaiters(1, waiters, 0), 0u);
    EXPECT_EQ(kernel::ReadMutexWaiters(1, waiters, 4), 1u);
    EXPECT_EQ(waiters[0][0], 6u);
    EXPECT_EQ(kernel::ReadMutexOwner(1), 1u);
    kernel::MutexRecord mutex;
    kernel::ReadMutexRecord(1, mutex);
    // The last field is a signed -3, stored as its two's-complement word.
    EXPECT_EQ(mutex, (kernel::Words<kernel::MutexRecord>({0x14, 1, 1, static_cast<uint32_t>(-3)})));

    kernel::MailboxMessage m;
    ASSERT_EQ(kernel::ReadMailboxMessage(1, 2, m), 1);
    EXPECT_EQ(m, (kernel::Words<kernel::MailboxMessage>({2, 2, 1, kernel::Value(kernel::ReadMailboxMessageAddress(1, 2))})));
    // Mailbox 1 holds two messages, so message 3 is not there.
    EXPECT_EQ(kernel::ReadMailboxMessage(1, 3, m), 0);
    // Both messages' bodies lie in target memory.
    EXPECT_EQ(textAt(fixture->generated().memory, kernel::Value(kernel::ReadMailboxMessageAddress(1, 1)), 16), "Normal from Main");
    EXPECT_EQ(textAt(fixture->generated().memory, kernel::Value(kernel::ReadMailboxMessageAddress(1, 2)), 16), "Urgent: Sleeper!");
    EXPECT_EQ(kernel::GetMailboxNotEmptySemaphore(1), 2u);
    EXPECT_EQ(kernel::GetPartitionNotEmptySemaphore(1), 2u);
    EXPECT_EQ(kernel::GetMutexNotBusySemaphore(1), 2u);

    // Partition field 5 is the block area; free-block addresses go through `word` because port 8
    // returns word addresses.
    const uint32_t area = builder->field(K::Partition, 1, 5);
    EXPECT_EQ(kernel::ReadPartitionFreeBlock(1, 1), word(area));
    EXPECT_EQ(kernel::ReadPartitionFreeBlock(1, 3), word(area + 64));
    // Only three blocks are chained as free, so a fourth reads 0. Texts counts the same three
    // marks.
    EXPECT_EQ(kernel::ReadPartitionFreeBlock(1, 4), 0u);
    kernel::PartitionStatistics ps;
    // The statistics are reset before they are read, so the result does not depend on what the
    // generator left in them.
    kernel::ResetPartitionStatistics(1);
    kernel::ReadPartitionStatistics(1, ps);
    EXPECT_EQ(ps, (kernel::Words<kernel::PartitionStatistics>({0, 8})));

    const uint32_t buffer = builder->field(K::Queue, 1, 4);
    EXPECT_EQ(kernel::ReadQueueEntryAddress(1, 1), buffer + 4);
    EXPECT_EQ(kernel::ReadQueueEntryAddress(1, 2), buffer);
    EXPECT_EQ(kernel::ReadQueueEntryAddress(1, 3), 0u);
    EXPECT_EQ(kernel::GetQueueNotEmptySemaphore(1), 3u);
    EXPECT_EQ(kernel::GetQueueNotFullSemaphore(1), 4u);

    kernel::SetSemaphoreTrace(1, 1);
    kernel::SemaphoreRecord traced;
    kernel::ReadSemaphoreRecord(1, traced);
    // Setting the trace ORs 0x200 into field 0 (0x41 becomes 0x241), and clearing it restores
    // 0x41.
    EXPECT_EQ(traced[0], 0x241u);
    kernel::SetSemaphoreTrace(1, 0);
    kernel::ReadSemaphoreRecord(1, traced);
    EXPECT_EQ(traced[0], 0x41u);
}

TEST_P(DemoKernel, PipesThreadsLevelsTimers)
{
    kernel::Word size;
    const uint32_t area = builder->field(K::Pipe, 1, 2) ? builder->structField(builder->objectLayout(K::Pipe), builder->objectAddress(K::Pipe, 1), 6) : 0;
    (void)area;
    // Full ring: index (3 - 2 + k - 1) mod 4, entries 10 + i in the size ring.
    EXPECT_NE(kernel::ReadPipeFullBuffer(1, 1, &size), 0u);
    EXPECT_EQ(size, 11u);
    EXPECT_NE(kernel::ReadPipeFullBuffer(1, 2, &size), 0u);
    EXPECT_EQ(size, 12u);
    // Only two buffers are full, so the third reads as address 0 and also sets its size to 0.
    EXPECT_EQ(kernel::ReadPipeFullBuffer(1, 3, &size), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(kernel::ReadPipeFreeBuffer(1, 2), 0u);
    EXPECT_EQ(kernel::ReadPipeFreeBuffer(1, 3), 0u);
    kernel::PipeActions actions;
    kernel::ReadPipeActions(1, actions);
    // The third action is a signed -1.
    EXPECT_EQ(actions, (kernel::Words<kernel::PipeActions>({1, 2, static_cast<uint32_t>(-1), 0})));

    kernel::ThreadRecord thread;
    kernel::ReadThreadRecord(4, thread);
    EXPECT_EQ(thread[1], static_cast<uint32_t>(-1));
    // Thread field 4 is 0x00500000 plus 0x40 per thread number: 0x00500100 for thread 4.
    EXPECT_EQ(thread[4], 0x00500000u + 4 * 0x40);
    kernel::ThreadGate gate{};
    kernel::ReadThreadGate(2, gate);
    EXPECT_EQ(gate, (kernel::Words<kernel::ThreadGate>({6, 2, 4})));
    EXPECT_EQ(kernel::ReadThreadArgAddress(3), 0x20300003u);
    EXPECT_EQ(kernel::ReadThreadEnvArgAddress(3), 0x20200003u);
    kernel::ThreadRunCount runs{};
    kernel::ReadThreadRunCount(1, runs);
    EXPECT_EQ(runs[0], 101u);


    kernel::EventSourceCounter counters[4];
    ASSERT_EQ(kernel::ReadEventSourceCounters(1, counters, 4), 2u);
    // The first counter attached to event source 1; the second differs in its fourth field,
    // checked next.
    EXPECT_EQ(counters[0], (kernel::Words<kernel::EventSourceCounter>({3, 1000, 0xFFF0, 1})));
    EXPECT_EQ(counters[1][3], 2u);
    kernel::CounterAlarm queued[4];
    // Two alarms are queued on counter 1; the first has 25 ticks, as alarm 1's record below also
    // shows.
    ASSERT_EQ(kernel::ReadCounterAlarms(1, queued, 4), 2u);
    EXPECT_EQ(queued[0][0], 25u);
    EXPECT_EQ(queued[1][0], 5u);
    EXPECT_EQ(queued[1][3], 1u);
    kernel::AlarmRecord alarm;
    kernel::ReadAlarmRecord(1, alarm);
    // Alarm 1's record carries the alarm class's own number in its seventh field, taken from the
    // builder because it depends on the build.
    EXPECT_EQ(alarm, (kernel::Words<kernel::AlarmRecord>({0, 25, 10, 100, 0, 0, static_cast<uint32_t>(builder->classNumber(K::Alarm)), 1, 1, 1})));
    kernel::Word tasks[4];
    ASSERT_EQ(kernel::ReadAlarmWaiters(2, tasks, 4), 1u);
    EXPECT_EQ(tasks[0], 4u);
    EXPECT_EQ(kernel::GetAlarmAbortedSemaphore(3), 2u);
    kernel::ExceptionRecord exception;
    kernel::ReadExceptionRecord(2, exception);
    EXPECT_EQ(exception, (kernel::Words<kernel::ExceptionRecord>({0x8, 2, 0x42, builder->objectAddress(K::Exception, 1)})));
}

TEST_P(DemoKernel, Texts)
{
    kernel::ClassCounts counts;
    kernel::GetTaskCounts(counts);
    // Each call rereads the task's record, but the task counts are read only once, before the
    // lambda.
    auto status = [&](uint32_t task) {
        kernel::TaskRecord r;
        kernel::ReadTaskRecord(task, r);
        return kernel::FormatTaskStatus(task, r, counts);
    };
    EXPECT_EQ(status(1), "(Current) <2/4 slices>");
    EXPECT_EQ(status(2), "Sleep <25 ticks:SysClk>");
    // Task 3 waits on two semaphores, so both are named, the first together with the queue that
    // uses it.
    EXPECT_EQ(status(3), "Semaphore QNE1:<QNE>QueueA SemA");
    EXPECT_EQ(status(4), "Suspended");
    EXPECT_EQ(status(5), "Inactive");
    EXPECT_EQ(status(6), "Mutex MutexA");
    kernel::QueueRecord queue;
    kernel::ReadQueueRecord(1, queue);
    uint32_t listed = 0;
    EXPECT_EQ(kernel::QueueWaitersText(1, queue, &listed), "Reader<QNE>");
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(kernel::QueueSemaphoresText(1), "QNF1<QNF> QNE1<QNE>");
    kernel::MutexRecord mutex;
    kernel::ReadMutexRecord(1, mutex);
    EXPECT_EQ(kernel::MutexWaitersText(1, mutex), "Worker");
    EXPECT_EQ(kernel::MutexOwnerText(mutex), "Main");
    EXPECT_EQ(kernel::AlarmWaitersText(2), "Paused");
    kernel::AlarmRecord alarm;
    kernel::ReadAlarmRecord(1, alarm);
    EXPECT_EQ(kernel::AlarmTicksText(alarm), "25");
    EXPECT_EQ(kernel::FormatFreeBuffersText(2), "<no free buffers>");
    EXPECT_EQ(kernel::FormatFullBuffersText(2), "<no full buffers>");
    const std::string blocks = kernel::PartitionFreeBlocksText(1);
    // The text marks each free block with an 'x', and three blocks are free.
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), 'x'), 3) << blocks;
    EXPECT_EQ(kernel::ThreadGateActionText(1, 2), "ScheduleThread ThrB");
}

TEST_P(DemoKernel, TraceAndServices)
{
    EXPECT_EQ(kernel::IsTraceAvailable(), 1);
    EXPECT_EQ(kernel::GetTraceMode(), 1u);
    EXPECT_EQ(kernel::ReadServiceTraceFlag(39), 1u);
    EXPECT_EQ(kernel::ReadServiceTraceFlag(40), 0u);
    const uint32_t numbers[] = {40, 41}, flags[] = {1, 1};
    kernel::WriteServiceTraceFlags(2, numbers, flags);
    EXPECT_EQ(kernel::ReadServiceTraceFlag(40), 1u); // the highest number is read back too
    EXPECT_EQ(kernel::ReadServiceTraceFlag(41), 0u);
    // 310 bytes come from the setup's defaults: 100 in the list of field 14, 200 in that of field
    // 13, and 10 in the active segment.
    EXPECT_EQ(kernel::GetTraceDataSize(), 310u);
    std::vector<uint8_t> data;
    ASSERT_TRUE(kernel::UploadTraceData(data));
    ASSERT_EQ(data.size(), 310u);
    EXPECT_EQ(data[0], 0x00);    // segment 0 (list of field 14) first
    // Segment i's byte 0 is (i * 0x40) & 0xFF, so segment 1 starts with 0x40 and segment 2 with
    // 0x80.
    EXPECT_EQ(data[100], 0x40);  // then segment 1 (list of field 13)
    EXPECT_EQ(data[300], 0x80);  // then the active segment 2
    EXPECT_EQ(kernel::GetTraceDataSize(), 0u); // reset after the upload
    EXPECT_EQ(kernel::GetSelectedMemoryImage(), kernel::kTargetSource);

    // The services table holds 10 entries.
    EXPECT_EQ(kernel::ReadServiceCount(), 10u);
    kernel::ServiceEntry entry;
    kernel::ReadServiceEntry(3, entry);
    EXPECT_EQ(entry.number, 3u);
    EXPECT_EQ(entry.name, "TaskSleep");
    EXPECT_EQ(entry.value4, 14u);
    // Entry 11 lies past the 10 services and comes back empty, with number 0.
    kernel::ReadServiceEntry(11, entry);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.number, 0u);
}

// A trace of more segments than a small kernel's (4,096 and 5,000), every one of them holding data: each
// is uploaded in its list's order, byte for byte, and put back on the free list by the reset. A header
// that gives more than are followed is refused with its reason, and nothing of it is written.
TEST(TraceSegments, EverySegmentTheHeaderGivesOrARefusalThatSaysWhy)
{
    for (const uint32_t segments : {4096u, 5000u}) {
        SCOPED_TRACE(segments);
        KernelSpec spec;
        spec.port = 3;
        TargetBuilder b(spec);
        b.addClass(K::Task, 1, 0, 0);
        // Segment i records 1 to 7 bytes: the first half in the list of field 14, the rest in that of
        // field 13, the last one active.
        TraceSetup setup;
        setup.segments = segments;
        setup.segmentSize = 16;
        setup.list14.clear();
        setup.list13.clear();
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < segments; ++i) {
            // Each segment records between 1 and 7 bytes, cycling. For example, i = 8 gives 2
            // bytes, (8 * 0x40 + j) & 0xFF for j = 0 and 1.
            const uint32_t bytes = 1 + i % 7;
            (i < segments / 2 ? setup.list14 : setup.list13).push_back(bytes);
            for (uint32_t j = 0; j < bytes; ++j)
                expected.push_back(static_cast<uint8_t>((i * 0x40 + j) & 0xFF));
        }
        // The last segment of the field-13 list becomes the active one; its bytes were already
        // appended last to `expected`, which matches the upload order.
        setup.active = setup.list13.back();
        setup.list13.pop_back();
        const uint32_t block = MakeTrace(b, setup);
        const GeneratedTarget generated = b.build();
        GeneratedFixture f(generated, true);
        ASSERT_EQ(f.load(), kernel::LoadOk);
        EXPECT_EQ(kernel::TraceRefusal(), "");
        EXPECT_EQ(kernel::GetTraceDataSize(), expected.size());
        std::vector<uint8_t> data;
        ASSERT_TRUE(kernel::UploadTraceData(data));
        EXPECT_TRUE(data == expected) << data.size() << " bytes of " << expected.size();
        // After the reset every segment but the active one is on the free list.
        const LayoutTable& control = b.layout(Structure::TraceControl);
        // The free list is at control field 12, and its count is at field 1 of the list structure;
        // both are read little-endian.
        const uint32_t freeList = f.target().peek32(block + static_cast<uint32_t>(control.offsets[12]), true);
        const uint32_t count = f.target().peek32(freeList + static_cast<uint32_t>(b.layout(Structure::TraceList).offsets[1]), true);
        EXPECT_EQ(count, segments - 1);

        // The segment count in control field 8 is overwritten with a value past the limit. The
        // read cache is dropped so the readers see it, and the recorded writes are cleared so the
        // reset that follows can be shown to write nothing.
        f.target().poke32(block + static_cast<uint32_t>(control.offsets[8]), 0x7FFFFFFF, true);
        kernel::DropTargetReadCache();
        f.target().writes.clear();
        EXPECT_EQ(kernel::TraceRefusal(), "The trace holds 2147483647 segments, more than the 65536 that are read");
        EXPECT_FALSE(kernel::UploadTraceData(data));
        kernel::ResetTraceBuffer();
        EXPECT_TRUE(f.target().writes.empty());
    }
}

// Names each instance, for example "Port3LittleSeed29".
std::string variantName(const ::testing::TestParamInfo<Variant>& info)
{
    return "Port" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Little" : "Big") + "Seed" +
           std::to_string(std::get<2>(info.param));
}

// Level 1's table of thread pointers (f5) is a word pointer on port 8: the current thread and the
// scheduled threads are read through the same table.
TEST_P(DemoKernel, LevelScheduleAndScheduledThreads)
{
    kernel::LevelSchedule schedule;
    ASSERT_EQ(kernel::ReadLevelSchedule(1, schedule), 1);
    // Field 5 of level 1 is read as a word pointer on port 8, so this also checks that the readers
    // scale it there.
    EXPECT_EQ(schedule, (kernel::Words<kernel::LevelSchedule>({2, 3})));
    kernel::ScheduledThread scheduled[8];
    ASSERT_EQ(kernel::ReadLevelScheduledThreads(1, scheduled, 8), 2u);
    EXPECT_EQ(scheduled[0], (kernel::Words<kernel::ScheduledThread>({1, 1, 0x10})));
    EXPECT_EQ(scheduled[1], (kernel::Words<kernel::ScheduledThread>({2, 2, 0x10})));
    EXPECT_EQ(kernel::ReadLevelScheduledThreads(2, scheduled, 8), 0u); // FIFO levels list nothing
}

// Every seed simtarget-gen documents shuffles a kernel the readers take whole: each class listed to its
// last object, with its names.
TEST(DemoSeeds, EverySeedGivesAWholeKernel)
{
    // The loop runs from seed 0 through kDocumentedSeeds inclusive, on port 3 only.
    for (uint32_t seed = 0; seed <= kDocumentedSeeds; ++seed) {
        SCOPED_TRACE(seed);
        KernelSpec spec;
        spec.port = 3;
        spec.seed = seed;
        TargetBuilder builder(spec);
        BuildDemo(builder);
        GeneratedFixture fixture(builder.build(), spec.littleEndian);
        ASSERT_EQ(fixture.load(), kernel::LoadOk);
        for (int k = 0; k < kernel::kObjectKindCount; ++k) {
            const auto kind = static_cast<K>(k);
            const int cls = kernel::GetClassNumber(kind);
            ASSERT_EQ(kernel::EnsureClassRecord(cls), 1) << k;
            kernel::ClassCounts counts;
            kernel::GetClassCounts(cls, counts);
            // A class is listed to its last object when fields 1 and 2 of its counts add up to the
            // number of objects the builder made.
            EXPECT_EQ(counts[1] + counts[2], builder.objectCount(kind)) << k;
            EXPECT_EQ(counts[kernel::kCountsStop], kernel::StopNone) << k;
        }
        // Task 6's name is still found after shuffling, so names follow their objects whatever the
        // seed.
        EXPECT_EQ(kernel::GetTaskName(6).value_or("?"), "Worker");
    }
}

// The bulk kernel simtarget-gen documents builds on every port and is listed whole.
TEST(BulkKernel, EveryPortGivesAWholeKernel)
{
    for (int port : {3, 4, 5, 6, 7, 8, 9, 10, 13}) {
        SCOPED_TRACE(port);
        KernelSpec spec;
        spec.port = port;
        TargetBuilder builder(spec);
        // 1000 tasks and 1000 other objects; only the task class is checked, down to the name of
        // its last task.
        BuildBulk(builder, 1000, 1000);
        GeneratedFixture fixture(builder.build(), spec.littleEndian);
        ASSERT_EQ(fixture.load(), kernel::LoadOk);
        kernel::ClassCounts counts;
        kernel::EnsureTaskClassRecord();
        kernel::GetTaskCounts(counts);
        EXPECT_EQ(counts[1] + counts[2], 1000u);
        EXPECT_EQ(kernel::GetTaskName(1000).value_or("?"), "Task1000");
    }
}

// 9 ports, 2 byte orders and 2 seeds make 36 instances of each DemoKernel test.
INSTANTIATE_TEST_SUITE_P(Ports, DemoKernel,
                         ::testing::Combine(::testing::Values(3, 4, 5, 6, 7, 8, 9, 10, 13), ::testing::Bool(),
                                            ::testing::Values(0u, 29u)),
                         variantName);

} // namespace
} // namespace simtarget::test
