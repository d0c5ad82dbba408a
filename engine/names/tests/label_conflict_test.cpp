/*
 * Checks FindLabelConflict and the project-wide name checks against small records built with
 * RecordBuilder. The fixture gives one application a task, a thread under a level, an exception
 * and a pipe, all with manual labels. A partition and a queue share the label "shared", and both
 * application labels are set but not marked manual. Each test changes one setting and reads the
 * description the Conflict helper returns. The GlobalNames tests build their own projects to cover
 * IsGlobalObject's conditions, node names and display names.
 */
#include <gtest/gtest.h>

#include "engine/names/name_conflicts.h"
#include "engine/names/tests/record_builder.h"

namespace engine {
namespace {

using test::RecordBuilder;

class LabelConflictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cpu = &b.AddCpu("C");
        app = &b.AddApplication(*cpu, "A");
        taskEntry = &b.AddClassEntry(*app, ClassTask, "Task");
        task = &b.AddObject(*taskEntry, "t1");
        setText(RecordBuilder::DataOf<TaskData>(*task).entryPoint, "taskMain");
        setText(RecordBuilder::DataOf<TaskData>(*task).label, "taskStack");
        RecordBuilder::DataOf<TaskData>(*task).manual = 1;
        levelEntry = &b.AddClassEntry(*app, ClassLevel, "Level");
        // Chain gives the thread class its own entry, so disabling threadEntry later takes th1's
        // entry point out of effect even though th1 sits under lv.
        threadEntry = &b.Chain(*levelEntry, ClassThread, "Thread");
        ObjectRecord& level = b.AddObject(*levelEntry, "lv");
        thread = &b.AddChild(level, ClassThread, "th1");
        setText(RecordBuilder::DataOf<ThreadData>(*thread).entryPoint, "threadMain");
        ObjectRecord& exception = b.AddObject(b.AddClassEntry(*app, ClassException, "Exception"), "ex1");
        setText(RecordBuilder::DataOf<ExceptionData>(exception).isrAddress, "isr");
        ObjectRecord& partition = b.AddObject(b.AddClassEntry(*app, ClassPartition, "Partition"), "p1");
        // Partition and queue share "shared", so the reported clash shows the order of kinds.
        setText(RecordBuilder::DataOf<PartitionData>(partition).label, "shared");
        RecordBuilder::DataOf<PartitionData>(partition).manual = 1;
        ObjectRecord& queue = b.AddObject(b.AddClassEntry(*app, ClassQueue, "Queue"), "q1");
        setText(RecordBuilder::DataOf<QueueData>(queue).label, "shared");
        RecordBuilder::DataOf<QueueData>(queue).manual = 1;
        ObjectRecord& pipe = b.AddObject(b.AddClassEntry(*app, ClassPipe, "Pipe"), "pp");
        setText(RecordBuilder::DataOf<PipeData>(pipe).label, "pipeBuf");
        RecordBuilder::DataOf<PipeData>(pipe).manual = 1;
        this->pipe = &pipe;
        setText(app->kernelStackLabel, "kstack");
        setText(app->systemRamLabel, "sysram");
    }

    std::string Conflict(const std::string& name, const ObjectRecord* ignore = nullptr, bool ram = true,
                         bool stack = true)
    {
        std::string what = "<none>";
        const bool found = FindLabelConflict(*app, name, what, ignore, ram, stack);
        EXPECT_EQ(found, what != "<none>");
        return what;
    }

    RecordBuilder b;
    CpuRecord* cpu = nullptr;
    ApplicationRecord* app = nullptr;
    ApplicationClassEntry* taskEntry = nullptr;
    ApplicationClassEntry* levelEntry = nullptr;
    ApplicationClassEntry* threadEntry = nullptr;
    ObjectRecord* task = nullptr;
    ObjectRecord* thread = nullptr;
    ObjectRecord* pipe = nullptr;
};

TEST_F(LabelConflictTest, EachKindOfLabel)
{
    // Both a top-level object and a child of lv count by name.
    EXPECT_EQ(Conflict("t1"), "Object name t1");
    EXPECT_EQ(Conflict("th1"), "Object name th1");
    EXPECT_EQ(Conflict("taskMain"), "Entry point for Task t1");
    EXPECT_EQ(Conflict("taskStack"), "Stack label for Task t1");
    EXPECT_EQ(Conflict("threadMain"), "Entry point for Thread th1");
    EXPECT_EQ(Conflict("isr"), "Entry point for Exception ex1");
    EXPECT_EQ(Conflict("pipeBuf"), "Buffer label for Pipe pp");
    EXPECT_EQ(Conflict("nothing"), "<none>");
    EXPECT_EQ(Conflict("TaskMain"), "<none>"); // case counts
}

TEST_F(LabelConflictTest, OrderDecidesTheReportedClash)
{
    // Partitions are checked before queues.
    EXPECT_EQ(Conflict("shared"), "Manual placement label for Partition p1");
    // An object name wins over an entry point.
    b.AddObject(*taskEntry, "taskMain");
    // The new object's name is filed after t1's entry point but steps ahead of it by kind, so its
    // name is what the search reports.
    EXPECT_EQ(Conflict("taskMain"), "Object name taskMain");
}

TEST_F(LabelConflictTest, DisabledClassesAndTheIgnoredObjectAreSkipped)
{
    taskEntry->enabled = 0;
    EXPECT_EQ(Conflict("taskMain"), "<none>");
    // Object names are compared whatever the class state.
    EXPECT_EQ(Conflict("t1"), "Object name t1");
    taskEntry->enabled = 1;
    // Ignoring t1 skips its name as well as its entry point.
    EXPECT_EQ(Conflict("t1", task), "<none>");
    EXPECT_EQ(Conflict("taskMain", task), "<none>");
    threadEntry->enabled = 0;
    // th1 sits under the enabled lv, but its own class entry is off.
    EXPECT_EQ(Conflict("threadMain"), "<none>");
}

TEST_F(LabelConflictTest, LabelsOnlyUnderManualPlacement)
{
    // Placed automatically, a label left in the record defines nothing.
    RecordBuilder::DataOf<TaskData>(*task).manual = 0;
    RecordBuilder::DataOf<PipeData>(*pipe).manual = 0;
    // No other symbol shares these texts, so with the labels out of effect nothing is found.
    EXPECT_EQ(Conflict("taskStack"), "<none>");
    EXPECT_EQ(Conflict("pipeBuf"), "<none>");
}

TEST_F(LabelConflictTest, PlacementLabelsOnlyWhenAskedAndManual)
{
    // SetUp leaves both application labels unplaced, so they define nothing even when asked.
    EXPECT_EQ(Conflict("kstack"), "<none>");
    app->kernelStackManual = 1;
    app->systemRamManual = 1;
    EXPECT_EQ(Conflict("kstack"), "Kernel Stack placement label");
    EXPECT_EQ(Conflict("sysram"), "System RAM placement label");
    // Each flag removes only its own label.
    EXPECT_EQ(Conflict("kstack", nullptr, true, false), "<none>");
    EXPECT_EQ(Conflict("sysram", nullptr, false, true), "<none>");
}

TEST_F(LabelConflictTest, ObjectNamesUniqueAmongAllObjectsWhateverTheirState)
{
    // TH1 differs from th1 only in case, and section names ignore case, so each object sees a
    // clash.
    ObjectRecord& twin = b.AddObject(*taskEntry, "TH1");
    EXPECT_FALSE(IsObjectNameUnique(*app, twin));
    EXPECT_FALSE(IsObjectNameUnique(b.project, *thread));
    // The file holds disabled objects and classes too.
    thread->enabled = 0;
    // The disabled thread still has its section in the file.
    EXPECT_FALSE(IsObjectNameUnique(*app, twin));
    thread->enabled = 1;
    threadEntry->enabled = 0;
    EXPECT_FALSE(IsObjectNameUnique(*app, twin));
    setText(twin.name, "th2");
    EXPECT_TRUE(IsObjectNameUnique(*app, twin));
    ObjectRecord loose{};
    // An object in no application of the project counts as unique.
    EXPECT_TRUE(IsObjectNameUnique(b.project, loose));
}

TEST(GlobalNames, ConflictsNeedEveryGlobalCondition)
{
    RecordBuilder b;
    CpuRecord& mp = b.AddCpu("MP");
    // These kernel settings are ones this test needs IsCpuMpEnabled to accept; framework 2 below
    // is expected to fail it.
    mp.kernel.featureMask = 6;
    mp.kernel.framework = 4;
    ApplicationRecord& a1 = b.AddApplication(mp, "A1");
    ApplicationRecord& a2 = b.AddApplication(mp, "A2");
    a1.isMp = a2.isMp = 1;
    ObjectRecord& mine = b.AddObject(b.AddClassEntry(a1, ClassSemaphore, "Semaphore"), "s");
    ApplicationClassEntry& otherEntry = b.AddClassEntry(a2, ClassSemaphore, "Semaphore");
    ObjectRecord& other = b.AddObject(otherEntry, "s");
    mine.isMp = other.isMp = 1;

    ApplicationRecord* where = nullptr;
    // With every condition met, the twin in A2 is found and its application returned.
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine, &where), &other);
    EXPECT_EQ(where, &a2);

    // Each block clears one condition and expects no conflict, then restores it.
    other.enabled = 0;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    other.enabled = 1;
    other.isMp = 0;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    other.isMp = 1;
    otherEntry.enabled = 0;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    otherEntry.enabled = 1;
    a2.isMp = 0;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    a2.isMp = 1;
    mp.kernel.framework = 2;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    mp.kernel.framework = 4;
    otherEntry.classType = ClassLevel;
    // The test expects ClassLevel to fail the class-type condition.
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), nullptr);
    otherEntry.classType = ClassSemaphore;
    EXPECT_EQ(FindGlobalNameConflict(b.project, mine), &other);
}

TEST(GlobalNames, NodeNamesAndDisplayNames)
{
    RecordBuilder b;
    CpuRecord& cpu = b.AddCpu("C");
    ApplicationRecord& a1 = b.AddApplication(cpu, "A1");
    ApplicationRecord& a2 = b.AddApplication(cpu, "A2");
    setText(a1.nodeName, "node");
    setText(a2.nodeName, "node");
    a2.isMp = 1;
    // a1 sees a2, which is MP and bears "node"; a2 sees only a1, which is not MP.
    EXPECT_FALSE(IsNodeNameUnique(b.project, a1, "node"));
    EXPECT_TRUE(IsNodeNameUnique(b.project, a2, "node")); // a1 is not multiprocessor
    EXPECT_TRUE(IsNodeNameUnique(b.project, a1, "Node"));

    ObjectRecord object{};
    setText(object.name, "obj");
    EXPECT_EQ(ObjectDisplayName(object, true), "obj");
    object.isMp = 1;
    // The marker shows only for an Is MP object, and only when asked.
    EXPECT_EQ(ObjectDisplayName(object, true), "*obj");
    EXPECT_EQ(ObjectDisplayName(object, false), "obj");
}

} // namespace
} // namespace engine
