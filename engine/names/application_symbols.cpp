/*
 * Builds, for one application, a table of the symbols its generated code would define, and answers
 * clash questions from it. The constructor walks the objects and calls add for each symbol in
 * effect. add appends the symbol to m_symbols and files its index under its text in m_owners, kept
 * in reporting order. find and clashOf read m_owners, and the free functions build a fresh table
 * per call and word the first clash through kKindTexts. Texts are views into the records, valid
 * only while those fields stay unchanged.
 */
#include "engine/names/application_symbols.h"

#include "engine/names/project_walk.h"
#include "engine/records/text_field.h"

#include <unordered_set>

namespace engine {
namespace {

// Reads the object's class data as Data. The caller must pick the type that matches the entry's
// class and must first check that data is not null, as the constructor's switch does.
template <typename Data>
const Data& dataOf(const ObjectRecord& object)
{
    return *static_cast<const Data*>(object.data);
}

struct KindTexts {
    const char* owner;  // "%s" is the owner's object name
    const char* check;
};

// By SymbolKind.
constexpr KindTexts kKindTexts[] = {
    {"Object name %s", "Object name"},
    {"Entry point for Task %s", "Task entry point"},
    {"Stack label for Task %s", "Task stack label"},
    {"Entry point for Thread %s", "Thread entry point"},
    {"Entry point for Exception %s", "Exception entry point"},
    {"Manual placement label for Partition %s", "Partition manual placement label"},
    {"Manual placement label for Queue %s", "Queue manual placement label"},
    {"Buffer label for Pipe %s", "Pipe buffer label"},
    {"Kernel Stack placement label", "Kernel stack label"},
    {"System RAM placement label", "System RAM placement label"},
};

// Indexes kKindTexts by enum value, so its rows must stay in SymbolKind's order, one row per kind.
const KindTexts& textsOf(SymbolKind kind)
{
    return kKindTexts[static_cast<std::size_t>(kind)];
}

}  // namespace

ApplicationSymbols::ApplicationSymbols(ApplicationRecord& application)
{
    // Generation defines the symbols of an enabled object of an enabled class whose parents are defined
    // too; every object's name counts all the same, as its file's section.
    std::unordered_set<const ObjectRecord*> defined;
    VisitApplicationObjects(application, [&](const ObjectPlace& place) {
        const ObjectRecord& object = *place.object;
        add(SymbolKind::ObjectName, &object, textOf(object.name));
        // A child counts only when its parent was recorded earlier in this walk, so this relies on
        // each parent being visited before its children.
        if (!place.entry->enabled || !object.enabled || (place.parent != nullptr && !defined.contains(place.parent)))
            return 0;
        // Recorded before the data check, so an object without class data still lets its children
        // define symbols.
        defined.insert(&object);
        if (object.data == nullptr)
            return 0;
        switch (place.entry->classType) {
        case ClassTask: {
            const auto& task = dataOf<TaskData>(object);
            add(SymbolKind::TaskEntryPoint, &object, textOf(task.entryPoint));
            // Labels count only under manual placement; with manual 0, a label left in the record
            // defines nothing.
            if (task.manual != 0)
                add(SymbolKind::TaskStackLabel, &object, textOf(task.label));
            break;
        }
        case ClassThread:
            add(SymbolKind::ThreadEntryPoint, &object, textOf(dataOf<ThreadData>(object).entryPoint));
            break;
        case ClassException:
            add(SymbolKind::ExceptionEntryPoint, &object, textOf(dataOf<ExceptionData>(object).isrAddress));
            break;
        case ClassPartition:
            if (const auto& partition = dataOf<PartitionData>(object); partition.manual != 0)
                add(SymbolKind::PartitionLabel, &object, textOf(partition.label));
            break;
        case ClassQueue:
            if (const auto& queue = dataOf<QueueData>(object); queue.manual != 0)
                add(SymbolKind::QueueLabel, &object, textOf(queue.label));
            break;
        case ClassPipe:
            if (const auto& pipe = dataOf<PipeData>(object); pipe.manual != 0)
                add(SymbolKind::PipeLabel, &object, textOf(pipe.label));
            break;
        default:
            break;
        }
        return 0;
    });
    // Added after the walk with no owner object, so these come last in application order.
    if (application.kernelStackManual != 0)
        add(SymbolKind::KernelStackLabel, nullptr, textOf(application.kernelStackLabel));
    if (application.systemRamManual != 0)
        add(SymbolKind::SystemRamLabel, nullptr, textOf(application.systemRamLabel));
}

// A field with empty text defines no symbol.
void ApplicationSymbols::add(SymbolKind kind, const ObjectRecord* object, std::string_view text)
{
    if (text.empty())
        return;
    // Indexes are stored rather than pointers, since push_back may move m_symbols' elements.
    const std::size_t index = m_symbols.size();
    m_symbols.push_back({kind, object, text});
    // Reporting order: by kind, then in the application's order (the order of adding within a kind).
    std::vector<std::size_t>& owners = m_owners[text];
    auto at = owners.end();
    while (at != owners.begin() && m_symbols[*(at - 1)].kind > kind)
        --at;
    owners.insert(at, index);
}

// Returns the first owner in reporting order that is not skipped; every symbol of ignore is
// skipped, and so is each application label whose flag is false.
const SymbolOwner* ApplicationSymbols::find(std::string_view text, const ObjectRecord* ignore, bool systemRamLabel,
                                            bool kernelStackLabel) const
{
    const auto found = m_owners.find(text);
    if (found == m_owners.end())
        return nullptr;
    for (const std::size_t index : found->second) {
        const SymbolOwner& owner = m_symbols[index];
        if ((ignore != nullptr && owner.object == ignore) ||
            (owner.kind == SymbolKind::SystemRamLabel && !systemRamLabel) ||
            (owner.kind == SymbolKind::KernelStackLabel && !kernelStackLabel))
            continue;
        return &owner;
    }
    return nullptr;
}

// Compares addresses, so owner must be an element of this table's symbols(); a copy would be
// reported as clashing with itself.
const SymbolOwner* ApplicationSymbols::clashOf(const SymbolOwner& owner) const
{
    const auto found = m_owners.find(owner.text);
    if (found == m_owners.end())
        return nullptr;
    for (const std::size_t index : found->second) {
        if (&m_symbols[index] != &owner)
            return &m_symbols[index];
    }
    return nullptr;
}

// Only the first "%s" is replaced; the two application rows have none.
std::string SymbolOwnerText(const SymbolOwner& owner)
{
    std::string text = textsOf(owner.kind).owner;
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, owner.object != nullptr ? textOf(owner.object->name) : std::string_view());
    return text;
}

std::string SymbolCheckName(SymbolKind kind)
{
    return textsOf(kind).check;
}

// Reports the first symbol, in application order, that has another owner. Example: t1's entry
// point set to "kstack", the manual kernel stack label, gives "section \"t1\": Task entry point
// conflicts with Kernel Stack placement label".
std::string ApplicationSymbolProblem(ApplicationRecord& application)
{
    const ApplicationSymbols symbols(application);
    for (const SymbolOwner& owner : symbols.symbols()) {
        const SymbolOwner* other = symbols.clashOf(owner);
        if (other == nullptr)
            continue;
        const std::string section = owner.object != nullptr ? textString(owner.object->name) : "APPLICATION";
        return "section \"" + section + "\": " + SymbolCheckName(owner.kind) + " conflicts with " +
               SymbolOwnerText(*other);
    }
    return {};
}

// Ignoring the object itself means its own symbols never clash with one another here, but both
// application labels are checked.
std::string ObjectSymbolConflict(ApplicationRecord& application, const ObjectRecord& object)
{
    const ApplicationSymbols symbols(application);
    for (const SymbolOwner& owner : symbols.symbols()) {
        if (owner.object != &object)
            continue;
        if (const SymbolOwner* other = symbols.find(owner.text, &object, true, true))
            return SymbolCheckName(owner.kind) + " conflicts with " + SymbolOwnerText(*other);
    }
    return {};
}

}  // namespace engine
