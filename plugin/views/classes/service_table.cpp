// The services table of a services-trace window and its trace switches.

#include "plugin/views/classes/service_table.h"

#include "plugin/kernel/bounded_walk.h"
#include "plugin/kernel/trace.h"

#include <algorithm>

namespace views {

// Entry 0 of the services table is never read. With a count of 5 the loop reads entries 1 to 4 and
// adds each whose third value equals classNumber, in table order.
void ServiceTable::AddServicesOfClass(uint32_t classNumber)
{
    // Nothing is cleared on this return or later, so services already added stay.
    if (!kernel::IsTraceAvailable())
        return;
    // The count comes from the data file: the table is read no further than any walk goes (an image holds
    // no more entries anyway).
    const uint32_t count = std::min(kernel::ReadServiceCount(), kernel::kMaxWalkSteps);
    if (count <= 1)
        return;
    kernel::ServiceEntry entry;
    for (uint32_t i = 1; i < count; ++i) {
        kernel::ReadServiceEntry(i, entry);
        if (entry.value3 == classNumber)
            Add(entry.number, entry.name);
    }
}

bool ServiceTable::Add(uint32_t number, const std::string& name)
{
    if (number == kNoService)
        return false;
    // Removing first keeps numbers unique and moves a repeat to the end: with [(3,a),(5,b)],
    // Add(3,c) gives [(5,b),(3,c)].
    Remove(number);
    m_services.push_back({number, name});
    return true;
}

bool ServiceTable::Remove(uint32_t number)
{
    // Removes every match, so a missing number is no error and the result is true either way.
    std::erase_if(m_services, [number](const Service& s) { return s.number == number; });
    return true;
}

const Service* ServiceTable::Find(uint32_t number) const
{
    auto it = std::find_if(m_services.begin(), m_services.end(),
                           [number](const Service& s) { return s.number == number; });
    // The pointer points into m_services and holds only until the next Add, Remove or RemoveAll
    // changes the vector.
    return it == m_services.end() ? nullptr : &*it;
}

const std::string* ServiceTable::GetName(uint32_t number) const
{
    const Service* s = Find(number);
    return s == nullptr ? nullptr : &s->name;
}

namespace {

kernel::Read<bool> traceFlag(uint32_t number)
{
    // Any nonzero word from the target counts as traced; only the value inside the Read is mapped.
    return kernel::ReadServiceTraceFlag(number).map([](uint32_t flag) { return flag != 0; });
}

} // namespace

bool ServiceTable::IsTraced(uint32_t number) const
{
    // The table is checked first, so the target is read only for a number the table holds.
    return Find(number) != nullptr && traceFlag(number).is(true);
}

uint32_t ServiceTable::GetNextNumber(std::size_t& position) const
{
    if (position >= m_services.size())
        return kNoService;
    // Add refuses kNoService, so a stored number never looks like the end, and a loop started at
    // GetHeadPosition stops right after the last service.
    return m_services[position++].number;
}

std::vector<ServiceRow> ReadServiceRows(const ServiceTable& table)
{
    std::vector<ServiceRow> rows;
    for (const Service& s : table.services())
        rows.push_back({s.number, s.name, traceFlag(s.number)});
    return rows;
}

ServiceButtons ServiceButtonStates(const std::vector<ServiceRow>& rows)
{
    ServiceButtons buttons;
    for (const ServiceRow& row : rows) {
        // A row whose flag was not read sets neither button. With one row on and one refused, only
        // Disable All turns on; toggleAll is never changed here.
        buttons.disableAll = buttons.disableAll || row.traced.is(true);
        buttons.enableAll = buttons.enableAll || row.traced.is(false);
    }
    return buttons;
}

uint32_t ApplyServiceTrace(std::vector<ServiceRow>& rows, const std::vector<int>& selected, std::optional<bool> wanted)
{
    // numbers and flags stay index-aligned for the single write; changed keeps the row indexes to
    // read back afterwards.
    std::vector<uint32_t> numbers, flags;
    std::vector<int> changed;
    for (int r : selected) {
        if (r < 0 || r >= static_cast<int>(rows.size()))
            continue;
        ServiceRow& row = rows[static_cast<std::size_t>(r)];
        if (!wanted && row.traced.refused())
            continue; // nothing is toggled from a flag not read
        // With a wanted state, even a row whose flag was not read is written, since is(next) is
        // false for it. When toggling, an off row goes on and an on row goes off.
        const bool next = wanted ? *wanted : !row.traced.is(true);
        // A row already in the wanted state is neither written nor counted.
        if (row.traced.is(next))
            continue;
        numbers.push_back(row.number);
        flags.push_back(next ? 1 : 0);
        changed.push_back(r);
    }
    if (numbers.empty())
        return 0;
    kernel::WriteServiceTraceFlags(static_cast<uint32_t>(numbers.size()), numbers.data(), flags.data());
    for (int r : changed) {
        ServiceRow& row = rows[static_cast<std::size_t>(r)];
        // Only changed rows are read back; the returned count is of rows sent, not of rows the
        // target accepted.
        row.traced = traceFlag(row.number);
    }
    return static_cast<uint32_t>(numbers.size());
}

std::vector<PopupItem> ServicePopup(const std::vector<ServiceRow>& rows, const std::vector<int>& selected)
{
    bool someOff = false, someOn = false;
    for (int r : selected) {
        if (r < 0 || r >= static_cast<int>(rows.size()))
            continue;
        const kernel::Read<bool>& traced = rows[static_cast<std::size_t>(r)].traced;
        someOn = someOn || traced.is(true);
        someOff = someOff || traced.is(false);
    }
    // A flag that was not read counts as neither on nor off, so when every selected row is refused
    // both Enable and Disable are greyed; Toggle sets no greyed value.
    return {{"&Enable", kServiceEnable, !someOff}, {"&Disable", kServiceDisable, !someOn}, {"&Toggle", kServiceToggle}};
}

} // namespace views
