/*
 * The General page of an application's property sheet fills and stores the application's name,
 * description, file path, user trace, instance count, node name and user version, and checks them
 * when the page is left. Its enable and disable buttons set statistics, diagnostics or system
 * trace in every class entry of the application and mark the files that change. Load reads an
 * application file over the live record after taking a backup, which is put back when the file is
 * unreadable or refused. Save and Save As first run the same checks as leaving the page, then
 * write through the project's save when the application lies inside the project, or on its own
 * otherwise.
 */
#include <cstring>

#include "engine/names/identifier.h"
#include "engine/names/kernel_lookup.h"
#include "engine/names/name_conflicts.h"
#include "engine/names/project_walk.h"
#include "engine/names/report_texts.h"
#include "engine/ops/project_manager.h"
#include "engine/project/application_file.h"
#include "engine/project/application_names.h"
#include "engine/project/name_rules.h"
#include "engine/project/project_save.h"
#include "engine/project/save_with_one_message.h"
#include "engine/records/field_descriptions.h"
#include "engine/records/text_field.h"
#include "engine/util/path.h"
#include "engine/util/text.h"
#include "gui/editors/model/blank_text.h"
#include "gui/editors/model/captioned_messages.h"
#include "gui/editors/model/page_application.h"
#include "platform/core/message_service.h"

#include <string>
#include <utility>

namespace editors {

namespace {

using namespace app_ids;

// The characters refused in an application name; the same string ends the message, so the user
// sees the whole list.
constexpr const char* kForbidden = "\\/:*?\"<>|";

// The page's numbers take the ranges their keys have in the application file.
const engine::FieldDescription& applicationField(const char* key)
{
    // The ranges of Instances and User Version come from the application file's APPLICATION
    // section, so the page accepts exactly what that key's description allows.
    return engine::FieldDescriptionOf(engine::FieldFile::Application, "APPLICATION", key);
}

// One enable or disable button: `flag` is the class entry's member it sets to `enable`, `support`
// is the kernel's member that offers the feature at all, and `opposite` is the button for the
// other direction, which becomes usable once this one acts.
struct Switch {
    int id;
    int opposite;
    bool enable;
    int32_t engine::ApplicationClassEntry::*flag;
    int32_t engine::KernelRecord::*support;
};

// Each feature has two rows, one for each direction, so a clicked id finds its own row and its
// partner directly.
const Switch kSwitches[] = {
    {EnableStatistics, DisableStatistics, true, &engine::ApplicationClassEntry::statistics,
     &engine::KernelRecord::enableStatistics},
    {EnableDiagnostics, DisableDiagnostics, true, &engine::ApplicationClassEntry::diagnostics,
     &engine::KernelRecord::enableDiagnostics},
    {EnableTrace, DisableTrace, true, &engine::ApplicationClassEntry::systemTrace, &engine::KernelRecord::enableTrace},
    {DisableStatistics, EnableStatistics, false, &engine::ApplicationClassEntry::statistics,
     &engine::KernelRecord::enableStatistics},
    {DisableDiagnostics, EnableDiagnostics, false, &engine::ApplicationClassEntry::diagnostics,
     &engine::KernelRecord::enableDiagnostics},
    {DisableTrace, EnableTrace, false, &engine::ApplicationClassEntry::systemTrace, &engine::KernelRecord::enableTrace},
};

// A linear search of the rows; it returns null for any control that is not a switch, and switchAll
// then returns false.
const Switch* findSwitch(int id)
{
    for (const Switch& s : kSwitches) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

// Reads a whole decimal (or prefixed) number; false for anything else.
bool readNumber(const std::string& text, uint32_t& value)
{
    // Surrounding blanks are dropped first, so " 12 " reads as 12; IsWholeNumber refuses anything
    // else before ParseNumber is called.
    const std::string trimmed = engine::TrimText(text, true, true);
    if (!engine::IsWholeNumber(trimmed))
        return false;
    value = engine::ParseNumber(trimmed);
    return true;
}

// Reads a number of the field's range (at most 32 bits wide); false for anything else.
bool readInRange(const std::string& text, const engine::FieldDescription& field, uint32_t& value)
{
    // For example, with a range of 1 to 8, the text " 3 " gives 3 and passes, while "9" or "abc"
    // fail, and the caller leaves the field as it was.
    return readNumber(text, value) && value >= field.minimum && value <= field.maximum;
}

// " must be in the range of minimum to maximum" of the field.
std::string rangeOf(const engine::FieldDescription& field)
{
    // Both ends are cast to unsigned, so a bound with the high bit set appears as its unsigned
    // decimal and not as a negative number.
    return engine::RangeTextUnsigned(static_cast<uint32_t>(field.minimum), static_cast<uint32_t>(field.maximum));
}

// A copy of an application taken before a file is loaded into it, put back when the load is refused.
class ApplicationBackup {
public:
    // The copy is initialised before CloneApplication fills it; `m_taken` records whether the
    // clone succeeded, and restore does nothing without it.
    ApplicationBackup(const engine::CpuRecord& cpu, engine::ApplicationRecord& application)
        : m_cpu(cpu), m_application(application)
    {
        engine::ProjectManager::InitApplicationRecord(m_copy);
        m_taken = engine::ProjectManager::CloneApplication(cpu, m_copy, application);
    }
    // The copy is freed on every return path of loadFile, whether or not it was restored.
    ~ApplicationBackup() { engine::ProjectManager::FreeApplication(m_copy); }
    // Copying is deleted so that only one object ever frees `m_copy`.
    ApplicationBackup(const ApplicationBackup&) = delete;
    ApplicationBackup& operator=(const ApplicationBackup&) = delete;

    bool taken() const { return m_taken; }
    void restore()
    {
        if (m_taken)
            engine::ProjectManager::AssignApplication(m_cpu, m_application, m_copy);
    }

private:
    const engine::CpuRecord& m_cpu;
    engine::ApplicationRecord& m_application;
    engine::ApplicationRecord m_copy;
    bool m_taken = false;
};

} // namespace

// Each text limit is the field size less one, for the terminator. The node controls appear only
// where showsNode allows, and user trace is enabled only when the kernel offers trace and the CPU
// is not a binary distribution.
void AppGeneralPage::load(ViewState& state)
{
    engine::ApplicationRecord& app = application();
    state[Name].text = engine::textString(app.name);
    state[Name].limit = engine::kNameSize - 1;
    state[Description].text = engine::textString(app.description);
    state[Description].limit = engine::kNameSize - 1;
    state[FilePath].text = engine::textString(app.path);
    state[FilePath].limit = engine::kPathSize - 1;
    state[UserTrace].check = app.userTrace ? 1 : 0;
    state[Instances].text = std::to_string(app.instances);
    state[NodeName].text = engine::textString(app.nodeName);
    state[NodeName].limit = engine::kNameSize - 1;
    // The value is cast to unsigned, so a version with the high bit set appears as its unsigned
    // decimal.
    state[UserVersion].text = std::to_string(static_cast<uint32_t>(app.userVersion));
    const bool mp = showsNode();
    for (int id : {InstancesLabel, Instances, NodeNameLabel, NodeName})
        state[id].visible = mp;
    state[UserTrace].enabled = cpu().kernel.enableTrace && !cpu().kernel.binaryDistribution;
    updateButtonStates(state);
}

// Save needs a stored path. Each switch is enabled only when the CPU is not a binary distribution,
// its kernel supports the feature, and at least one class entry is not already in that switch's
// direction.
void AppGeneralPage::updateButtonStates(ViewState& state) const
{
    engine::ApplicationRecord& app = application();
    state[Save].enabled = app.path[0] != '\0';
    state[SaveAs].enabled = true;
    state[Load].enabled = true;
    for (const Switch& s : kSwitches) {
        bool some = false;
        // For example, if three entries have statistics set to 1, 1 and 0, both Enable Statistics
        // and Disable Statistics are enabled. The callback reports 1 as soon as a differing entry
        // is seen.
        engine::ForEachApplicationClassEntry(app, [&](engine::ApplicationClassEntry& entry) {
            some = some || ((entry.*s.flag != 0) != s.enable);
            return some ? 1 : 0;
        });
        state[s.id].enabled = !cpu().kernel.binaryDistribution && cpu().kernel.*s.support && some;
    }
}

// killActive checks the node name under this same test, so a hidden node name is never judged.
bool AppGeneralPage::showsNode() const
{
    return application().isMp && engine::IsCpuMpEnabled(cpu());
}

// Names are stored trimmed. Instances and User Version are written only when they read within
// their range; otherwise the record keeps its old value, and killActive reports the bad text.
void AppGeneralPage::store(ViewState& state)
{
    engine::ApplicationRecord& app = application();
    engine::setText(app.name, engine::TrimText(state.text(Name), true, true));
    engine::setText(app.description, engine::TrimText(state.text(Description), true, true));
    app.userTrace = state.checked(UserTrace) ? 1 : 0;
    uint32_t value = 0;
    if (readInRange(state.text(Instances), applicationField("Instances"), value))
        app.instances = static_cast<int32_t>(value);
    engine::setText(app.nodeName, engine::TrimText(state.text(NodeName), true, true));
    if (readInRange(state.text(UserVersion), applicationField("User Version"), value))
        app.userVersion = static_cast<int32_t>(value);
}

OkOutcome AppGeneralPage::killActive(ViewState& state)
{
    // A value confirmed with Enter has not lost the focus yet: store before checking.
    store(state);
    engine::ApplicationRecord& app = application();
    uint32_t value = 0;
    if (showsNode() && !readInRange(state.text(Instances), applicationField("Instances"), value)) {
        pageMessage("Instances" + rangeOf(applicationField("Instances")), "Application");
        return OkOutcome::stay(Instances, false);
    }
    if (!readInRange(state.text(UserVersion), applicationField("User Version"), value)) {
        pageMessage("User Version" + rangeOf(applicationField("User Version")), "Application");
        return OkOutcome::stay(UserVersion, false);
    }
    // Every check sees the name as it is stored: trimmed.
    const std::string typed = state.text(Name);
    const std::string name = engine::TrimText(typed, true, true);
    // The empty test is on the text as typed. A name made only of spaces passes here and is left
    // to the later tests on the trimmed name.
    if (typed.empty()) {
        pageMessage("Application must have a name", "Application");
        return OkOutcome::stay(Name, false);
    }
    if (name.find_first_of(kForbidden) != std::string::npos) {
        pageMessage(std::string("Application name cannot contain any of the following characters: ") + kForbidden,
                    "Application");
        return OkOutcome::stay(Name, false);
    }
    if (IsBlankText(name)) {
        pageMessage("Application must have non-blank name", "Application");
        return OkOutcome::stay(Name, false);
    }
    // The project file lists the application under its name, in a list of the CPU's applications.
    if (const std::string problem = engine::applicationNameProblem(cpu(), &app, name); !problem.empty()) {
        pageMessage("Application name cannot " + problem, "Application");
        return OkOutcome::stay(Name, false);
    }
    // The node name is judged where the page shows it: for a multiprocessor application of an MP-enabled
    // CPU, as loaded or edited.
    if (showsNode()) {
        std::string node = engine::TrimText(state.text(NodeName), true, true);
        // MakeValidIdentifier corrects `node` in place and returns a non-zero problem code. The
        // corrected text goes into both the edit and the record, and showNow displays it before
        // the message appears.
        const int problem = engine::MakeValidIdentifier(node, engine::kNameSize - 1);
        if (problem != 0) {
            state[NodeName].text = node;
            engine::setText(app.nodeName, node);
            std::string text = "Node name";
            engine::IdentifierProblemText(problem, text);
            showNow();
            pageMessage(text);
            return OkOutcome::stay(NodeName, true);
        }
        // Uniqueness among node names is checked only when the sheet has a project to search.
        if (m_context.project && !engine::IsNodeNameUnique(*m_context.project, app, node)) {
            pageMessage("Node name must be unique");
            return OkOutcome::stay(NodeName, false);
        }
    }
    return OkOutcome::closeOk();
}

// Each entry whose flag differs is set, and its C, H and M files are marked, followed by the
// application's kernel H and M files. The clicked button is then disabled, because every entry now
// matches it. The result is false for a control that is not a switch, or when nothing changed.
bool AppGeneralPage::switchAll(int id, ViewState& state)
{
    const Switch* s = findSwitch(id);
    if (!s)
        return false;
    engine::ApplicationRecord& app = application();
    bool changed = false;
    engine::ForEachApplicationClassEntry(app, [&](engine::ApplicationClassEntry& entry) {
        if ((entry.*s->flag != 0) != s->enable) {
            entry.*s->flag = s->enable ? 1 : 0;
            entry.cFileDirty = entry.hFileDirty = entry.mFileDirty = 1;
            changed = true;
        }
        return 0;
    });
    if (!changed)
        return false;
    app.kernelHDirty = 1;
    app.kernelMDirty = 1;
    state[s->id].enabled = false;
    // After Disable Trace, Enable Trace is usable only if the kernel supports trace; after Enable
    // Trace, Disable Trace is always usable.
    state[s->opposite].enabled = s->enable || cpu().kernel.*s->support;
    return true;
}

void AppGeneralPage::loadFile(ViewState& state)
{
    // A file that cannot be read, or whose application the project could not save, leaves the
    // application as it was.
    ApplicationBackup before(cpu(), application());
    // When the clone fails, nothing could be put back, so no load is attempted.
    if (!before.taken()) {
        pageMessage("Unable to read selected application file", "File I/O Error");
        return;
    }
    engine::ApplicationFile file(nullptr, m_context.project, m_context.cpu, m_context.application);
    std::string path;
    const int read = file.ChooseAndRead(&path);
    // With no path chosen, the page returns without a restore and leaves the record as
    // ChooseAndRead left it.
    if (path.empty())
        return;
    if (read == 0) {
        before.restore();
        pageMessage("Unable to read selected application file", "File I/O Error");
        return;
    }
    if (m_context.project) {
        // A file the project would refuse is a failed load like an unreadable one: captioned as such.
        const CaptionedMessages fileError("File I/O Error");
        if (!engine::loadedApplicationIsSound(*m_context.project, cpu(), application(), path)) {
            before.restore();
            return;
        }
    }
    // The path is stored relative to the project. When it does not fit the field, the loaded
    // contents stay but the stored path is not changed.
    const std::string relative = ProjectRelativePath(m_context.project, path);
    if (engine::textFits(application().path, relative))
        engine::setText(application().path, relative);
    else
        pageMessage("The application file's path is too long", "File I/O Error");
    // The refreshPages hook reloads every page of the sheet; without it, only this page is
    // reloaded.
    if (m_context.hooks.refreshPages)
        m_context.hooks.refreshPages();
    else
        load(state);
    if (m_context.hooks.rebuildTree)
        m_context.hooks.rebuildTree();
}

engine::SaveEnd AppGeneralPage::saveThroughProject(bool newName, std::string& chosen)
{
    engine::ProjectRecord* project = m_context.project;
    engine::CpuRecord* cpu = m_context.cpu;
    engine::ApplicationRecord* app = m_context.application;
    // This confirms that `cpu` lies inside the project's CPU array and `app` inside that CPU's
    // application array, so the index subtractions below are valid. Any other case is saved
    // outside the project.
    const bool inProject = project && cpu && app && m_context.config && project->cpus && cpu >= project->cpus &&
                           cpu < project->cpus + project->cpuCount && cpu->applications &&
                           app >= cpu->applications && app < cpu->applications + cpu->applicationCount;
    if (!inProject)
        return engine::SaveFileOutsideProject(project, *cpu, *app, newName, &chosen);
    // The page's Save writes the application's file, edited or not, with whatever must go with it.
    const int32_t edited = app->edited;
    // `edited` is forced to 1 so the project's save writes this file; the old value is put back
    // unless the save succeeds.
    app->edited = 1;
    engine::ProjectManager manager;
    engine::SaveRequest request{engine::SaveRoad::Page,
                                {{engine::SaveFile::Application, static_cast<int32_t>(cpu - project->cpus),
                                  static_cast<int32_t>(app - cpu->applications)}}};
    request.newName = newName;
    const engine::SaveEnd end = engine::SaveProjectFiles(manager, *project, *m_context.config, request);
    if (end != engine::SaveEnd::Saved)
        app->edited = edited;
    return end;
}

void AppGeneralPage::saveFile(ViewState& state, bool choose)
{
    // The file holds what OK would keep: every check OK runs comes first, and a refusal writes nothing.
    const OkOutcome outcome = killActive(state);
    if (!outcome.close) {
        requestFocus(outcome.focusId);
        return;
    }
    std::string path;
    // On a failed or cancelled save, only the tree labels are refreshed, and the page's path stays
    // as it was.
    if (saveThroughProject(choose, path) != engine::SaveEnd::Saved) {
        if (m_context.hooks.refreshTreeLabels)
            m_context.hooks.refreshTreeLabels();
        return;
    }
    if (m_context.transaction)
        m_context.transaction->noteFileWritten();
    // An empty path means the file was saved under its stored name, or under one the project's
    // save chose, so FilePath is reloaded from the record.
    if (path.empty()) {
        // Saved under its name, or under the name the project's save asked.
        state[FilePath].text = engine::textString(application().path);
        updateButtonStates(state);
        if (m_context.hooks.refreshTreeLabels)
            m_context.hooks.refreshTreeLabels();
        return;
    }
    // An application the project does not hold yet keeps the name chosen, relative to the project.
    const std::string relative = ProjectRelativePath(m_context.project, path);
    // The file is already written, but a relative path that does not fit leaves the stored path
    // unchanged.
    if (!engine::textFits(application().path, relative)) {
        pageMessage("The application file's path is too long", "File I/O Error");
        return;
    }
    engine::setText(application().path, relative);
    state[FilePath].text = engine::textString(application().path);
    updateButtonStates(state);
}

bool AppGeneralPage::clicked(int id, ViewState& state)
{
    switch (id) {
    // User trace is stored at once and returns false; Load, Save and Save As report that they
    // handled the click, and every other id goes to switchAll.
    case UserTrace:
        store(state);
        return false;
    case Load:
        loadFile(state);
        return true;
    case Save:
        saveFile(state, false);
        return true;
    case SaveAs:
        saveFile(state, true);
        return true;
    default:
        return switchAll(id, state);
    }
}

} // namespace editors
