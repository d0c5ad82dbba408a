#pragma once
// Notification subscribers: every joined DkNotifySubscriber is in one process-wide list and receives
// each notification code the debugger delivers through callback slot 7.
//
// A subscriber built as a plain T joins the list when its DkNotifySubscriber base is built and leaves
// it when that base is destroyed: use it when no other thread dispatches while it is built or ended
// in place (a dispatch meanwhile would reach a half-built or half-destroyed object). Built as
// DkSubscribed<T> (plugin/sdk/subscribed.h), it joins once whole and leaves before any of it is
// destroyed, whatever thread dispatches meanwhile: use that form otherwise. A plain one held as a
// member of an object built as DkWhole<T> joins once that object is whole. Either form built with new
// ends by delete, on any thread and from inside any callback, without waiting: it leaves the list at
// once and, when its Notify runs meanwhile on another thread, is destroyed once that call has returned,
// on the deleting thread, or on its own Qt thread when it is a QObject (a window: its event loop runs
// the destructor; PluginApiExit runs it while it waits for dispatches). A delete from inside its own
// Notify destroys it as that call returns (plugin/sdk/ending_thread.h). Held by std::make_shared, it
// is ended in place when the last holder lets go, inside its own Notify too; while other threads
// dispatch, hold a DkSubscribed<T> that way (std::make_shared<DkSubscribed<T>>).
// A Notify that throws is reported and the code goes on to the later subscribers.

#include "plugin/sdk/call_gate.h"
#include "plugin/sdk/sdk_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace dk {

class DkNotifySubscriber : public SdkObject {
public:
    DkNotifySubscriber();          // joins the list (Subscribe); DkSubscribed<T> joins it once whole
    virtual ~DkNotifySubscriber(); // leaves it (Unsubscribe)
    DkNotifySubscriber(const DkNotifySubscriber&) = delete;
    DkNotifySubscriber& operator=(const DkNotifySubscriber&) = delete;
    virtual void Notify(uint32_t code) = 0;

    // delete: leaves the list without waiting; destroyed now, or once its Notify in progress on
    // another thread has returned, on a thread that may end it (above).
    using SdkObject::operator delete; // a constructor threw
    // Ends every SDK part of the object; a class with a second SDK base names one (plugin/sdk/sdk_object.h).
    DK_SDK_DESTROYING_DELETE(DkNotifySubscriber)

protected:
    friend struct WholeParts;
    // A subclass that manages its own membership joins at the end of its most derived constructor
    // (Subscribe) and leaves first in its most derived destructor (Unsubscribe), as DkSubscribed does.
    struct Deferred {};
    explicit DkNotifySubscriber(Deferred) {}
    void Subscribe();

    // Leaves the list: empties its entry (the entry goes when no dispatch runs) and closes its gate
    // (CallGate::close) for a call of its Notify running on another thread.
    void Unsubscribe();

private:
    friend void DispatchNotification(uint32_t code);
    bool leaveList();                   // empties the entry; true when it was in the list
    bool m_subscribed = false; // under the list's lock
    WholeTie m_whole;          // the whole object it was built inside, if any
    // The dispatches inside this subscriber's Notify.
    std::shared_ptr<CallGate> m_calls = std::make_shared<CallGate>();
    // What its delete, or the delete of an object holding it, ends.
    static ObjectPart partOf(DkNotifySubscriber* subscriber);
    ObjectPart m_part = partOf(this);
};

// Delivers a code to every subscriber in list order; codes above 21 are ignored. Subscribers added
// during the walk receive the code too; one destroyed during the walk is skipped. No lock is held
// while a subscriber's Notify runs, so it may subscribe, unsubscribe or dispatch itself.
void DispatchNotification(uint32_t code);

// Returns once no dispatch runs on another thread (a dispatch on the calling thread is not waited for).
void WaitForDispatches();

// Number of list entries, empty ones included (tests).
std::size_t notifySubscriberEntries();

} // namespace dk
