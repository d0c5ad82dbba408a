#pragma once
// Running the object dialogs as widgets on an opened project: what the dialog tests share.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/names/project_walk.h"
#include "engine/ops/project_manager.h"
#include "gui/shell/editor_services.h"

namespace editors::test {

inline std::string fromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// The first object of the project bearing the name, with where it stands.
inline engine::ObjectPlace findPlace(const engine::ProjectRecord& project, const char* name)
{
    engine::ObjectPlace place;
    engine::ObjectRecord* object = engine::FindObjectByName(project, name);
    EXPECT_NE(object, nullptr) << name;
    if (object) {
        EXPECT_TRUE(engine::FindObjectPlace(project, *object, place));
    }
    return place;
}

// Runs the object's dialog through the installed editors; act works on the open dialog.
inline int runObjectDialog(engine::ProjectManager& manager, engine::ProjectRecord& project,
                           const engine::ObjectPlace& place, std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
    return shell::editorServices().EditObjectProperties(manager, project, *place.cpu, *place.application,
                                                        *place.entry, *place.object);
}

}  // namespace editors::test
