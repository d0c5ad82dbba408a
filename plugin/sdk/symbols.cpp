/*
 * Implements the symbol classes, the symbol enumerations and the symbol resolver over the
 * debugger's numbered kernel entries. A symbol object only carries a handle, and a handle of 0
 * stands for no symbol. Each query passes that handle to callKernel together with a default value
 * of the entry's result type, then wraps what comes back. Handle arrays the debugger hands out are
 * copied by takeHandles and then given back, so callers always get vectors they own. The resolver
 * registers its debugger object in its constructor, and the debugger's calls reach the plug-in's
 * overrides through SymbolResolverAnchor.
 */
#include "plugin/sdk/symbols.h"

#include "plugin/sdk/kernel.h"

namespace dk {

DkSymbol DkSymbol::Lookup(const std::string& name, const DkContext& context, uint32_t kind)
{
    // The name's c_str() only has to live for the call. The result is a plain DkSymbol whatever
    // kind was asked for; Lookup<S> rewraps its handle as S.
    return DkSymbol(callKernel<DkSymbolLookupFn>(DkHandle{0}, DK_SYMBOL_LOOKUP, name.c_str(), kind, context.GetHandle()));
}

DkHandle DkSymbol::cast(uint32_t kind) const
{
    // An empty symbol is cast to 0 without calling the debugger, so every As* call on an empty
    // symbol gives an empty symbol of the target class.
    if (m_handle == 0)
        return 0;
    return callKernel<DkSymbolCastFn>(DkHandle{0}, DK_SYMBOL_CAST, m_handle, kind, 0u);
}

// Each As* passes its class's kind constant to cast and wraps whatever handle comes back. For
// example, AsEnumSymbol on a variable symbol gets 0 and yields a DkEnumSymbol whose GetHandle() is
// 0.
DkTypeNameSymbol DkSymbol::AsTypeNameSymbol() const { return DkTypeNameSymbol(cast(DK_SYM_TYPE_NAME)); }
DkTypedefSymbol DkSymbol::AsTypedefSymbol() const { return DkTypedefSymbol(cast(DK_SYM_TYPEDEF)); }
DkEnumTagSymbol DkSymbol::AsEnumTagSymbol() const { return DkEnumTagSymbol(cast(DK_SYM_ENUM_TAG)); }
DkStructUnionTagSymbol DkSymbol::AsStructUnionTagSymbol() const { return DkStructUnionTagSymbol(cast(DK_SYM_STRUCT_UNION_TAG)); }
DkVariableSymbol DkSymbol::AsVariableSymbol() const { return DkVariableSymbol(cast(DK_SYM_VARIABLE)); }
DkAsmVariableSymbol DkSymbol::AsAsmVariableSymbol() const { return DkAsmVariableSymbol(cast(DK_SYM_ASM_VARIABLE)); }
DkAsmLabelSymbol DkSymbol::AsAsmLabelSymbol() const { return DkAsmLabelSymbol(cast(DK_SYM_ASM_LABEL)); }
DkCVariableSymbol DkSymbol::AsCVariableSymbol() const { return DkCVariableSymbol(cast(DK_SYM_C_VARIABLE)); }
DkConstantSymbol DkSymbol::AsConstantSymbol() const { return DkConstantSymbol(cast(DK_SYM_CONSTANT)); }
DkEnumSymbol DkSymbol::AsEnumSymbol() const { return DkEnumSymbol(cast(DK_SYM_ENUM)); }
DkFunctionSymbol DkSymbol::AsFunctionSymbol() const { return DkFunctionSymbol(cast(DK_SYM_FUNCTION)); }
DkAsmConstantSymbol DkSymbol::AsAsmConstantSymbol() const { return DkAsmConstantSymbol(cast(DK_SYM_ASM_CONSTANT)); }

// Unlike cast, this does not check for handle 0: the handle goes to the debugger as it is.
DkCType DkSymbol::GetType() const { return DkCType(callKernel<DkHandleOfHandleFn>(DkHandle{0}, DK_SYMBOL_TYPE, m_handle)); }

std::string DkSymbol::GetName() const
{
    // The debugger returns a const char* of its own, and takeHostText turns it into a std::string
    // the caller owns. GetName2 and GetName3 differ only in the entry they call.
    return takeHostText(callKernel<DkTextOfHandleFn, const char*>(nullptr, DK_SYMBOL_NAME, m_handle));
}

std::string DkSymbol::GetName2() const
{
    return takeHostText(callKernel<DkTextOfHandleFn, const char*>(nullptr, DK_SYMBOL_NAME2, m_handle));
}

std::string DkSymbol::GetName3() const
{
    return takeHostText(callKernel<DkTextOfHandleFn, const char*>(nullptr, DK_SYMBOL_NAME3, m_handle));
}

// Only a positive result counts as true, so both 0 and negative results read false.
bool DkSymbol::GetAttribute() const { return callKernel<DkIntOfHandleFn>(0, DK_SYMBOL_ATTRIBUTE, m_handle) > 0; }

bool DkSymbol::GetLocation(TargetLocation& out, const DkContext& context) const
{
    // raw starts from a default TargetLocation's raw form, and out is only assigned after a
    // nonzero result, so a failed call leaves the caller's out unchanged.
    DkTargetLocation raw = TargetLocation().raw();
    if (callKernel<DkSymbolLocationFn>(0, DK_SYMBOL_LOCATION, m_handle, context.GetHandle(), &raw) == 0)
        return false;
    out = TargetLocation(raw);
    return true;
}

bool DkSymbol::TryGetLocation(TargetLocation& out) const { return GetLocation(out, DkContext::Memory()); }

namespace {
// This is shared by variable and constant symbols: the debugger fills in the value behind value's
// handle, and the returned status tells whether it did.
DkStatus symbolValue(DkHandle symbol, const DkContext& context, DkValue& value)
{
    return callKernel<DkSymbolValueFn>(DkStatus{DK_STATUS_FAILURE}, DK_SYMBOL_VALUE, symbol, context.GetHandle(),
                                       value.GetHandle());
}

// Copies the handles of an array the debugger handed out and gives the array back.
std::vector<DkHandle> takeHandles(uint32_t count, uint32_t* array)
{
    std::vector<DkHandle> handles;
    // Handles are copied only when both the count and the array are given, and the array is given
    // back only when the count is not 0. With a count of 3, the vector holds three handles before
    // the give-back.
    if (count != 0 && array != nullptr)
        handles.assign(array, array + count);
    if (count != 0)
        giveBackArray(DK_GIVE_BACK_SYMBOLS, array);
    return handles;
}

} // namespace

// A context without a handle passes 0 on: the debugger decides what that context means.
DkFunctionSymbol DkContext::GetFunction() const
{
    return DkFunctionSymbol(callKernel<DkHandleOfHandleFn>(DkHandle{0}, DK_CONTEXT_FUNCTION, GetHandle()));
}

std::vector<DkCVariableSymbol> DkContext::GetVariables(int which) const
{
    std::vector<DkCVariableSymbol> variables;
    uint32_t* array = nullptr;
    // A which of 2 selects the second variables entry; any other value, 0 and 1 included, selects
    // the first.
    const int entry = which == 2 ? DK_CONTEXT_VARIABLES2 : DK_CONTEXT_VARIABLES1;
    // The count is the return value and the array comes back through the out pointer. takeHandles
    // copies and gives back the array before each handle is wrapped as a C variable symbol.
    const uint32_t count = callKernel<DkArrayOfHandleFn>(uint32_t{0}, entry, GetHandle(), &array);
    for (DkHandle handle : takeHandles(count, array))
        variables.emplace_back(handle);
    return variables;
}

DkStatus DkVariableSymbol::GetValueLocation(DkValue& value, const DkContext& context) const
{
    return symbolValue(m_handle, context, value);
}

DkStatus DkVariableSymbol::TryGetValueLocation(DkValue& value) const { return symbolValue(m_handle, DkContext::Memory(), value); }

DkStatus DkConstantSymbol::GetValue(DkValue& value, const DkContext& context) const
{
    return symbolValue(m_handle, context, value);
}

DkStatus DkConstantSymbol::TryGetValue(DkValue& value) const { return symbolValue(m_handle, DkContext::Memory(), value); }

DkAsmVariableRecord DkAsmVariableSymbol::GetRecord() const
{
    // The record is value-initialised before the call, so it still reads as zeros if the debugger
    // fills nothing in; the int32 result is ignored.
    DkAsmVariableRecord record{};
    using Fn = int32_t (*)(DkHandle, DkAsmVariableRecord*);
    callKernel<Fn>(int32_t{0}, DK_SYMBOL_ASM_RECORD, m_handle, &record);
    return record;
}

std::string DkAsmVariableSymbol::GetRecordName() const
{
    DkAsmVariableRecord record = GetRecord();
    // A null name reads as an empty string; any other name is copied into the string.
    return record.name != nullptr ? record.name : "";
}

// Each call makes its own call to the kernel entry through GetRecord, separate from
// GetRecordName's call.
TargetLocation DkAsmVariableSymbol::GetRecordLocation() const { return TargetLocation(GetRecord().location); }

bool DkCVariableSymbol::GetSecondLocation(TargetLocation* out) const
{
    // out may be null, so a caller can just test whether a second location exists. out is written
    // only on success.
    DkTargetLocation raw{};
    if (callKernel<DkHandleLocationFn>(0, DK_SYMBOL_LOCATION2, m_handle, &raw) == 0)
        return false;
    if (out != nullptr)
        *out = TargetLocation(raw);
    return true;
}

bool DkCVariableSymbol::GetFlag() const { return callKernel<DkIntOfHandleFn>(0, DK_SYMBOL_BOOL, m_handle) > 0; }

std::vector<DkHandle> SymbolHandlesOfKind(uint32_t kind)
{
    uint32_t* array = nullptr;
    uint32_t count = callKernel<DkSymbolsOfKindFn>(uint32_t{0}, DK_SYMBOL_ALL, kind, &array);
    return takeHandles(count, array);
}

std::vector<DkHandle> SymbolHandlesNamed(const std::string& name, uint32_t kind)
{
    uint32_t* array = nullptr;
    uint32_t count = callKernel<DkSymbolsNamedFn>(uint32_t{0}, DK_SYMBOL_ALL_NAMED, name.c_str(), kind, &array);
    return takeHandles(count, array);
}

std::vector<DkSymbol> GetSymbolsAt(const TargetLocation& location)
{
    uint32_t* array = nullptr;
    // The location's raw form is passed by address; the debugger reads it during the call.
    uint32_t count = callKernel<DkSymbolsAtFn>(uint32_t{0}, DK_SYMBOL_AT, &location.raw(), &array);
    std::vector<DkSymbol> symbols;
    for (DkHandle handle : takeHandles(count, array))
        symbols.emplace_back(handle);
    return symbols;
}

std::vector<DkSymbol> GetSymbolsNamed(const std::string& name)
{
    std::vector<DkSymbol> list;
    // This uses DkSymbol::kKind (DK_SYM_ANY) as the kind, so symbols of any kind come back, each
    // as a plain DkSymbol.
    GetAllNamed(name, list);
    return list;
}

bool MapLocation(const TargetLocation& location, bool a, bool b, TargetLocation& out)
{
    DkTargetLocation raw{};
    // Both flags are passed inverted: a true a sends 0 and a false a sends 1, and the same goes
    // for b. out is written only on success.
    if (callKernel<DkLocationMapFn>(0, DK_LOCATION_MAP, &location.raw(), int32_t{!a}, int32_t{!b}, &raw) == 0)
        return false;
    out = TargetLocation(raw);
    return true;
}

// Each override hands pass a default answer of the slot's result type and a lambda that calls the
// same slot on DkSymbolResolverOps.
class SymbolResolverAnchor final : public Anchor<DkSymbolResolverOps, HandleKind::SymbolResolver> {
public:
    using Anchor::Anchor;
    DkStatus Resolve1(const TargetLocation& location, uint32_t a, uint32_t b, uint32_t c) override
    {
        return pass(DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) { return r.Resolve1(location, a, b, c); });
    }
    DkStatus Resolve2(const TargetLocation& location, uint32_t a, uint32_t b, uint32_t c) override
    {
        return pass(DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) { return r.Resolve2(location, a, b, c); });
    }
    DkStatus Resolve3(TargetLocation& out) override
    {
        return pass(DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) { return r.Resolve3(out); });
    }
    DkStatus Resolve4(const TargetLocation& location) override
    {
        return pass(DkStatus{DK_STATUS_FAILURE}, [&](DkSymbolResolverOps& r) { return r.Resolve4(location); });
    }
    uint32_t Resolve5() override
    {
        return pass(uint32_t{0}, [&](DkSymbolResolverOps& r) { return r.Resolve5(); });
    }
};

DkSymbolResolver::DkSymbolResolver()
{
    // registrationHandle and debuggerObject pair this registration with the debugger object that
    // unregisterFromDebugger names again.
    callKernel<DkRegisterObjectFn>(uint32_t{0}, DK_RESOLVER_REGISTER, registrationHandle(), debuggerObject());
}

// Withdraw runs in the base destructor, which is after any derived class's destructor and its
// members have already been destroyed.
DkSymbolResolver::~DkSymbolResolver() { Withdraw(); }

void DkSymbolResolver::unregisterFromDebugger()
{
    // Unregistration names only the debugger object, not the registration handle.
    callKernel<DkUnregisterObjectFn>(uint32_t{0}, DK_RESOLVER_UNREGISTER, debuggerObject());
}

} // namespace dk
