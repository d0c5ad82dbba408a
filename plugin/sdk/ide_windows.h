#pragma once
// The plug-in's side of the IDE's window interfaces. The IDE calls a window factory to create, save,
// restore and place its docking window and to route its command, and calls each window when idle and
// when the fonts change. Those calls enter here and run the plug-in's code guarded (callPluginCode):
// an exception it throws is reported with the class, the IDE gets a neutral answer, and the next call
// is made as usual.

#include "plugin/sdk/plugin_object.h"
#include "plugin/sdk/sdk_object.h"
#include "sdk/ide/if_desktop.h"
#include "sdk/ide/if_fonts.h"

#include <string>
#include <utility>

namespace dk {

// A docking-window factory of the plug-in. A factory whose view could not be built answers false (the
// IDE drops the half-built window); one that threw while placing leaves the IDE's placement.
class DpDockWndFactory : public IfPersistentDockWndFactory, public DpWindowFactoryBase {
public:
    DpDockWndFactory(const std::string& key, const std::string& title) : IfPersistentDockWndFactory(key, title) {}

    bool CreateDockingWindow(IfDockableFrame& frame) final
    {
        return callPluginCode(*this, "CreateDockingWindow", false, [&] { return CreateView(frame); });
    }
    void SaveContent(QWidget* view, IfContentStorage& storage) final
    {
        callPluginCode(*this, "SaveContent", [&] { SaveView(view, storage); });
    }
    void RestoreContent(QWidget* view, IfContentStorage& storage) final
    {
        callPluginCode(*this, "RestoreContent", [&] { RestoreView(view, storage); });
    }
    bool GetPreferedPosition(IfDockPlacement& placement) final
    {
        IfDockPlacement chosen = placement;
        if (!callPluginCode(*this, "GetPreferedPosition", false, [&] { return PreferedPosition(chosen); }))
            return false;
        placement = std::move(chosen);
        return true;
    }
    bool OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo) final
    {
        return callPluginCode(*this, "OnCmdMsg", false, [&] { return OnCommand(id, code, extra, handlerInfo); });
    }

protected:
    // Builds the view into the frame (frame.SetDockingWnd); false when it cannot.
    virtual bool CreateView(IfDockableFrame& frame) = 0;
    virtual void SaveView(QWidget* /*view*/, IfContentStorage& /*storage*/) {}
    virtual void RestoreView(QWidget* /*view*/, IfContentStorage& /*storage*/) {}
    virtual bool PreferedPosition(IfDockPlacement& placement)
    {
        return IfPersistentDockWndFactory::GetPreferedPosition(placement);
    }
    virtual bool OnCommand(unsigned id, int code, void* extra, void* handlerInfo)
    {
        return IfPersistentDockWndFactory::OnCmdMsg(id, code, extra, handlerInfo);
    }
};

// A window of the plug-in as the IDE reaches it: an idle chore and a handler of font events.
class DpIdeWindow : public IfIdleChore, public IfFontDbEvent::Handler {
public:
    DpIdeWindow() : IfIdleChore(false) {}

    bool OnIdle() final { return callPluginCode(*this, "OnIdle", false, [this] { return Idle(); }); }
    void OnFontDbEvent(IfFontDbEvent::Type type) final
    {
        callPluginCode(*this, "OnFontDbEvent", [&] { FontsChanged(type); });
    }

protected:
    // True asks for another idle call soon.
    virtual bool Idle() { return false; }
    virtual void FontsChanged(IfFontDbEvent::Type /*type*/) {}
};

} // namespace dk
