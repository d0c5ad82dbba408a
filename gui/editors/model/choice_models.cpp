// The classes whose fields are choices: Level, Mailbox, Mutex, Semaphore; and Special Service, which has
// no field of its own.
#include "gui/editors/model/object_models.h"

#include "engine/names/kernel_lookup.h"

namespace editors {

namespace {

// 0 when the first radio of a pair is checked, else 1.
int32_t radioChoice(const ViewState& state, int firstId)
{
    // Any state in which the first radio is not checked reads as 1, including one where neither
    // radio of the pair is checked.
    return state.checked(firstId) ? 0 : 1;
}

} // namespace

// A missing Level block leaves the policy radios unfilled, while the name, description and trace
// box are still filled.
void LevelModel::init(ViewState& state)
{
    fillNameAndDescription(state);
    if (auto* data = blockOf<engine::LevelData>(m_object))
        fillRadioPair(state, IdField1067, IdField1068, data->schedulingPolicy);
    fillTrace(state, IdTrace, m_object.traceObject);
}

OkOutcome LevelModel::ok(ViewState& state, DialogHost& host)
{
    // Name and description are stored before the block, each reporting its own change, so
    // finishCommon can tell the three kinds apart.
    const bool name = storeName(state);
    const bool description = storeDescription(state);
    bool other = false;
    if (auto* data = blockOf<engine::LevelData>(m_object)) {
        // The stores are joined with |= rather than ||, so every store runs even after an earlier
        // one has already reported a change.
        other |= storeValue(data->schedulingPolicy, radioChoice(state, IdField1067));
    }
    // A class without System Trace never traces its levels, whatever the (disabled) box shows.
    other |= storeFlag(m_object.traceObject, m_entry.systemTrace != 0 && state.checked(IdTrace));
    return finishCommon(state, host, name, description, other);
}

void MailboxModel::init(ViewState& state)
{
    fillNameAndDescription(state);
    if (auto* data = blockOf<engine::MailboxData>(m_object))
        fillRadioPair(state, IdPriorityOrder, IdFifoOrder, data->waitingOrder);
    fillTrace(state, IdTrace, m_object.traceObject);
}

OkOutcome MailboxModel::ok(ViewState& state, DialogHost& host)
{
    const bool name = storeName(state);
    const bool description = storeDescription(state);
    bool other = false;
    if (auto* data = blockOf<engine::MailboxData>(m_object)) {
        other |= storeValue(data->waitingOrder, radioChoice(state, IdPriorityOrder));
    }
    // The trace box is taken as shown, with no condition on the class entry as in LevelModel::ok.
    other |= storeFlag(m_object.traceObject, state.checked(IdTrace));
    return finishCommon(state, host, name, description, other);
}

void MutexModel::init(ViewState& state)
{
    fillNameAndDescription(state);
    auto* data = blockOf<engine::MutexData>(m_object);
    if (data) {
        const engine::KernelClassAttribute* attribute =
            engine::FindClassAttributeByTag(&m_cpu, "HAS_PriorityInversion");
        // Priority inversion is forced off for an MP object, or when the attribute exists but is
        // unavailable or unselected; for example isMp 0, available 1, selected 0 clears it. With
        // no attribute found, the stored value stands.
        const bool unavailable =
            m_object.isMp != 0 || (attribute && (attribute->available == 0 || attribute->selected == 0));
        if (unavailable) {
            data->priorityInversion = 0;
            state[IdField1081].enabled = false;
        }
        // The box is set only after the forcing above, so a forced-off value shows unchecked and
        // disabled.
        state[IdField1081].check = data->priorityInversion != 0 ? 1 : 0;
        correctPair(data->waitingOrder);
        fillRadioPair(state, IdPriorityOrder, IdFifoOrder, data->waitingOrder);
        // With inheritance on, FIFO cannot be chosen, so the mutex stays in priority order.
        state[IdFifoOrder].enabled = data->priorityInversion == 0;
    }
    fillTrace(state, IdTrace, m_object.traceObject);
}

// Returns false for any other control, or when the object has no Mutex block, so the click is left
// to the caller.
bool MutexModel::clicked(int id, ViewState& state)
{
    auto* data = blockOf<engine::MutexData>(m_object);
    if (id != IdField1081 || !data)
        return false;
    const bool inheritance = state.checked(IdField1081);
    // Checking the box puts the data and the radios back to priority order (0) at once. Unchecking
    // only re-enables FIFO and keeps the current order.
    if (inheritance) {
        data->waitingOrder = 0;
        fillRadioPair(state, IdPriorityOrder, IdFifoOrder, 0);
    }
    state[IdFifoOrder].enabled = !inheritance;
    return true;
}

OkOutcome MutexModel::ok(ViewState& state, DialogHost& host)
{
    const bool name = storeName(state);
    const bool description = storeDescription(state);
    bool other = false;
    if (auto* data = blockOf<engine::MutexData>(m_object)) {
        // Values forced while the dialog was open count as changes of the object: both compare with opening.
        other |= storeFlag(data->priorityInversion, state.checked(IdField1081));
        other |= storeValue(data->waitingOrder, radioChoice(state, IdPriorityOrder));
    }
    other |= storeFlag(m_object.traceObject, state.checked(IdTrace));
    return finishCommon(state, host, name, description, other);
}

void SemaphoreModel::init(ViewState& state)
{
    fillNameAndDescription(state);
    if (auto* data = blockOf<engine::SemaphoreData>(m_object)) {
        fillRadioPair(state, IdField1080, IdField1081, data->signalType);
        correctPair(data->waitingOrder);
        fillRadioPair(state, IdPriorityOrder, IdFifoOrder, data->waitingOrder);
        // This reads the radio state filled just above, so it must come after fillRadioPair of the
        // signal pair.
        state[IdPriorityOrder].enabled = !state.checked(IdField1081);
    }
    fillTrace(state, IdTrace, m_object.traceObject);
}

// Both signal radios are handled. Choosing IdField1081 forces FIFO (1) into the data and the
// radios and disables priority order. Choosing IdField1080 only re-enables priority order and
// keeps the current order.
bool SemaphoreModel::clicked(int id, ViewState& state)
{
    auto* data = blockOf<engine::SemaphoreData>(m_object);
    if ((id != IdField1080 && id != IdField1081) || !data)
        return false;
    const bool multiple = state.checked(IdField1081);
    if (id == IdField1081 && multiple) {
        data->waitingOrder = 1;
        fillRadioPair(state, IdPriorityOrder, IdFifoOrder, 1);
    }
    state[IdPriorityOrder].enabled = !multiple;
    return true;
}

OkOutcome SemaphoreModel::ok(ViewState& state, DialogHost& host)
{
    const bool name = storeName(state);
    const bool description = storeDescription(state);
    bool other = false;
    if (auto* data = blockOf<engine::SemaphoreData>(m_object)) {
        // A result of 0 means IdField1080 is checked; any other state stores 1.
        other |= storeValue(data->signalType, radioChoice(state, IdField1080));
        other |= storeValue(data->waitingOrder, radioChoice(state, IdPriorityOrder));
    }
    other |= storeFlag(m_object.traceObject, state.checked(IdTrace));
    return finishCommon(state, host, name, description, other);
}

void SpecialServiceModel::init(ViewState& state)
{
    fillNameAndDescription(state);
}

// Unlike the other models, this does not go through finishCommon, and nothing besides name and
// description can change.
OkOutcome SpecialServiceModel::ok(ViewState& state, DialogHost& host)
{
    // Both stores run before either check, so they have already run even when the dialog stays
    // open.
    const bool name = storeName(state);
    const bool description = storeDescription(state);
    // A special service is never searched against labels: identifier and uniqueness only.
    if (!checkName(state, host))
        return OkOutcome::stay(IdName, true);
    if (!checkNameUnique())
        return OkOutcome::stay(IdName, false);
    // other is false because a special service has no field of its own to mark.
    markCommon(name, description, false);
    return OkOutcome::closeOk();
}

} // namespace editors
