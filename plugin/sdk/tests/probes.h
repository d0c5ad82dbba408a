/*
 * Gives tests one subclass per SDK callback class. Each subclass turns a single callback into a
 * call of the stored hook and answers the other pure callbacks with 0 or an empty value. A test
 * passes a hook that counts calls, waits on a latch or ends objects, then hands the probe to the
 * SDK and has the debugger call it. The hook therefore shows when, and on which objects, the SDK
 * calls in. UserBreakpointHooks shares the user-breakpoint overrides between two base classes.
 */
#pragma once
// One object of each SDK class the debugger or another thread calls, whose operation runs a hook.

#include "plugin/sdk/breakpoints.h"
#include "plugin/sdk/callback_objects.h"
#include "plugin/sdk/executor.h"
#include "plugin/sdk/notify.h"
#include "plugin/sdk/symbols.h"
#include "plugin/sdk/task_provider.h"
#include "plugin/sdk/user_breakpoints.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dk::test {

using Hook = std::function<void()>;
struct NotifyProbe : DkNotifySubscriber {
    explicit NotifyProbe(Hook hook) : hook(std::move(hook)) {}
    // The code is ignored, so every dispatched code runs the hook.
    void Notify(uint32_t) override { hook(); }
    Hook hook;
};
struct LogProbe : DkLoggingSubscriber {
    explicit LogProbe(Hook hook) : hook(std::move(hook)) {}
    void Log(uint32_t, const std::string&) override { hook(); }
    Hook hook;
};
struct BreakpointProbe : DkBreakpoint {
    // Fixed at 0x7400 in zone 0, the address the re-entrancy test's simulated kernel hits.
    explicit BreakpointProbe(Hook hook) : DkBreakpoint(TargetLocation(MemoryZone(0), 0x7400), DK_BP_KIND4), hook(std::move(hook)) {}
    uint32_t OnHit() override
    {
        hook();
        return 0;
    }
    Hook hook;
};
struct StopProbe : DkExecutor {
    explicit StopProbe(Hook hook) : hook(std::move(hook)) {}
    // LeaveDebugger runs in the destructor body, before hook and the DkExecutor base are
    // destroyed.
    ~StopProbe() override { LeaveDebugger(); }
    uint32_t OnStop() override
    {
        hook();
        return 0;
    }
    Hook hook;
};
// A user breakpoint of base class Base whose first text runs the hook.
template <typename Base>
struct UserBreakpointHooks : Base {
    explicit UserBreakpointHooks(Hook hook) : hook(std::move(hook)) {}
    std::string Text1() override
    {
        // The hook runs before "probe" is returned, while the caller's call is still under way.
        hook();
        return "probe";
    }
    std::string Text2() override { return {}; }
    uint32_t Op3(uint16_t) override { return 0; }
    uint32_t Op4(const DkUle&, uint16_t) override { return 0; }
    uint32_t Op5() override { return 0; }
    uint32_t DuplicateUle() override { return 0; }
    uint32_t Op8(const DkUle&) override { return 0; }
    uint32_t BaseOp5() override { return 0; }
    uint32_t BaseOp6(bool) override { return 0; }
    Hook hook;
};
struct UserBreakpointProbe : UserBreakpointHooks<DkUserBreakpointBase> {
    using UserBreakpointHooks::UserBreakpointHooks;
};
struct UleBreakpointProbe : UserBreakpointHooks<DkUleUserBreakpointBase> {
    using UserBreakpointHooks::UserBreakpointHooks;
    // Located at the symbol counter, which the lifetime test adds to the kernel's symbols before
    // setting these.
    DkUle GetLocation() const override { return DkUle::FromText("counter", true); }
};
struct TaskProbe : DkTaskProvider {
    explicit TaskProbe(Hook hook) : hook(std::move(hook)) {}
    DkStatus TaskIds(std::vector<uint32_t>&) override { return 0; }
    std::string TaskName(uint32_t) override
    {
        hook();
        return "task";
    }
    uint32_t TaskOp3(uint32_t, uint32_t) override { return 0; }
    uint32_t TaskOp4(uint32_t) override { return 0; }
    Hook hook;
};
struct CategoryProbe : DkUserBreakCategoryProvider {
    explicit CategoryProbe(Hook hook) : hook(std::move(hook)) {}
    uint32_t Op2(uint32_t) override { return 0; }
    std::string Text(uint32_t) override
    {
        hook();
        return "category";
    }
    Hook hook;
};
struct ResolverProbe : DkSymbolResolver {
    explicit ResolverProbe(Hook hook) : hook(std::move(hook)) {}
    DkStatus Resolve1(const TargetLocation&, uint32_t, uint32_t, uint32_t) override { return 0; }
    DkStatus Resolve2(const TargetLocation&, uint32_t, uint32_t, uint32_t) override { return 0; }
    DkStatus Resolve3(TargetLocation&) override { return 0; }
    DkStatus Resolve4(const TargetLocation&) override { return 0; }
    // Of the five resolver calls, only this one runs the hook.
    uint32_t Resolve5() override
    {
        hook();
        return 0;
    }
    Hook hook;
};

} // namespace dk::test
