// The CPU sheet's transaction and General page on the demo project.
#include <gtest/gtest.h>

#include "engine/ops/cpu_record_handler.h"
#include "engine/records/text_field.h"
#include "gui/editors/model/page_cpu.h"
#include "gui/editors/model/page_cpu_class.h"
#include "gui/editors/sheets/tests/demo_project.h"

namespace editors::test {
namespace {

using namespace cpu_ids;

// Fixture for the CPU sheet tests: a helper that snapshots a kernel record, and the control states
// the General page test fills.
class CpuSheetTest : public DemoProject {
protected:
    // Deep copy through CloneKernelRecord; a failed clone is a non-fatal failure and returns the
    // zeroed record, and the caller releases the copy with FreeKernelRecord, as the first test
    // does.
    engine::KernelRecord copyOf(const engine::KernelRecord& kernel)
    {
        engine::KernelRecord copy{};
        EXPECT_TRUE(engine::CpuRecordHandler::CloneKernelRecord(copy, kernel));
        return copy;
    }
    ViewState m_state;
};

TEST_F(CpuSheetTest, CancelMovesTheSavedRecordBackAfterAModelChange)
{
    engine::CpuRecord& main = cpu("Main");
    // Snapshot taken before any change, compared against the record after Cancel and freed at the
    // end.
    engine::KernelRecord before = copyOf(main.kernel);
    // Kept to check that changeModel replaces the model file and Cancel puts this one back.
    engine::SectionedFile* modelFile = main.modelFile;
    // A known start: application 0 unmarked with three dynamics, and its class entry copied so its
    // statistics can be compared after Cancel.
    main.applications[0].edited = 0;
    main.applications[0].classEntries[0].numberOfDynamics = 3;
    engine::ApplicationClassEntry statistics = main.applications[0].classEntries[0];
    {
        // Handler and transaction live only in this block, so the checks below see the state left
        // once both are gone.
        engine::CpuRecordHandler handler(&main.kernel, &m_config, &main);
        CpuSheetTransaction transaction(handler);
        ASSERT_TRUE(transaction.begin());
        // Zeroing the count inside the transaction stands in for another sheet's change; Cancel
        // must bring back 3.
        main.applications[0].classEntries[0].numberOfDynamics = 0;  // as the class sheet's Dynamics question does
        // Index 1 is the second model listed in the config that SetUp writes, so the kernel record
        // and model file both change.
        ASSERT_TRUE(transaction.changeModel(1));
        EXPECT_EQ(main.kernel.modelIndex, 1);
        EXPECT_NE(main.modelFile, modelFile);
        EXPECT_TRUE(engine::CpuRecordHandler::KernelRecordsDiffer(main.kernel, before));
        // 2 is Cancel, as the sheet's entry point defines it.
        transaction.finish(2);
    }
    EXPECT_FALSE(engine::CpuRecordHandler::KernelRecordsDiffer(main.kernel, before));
    EXPECT_EQ(main.kernel.modelIndex, before.modelIndex);
    EXPECT_EQ(main.modelFile, modelFile);
    EXPECT_EQ(main.applications[0].edited, 0);
    EXPECT_EQ(main.applications[0].classEntries[0].statistics, statistics.statistics);
    EXPECT_EQ(main.applications[0].classEntries[0].numberOfDynamics, 3);
    engine::CpuRecordHandler::FreeKernelRecord(before);
}

// The class sheet's OK after its Dynamics question marks the applications whose counts it zeroed; the CPU
// sheet's Cancel then puts the counts and every application's marks back as it found them.
TEST_F(CpuSheetTest, CancelLeavesTheApplicationsMarksAsItFoundThem)
{
    engine::CpuRecord& main = cpu("Main");
    // Two applications are needed so that one mark can start at 0 and the other at 1.
    ASSERT_GE(main.applicationCount, 2);
    main.applications[0].edited = 0;
    main.applications[1].edited = 1;
    main.applications[0].classEntries[0].numberOfDynamics = 3;
    engine::CpuRecordHandler handler(&main.kernel, &m_config, &main);
    CpuSheetTransaction transaction(handler);
    ASSERT_TRUE(transaction.begin());
    {
        // The class sheet runs inside the open CPU transaction on the same kernel record; its OK
        // (1) marks application 0 after the count drops from 3 to 0.
        ClassSheetTransaction classSheet(main, main.kernel);
        ASSERT_TRUE(classSheet.begin());
        main.applications[0].classEntries[0].numberOfDynamics = 0;
        classSheet.finish(1);
    }
    EXPECT_EQ(main.applications[0].edited, 1);
    // Cancel undoes the class sheet's work too: the count returns to 3, application 0's mark to 0,
    // and application 1 keeps its 1.
    transaction.finish(2);
    EXPECT_EQ(main.applications[0].classEntries[0].numberOfDynamics, 3);
    EXPECT_EQ(main.applications[0].edited, 0);
    EXPECT_EQ(main.applications[1].edited, 1);
}

TEST_F(CpuSheetTest, OkMarksTheCpuAndItsApplicationsOnlyWhenTheRecordChanged)
{
    engine::CpuRecord& main = cpu("Main");
    // Marks cleared first, so the checks below count only what each OK sets.
    main.kernel.edited = main.kernel.hFileDirty = 0;
    for (int32_t a = 0; a < main.applicationCount; ++a)
        main.applications[a].edited = main.applications[a].projectCDirty = 0;
    engine::CpuRecordHandler handler(&main.kernel, &m_config, &main);
    {
        CpuSheetTransaction transaction(handler);
        ASSERT_TRUE(transaction.begin());
        // OK on an unchanged record marks nothing.
        transaction.finish(1);
    }
    EXPECT_EQ(main.kernel.edited, 0);
    EXPECT_EQ(main.applications[0].edited, 0);
    {
        CpuSheetTransaction transaction(handler);
        ASSERT_TRUE(transaction.begin());
        ASSERT_GT(main.kernel.optionCount, 0);
        // Flipping the low bit of the first option makes the record differ from the snapshot
        // begin() took.
        main.kernel.options[0].value ^= 1;
        transaction.finish(1);
    }
    EXPECT_EQ(main.kernel.edited + main.kernel.hFileDirty + main.kernel.mFileDirty, 3);
    for (int32_t a = 0; a < main.applicationCount; ++a) {
        EXPECT_EQ(main.applications[a].edited, 1);
        EXPECT_EQ(main.applications[a].projectCDirty, 1);
    }
    // A failed model load changes nothing.
    {
        CpuSheetTransaction transaction(handler);
        ASSERT_TRUE(transaction.begin());
        // Only two models are configured, so index 7 fails and the record keeps model 0 and its
        // classes.
        EXPECT_FALSE(transaction.changeModel(7));
        EXPECT_EQ(main.kernel.modelIndex, 0);
        EXPECT_GT(main.kernel.classCount, 0);
        transaction.finish(2);
    }
}

TEST_F(CpuSheetTest, GeneralPageFrameworkAndNameRules)
{
    engine::CpuRecord& main = cpu("Main");  // a model offering single-stack only
    engine::CpuRecordHandler handler(&main.kernel, &m_config, &main);
    CpuSheetTransaction transaction(handler);
    ASSERT_TRUE(transaction.begin());
    CpuSheetParams params{false, false, "Main", "Main control processor"};
    CpuGeneralPage page(transaction, params, &m_project);
    // Filled from params and the kernel record: Mp is hidden and only SsOnly is enabled and
    // checked.
    page.initialise(m_state);
    EXPECT_EQ(m_state.text(Name), "Main");
    EXPECT_FALSE(m_state[Mp].visible);
    EXPECT_TRUE(m_state[SsOnly].enabled);
    EXPECT_FALSE(m_state[MsOnly].enabled);
    EXPECT_FALSE(m_state[MsAndSs].enabled);
    EXPECT_EQ(m_state[SsOnly].check, 1);
    // Two entries, one per line under [MODELS] in the config SetUp writes.
    ASSERT_EQ(page.items(Model).size(), 2u);
    EXPECT_EQ(page.items(Model)[1].text, "Z5 Multiprocessor");

    // Blank, a '/', an '=' and a leading '[' are each refused: the page stays open, focus goes to
    // Name, and a message box captioned "CPU" appears.
    for (const char* name : {"   ", "a/b", "x=y", "[x"}) {
        m_messages->clear();
        m_state[Name].text = name;
        const OkOutcome outcome = page.killActive(m_state);
        EXPECT_FALSE(outcome.close) << name;
        EXPECT_EQ(outcome.focusId, Name);
        EXPECT_EQ(m_messages->boxes().at(0).caption, "CPU");
    }
    EXPECT_EQ(messages().empty(), false);
    // Surrounding spaces are trimmed before ok() stores the name in params.
    m_state[Name].text = " Spaced ";
    EXPECT_TRUE(page.killActive(m_state).close);
    page.ok(m_state);
    EXPECT_EQ(params.name, "Spaced");

    // The same model again asks nothing; another model asks, and No keeps the record.
    m_messages->clear();
    // Check 0 is the model already in use, so no question is asked.
    m_state[Model].check = 0;
    page.clicked(Model, m_state);
    EXPECT_TRUE(messages().empty());
    m_state[Model].check = 1;
    // With No the record stays on model 0 and the list's check goes back to 0.
    m_messages->queueAnswer(platform::IdNo);
    page.clicked(Model, m_state);
    EXPECT_EQ(messages().at(0), "Warning: Changing Model will set all other selections to defaults. Continue?");
    EXPECT_EQ(main.kernel.modelIndex, 0);
    EXPECT_EQ(m_state[Model].check, 0);

    // Yes: the multiprocessor model offers MP; checking it moves SS Only to MS and SS.
    m_state[Model].check = 1;
    m_messages->queueAnswer(platform::IdYes);
    page.clicked(Model, m_state);
    EXPECT_EQ(main.kernel.modelIndex, 1);
    EXPECT_TRUE(m_state[Mp].visible);
    // SS Only checked and enabled before the Mp click, so the move to a multi-stack choice can be
    // seen.
    m_state[SsOnly].check = 1;
    m_state[MsAndSs].check = m_state[MsOnly].check = 0;
    m_state[SsOnly].enabled = true;
    m_state[Mp].check = 1;
    page.clicked(Mp, m_state);
    EXPECT_FALSE(m_state[SsOnly].enabled);
    EXPECT_EQ(m_state[SsOnly].check, 0);
    EXPECT_EQ(m_state[MsAndSs].check + m_state[MsOnly].check, 1);
    // The Mp click also sets the framework bit tested with 4 in the kernel record.
    EXPECT_EQ(main.kernel.framework & 4, 4);
    // Cancel takes the record back to model 0.
    transaction.finish(2);
    EXPECT_EQ(main.kernel.modelIndex, 0);
}

} // namespace
} // namespace editors::test
