// Project commands of the main window: new, open, save and close, the save prompts that guard every way of
// losing edits, and the rebuild of the tree after a change.

#include "main_dialog.h"

#include "editor_services.h"

#include "engine/names/application_sections.h"
#include "engine/names/identifier.h"
#include "engine/names/kernel_lookup.h"
#include "engine/names/name_conflicts.h"
#include "engine/names/project_walk.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/project/application_file.h"
#include "engine/project/application_names.h"
#include "engine/project/project_check.h"
#include "engine/project/project_save.h"
#include "engine/project/save_with_one_message.h"
#include "engine/records/text_field.h"
#include "engine/util/path.h"
#include "engine/util/text.h"
#include "platform/core/message_service.h"
#include "platform/qt/locale_text.h"
#include "platform/qt/wait_cursor.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kFileError = "File I/O Error";

void fileError(const std::string& text)
{
    platform::messageBox(text, kFileError, platform::MbOk | platform::MbIconError);
}

int askSave(const std::string& text, const std::string& caption)
{
    return platform::messageBox(text, caption, platform::MbYesNoCancel | platform::MbIconWarning);
}

} // namespace

CMainDialog::SaveResult CMainDialog::saveFiles(engine::SaveRoad road, std::vector<engine::SaveFile> files,
                                                std::vector<std::string>* failed)
{
    platform::ScopedWaitCursor wait;
    const std::string before = engine::textString(m_project.path);
    const SaveResult end =
        engine::SaveProjectFiles(*m_manager, m_project, m_config, engine::SaveRequest{road, std::move(files), failed});
    const std::string after = engine::textString(m_project.path);
    if (end == SaveResult::Saved && !after.empty() && !m_project.edited) {
        m_recent.Add(after);
        if (after != before)
            setWindowTitle(platform::captionText(QStringLiteral("OMBAgen - ") + platform::toQString(after)));
    }
    refreshLabels();
    return end;
}

void CMainDialog::saveNode(engine::SaveRoad road)
{
    const engine::TreeNode node = currentNode();
    const auto cpuIndex = [&] { return static_cast<int32_t>(node.cpu - m_project.cpus); };
    switch (node.kind) {
    case engine::NodeProject:
        saveFiles(road, {{engine::SaveFile::Project}});
        break;
    case engine::NodeCpu:
        saveFiles(road, {{engine::SaveFile::Kernel, cpuIndex(), -1}});
        break;
    case engine::NodeApplication:
        saveFiles(road, {{engine::SaveFile::Application, cpuIndex(),
                          static_cast<int32_t>(node.application - node.cpu->applications)}});
        break;
    default:
        break;
    }
}

int CMainDialog::PromptSaveChanges(bool ask, bool saveWhenNotAsking, engine::SaveRoad road)
{
    if (!ask)
        return !saveWhenNotAsking || saveFiles(engine::SaveRoad::All, {}) == SaveResult::Saved ? 1 : 0;
    // The edited files in the groups they open in, each asked about once: a file alone, or the files that
    // open only together as one question and one save. After a Yes the groups are judged again on what is
    // now on disk (a file just named makes the project file differ from it). A failed save or Cancel stops
    // the questions and the program stays open with the edits.
    std::vector<engine::SaveFile> declined;  // answered, Yes or No
    for (bool again = true; again;) {
        again = false;
        for (const std::vector<engine::SaveFile>& group :
             engine::EditedFilesByGroup(*m_manager, m_project, m_config)) {
            std::vector<engine::SaveFile> left;
            for (const engine::SaveFile& file : group) {
                if (!engine::HoldsFile(declined, file))
                    left.push_back(file);
            }
            if (left.empty())
                continue;
            std::vector<std::string> names;
            for (const engine::SaveFile& file : left)
                names.push_back(engine::SaveFileName(m_project, file));
            const engine::SaveFile::Kind kind = left.size() == 1 ? left.front().kind : engine::SaveFile::Project;
            const std::string caption = kind == engine::SaveFile::Application ? "Application has been edited"
                                        : kind == engine::SaveFile::Kernel    ? "Kernel (CPU) has been edited"
                                                                              : "Project has been edited";
            std::string text = "Save " + engine::JoinedNames(names) + " to disk?";
            if (left.size() > 1)
                text += "\n\nThey open only together: they are saved, or left as they are, as one.";
            const int answer = askSave(text, caption);
            if (answer == platform::IdCancel)
                return 0;
            // A file answered is asked about no more (a kernel whose file forbids saving stays edited).
            declined.insert(declined.end(), left.begin(), left.end());
            if (answer != platform::IdYes)
                continue;
            if (saveFiles(road, left) != SaveResult::Saved)
                return 0;
            again = true;
            break;
        }
    }
    return 1;
}

int CMainDialog::CloseProject(bool ask)
{
    if (ask && m_project.cpuCount > 0) {
        const int answer =
            platform::messageBox("Close the current project?", "Closing Project", platform::MbYesNo | platform::MbIconQuestion);
        if (answer != platform::IdYes)
            return answer;
    }
    if (!PromptSaveChanges(ask, false, engine::SaveRoad::CloseProject))
        return platform::IdNo;
    engine::ProjectManager::ResetProject(m_project, false);
    clearSelection();
    m_tree->DeleteAllItems();
    m_listPane->Clear();
    UpdateMenus(0);
    setWindowTitle(QStringLiteral("OMBAgen"));
    return platform::IdYes;
}

void CMainDialog::OnFileNewProject()
{
    if (CloseProject(true) != platform::IdYes)
        return;
    shell::ProjectProperties properties;
    if (shell::editorServices().ProjectPropertiesDialog(properties, this) != shell::EditorOk || properties.name.empty())
        return;
    m_project.edited = 1;
    engine::setText(m_project.name, properties.name);
    engine::setText(m_project.description, properties.description);
    PostProjectChanged();
}

void CMainDialog::applyMpChecksAfterOpen(bool interactive)
{
    engine::VisitProjectApplications(m_project, [&](engine::CpuRecord& cpu, engine::ApplicationRecord& application) {
        if (!application.isMp)
            return 0;
        if (!engine::IsCpuMpEnabled(cpu)) {
            // An MP application on a CPU that is not MP-enabled would reach the generator inconsistent.
            if (interactive)
                platform::messageBox("Warning: disabling MP attribute in application \"" +
                                         engine::textString(application.name) +
                                         "\", because the CPU is not MP-enabled",
                                     "", platform::MbOk | platform::MbIconWarning);
            application.isMp = 0;
        } else {
            SetApplicationMp(application, true, interactive);
        }
        return 0;
    });
}

void CMainDialog::OnFileOpenProject()
{
    if (CloseProject(true) != platform::IdYes)
        return;
    platform::ScopedWaitCursor wait;
    std::string path;
    const int result = m_manager->OpenProjectFile(m_project, m_config, path, false);
    if (path.empty()) {
        CloseProject(false);
        return;
    }
    if (result != 1) {
        wait.restore();
        fileError("Error reading project");
        CloseProject(false);
        return;
    }
    const std::string full = engine::textString(m_project.path);
    m_recent.Add(full);
    applyMpChecksAfterOpen(true);
    PostProjectChanged();
    setWindowTitle(platform::captionText(QStringLiteral("OMBAgen - ") + platform::toQString(full)));
    UpdateMenus(0);
}

bool CMainDialog::OpenProjectFile(const std::string& path, bool ask)
{
    if (CloseProject(ask) != platform::IdYes)
        return false;
    platform::ScopedWaitCursor wait;
    std::string buffer = path;
    int result = 0;
    if (ask) {
        result = m_manager->OpenProjectFile(m_project, m_config, buffer, true);
    } else {
        // The most recent project, opened unasked at start-up, is passed over without a word, the readers' too.
        platform::ScriptedMessageService silent;
        platform::MessageService* previous = platform::setMessageService(&silent);
        result = m_manager->OpenProjectFile(m_project, m_config, buffer, true);
        platform::setMessageService(previous);
    }
    if (result != 1) {
        wait.restore();
        if (ask)
            fileError("Error reading project");
        // Nothing half-read stays: the project is empty again.
        CloseProject(false);
        return false;
    }
    m_recent.Add(engine::textString(m_project.path));
    applyMpChecksAfterOpen(ask);
    PostProjectChanged();
    setWindowTitle(platform::captionText(QStringLiteral("OMBAgen - ") + platform::toQString(engine::textString(m_project.path))));
    UpdateMenus(0);
    return true;
}

bool CMainDialog::IsFreeForRequest() const
{
    return m_startUpEnded && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void CMainDialog::TakeRequest(const std::string& path)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    const std::string named = engine::TrimText(path, true, true);
    if (named.empty())
        return;
    // The project already open (a second start of it) is only brought to the front.
    std::error_code error;
    if (m_project.path[0] && std::filesystem::equivalent(named, engine::textString(m_project.path), error))
        return;
    // The user asked for a project, not for a new one; a request that cannot be read leaves the start-up as
    // it would have been without it.
    const bool newProjectPending = m_newProjectPending;
    m_newProjectPending = false;
    if (!OpenProjectFile(named, true))
        m_newProjectPending = newProjectPending;
}

void CMainDialog::OnFileSaveProject()
{
    saveFiles(engine::SaveRoad::Project, {{engine::SaveFile::Project}});
}

void CMainDialog::OnFileSaveProjectAs()
{
    saveFiles(engine::SaveRoad::ProjectAs, {{engine::SaveFile::Project}});
}

void CMainDialog::OnFileCloseProject()
{
    CloseProject(true);
}

void CMainDialog::OnFileSaveAll()
{
    // The edited files are saved as one: each is written and checked beside its file, and only when every
    // one was is any put in place. A file that fails is named, and then no file changes and every edited
    // mark stays; the other files are still tried, so that each failure is named at once. A save with
    // nothing to write touches nothing.
    std::vector<std::string> failed;
    if (saveFiles(engine::SaveRoad::All, {}, &failed) == SaveResult::Saved || failed.empty())
        return;
    // The first files by name, and how many more: the box fits the screen however many failed.
    constexpr std::size_t kNamed = 10;
    std::string text = "No file was saved, and every file keeps its changes. These files could not be written:";
    for (std::size_t i = 0; i < failed.size() && i < kNamed; ++i)
        text += "\n" + failed[i];
    if (failed.size() > kNamed)
        text += "\nand " + std::to_string(failed.size() - kNamed) + " more";
    fileError(text);
}

void CMainDialog::PostProjectChanged()
{
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QMetaObject::invokeMethod(this, [this] { ReloadProjectTree(); }, Qt::QueuedConnection);
}

void CMainDialog::ReloadProjectTree()
{
    m_reloadQueued = false;
    if (m_recordsFreed)
        return;
    clearSelection();
    m_projectTree->BuildProjectTree(m_project);
    UpdateMenus(0);
}

void CMainDialog::OnRestoreTreeState()
{
    if (m_recordsFreed)
        return;
    m_projectTree->RestoreTreeItemStates(m_project);
    if (!m_tree->GetSelectedItem() && m_project.treeItem) {
        m_tree->SelectItem(m_project.treeItem);
    } else if (m_tree->GetSelectedItem() != m_selectedItem) {
        OnTreeSelChanged(m_tree->GetSelectedItem());
    }
}

namespace {

// KeptEditRefusal of the project as a switch of the application's MP flag would leave it. The flag is
// already switched; the node name, and the objects a switch off makes local, are put as they would be for
// the check and then back.
std::string mpChangeRefusal(engine::ProjectRecord& project, engine::ApplicationRecord& application,
                            const std::string& nodeName)
{
    const std::string keptNode = engine::textString(application.nodeName);
    engine::setText(application.nodeName, nodeName);
    std::vector<engine::ObjectRecord*> global;
    if (!application.isMp) {
        engine::ForEachApplicationObject(application, [&](engine::ObjectRecord& object) {
            if (object.isMp)
                global.push_back(&object);
            object.isMp = 0;
            return 0;
        });
    }
    const std::string refusal = engine::KeptEditRefusal(project);
    engine::setText(application.nodeName, keptNode);
    for (engine::ObjectRecord* object : global)
        object->isMp = 1;
    return refusal;
}

} // namespace

int CMainDialog::SetApplicationMp(engine::ApplicationRecord& application, bool enable, bool interactive)
{
    engine::CpuRecord* cpu = engine::FindCpuOfApplication(m_project, application);
    const int32_t oldFlag = application.isMp;
    application.isMp = enable ? 1 : 0;
    if (enable && !oldFlag) {
        const bool clash = engine::ForEachApplicationObject(application, [&](engine::ObjectRecord& object) {
                               return object.isMp && object.enabled &&
                                              engine::FindGlobalNameConflict(m_project, object) != nullptr
                                          ? 1
                                          : 0;
                           }) != 0;
        if (clash) {
            if (interactive)
                platform::messageBox("Cannot make application global because duplicate global object names would result",
                                     "", platform::MbOk | platform::MbIconError);
            application.isMp = oldFlag;
            return 0;
        }
    }
    std::string nodeName = engine::TrimText(engine::textOf(application.nodeName), true, true);
    if (application.isMp) {
        auto ask = [&](const std::string& problem, const std::string& prompt) {
            if (!interactive)
                return false;
            return shell::editorServices().NodeNameDialog(application, nodeName, problem, prompt) == shell::EditorOk;
        };
        // Each round either finds the name acceptable or asks once; the bound stops an endless refusal.
        bool accepted = false;
        for (int round = 0; round < 100 && !accepted; ++round) {
            if (nodeName.empty()) {
                if (!ask("Node name cannot be empty", "Please enter a unique node name"))
                    break;
                continue;
            }
            std::string fixed = nodeName;
            const int problem = engine::MakeValidIdentifier(fixed, engine::kNameSize - 1);
            if (problem != 0) {
                std::string problemText;
                engine::IdentifierProblemText(problem, problemText);
                nodeName = fixed;
                if (!ask("Node name" + problemText, "Please enter a unique node name"))
                    break;
                continue;
            }
            if (!engine::IsNodeNameUnique(m_project, application, nodeName)) {
                if (!ask("Node name must be unique", "Please enter a unique node name"))
                    break;
                continue;
            }
            accepted = true;
        }
        if (!accepted) {
            application.isMp = oldFlag;
            return 0;
        }
    }
    if (application.isMp == oldFlag && nodeName == engine::textString(application.nodeName))
        return 0;
    if (const std::string refusal = mpChangeRefusal(m_project, application, nodeName); !refusal.empty()) {
        application.isMp = oldFlag;
        if (interactive)
            platform::messageBox(refusal, "", platform::MbOk | platform::MbIconError);
        return 0;
    }
    engine::ForEachApplicationClassEntry(application, [&](engine::ApplicationClassEntry& entry) {
        if (!entry.enabled || entry.classType == engine::ClassLevel)
            return 0;
        bool anyMp = false;
        for (int32_t i = 0; entry.objects && i < entry.objectCount; ++i)
            anyMp = anyMp || entry.objects[i].isMp;
        if (anyMp)
            MarkGlobalClass(entry.classType);
        return 0;
    });
    engine::setText(application.nodeName, nodeName);
    if (!application.isMp) {
        engine::VisitApplicationObjects(application, [&](const engine::ObjectPlace& place) {
            if (place.object->isMp) {
                place.object->isMp = 0;
                if (place.entry)
                    MarkGlobalClass(place.entry->classType);
            }
            return 0;
        }, cpu);
    }
    application.edited = 1;
    application.projectHDirty = 1;
    return 1;
}
