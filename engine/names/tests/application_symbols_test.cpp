// Every source of a symbol of the generated code, clashed with another: the one check that the open, the
// project check and the generator ask names both owners in the check's own words, a dialog's search meets
// the same owner, and a label no longer in effect clashes with nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "engine/names/application_symbols.h"
#include "engine/names/name_conflicts.h"
#include "engine/names/tests/record_builder.h"

namespace engine {
namespace {

using test::RecordBuilder;

template <std::size_t N>
void put(char (&field)[N], const char* text)
{
    setText(field, text);
}

class ApplicationSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = &b.AddApplication(b.AddCpu("C"), "A");
        ApplicationClassEntry& levels = b.AddClassEntry(*app, ClassLevel, "Level");
        b.Chain(levels, ClassThread, "Thread");
        thread = &b.AddChild(b.AddObject(levels, "lv"), ClassThread, "th1");
        task = &b.AddObject(b.AddClassEntry(*app, ClassTask, "Task"), "t1");
        exception = &b.AddObject(b.AddClassEntry(*app, ClassException, "Exception"), "ex1");
        partition = &b.AddObject(b.AddClassEntry(*app, ClassPartition, "Partition"), "p1");
        queue = &b.AddObject(b.AddClassEntry(*app, ClassQueue, "Queue"), "q1");
        pipe = &b.AddObject(b.AddClassEntry(*app, ClassPipe, "Pipe"), "pp");
        mailbox = &b.AddObject(b.AddClassEntry(*app, ClassMailbox, "Mailbox"), "mb");
        put(data<ThreadData>(thread).entryPoint, "threadMain");
        put(data<TaskData>(task).entryPoint, "taskMain");
        put(data<TaskData>(task).label, "taskStack");
        put(data<ExceptionData>(exception).isrAddress, "isr");
        put(data<PartitionData>(partition).label, "partLabel");
        put(data<QueueData>(queue).label, "queueLabel");
        put(data<PipeData>(pipe).label, "pipeLabel");
        put(app->kernelStackLabel, "kstack");
        put(app->systemRamLabel, "sysram");
        data<TaskData>(task).manual = data<PartitionData>(partition).manual = data<QueueData>(queue).manual =
            data<PipeData>(pipe).manual = app->kernelStackManual = app->systemRamManual = 1;
    }

    template <typename Data>
    static Data& data(ObjectRecord* object)
    {
        return RecordBuilder::DataOf<Data>(*object);
    }

    RecordBuilder b;
    ApplicationRecord* app = nullptr;
    ObjectRecord *thread = nullptr, *task = nullptr, *exception = nullptr, *partition = nullptr, *queue = nullptr,
                 *pipe = nullptr, *mailbox = nullptr;
};

TEST_F(ApplicationSymbolsTest, EverySourceClashesWithTheOneCheckNamingBothOwners)
{
    ASSERT_EQ(ApplicationSymbolProblem(*app), "");
    struct Case {
        SymbolKind source;
        char* field;                 // the symbol given the clashing text
        const ObjectRecord* owner;   // its object (null for the application's labels)
        const char* text;
        const char* problem;         // what the open, the project check and the generator say
        const char* met;             // what a dialog editing the owner meets
        int32_t* manual;             // what takes the label out of effect; null for a name or entry point
    };
    const Case cases[] = {
        {SymbolKind::ObjectName, mailbox->name, mailbox, "kstack",
         "section \"kstack\": Object name conflicts with Kernel Stack placement label", "Kernel Stack placement label",
         nullptr},
        {SymbolKind::TaskEntryPoint, data<TaskData>(task).entryPoint, task, "kstack",
         "section \"t1\": Task entry point conflicts with Kernel Stack placement label", "Kernel Stack placement label",
         nullptr},
        {SymbolKind::TaskStackLabel, data<TaskData>(task).label, task, "isr",
         "section \"t1\": Task stack label conflicts with Entry point for Exception ex1", "Entry point for Exception ex1",
         &data<TaskData>(task).manual},
        {SymbolKind::ThreadEntryPoint, data<ThreadData>(thread).entryPoint, thread, "mb",
         "section \"th1\": Thread entry point conflicts with Object name mb", "Object name mb", nullptr},
        {SymbolKind::ExceptionEntryPoint, data<ExceptionData>(exception).isrAddress, exception, "threadMain",
         "section \"th1\": Thread entry point conflicts with Entry point for Exception ex1",
         "Entry point for Thread th1", nullptr},
        {SymbolKind::PartitionLabel, data<PartitionData>(partition).label, partition, "sysram",
         "section \"p1\": Partition manual placement label conflicts with System RAM placement label",
         "System RAM placement label", &data<PartitionData>(partition).manual},
        {SymbolKind::QueueLabel, data<QueueData>(queue).label, queue, "kstack",
         "section \"q1\": Queue manual placement label conflicts with Kernel Stack placement label",
         "Kernel Stack placement label", &data<QueueData>(queue).manual},
        {SymbolKind::PipeLabel, data<PipeData>(pipe).label, pipe, "partLabel",
         "section \"p1\": Partition manual placement label conflicts with Buffer label for Pipe pp",
         "Manual placement label for Partition p1", &data<PipeData>(pipe).manual},
        {SymbolKind::KernelStackLabel, app->kernelStackLabel, nullptr, "pipeLabel",
         "section \"pp\": Pipe buffer label conflicts with Kernel Stack placement label", "Buffer label for Pipe pp",
         &app->kernelStackManual},
        {SymbolKind::SystemRamLabel, app->systemRamLabel, nullptr, "kstack",
         "section \"APPLICATION\": Kernel stack label conflicts with System RAM placement label",
         "Kernel Stack placement label", &app->systemRamManual},
    };
    std::set<SymbolKind> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        char kept[kNameSize];
        std::memcpy(kept, c.field, kNameSize);
        std::strncpy(c.field, c.text, kNameSize);
        EXPECT_EQ(ApplicationSymbolProblem(*app), c.problem);
        // A dialog of the owner searches without the owner's own symbols; the application's pages search
        // without the label they edit.
        std::string what;
        const bool ram = c.source != SymbolKind::SystemRamLabel, stack = c.source != SymbolKind::KernelStackLabel;
        EXPECT_TRUE(FindLabelConflict(*app, c.text, what, c.owner, ram, stack));
        EXPECT_EQ(what, c.met);
        if (c.manual != nullptr) {
            *c.manual = 0;
            EXPECT_EQ(ApplicationSymbolProblem(*app), "");
            *c.manual = 1;
        }
        std::memcpy(c.field, kept, kNameSize);
        covered.insert(c.source);
    }
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(SymbolKind::SystemRamLabel) + 1);
    std::printf("symbol sources covered: %zu\n", covered.size());
}

TEST_F(ApplicationSymbolsTest, OnlyWhatTheGeneratedCodeDefinesCounts)
{
    // Two exceptions naming one handler define it twice.
    ObjectRecord& second = b.AddObject(app->classEntries[2], "ex2");
    put(data<ExceptionData>(&second).isrAddress, "isr");
    EXPECT_EQ(ApplicationSymbolProblem(*app),
              "section \"ex1\": Exception entry point conflicts with Entry point for Exception ex2");
    // A disabled class defines none of its entry points; its objects' names stay.
    app->classEntries[2].enabled = 0;
    EXPECT_EQ(ApplicationSymbolProblem(*app), "");
    put(second.name, "taskMain");
    EXPECT_EQ(ApplicationSymbolProblem(*app), "section \"t1\": Task entry point conflicts with Object name taskMain");
    // A task whose label is its own entry point, or whose entry point is its own name.
    put(second.name, "ex2");
    put(data<TaskData>(task).label, "taskMain");
    EXPECT_EQ(ApplicationSymbolProblem(*app), "section \"t1\": Task entry point conflicts with Stack label for Task t1");
    put(data<TaskData>(task).label, "taskStack");
    put(data<TaskData>(task).entryPoint, "t1");
    EXPECT_EQ(ApplicationSymbolProblem(*app), "section \"t1\": Object name conflicts with Entry point for Task t1");
}

}  // namespace
}  // namespace engine
