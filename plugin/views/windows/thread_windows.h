/*
 * Declares the Threads window, its gate window, the thread column indices and the fillers it
 * shares with other code. It also declares the dialog ids used to open the level windows.
 * ThreadsWindow keeps the class counts from readContext in m_counts, which gates its columns and
 * buttons. The gate window is a counted detail window configured in its constructor.
 */
#pragma once
// The thread windows: Threads (display command 9) and its Thread Gate Information window; the level
// windows it opens are registered by dialog id (1025 Level Information, 1026 Thread Schedule
// Information).

#include "plugin/views/object_list_window.h"

#include "plugin/kernel/object_classes.h"

namespace views {

// These indices follow the order of ThreadColumns, so a column change must update both.
enum ThreadColumn : int { ThrNumber, ThrName, ThrCurrLevel, ThrBaseLevel, ThrOrder, ThrEntry, ThrArg, ThrEnvArg,
                          ThrUse, ThrRuns, ThrTraceObject, ThrTraceActor };
std::vector<ColumnSpec> ThreadColumns();
void FillThreadRows(ListSheet& sheet, const kernel::ClassCounts& counts);
void FillThreadGateRows(ListSheet& sheet, const kernel::ClassCounts& counts);

// These ids open windows registered elsewhere, which is why the Threads window names no class for
// them.
inline constexpr uint32_t kLevelInfoDialog = 1025;
inline constexpr uint32_t kLevelScheduleDialog = 1026;

class ThreadsWindow : public ObjectListWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1007;
    // These are control ids within the Threads dialog, used to look up and enable its buttons.
    enum Control : int { List = 1001, ScheduleInfo = 1042, GateInfo = 1043, LevelInfo = 1045, ResetStatistics = 1058,
                         LogData = 1182 };
    explicit ThreadsWindow(WindowManager* manager);

protected:
    std::vector<ColumnSpec> columns() const override { return ThreadColumns(); }
    ColumnContext readContext() override;
    void fillRows(ListSheet& sheet) override { FillThreadRows(sheet, m_counts); }
    void endOfRefreshEnables() override;
    void onButton(int id) override;
    int traceObjectColumn() const override { return ThrTraceObject; }
    int traceActorColumn() const override { return ThrTraceActor; }
    bool objectInUse(uint32_t n) override { return kernel::IsThreadInUse(n) != 0; }
    kernel::Word traceWord(uint32_t n) override;
    void setTrace(uint32_t n, bool actor, bool on) override;

private:
    // Word 0 holds the class attributes, which gate the optional columns and the Gate Info and
    // Reset Statistics buttons.
    kernel::ClassCounts m_counts{};
};

// Its columns, counts reader and gate row filler are supplied in its constructor.
class ThreadGateWindow : public CountedDetailWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1027;
    explicit ThreadGateWindow(WindowManager* manager);
};

} // namespace views
