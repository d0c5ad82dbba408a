#include "plugin/kernel/object_texts.h"

#include "plugin/kernel/memory_image.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/text_utils.h"

#include <boost/format.hpp>

#include <optional>
#include <vector>

namespace kernel {
namespace {

// Class words of the name texts and the record word that carries each class's attributes.
struct ClassText {
    ObjectKind kind;
    const char* word;      // "<Sema #3>"
    const char* className; // ClassNameText
};

constexpr ClassText kClassTexts[] = {
    {ObjectKind::Task, "Task", "Task"},           {ObjectKind::Semaphore, "Sema", "Semaphore"},
    {ObjectKind::Mailbox, "Mbox", "Mailbox"},     {ObjectKind::Partition, "Part", "Partition"},
    {ObjectKind::Queue, "Queue", "Queue"},        {ObjectKind::Mutex, "Mutex", "Mutex"},
    {ObjectKind::Pipe, "Pipe", "Pipe"},           {ObjectKind::Thread, "Thread", "Thread"},
    {ObjectKind::EventSource, "EvntSrc", "Evntsrc"}, {ObjectKind::Counter, "Counter", "Counter"},
    {ObjectKind::Alarm, "Alarm", "Alarm"},        {ObjectKind::Exception, "Excptn", "Exception"},
    {ObjectKind::Level, "Level", "Level"},
};

const ClassText& textOf(ObjectKind kind) { return kClassTexts[static_cast<int>(kind)]; }

const ClassText* textOfClass(int cls)
{
    for (const ClassText& t : kClassTexts)
        if (ClassOf(t.kind) == cls && cls >= 0)
            return &t;
    return nullptr;
}

// The attribute word of an object: the first word of its record (task field 3, the others field 1).
Word attributeWord(ObjectKind kind, uint32_t n) { return ReadKindField(kind, n, kind == ObjectKind::Task ? 3 : 1); }

// What a composite text shows for a word of an object not read: bracketed, with what identifies it.
std::string notReadPart(const std::string& what) { return "<" + what + ": " + kNotReadText + ">"; }

std::string AddressText(uint32_t address) { return HexText(address, 8, true, true); }

std::string nameOf(ObjectKind kind, uint32_t n)
{
    return FormatObjectName(ClassOf(kind), n, attributeWord(kind, n), textOf(kind).word);
}

// A name may hold any bytes (a dynamic one is the caller's text): each control character is shown as its
// escape ("\t", "\n", "\r", else "\x" and two hex digits), each character that shows nothing or moves the
// text around it (a bidirectional override, a zero-width space) as "\u" and four hex digits, and a
// backslash as "\\", so every name reads as the target holds it and no two names read alike.
std::string printable(std::string text)
{
    if (text.size() > kShownNameLength)
        text.resize(kShownNameLength);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        uint32_t codePoint = 0;
        if (const std::size_t length = InvisibleCharacterLength(text, i, codePoint)) {
            shown += (boost::format("\\u%04X") % codePoint).str();
            i += length - 1;
            continue;
        }
        if (c == '\\') {
            shown += "\\\\";
            continue;
        }
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        static const char digits[] = "0123456789ABCDEF";
        shown += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r"
                                                   : std::string{'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    }
    return shown;
}

// " <25 ticks:SysClk>" for a task with a timeout alarm that has ticks left, else "".
std::string timeoutSuffix(uint32_t task)
{
    TaskAlarmInfo info;
    if (!ReadTaskAlarmInfo(task, info) || info[3].is(0))
        return "";
    if (info[3].refused())
        return " " + notReadPart("ticks");
    return (boost::format(" <%s ticks:%s>") % UnsignedLongText(info[3].valueOr(0)) % FormatCounterName(info[5])).str();
}

void appendPart(std::string& text, const std::string& part) { text += SeparatorIfNotEmpty(text) + part; }

// Waiters of an object: task names, each with its timeout and a tag.
std::string waitersText(ObjectKind kind, uint32_t n, const std::string& tag, uint32_t* count, bool* listNotRead = nullptr)
{
    // One more than is listed, so a longer list is seen to be cut.
    std::vector<WaiterRecord> waiters(kListedWaiters + 1);
    bool notRead = false;
    const uint32_t read = ReadWaitingTasks(n, ClassOf(kind), waiters.data(), kListedWaiters + 1, &notRead);
    const uint32_t found = std::min(read, kListedWaiters);
    std::string text;
    for (uint32_t i = 0; i < found; ++i) {
        text += SeparatorIf(static_cast<int>(i)) + FormatTaskName(waiters[i][0]) + tag;
        if (waiters[i][1].refused()) {
            text += " " + notReadPart("ticks");
        } else if (!waiters[i][1].is(0)) {
            TaskAlarmInfo info;
            ReadTaskAlarmInfo(waiters[i][0].valueOr(0), info);
            text += (boost::format(" <%s ticks:%s>") % UnsignedLongText(waiters[i][1].valueOr(0)) % FormatCounterName(info[5])).str();
        }
    }
    if (read > found)
        text += MoreText(ReadWaitingTasks(n, ClassOf(kind), nullptr, kMaxWalk) - found);
    // Waiters not known are not "no waiters": the list says where it could not be read.
    if (listNotRead)
        *listNotRead = notRead;
    if (notRead)
        text += SeparatorIfNotEmpty(text) +
                notReadPart((boost::format("%s #%d waiters") % textOf(kind).word % static_cast<int32_t>(n)).str()) + tag;
    if (count)
        *count = found;
    return text;
}

// Own waiters, then (attribute bit 0x4) those of the event semaphores with their tags.
std::string eventObjectWaitersText(ObjectKind kind, uint32_t n, const Word& attributes,
                                   std::initializer_list<std::pair<Word, const char*>> semaphores, uint32_t* count)
{
    uint32_t total = 0;
    std::string text = waitersText(kind, n, "", &total);
    if (attributes.refused())
        text += SeparatorIfNotEmpty(text) + notReadPart("event semaphores");
    if (attributes.valueOr(0) & 0x4) {
        for (const auto& [semaphore, tag] : semaphores) {
            if (semaphore.refused()) {
                text += SeparatorIfNotEmpty(text) + notReadPart("Sema") + tag;
                continue;
            }
            if (semaphore.is(0))
                continue;
            uint32_t listed = 0;
            const std::string part = SemaphoreWaitersText(semaphore.valueOr(0), tag, &listed);
            if (!part.empty())
                text += SeparatorIfNotEmpty(text) + part;
            total += listed;
        }
    }
    if (count)
        *count = total;
    return text;
}

// Items 1..count (at most 16, then "...") joined by blanks. An item may be empty (a null buffer); it
// still takes its place after a blank, as the list is built item by item.
template <typename ItemText>
std::string listText(uint32_t count, ItemText item)
{
    std::string text;
    for (uint32_t k = 1; k <= count && k <= kListedItems; ++k) {
        const std::string one = item(k);
        text += SeparatorIfNotEmpty(text) + one;
    }
    if (count >= kListedItems)
        text += "...";
    return text;
}

} // namespace

// Mailboxes, partitions, queues (not empty, not full), mutexes, alarms (expired, aborted): the order in
// which the task status lists the owners of a semaphore. Each class is scanned once per refresh.
void TaskStatusContext::gatherOwners()
{
    m_ownersGathered = true;
    struct Source {
        ObjectKind kind;
        uint32_t configBit;
        int semaphoreKind;
        const char* tag;
    };
    static constexpr Source sources[] = {
        {ObjectKind::Mailbox, 0x4, 1, "<MNE>"}, {ObjectKind::Partition, 0x8, 1, "<PNE>"},
        {ObjectKind::Queue, 0x10, 1, "<QNE>"},  {ObjectKind::Queue, 0x10, 2, "<QNF>"},
        {ObjectKind::Mutex, 0x20, 1, "<UNB>"},  {ObjectKind::Alarm, 0x100, 1, "<AE>"},
        {ObjectKind::Alarm, 0x100, 2, "<AA>"},
    };
    if (!HasSystemProperties())
        return;
    for (const Source& s : sources) {
        if (!(GetSystemPropertiesWords()[0] & s.configBit))
            continue;
        if (!LoadClassRecord(ClassOf(s.kind))) {
            m_ownersCut = true; // a configured class not read: its owners are not known
            continue;
        }
        ClassCounts counts;
        FillClassCounts(counts, ClassOf(s.kind));
        if (!(counts[0] & 0x4))
            continue;
        const uint32_t total = counts[1] + counts[2];
        if (counts[kCountsNotRead] != 0)
            m_ownersCut = true;
        for (uint32_t n = 1; n <= total; ++n) {
            const Word semaphore = GetObjectEventSemaphore(s.semaphoreKind, ClassOf(s.kind), n);
            if (semaphore.refused())
                m_ownersCut = true; // an owner whose semaphore is not read: the owners are not all known
            else if (!semaphore.is(0))
                m_owners[semaphore.valueOr(0)].push_back({s.kind, n, s.tag});
        }
    }
}

const std::vector<TaskStatusContext::Owner>& TaskStatusContext::ownersOf(uint32_t semaphore)
{
    static const std::vector<Owner> none;
    if (!m_ownersGathered)
        gatherOwners();
    const auto found = m_owners.find(semaphore);
    return found == m_owners.end() ? none : found->second;
}

Word TaskStatusContext::currentTask()
{
    if (!m_currentRead) {
        m_current = GetCurrentTask();
        m_currentRead = true;
    }
    return m_current;
}

namespace {
} // namespace

std::string SchedulingMethodText(uint32_t a) { return (a & 0x10) ? "Round Robin" : (a & 0x20) ? "FIFO" : "Priority"; }

std::string PipeActionText(int32_t action)
{
    if (action == 1 || action == 2)
        return "ScheduleThread";
    if (action == 3 || action == 4)
        return "DecrThreadGate";
    return "<no action>";
}

std::string WaitOrderText(uint32_t a) { return (a & 0x2) ? "FIFO" : "Priority"; }
std::string MultipleSingleText(uint32_t a) { return (a & 0x10) ? "Multiple" : "Single"; }
std::string YesNoText(uint32_t a) { return (a & 0x10) ? "Yes" : "No"; }

std::string ThreadGateActionText(uint32_t action, uint32_t thread)
{
    switch (action) {
    case 0: return "<no action>";
    case 1: return "ScheduleThread " + FormatThreadName(thread);
    case 2: return "DecrThreadGate " + FormatThreadName(thread);
    default: return "Unknown";
    }
}

std::string AlarmStateText(uint32_t state)
{
    switch (state) {
    case 0: return "Inactive";
    case 1: return "Active";
    case 2: return "Done";
    case 4: return "Expired";
    case 8: return "Killed";
    case 10: return "Aborted";
    case 20: return "Cancelled";
    default: return (boost::format("Unknown alarm state #%d") % static_cast<int32_t>(state)).str();
    }
}

std::string AlarmTicksText(const AlarmRecord& record)
{
    if (record[8].refused())
        return kNotReadText;
    return record[8].is(1) ? record[1].orShow(UnsignedLongText) : "";
}
std::string MutexOwnerText(const MutexRecord& record) { return record[1].is(0) ? "" : FormatTaskName(record[1]); }

std::string ClassNameText(int cls)
{
    if (const ClassText* t = textOfClass(cls))
        return t->className;
    return (boost::format("Unknown class #%d") % cls).str();
}

namespace {

// An object the target may hold but its class's list does not reach: named by its number, with why the
// list stops before it (none when the list is not cut before it).
std::optional<std::string> pastCutText(int cls, uint32_t n)
{
    const ObjectClassRecord* r = LoadClassRecord(cls);
    if (!r || n == 0 || n > r->totalCount)
        return std::nullopt;
    ClassCounts counts{};
    if (!FillKnownClassCounts(counts, cls))
        return std::nullopt;
    const uint32_t listed = counts[1] + counts[2];
    std::string reason;
    switch (counts[kCountsStop]) {
    case StopClaim:
        reason = "the class claims " + std::to_string(r->totalCount) + " objects, more than the target holds";
        break;
    case StopStride:
        reason = "the class record gives a stride of 0 or less";
        break;
    case StopRecord:
        reason = "the class record fails its checks";
        break;
    case StopCheck:
        if (n <= listed)
            return std::nullopt;
        reason = n == listed + 1 ? std::string("it fails its checks")
                                 : "the list stops at #" + std::to_string(listed + 1) + ", which fails its checks";
        break;
    case StopRefused:
        if (n <= listed)
            return std::nullopt;
        reason = "the target refused the reads";
        break;
    default:
        return std::nullopt;
    }
    return (boost::format("<%s #%d: not read, %s>") % ClassNameText(cls) % static_cast<int32_t>(n) % reason).str();
}

// A configured class whose record the target did not give: its objects are not read.
bool classNotRead(int cls)
{
    const ClassText* t = textOfClass(cls);
    return t && IsKindConfigured(t->kind) && !LoadClassRecord(cls);
}

// A class whose record is read but gives no objects (a claim, a record or a stride no kernel gives).
bool recordGivesNoObjects(int cls)
{
    ClassCounts counts{};
    if (!FillKnownClassCounts(counts, cls))
        return false;
    const uint32_t stop = counts[kCountsStop];
    return stop == StopClaim || stop == StopRecord || stop == StopStride;
}

std::string invalidHandleText(int cls, uint32_t n)
{
    const ClassText* t = textOfClass(cls);
    auto notRead = [t, n] { return notReadPart((boost::format("%s #%d") % t->word % static_cast<int32_t>(n)).str()); };
    if (t && classNotRead(cls))
        return notRead();
    if (std::optional<std::string> past = pastCutText(cls, n))
        return *past;
    // No handle of a class not read is known to be invalid; the object-less one names no object.
    if (t && recordGivesNoObjects(cls))
        return n == 0 ? notReadPart(t->word) : notRead();
    return (boost::format("<Invalid %s handle #%d>") % ClassNameText(cls) % static_cast<int32_t>(n)).str();
}

} // namespace

std::string FormatObjectName(int cls, uint32_t n, const Word& attributes, const std::string& classWord)
{
    std::string text;
    const std::string number = (boost::format("%s #%d") % classWord % static_cast<int32_t>(n)).str();
    if (LoadClassRecord(cls)) {
        if (!IsObjectHeld(cls, n))
            return invalidHandleText(cls, n);
    } else if (classNotRead(cls)) {
        return notReadPart(number);
    }
    if (GetClassNameLength(cls) != 0) {
        const std::optional<std::string> name = GetObjectName(n, cls);
        // A name not read keeps the object's identity: its class and number, bracketed.
        text = name && *name == kNameNotRead ? notReadPart(number) : printable(name.value_or(""));
    }
    if (text.empty())
        text = "<" + number + ">";
    if (attributes.valueOr(0) & 0x400) // an attribute word not read marks nothing
        text += "*";
    return text;
}

std::string FormatTaskName(uint32_t n) { return n == 0 ? "<Null Task>" : nameOf(ObjectKind::Task, n); }
std::string FormatTaskName(uint32_t n, const Word& attributes)
{
    return n == 0 ? "<Null Task>" : FormatObjectName(ClassOf(ObjectKind::Task), n, attributes, textOf(ObjectKind::Task).word);
}
std::string FormatSemaName(uint32_t n) { return n == 0 ? "<Null Sema>" : nameOf(ObjectKind::Semaphore, n); }
std::string FormatMboxName(uint32_t n) { return nameOf(ObjectKind::Mailbox, n); }
std::string FormatPartName(uint32_t n) { return nameOf(ObjectKind::Partition, n); }
std::string FormatQueueName(uint32_t n) { return nameOf(ObjectKind::Queue, n); }
std::string FormatMutexName(uint32_t n) { return nameOf(ObjectKind::Mutex, n); }
std::string FormatPipeName(uint32_t n) { return nameOf(ObjectKind::Pipe, n); }
std::string FormatThreadName(uint32_t n) { return (n == 0 || n == 0xFFFFFFFFu) ? "<Kernel>" : nameOf(ObjectKind::Thread, n); }
std::string FormatExceptionName(uint32_t n) { return (n == 0 || n == 0xFFFFFFFFu) ? "<Kernel>" : nameOf(ObjectKind::Exception, n); }
std::string FormatLevelName(uint32_t n) { return nameOf(ObjectKind::Level, n); }
std::string FormatEventSourceName(uint32_t n) { return nameOf(ObjectKind::EventSource, n); }
std::string FormatCounterName(uint32_t n) { return nameOf(ObjectKind::Counter, n); }
std::string FormatAlarmName(uint32_t n) { return nameOf(ObjectKind::Alarm, n); }

// The name of an object a word read from the target gives the number of: bracketed "could not be read",
// with the class, when the word is not read.
#define KERNEL_WORD_NAME(F, C)                                                                                 \
    std::string F(const Word& n) { return n.refused() ? notReadPart(textOf(ObjectKind::C).word) : F(n.valueOr(0)); }
KERNEL_WORD_NAME(FormatTaskName, Task)
KERNEL_WORD_NAME(FormatSemaName, Semaphore)
KERNEL_WORD_NAME(FormatMboxName, Mailbox)
KERNEL_WORD_NAME(FormatPartName, Partition)
KERNEL_WORD_NAME(FormatQueueName, Queue)
KERNEL_WORD_NAME(FormatMutexName, Mutex)
KERNEL_WORD_NAME(FormatPipeName, Pipe)
KERNEL_WORD_NAME(FormatThreadName, Thread)
KERNEL_WORD_NAME(FormatExceptionName, Exception)
KERNEL_WORD_NAME(FormatLevelName, Level)
KERNEL_WORD_NAME(FormatEventSourceName, EventSource)
KERNEL_WORD_NAME(FormatCounterName, Counter)
KERNEL_WORD_NAME(FormatAlarmName, Alarm)
#undef KERNEL_WORD_NAME

std::string FormatHandleText(int cls, uint32_t n)
{
    // Valid is what the target holds, not the part of the class one refresh lists.
    if (n >= 1 && IsObjectHeld(cls, n)) {
        if (const ClassText* t = textOfClass(cls))
            return t->kind == ObjectKind::Task ? FormatTaskName(n)
                   : t->kind == ObjectKind::Semaphore ? FormatSemaName(n)
                   : t->kind == ObjectKind::Thread ? FormatThreadName(n)
                   : t->kind == ObjectKind::Exception ? FormatExceptionName(n)
                                                       : nameOf(t->kind, n);
        return (boost::format("<Unknown class #%d, object #%d>") % cls % static_cast<int32_t>(n)).str();
    }
    return invalidHandleText(cls, n);
}

std::string FormatTaskStatus(uint32_t task, const TaskRecord& record, const ClassCounts& taskCounts)
{
    TaskStatusContext context;
    return FormatTaskStatus(task, record, taskCounts, context);
}

std::string FormatTaskStatus(uint32_t task, const TaskRecord& record, const ClassCounts& taskCounts,
                             TaskStatusContext& context)
{
    if (record[1].refused())
        return kNotReadText;
    const uint32_t status = record[1].valueOr(0);
    std::string text;
    if (status == 0) {
        const Word current = context.currentTask();
        appendPart(text, current.refused() ? kCurrentNotReadText : current.is(task) ? "(Current)" : "(Ready)");
    }
    if (status & 0x1)
        appendPart(text, "Suspended");
    if (status & 0x2)
        appendPart(text, "Aborted");
    if (status & 0x4)
        appendPart(text, "Acknowledge" + timeoutSuffix(task));
    if (status & 0x8)
        appendPart(text, "Sleep" + timeoutSuffix(task));
    if (status & 0x20) {
        std::string part = "Semaphore";
        std::vector<Word> semaphores(kListedWaiters + 1);
        bool notRead = false;
        const uint32_t read = ReadTaskMultipleWaitList(task, semaphores.data(), kListedWaiters + 1, &notRead);
        const uint32_t found = std::min(read, kListedWaiters);
        if (notRead) // where the list ends is not known: no semaphore is named
            part += " " + notReadPart("semaphores waited on");
        for (uint32_t i = 0; i < found; ++i) {
            part += " " + FormatSemaName(semaphores[i]);
            if (semaphores[i].refused())
                continue;
            // A healthy kernel gives a semaphore one or two owners; stale memory may give it thousands.
            const std::vector<TaskStatusContext::Owner>& owners = context.ownersOf(semaphores[i].valueOr(0));
            const std::size_t listed = std::min<std::size_t>(owners.size(), kListedWaiters);
            for (std::size_t k = 0; k < listed; ++k)
                part += std::string(":") + owners[k].tag + nameOf(owners[k].kind, owners[k].object);
            if (owners.size() > listed)
                part += ":... " + std::to_string(owners.size() - listed) + " more";
            if (context.ownersCut())
                part += ":... owners not all read";
        }
        if (read > found)
            part += MoreText(ReadTaskMultipleWaitList(task, nullptr, kMaxWalk) - found);
        appendPart(text, part + timeoutSuffix(task));
    }
    if (status & 0x40) {
        const Word alarm = ReadTaskWaitObject(task);
        AlarmRecord a;
        ReadAlarmRecord(alarm.valueOr(0), a);
        const Word ticks = alarm.refused() ? alarm : a[1];
        appendPart(text, "Alarm " + FormatAlarmName(alarm) +
                             (ticks.refused() ? " " + notReadPart("ticks")
                                              : (boost::format(" <%s ticks>") % UnsignedLongText(ticks.valueOr(0))).str()) +
                             timeoutSuffix(task));
    }
    if (status & 0x80)
        appendPart(text, "Message " + FormatMboxName(ReadTaskWaitObject(task)) + timeoutSuffix(task));
    if (status & 0x100)
        appendPart(text, "Partition " + FormatPartName(ReadTaskWaitObject(task)) + timeoutSuffix(task));
    if (status & 0x200) {
        const Word queue = ReadTaskWaitObject(task);
        const Word count = queue.refused() ? queue : ReadQueueCount(queue.valueOr(0));
        appendPart(text, "Queue " + FormatQueueName(queue) +
                             (count.refused() ? notReadPart("Empty or Full") : count.is(0) ? "<Empty>" : "<Full>") +
                             timeoutSuffix(task));
    }
    if (status & 0x400)
        appendPart(text, "Mutex " + FormatMutexName(ReadTaskWaitObject(task)) + timeoutSuffix(task));
    if (status & 0x800)
        appendPart(text, "Inactive");
    if (taskCounts[0] & 0x40) {
        const Word count = ReadTaskSliceCount(task), limit = ReadTaskSliceLimit(task);
        auto shown = [](const Word& w) { return w.orShow([](uint32_t v) { return DecimalText(static_cast<int32_t>(v)); }); };
        if (!count.is(0) || !limit.is(0))
            appendPart(text, (boost::format("<%s/%s slices>") % shown(count) % shown(limit)).str());
    }
    return text;
}

std::string SemaphoreWaitersText(uint32_t semaphore, const std::string& tag, uint32_t* count, bool* notRead)
{
    return waitersText(ObjectKind::Semaphore, semaphore, tag, count, notRead);
}

std::string MailboxWaitersText(uint32_t mailbox, const MailboxRecord& record, uint32_t* count)
{
    return eventObjectWaitersText(ObjectKind::Mailbox, mailbox, record[0], {{GetMailboxNotEmptySemaphore(mailbox), "<MNE>"}},
                                  count);
}

std::string MutexWaitersText(uint32_t mutex, const MutexRecord& record, uint32_t* count)
{
    return eventObjectWaitersText(ObjectKind::Mutex, mutex, record[0], {{GetMutexNotBusySemaphore(mutex), "<MNB>"}}, count);
}

std::string PartitionWaitersText(uint32_t partition, const PartitionRecord& record, uint32_t* count)
{
    return eventObjectWaitersText(ObjectKind::Partition, partition, record[0],
                                  {{GetPartitionNotEmptySemaphore(partition), "<PNE>"}}, count);
}

std::string QueueWaitersText(uint32_t queue, const QueueRecord& record, uint32_t* count)
{
    return eventObjectWaitersText(ObjectKind::Queue, queue, record[0],
                                  {{GetQueueNotFullSemaphore(queue), "<QNF>"}, {GetQueueNotEmptySemaphore(queue), "<QNE>"}},
                                  count);
}

std::string AlarmWaitersText(uint32_t alarm)
{
    std::vector<Word> tasks(kListedWaiters + 1);
    const uint32_t read = ReadAlarmWaiters(alarm, tasks.data(), kListedWaiters + 1);
    const uint32_t found = std::min(read, kListedWaiters);
    std::string text;
    for (uint32_t i = 0; i < found; ++i)
        text += SeparatorIf(static_cast<int>(i)) + FormatTaskName(tasks[i]);
    if (read > found)
        text += MoreText(ReadAlarmWaiters(alarm, nullptr, kMaxWalk) - found);
    return text;
}

std::string FormatFullBuffersText(uint32_t pipe)
{
    const Word full = ReadPipeFullCount(pipe);
    if (full.refused())
        return kNotReadText;
    if (full.is(0))
        return "<no full buffers>";
    return listText(full.valueOr(0), [pipe](uint32_t k) {
        Word size;
        const Word address = ReadPipeFullBuffer(pipe, k, &size);
        if (address.is(0))
            return std::string();
        return address.orShow(AddressText, notReadPart("buffer")) + "/" +
               size.orShow([](uint32_t v) { return DecimalText(static_cast<int32_t>(v)); }, notReadPart("size"));
    });
}

std::string FormatFreeBuffersText(uint32_t pipe)
{
    const Word free = ReadPipeFreeCount(pipe);
    if (free.refused())
        return kNotReadText;
    if (free.is(0))
        return "<no free buffers>";
    return listText(free.valueOr(0), [pipe](uint32_t k) {
        const Word address = ReadPipeFreeBuffer(pipe, k);
        return address.is(0) ? std::string() : address.orShow(AddressText, notReadPart("buffer"));
    });
}

std::string PartitionFreeBlocksText(uint32_t partition)
{
    Word blocks[kListedItems];
    const RefreshWalks walks;
    const uint32_t found = ReadPartitionFreeBlocks(partition, blocks, kListedItems);
    std::string text;
    for (uint32_t k = 0; k < found; ++k)
        text += SeparatorIfNotEmpty(text) + blocks[k].orShow(AddressText);
    if (found == kListedItems)
        text += "...";
    if (walks.refused())
        text += SeparatorIfNotEmpty(text) + notReadPart("free blocks");
    return text;
}

std::string QueueEntriesText(uint32_t queue)
{
    const Word count = ReadQueueCount(queue);
    if (count.refused())
        return kNotReadText;
    return listText(count.valueOr(0), [queue](uint32_t k) { return ReadQueueEntryAddress(queue, k).orShow(AddressText, notReadPart("entry")); });
}

std::string QueueSemaphoresText(uint32_t queue)
{
    std::string text;
    const Word notFull = GetQueueNotFullSemaphore(queue), notEmpty = GetQueueNotEmptySemaphore(queue);
    if (!notFull.is(0))
        text = FormatSemaName(notFull) + "<QNF>";
    if (!notEmpty.is(0))
        text += SeparatorIfNotEmpty(text) + FormatSemaName(notEmpty) + "<QNE>";
    return text;
}

std::string RegisterValueText(uint32_t value, int digits, int secondRegister, bool placeholderWanted, int placeholderKind)
{
    if (digits > 0 && digits < 8)
        value &= (1u << (4 * digits)) - 1;
    if (secondRegister != 0)
        return "";
    if (!placeholderWanted || placeholderKind == 0)
        return HexText(value, digits, true, true);
    return RepeatText(placeholderKind == 1 ? "-" : "*", digits + 2);
}

std::string TaskRegisterText(uint32_t task, int digits, int reg, int secondRegister, bool placeholderWanted,
                             int placeholderKind)
{
    const Word value = ReadTaskRegister(task, reg, nullptr);
    if (value.refused())
        return kNotReadText;
    return RegisterValueText(value.valueOr(0) & (reg == 0 ? ~1u : ~0u), digits, secondRegister, placeholderWanted, placeholderKind);
}

std::string FrameRegisterText(uint32_t context, int digits, int reg, int secondRegister, bool placeholderWanted,
                              int placeholderKind)
{
    const Word value = ReadFrameRegister(context, 0, reg, nullptr);
    if (value.refused())
        return kNotReadText;
    return RegisterValueText(value.valueOr(0) & (reg == 0 ? ~1u : ~0u), digits, secondRegister, placeholderWanted, placeholderKind);
}

std::string DescribeDataFileError(int code)
{
    static const char* const texts[] = {
        "Success",
        "ERROR %d - Z5DATA file not found",
        "ERROR %d - Processor defined in Z5DATA is incompatible with Z5",
        "ERROR %d - Z5 version in Z5DATA is incompatible",
        "ERROR %d - OMBA version in Z5DATA does not match version from system properties",
        "ERROR %d - Insufficient memory for Z5 files",
        "ERROR %d - Anchor address is not correctly aligned",
        "ERROR %d - Anchor address is not valid in target memory",
        "ERROR %d - Content of anchor address is NULL",
        "ERROR %d - Anchor is not correctly aligned",
        "ERROR %d - Anchor is not a valid address in target memory",
        "ERROR %d - pointer to system properties is NULL",
        "ERROR %d - pointer to system properties is misaligned",
        "ERROR %d - pointer to system properties is not a valid address in target memory",
        "ERROR %d - pointers to kernel workspace and system RAM base do not match",
        "ERROR %d - KWS and SysProp namelen mismatch",
        "ERROR %d - KWS and SysProp clkrate mismatch",
    };
    if (code == 0)
        return texts[0];
    if (code > 0 && code <= 16)
        return (boost::format(texts[code]) % code).str();
    return (boost::format("ERROR - Unknown error number %d") % code).str();
}

std::string DescribeWorkspaceLoadError(int code)
{
    // After a data file the reader refused (not S-records, a bad line, too large), slot 1 is empty and
    // the reader says why, naming the file and line; after a later check (a processor or a version that
    // does not match) it holds the image and the code's own text applies. A file that is there but is no
    // regular file (a folder, a device, a FIFO) is refused by the reader with its reason; only a missing
    // one is "not found" (1).
    if (code >= ImageNotSRecord && code <= ImageNoMemory && !HasMemoryImage(kKernelDataSlot) &&
        !GetImageLoadMessage().empty())
        return GetImageLoadMessage();
    // The address-validity test is a read of the target: a failed one is a read the target refused.
    if (code == LoadAnchorInvalid || code == LoadKwsInvalid || code == LoadSyspropInvalid)
        return DescribeDataFileError(code) + ": the target refused to read it";
    return DescribeDataFileError(code);
}

} // namespace kernel
