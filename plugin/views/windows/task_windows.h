/*
 * Declares the Tasks window and its register, stack and semaphore detail windows. TasksWindow
 * overrides the object list hooks for both object and actor tracing. TaskRegisterWindow keeps its
 * own counts for its row filler. The stack and semaphore windows are plain counted detail windows
 * configured in their constructors.
 */
#pragma once
// The task windows: Tasks (display command 2) and its detail windows Task Register Information, Task
// Stacks Information and Task Semaphores.

#include "plugin/views/object_list_window.h"

#include "plugin/kernel/object_classes.h"

namespace views {

class TasksWindow : public ObjectListWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1000;
    // These are control ids within the Tasks dialog. onButton and endOfRefreshEnables look buttons
    // up by them.
    enum Control : int { List = 1000, RegisterInfo = 1018, StackInfo = 1056, Semaphores = 1066, LogData = 1075 };
    explicit TasksWindow(WindowManager* manager);

protected:
    std::vector<ColumnSpec> columns() const override;
    ColumnContext readContext() override;
    void fillRows(ListSheet& sheet) override;
    void endOfRefreshEnables() override;
    void onButton(int id) override;
    int traceObjectColumn() const override;
    int traceActorColumn() const override;
    bool objectInUse(uint32_t n) override;
    kernel::Word traceWord(uint32_t n) override;
    void setTrace(uint32_t n, bool actor, bool on) override;

private:
    // Word 0 holds the class attributes, which gate the Arg Address column and the Semaphores
    // button.
    kernel::ClassCounts m_counts{};
};

// Shows each task's saved registers with a legend for values that are not currently valid or never
// valid.
class TaskRegisterWindow : public RegisterListWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1013;
    // These are control ids of the register dialog's list and its two legend entries, passed to
    // RegisterListWindow.
    static constexpr int kListId = 1018;
    static constexpr int kLegendNotValid = 1071;
    static constexpr int kLegendNeverValid = 1072;
    explicit TaskRegisterWindow(WindowManager* manager);

protected:
    std::vector<ColumnSpec> columns() const override;
    ColumnContext readContext() override;
    void fillRows(ListSheet& sheet) override;

private:
    // Filled by readContext and used only by fillRows.
    kernel::ClassCounts m_counts{};
};

// The stack and semaphore detail windows are given their columns, counts reader and filler in
// their constructors.
class TaskStacksWindow : public CountedDetailWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1032;
    explicit TaskStacksWindow(WindowManager* manager);
};

class TaskSemaphoresWindow : public CountedDetailWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1034;
    explicit TaskSemaphoresWindow(WindowManager* manager);
};

} // namespace views
