// The callback table the plug-in registers with the debugger. Every slot is a counted use of the
// plug-in (EntryUse: Exit waits for it) and catches everything: nothing is thrown into the debugger's
// frames; a failing slot answers its neutral result.

#include "plugin/sdk/callback_objects.h"
#include "plugin/sdk/debugger_handles.h"
#include "plugin/sdk/executor.h"
#include "plugin/sdk/kernel.h"
#include "plugin/sdk/notify.h"
#include "plugin/sdk/plugin_binding.h"
#include "plugin/sdk/plugin_object.h"
#include "plugin/sdk/registered_functions.h"
#include "plugin/sdk/symbols.h"
#include "plugin/sdk/ule.h"

#include <cstdlib>
#include <cstring>

namespace dk {
namespace {

// Runs body under an EntryUse, so the slot counts as a use of the plug-in for its whole run. Any
// exception, including one thrown while the use is constructed, becomes failure. The use is
// destroyed before the catch runs.
template <typename R, typename F>
R guarded(R failure, F&& body) noexcept
{
    try {
        EntryUse use;
        return body();
    } catch (...) {
        return failure;
    }
}

// Works like guarded for slots with no result: any exception is swallowed.
template <typename F>
void guardedVoid(F&& body) noexcept
{
    try {
        EntryUse use;
        body();
    } catch (...) {
    }
}

// f(anchor) for the anchor of interface I behind the debugger's handle, held for the call; neutral
// when the handle reaches none (null, unknown, of another kind, or withdrawn).
template <typename I, typename R, typename F>
R through(void* handle, R neutral, F&& f)
{
    const std::shared_ptr<I> anchor = reachHandle<I>(handle);
    // The cast lets an interface method that returns a wider type answer a narrower slot. Example:
    // a Resolve5 result of 256 reaches slot 15 as uint8_t 0.
    return anchor ? static_cast<R>(f(*anchor)) : neutral;
}

template <typename I, typename R, typename F>
R reached(void* handle, R neutral, F&& f) noexcept
{
    // Joins the guard to the handle lookup. The same neutral value answers both when nothing is
    // reached and when anything throws.
    return guarded<R>(neutral, [&] { return through<I>(handle, neutral, f); });
}

template <typename I, typename F>
void reachedVoid(void* handle, F&& f) noexcept
{
    // A handle that reaches nothing makes the slot a no-op, so the debugger's output buffer is
    // left as it was, not emptied.
    guardedVoid([&] {
        if (const std::shared_ptr<I> anchor = reachHandle<I>(handle))
            f(*anchor);
    });
}

// Reports interface version 1.4 together with cbMinor. The guard's fallback is the same value, so
// this slot cannot answer anything else.
uint32_t cbMajor()
{
    return guarded<uint32_t>(1, [] { return uint32_t{1}; });
}

uint32_t cbMinor()
{
    return guarded<uint32_t>(4, [] { return uint32_t{4}; });
}

void cbGetInfo(DkPluginInfo* info)
{
    guardedVoid([&] {
        if (info == nullptr)
            return;
        // Both fields are nulled before the kernel side runs, so any field it does not set reads
        // as null rather than whatever the debugger left there.
        info->name = nullptr;
        info->version = nullptr;
        useKernelSide([info](DpKernelPlugin& kernel) { kernel.GetInfo(*info); });
    });
}

uint32_t cbResolveAlias(void* obj, const char* text, char* out, uint32_t outSize)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        // obj is the object pointer given at registration, not a registry handle, so it is cast
        // directly. A null text is passed on as an empty string.
        if (obj == nullptr)
            return 0;
        std::string result;
        if (!static_cast<DkAliasResolver*>(obj)->ResolveAlias(text != nullptr ? text : "", result))
            return 0;
        // The result is copied only on success. A result longer than outSize - 1 is cut: a
        // 10-character result into an 8-byte buffer keeps 7 characters and the terminator.
        copyToHostBuffer(result, out, outSize);
        return 1;
    });
}

uint32_t cbExpandPath1(void* obj, const char* text, char* out, uint32_t outSize)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        if (obj == nullptr)
            return 0;
        std::string result;
        if (!static_cast<DkPathExpander*>(obj)->ExpandPath(text != nullptr ? text : "", result))
            return 0;
        copyToHostBuffer(result, out, outSize);
        return 1;
    });
}

uint8_t cbExpandPath2(void* obj, const char* text1, const char* text2, char* out, uint32_t outSize)
{
    return guarded<uint8_t>(0, [&]() -> uint8_t {
        if (obj == nullptr)
            return 0;
        std::string result;
        // Unlike slot 4, the result is copied whatever the answer is, and the 32-bit answer is
        // narrowed to the slot's byte.
        uint32_t answer = static_cast<DkPathExpander*>(obj)->ExpandPath2(text1 != nullptr ? text1 : "",
                                                                       text2 != nullptr ? text2 : "", result);
        copyToHostBuffer(result, out, outSize);
        return static_cast<uint8_t>(answer);
    });
}

uint32_t cbSymbolList(void* obj, const char* name, uint32_t count, const uint32_t* handles)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        if (obj == nullptr)
            return 0;
        std::vector<DkSymbol> symbols;
        // A null handle array gives an empty list even when count is nonzero.
        if (handles != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                symbols.emplace_back(handles[i]);
        return static_cast<DkSymbolListReceiver*>(obj)->ReceiveSymbols(symbols, name != nullptr ? name : "");
    });
}

void cbNotify(uint32_t code)
{
    guardedVoid([&] { DispatchNotification(code); });
}

// Makes one slot function per executor operation, chosen by a member pointer at compile time;
// slots 8, 9 and 10 are OnHit, OnStop and OnEvent.
template <uint32_t (DkExecutor::*Op)()>
uint32_t cbExecutor(void* executor)
{
    // A hit the debugger delivers for a breakpoint that is gone goes on, as its anchor answers.
    const uint32_t neutral =
        Op == &DkExecutor::OnHit && handleKind(executor) == HandleKind::Breakpoint ? TranslateExecutorResult(0) : 1;
    // An unreached handle answers 1 untranslated. The exception is OnHit on a handle whose kind
    // bits say Breakpoint, which answers what a result of 0 translates to. The kind is read from
    // the handle value alone, so this still works after the handle has left the registry.
    return reached<DkExecutor>(executor, neutral, [](DkExecutor& e) { return TranslateExecutorResult((e.*Op)()); });
}

DkStatus cbResolver1(void* obj, const DkTargetLocation* location, uint32_t a, uint32_t b, uint32_t c)
{
    // The check runs outside the guard, so a null location fails without counting as a use of the
    // plug-in.
    if (location == nullptr)
        return DK_STATUS_FAILURE;
    return reached<DkSymbolResolverOps>(obj, DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) {
        return r.Resolve1(TargetLocation(*location), a, b, c);
    });
}

DkStatus cbResolver2(void* obj, const DkTargetLocation* location, uint32_t a, uint32_t b, uint32_t c)
{
    if (location == nullptr)
        return DK_STATUS_FAILURE;
    return reached<DkSymbolResolverOps>(obj, DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) {
        return r.Resolve2(TargetLocation(*location), a, b, c);
    });
}

DkStatus cbResolver3(void* obj, DkTargetLocation* out)
{
    if (out == nullptr)
        return DK_STATUS_FAILURE;
    return reached<DkSymbolResolverOps>(obj, DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) {
        // The out location is written even when Resolve3 reports failure, so the debugger gets
        // whatever the resolver left in it, or its default.
        TargetLocation location;
        DkStatus status = r.Resolve3(location);
        out->zone = location.GetZone().GetId();
        out->address = location.GetAddress();
        return status;
    });
}

DkStatus cbResolver4(void* obj, const DkTargetLocation* location)
{
    if (location == nullptr)
        return DK_STATUS_FAILURE;
    return reached<DkSymbolResolverOps>(obj, DkStatus{DK_STATUS_FAILURE},
                                        [&](DkSymbolResolverOps& r) { return r.Resolve4(TargetLocation(*location)); });
}

uint8_t cbResolver5(void* obj)
{
    return reached<DkSymbolResolverOps>(obj, uint8_t{0}, [](DkSymbolResolverOps& r) { return r.Resolve5(); });
}

void cbLog(uint32_t severity, const char* text)
{
    guardedVoid([&] { DeliverLog(severity, text); });
}

void cbRegisterFunctions()
{
    guardedVoid([] { RegisterFunctionRecords(); });
}

void cbUnregisterFunctions()
{
    guardedVoid([] { UnregisterFunctionRecords(); });
}

DkStatus cbCallFunction(uint32_t count, const uint32_t* arguments, const DkFunctionRecord* record, uint32_t resultSlot)
{
    return guarded<DkStatus>(DK_STATUS_FAILURE, [&] { return CallRegisteredFunction(count, arguments, record, resultSlot); });
}

DkStatus cbTask1(void* obj, uint32_t* countOut, uint32_t** idsOut)
{
    // Both out pointers are checked first, so a failing slot never writes through a null.
    if (countOut == nullptr || idsOut == nullptr)
        return DK_STATUS_FAILURE;
    return reached<DkTaskProviderOps>(obj, DkStatus{DK_STATUS_FAILURE}, [&](DkTaskProviderOps& provider) -> DkStatus {
        std::vector<uint32_t> ids;
        DkStatus status = provider.TaskIds(ids);
        // A failing provider status is returned with neither out value written.
        if (status != DK_STATUS_OK)
            return status;
        // Freed by slot 21 with the same allocator.
        auto* array = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (ids.empty() ? 1 : ids.size())));
        // The allocation holds at least one id, so an empty list still yields a non-null array for
        // slot 21 to free. Zero ids allocates 4 bytes and reports a count of 0.
        if (array == nullptr)
            return DK_STATUS_FAILURE;
        if (!ids.empty())
            std::memcpy(array, ids.data(), sizeof(uint32_t) * ids.size());
        *countOut = static_cast<uint32_t>(ids.size());
        *idsOut = array;
        return status;
    });
}

void cbTask2(uint32_t* ids)
{
    // ids must come from slot 20's malloc. free of a null pointer does nothing.
    guardedVoid([ids] { std::free(ids); });
}

void cbTask3(void* obj, uint32_t task, char* out, uint32_t outSize)
{
    reachedVoid<DkTaskProviderOps>(obj, [&](DkTaskProviderOps& p) { copyToHostBuffer(p.TaskName(task), out, outSize); });
}

uint32_t cbTask4(void* obj, uint32_t task, uint32_t argument)
{
    return reached<DkTaskProviderOps>(obj, uint32_t{0}, [&](DkTaskProviderOps& p) { return p.TaskOp3(task, argument); });
}

uint8_t cbTask5(void* obj, uint32_t task)
{
    return reached<DkTaskProviderOps>(obj, uint8_t{0}, [&](DkTaskProviderOps& p) { return p.TaskOp4(task); });
}

using UserBreakpoint = DkUserBreakpointOps;
using Category = DkCategoryProviderOps;

// Slots 25 and 26 copy the breakpoint's two texts into the debugger's buffer, cut to outSize - 1
// characters.
void cbUb1(void* obj, char* out, uint32_t outSize)
{
    reachedVoid<UserBreakpoint>(obj, [&](UserBreakpoint& b) { copyToHostBuffer(b.Text1(), out, outSize); });
}

void cbUb2(void* obj, char* out, uint32_t outSize)
{
    reachedVoid<UserBreakpoint>(obj, [&](UserBreakpoint& b) { copyToHostBuffer(b.Text2(), out, outSize); });
}

uint8_t cbUb3(void* obj, uint16_t argument)
{
    // Op3's 32-bit answer is narrowed to the byte this slot returns.
    return reached<UserBreakpoint>(obj, uint8_t{0}, [&](UserBreakpoint& b) { return b.Op3(argument); });
}

uint32_t cbUb4(void* obj, uint32_t ule, uint16_t argument)
{
    // The debugger's location handle is taken over for the call and given back when it ends.
    return guarded<uint32_t>(0, [&] {
        // The DkUle is built before the lookup and inside the guard. It is therefore destroyed,
        // giving the handle back, when the lambda ends: after Op4 returns or throws, and also when
        // the breakpoint is not reached.
        DkUle location(ule);
        return through<UserBreakpoint>(obj, uint32_t{0}, [&](UserBreakpoint& b) { return b.Op4(location, argument); });
    });
}

uint8_t cbUb5(void* obj)
{
    return reached<UserBreakpoint>(obj, uint8_t{0}, [](UserBreakpoint& b) { return b.Op5(); });
}

uint32_t cbUb6(void* obj)
{
    return reached<UserBreakpoint>(obj, uint32_t{0}, [](UserBreakpoint& b) { return b.BaseId(); });
}

uint32_t cbUb7(void* obj)
{
    return reached<UserBreakpoint>(obj, uint32_t{0}, [](UserBreakpoint& b) { return b.DuplicateUle(); });
}

uint32_t cbUb8(void* obj, uint32_t ule)
{
    return guarded<uint32_t>(0, [&] {
        // As in slot 28, the location is built before the lookup and released when the lambda
        // ends, whether or not the breakpoint was reached.
        DkUle location(ule);
        return through<UserBreakpoint>(obj, uint32_t{0}, [&](UserBreakpoint& b) { return b.Op8(location); });
    });
}

uint8_t cbUb9(void* obj)
{
    return reached<UserBreakpoint>(obj, uint8_t{0}, [](UserBreakpoint& b) { return b.BaseOp5(); });
}

uint8_t cbUb10(void* obj, uint8_t flag)
{
    // The debugger's byte flag becomes a bool, so any nonzero value is true.
    return reached<UserBreakpoint>(obj, uint8_t{0}, [&](UserBreakpoint& b) { return b.BaseOp6(flag != 0); });
}

uint32_t cbUb11(void* obj, uint32_t argument)
{
    return reached<Category>(obj, uint32_t{0}, [&](Category& c) { return c.Op2(argument); });
}

const char* cbUb12(void* obj, uint32_t argument)
{
    // The returned pointer goes straight to the debugger. It is null when the handle reaches
    // nothing or when Op6 throws.
    return reached<Category>(obj, static_cast<const char*>(nullptr), [&](Category& c) { return c.Op6(argument); });
}

const char* cbUb13(void* obj, uint32_t argument)
{
    return reached<Category>(obj, static_cast<const char*>(nullptr), [&](Category& c) { return c.Op7(argument); });
}

void cbUb14(void* obj, char* out, uint32_t outSize, uint32_t argument)
{
    reachedVoid<Category>(obj, [&](Category& c) { copyToHostBuffer(c.Text(argument), out, outSize); });
}

// The table is initialized by position, so each function lands in the field at its place and
// reordering would shift every later slot. The slot numbers in callback_objects.h count from 0
// here.
const PluginCallbackTable kCallbacks = {
    cbMajor, cbMinor, cbGetInfo, cbResolveAlias, cbExpandPath1, cbExpandPath2, cbSymbolList, cbNotify,
    cbExecutor<&DkExecutor::OnHit>, cbExecutor<&DkExecutor::OnStop>, cbExecutor<&DkExecutor::OnEvent>,
    cbResolver1, cbResolver2, cbResolver3, cbResolver4, cbResolver5, cbLog, cbRegisterFunctions,
    cbUnregisterFunctions, cbCallFunction, cbTask1, cbTask2, cbTask3, cbTask4, cbTask5, cbUb1, cbUb2, cbUb3,
    cbUb4, cbUb5, cbUb6, cbUb7, cbUb8, cbUb9, cbUb10, cbUb11, cbUb12, cbUb13, cbUb14,
};

} // namespace

// Returns the one static table, whose address stays valid while the plug-in is loaded.
const PluginCallbackTable* GetPluginCallbackTable() { return &kCallbacks; }

void copyToHostBuffer(const std::string& text, char* out, uint32_t size)
{
    // Example: a 5-character text into size 3 copies 2 characters and writes the terminator at
    // out[2]. Size 1 writes only the terminator.
    if (out == nullptr || size == 0)
        return;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace dk
