/*
 * Runs the Project Properties dialog. init shows the project's name and description, when there is
 * a project, along with their length limits. ok checks the typed name and keeps both texts in the
 * model for the caller, leaving the project record unchanged.
 */
#include "engine/records/text_field.h"
#include "gui/editors/model/blank_text.h"
#include "gui/editors/model/property_models.h"
#include "platform/core/message_service.h"
#include "platform/core/whole_characters.h"

namespace editors {

namespace {

// One byte less than the record's name field.
constexpr int kProjectTextLimit = engine::kNameSize - 1;

} // namespace

void ProjectPropertiesModel::init(ViewState& state)
{
    state.title = "Project Properties";
    state[IdProjectName].limit = kProjectTextLimit;
    state[IdProjectDescription].limit = kProjectTextLimit;
    if (m_project) {
        state[IdProjectName].text = engine::textString(m_project->name);
        state[IdProjectDescription].text = engine::textString(m_project->description);
    }
}

OkOutcome ProjectPropertiesModel::ok(ViewState& state, DialogHost&)
{
    // The record fields hold 127 bytes; a longer text reaches the caller cut to whole characters.
    m_name = platform::WholeCharacters(state.text(IdProjectName), kProjectTextLimit);
    m_description = platform::WholeCharacters(state.text(IdProjectDescription), kProjectTextLimit);
    // An empty name and a name made only of blank characters get separate messages, and each case
    // returns focus to the name.
    if (m_name.empty()) {
        platform::messageBox("Project must have a name", "Project", platform::MbOk);
        return OkOutcome::stay(IdProjectName, false);
    }
    if (IsBlankText(m_name)) {
        platform::messageBox("Project must have non-blank name", "Project", platform::MbOk);
        return OkOutcome::stay(IdProjectName, false);
    }
    return OkOutcome::closeOk();
}

} // namespace editors
