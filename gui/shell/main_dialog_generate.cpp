// Code generation and printing from the main window: the scope follows the selected node, each
// application is one library call, and a status box reports the end of the run.

#include "main_dialog.h"

#include "generator_calls.h"
#include "shell_dialogs.h"

#include "engine/names/project_walk.h"
#include "engine/util/path.h"
#include "engine/util/print_text.h"
#include "platform/core/message_service.h"
#include "platform/qt/locale_text.h"
#include "platform/qt/wait_cursor.h"

void CMainDialog::OnFileGenerateCode()
{
    // Passes false as the `all` flag of generateForNode, which reaches every RunCodeGenerator
    // call; the Generate All command passes true.
    generateForNode(false);
}

void CMainDialog::OnFileGenerateAll()
{
    generateForNode(true);
}

void CMainDialog::generateForNode(bool all)
{
    // The selected node sets the scope: a CPU node generates its applications, an application node
    // or any deeper kind generates its own application, and anything else generates the whole
    // project.
    const engine::TreeNode node = currentNode();
    // The status bar tells which application of how many is being generated, from the first on.
    m_generating = 0;
    m_toGenerate = 0;
    if (node.kind == engine::NodeCpu && node.cpu) {
        // A CPU with no application array counts 0, so GenerateApplication shows no progress line.
        m_toGenerate = node.cpu->applications ? node.cpu->applicationCount : 0;
        GenerateCpu(*node.cpu, all);
    } else if (node.kind >= engine::NodeApplication && node.cpu && node.application) {
        m_toGenerate = 1;
        GenerateApplication(*node.cpu, *node.application, all);
    } else {
        // The total is counted before generating so that each progress line can give its place
        // among all of them.
        engine::VisitProjectApplications(m_project, [this](engine::CpuRecord&, engine::ApplicationRecord&) {
            ++m_toGenerate;
            return 0;
        });
        GenerateProject(all);
    }
    // The total is cleared after the run, so any later GenerateApplication call outside this path
    // shows no progress line.
    m_toGenerate = 0;
    endBusyLine();
    dialogs().ShowStatus(this, "Code generation is complete.", "Code Generator Status", 5);
}

void CMainDialog::GenerateProject(bool all)
{
    // A project whose CPU array is null generates nothing.
    for (int32_t c = 0; m_project.cpus && c < m_project.cpuCount; ++c)
        GenerateCpu(m_project.cpus[c], all);
}

void CMainDialog::GenerateCpu(engine::CpuRecord& cpu, bool all)
{
    for (int32_t a = 0; cpu.applications && a < cpu.applicationCount; ++a)
        GenerateApplication(cpu, cpu.applications[a], all);
}

void CMainDialog::GenerateApplication(engine::CpuRecord& cpu, engine::ApplicationRecord& application, bool all)
{
    // The counter is incremented before use, so with three applications the progress line receives
    // 1, 2 and 3 against a total of 3.
    if (m_toGenerate > 0)
        showBusyLine(platform::toQString(shell::GenerationProgressText(cpu, application, ++m_generating, m_toGenerate)));
    // Classes are marked and the footprint is updated before the generator runs, so it works from
    // current records.
    shell::MarkEditedForDirtyClasses(application);
    UpdateFootprintStatus(&application, false);
    {
        // The wait cursor lasts only for the library call and is restored before the labels
        // refresh.
        platform::ScopedWaitCursor wait;
        shell::RunCodeGenerator(m_project, m_config, cpu, application, all);
    }
    refreshLabels();
}

void CMainDialog::OnFilePrint()
{
    const engine::TreeNode node = currentNode();
    switch (node.kind) {
    case engine::NodeNone:
        // With nothing selected, the command returns early and shows no status box.
        platform::messageBox("No Item Selected", "", platform::MbOk);
        return;
    case engine::NodeProject:
        engine::VisitProjectApplications(m_project, [this](engine::CpuRecord& cpu, engine::ApplicationRecord& application) {
            PrintNode(cpu, application);
            return 0;
        });
        break;
    case engine::NodeCpu:
        if (node.cpu)
            engine::ForEachCpuApplication(*node.cpu, [this, &node](engine::ApplicationRecord& application) {
                PrintNode(*node.cpu, application);
                return 0;
            });
        break;
    default:
        if (node.cpu && node.application)
            PrintNode(*node.cpu, *node.application);
        break;
    }
    dialogs().ShowStatus(this, "Report complete", "Report Status", 5);
}

void CMainDialog::PrintNode(engine::CpuRecord& cpu, engine::ApplicationRecord& application)
{
    UpdateFootprintStatus(&application, false);
    std::string report;
    // Only a report the library has just written is shown, never one left from an earlier run.
    if (!shell::RunPrintSystem(m_project, m_config, cpu, application, report))
        return;
    // The report opens in the native viewer only when it exists and the file dialog answers 1.
    if (engine::FileExists(report) && dialogs().ShowFile(this, report) == 1)
        engine::ShowReportFile(engine::MakeNativePath(report));
}
