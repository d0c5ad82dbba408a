/*
 * Holds back while an update is pending but the window isn't ready; otherwise runs that update
 * once, then AfterIdle, each through the plugin-call wrapper.
 */
#include "plugin/views/listwin/gui_window.h"

#include "plugin/sdk/sdk_object.h"

namespace views {

bool DpGUIWindow::OnIdle()
{
    if (m_updatePending && !m_ready)
        return false;
    if (m_updatePending) {
        m_updatePending = false;
        dk::callPluginCode(*this, "Update", [this] { Update(); });
    }
    dk::callPluginCode(*this, "AfterIdle", [this] { AfterIdle(); });
    return false;
}

} // namespace views
