#pragma once
// The symbols an application's generated code defines, each with the thing that owns it: every object's
// name, and, while the object, its class entry and the objects above it are enabled, a task's, thread's or
// exception's entry point and, only under manual placement, a task's stack label and a partition's, queue's
// or pipe's buffer label; the kernel stack and System RAM labels while they are placed manually. Built once
// for an application, it answers a question about one text in constant time, so a check of every symbol is
// linear in the objects.
//
// The table reads the records' texts in place: it serves while the application's names and labels stay
// as they were when it was built.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/records/records.h"

namespace engine {

// What a symbol is, in the order in which a clash is reported when a text meets several.
enum class SymbolKind {
    ObjectName,
    TaskEntryPoint,
    TaskStackLabel,
    ThreadEntryPoint,
    ExceptionEntryPoint,
    PartitionLabel,
    QueueLabel,
    PipeLabel,
    KernelStackLabel,
    SystemRamLabel,
};

struct SymbolOwner {
    SymbolKind kind = SymbolKind::ObjectName;
    const ObjectRecord* object = nullptr;  // null for the kernel stack and System RAM labels
    std::string_view text;
};

class ApplicationSymbols {
public:
    explicit ApplicationSymbols(ApplicationRecord& application);

    // The first owner of `text` in reporting order, skipping every symbol of `ignore`, and the System RAM and
    // kernel stack labels unless asked; null when none.
    const SymbolOwner* find(std::string_view text, const ObjectRecord* ignore, bool systemRamLabel,
                            bool kernelStackLabel) const;
    // The first other owner of the symbol `owner` defines; null when it is the text's only owner.
    const SymbolOwner* clashOf(const SymbolOwner& owner) const;
    // Every symbol in effect, in the application's order: each object's (name, entry point, label), then the
    // kernel stack and System RAM labels.
    const std::vector<SymbolOwner>& symbols() const { return m_symbols; }

private:
    void add(SymbolKind kind, const ObjectRecord* object, std::string_view text);

    std::vector<SymbolOwner> m_symbols;
    // Per text, the indexes in m_symbols of its owners, in reporting order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> m_owners;
};

// How a clash names the owner it meets: "Object name t1", "Entry point for Task t1", "Kernel Stack placement
// label", ...
std::string SymbolOwnerText(const SymbolOwner& owner);
// How a check names the symbol it judges: "Task entry point", "Pipe buffer label", "Object name", ...
std::string SymbolCheckName(SymbolKind kind);

// The first clash among the application's symbols in effect: "<check> conflicts with <owner>" (such as
// "Exception entry point conflicts with Entry point for Exception ex1"), preceded by where the symbol stands
// ("object \"ex2\": "); "" when every symbol has one owner.
std::string ApplicationSymbolProblem(ApplicationRecord& application);

// The first clash of the object's own symbols in effect (its name, then its entry point and label) with a
// symbol of anything else: "Task entry point conflicts with Object name t2"; "" when none.
std::string ObjectSymbolConflict(ApplicationRecord& application, const ObjectRecord& object);

}  // namespace engine
