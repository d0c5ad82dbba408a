// Readers of the objects of every class but tasks.
#include "plugin/kernel/bounded_walk.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/target_access.h"

#include <algorithm>
#include <optional>

namespace kernel {
namespace {

// Thin wrappers over the kind-based readers; an address of 0 from addressOf means the object
// cannot be located, and the pointer readers below turn that into a refusal.
uint32_t addressOf(ObjectKind kind, uint32_t n) { return KindObjectAddress(kind, n); }
Word field(ObjectKind kind, uint32_t n, int f) { return ReadKindField(kind, n, f); }
SignedWord signedField(ObjectKind kind, uint32_t n, int f) { return ReadKindSignedField(kind, n, f); }
// Reads the field through the signed reader and converts the result with as<uint32_t>, for fields
// the kernel keeps as signed but the records hold as Word.
Word widened(ObjectKind kind, uint32_t n, int f) { return signedField(kind, n, f).as<uint32_t>(); }

Word pointerField(ObjectKind kind, uint32_t n, int f)
{
    // Without an object address the result is a refusal, not 0, so callers show the field as not
    // read rather than as a null pointer.
    const uint32_t a = addressOf(kind, n);
    return a ? ReadPointerField(KindLayout(kind), f, a) : Word::refusal();
}

Word wordPointerField(ObjectKind kind, uint32_t n, int f)
{
    // Same as pointerField, but through the word-pointer reader used for the kernel's list
    // pointers.
    const uint32_t a = addressOf(kind, n);
    return a ? ReadWordPointerField(KindLayout(kind), f, a) : Word::refusal();
}

// A field of the object a link read from the target points at: refused when the link is, 0 for a null link.
Word linkedField(const LayoutTable& t, int f, const Word& link)
{
    return link.refused() ? Word::refusal() : link.is(0) ? Word::of(0) : ReadField(t, f, link.valueOr(0));
}

uint32_t classAttributes(ObjectKind kind) { return GetClassAttributes(ClassOf(kind)); }

uint32_t pointerSize() { return static_cast<uint32_t>(GetUnitSize(PointerSize)); }

const LayoutTable& envelopeLayout()
{
    // Static, so the reference returned when no descriptor exists stays valid after the call.
    static const LayoutTable empty;
    const KwsDescriptor* d = GetKwsDescriptor();
    return d ? d->envelope : empty;
}

// Index of element k (1-based) of a ring: (head - count, wrapped, + k - 1) mod depth; -1 for a depth of 0.
int64_t ringIndex(int32_t head, int32_t count, int32_t depth, uint32_t k)
{
    if (depth <= 0)
        return -1;
    // Example: head 2, count 3, depth 5 gives i = -1, wrapped to 4; k = 1 yields slot 4 and k = 2
    // yields (4 + 1) % 5 = 0.
    int64_t i = int64_t{head} - count;
    if (i < 0)
        i += depth;
    i = (i + k - 1) % depth;
    // One added depth may not be enough: head 0, count 12, depth 5 gives i = -7, and -7 % 5 is -2
    // in C++, corrected here to 3.
    return i < 0 ? i + depth : i;
}

// The k-th element (1-based) of a chain from `first` along `next`. Every element on the way counts as
// visited, so a chain that comes back to an element it passed (stale memory) never yields one twice: 0
// when the chain ends, repeats or exceeds the step bound before element k; refused when a link on the
// way is.
template <typename Next>
Word chainElement(Word first, uint32_t k, Next next)
{
    // The walk's own step limit also bounds this loop; reaching it makes visit return false, so
    // the chain yields 0.
    BoundedWalk walk(kMaxWalk);
    Word at = first;
    // The loop has no condition: it ends only through a failed visit or i reaching k, so k = 0
    // would run to the end of the chain; every caller rejects k = 0 first.
    for (uint32_t i = 1;; ++i) {
        if (!walk.visit(at))
            return walk.refused() ? Word::refusal() : Word::of(0);
        if (i == k)
            return at;
        // The next link may be refused; the check for that happens in visit on the next pass, so
        // no read is made through a refused link.
        at = next(at.valueOr(0));
    }
}

// The k-th envelope of a mailbox (1-based), 0 when there is none.
Word envelopeAt(uint32_t n, uint32_t k)
{
    // Field 6 is the message count; checking it first means an index beyond it returns 0 without
    // walking the chain.
    const Word count = field(ObjectKind::Mailbox, n, 6);
    if (count.refused())
        return Word::refusal();
    if (k == 0 || count.is(0) || count.valueOr(0) < k)
        return Word::of(0);
    // The chain starts at mailbox field 4 and goes from each envelope to the next through envelope
    // field 1.
    return chainElement(wordPointerField(ObjectKind::Mailbox, n, 4), k,
                        [](uint32_t envelope) { return ReadWordPointerField(envelopeLayout(), 1, envelope); });
}

// The number of the thread a pointer read from the target points at (its field 7), 0 for a null one.
Word threadNumber(const Word& thread) { return linkedField(KindLayout(ObjectKind::Thread), 7, thread); }

// Elements in order: field 3 read as signed, fields 6 and 7, and the pointer in field 8; element 3
// is the same address ReadMailboxMessageAddress returns.
MailboxMessage messageAt(uint32_t envelope)
{
    const LayoutTable& l = envelopeLayout();
    return {ReadSignedField(l, 3, envelope).as<uint32_t>(), ReadField(l, 6, envelope), ReadField(l, 7, envelope),
            ReadPointerField(l, 8, envelope)};
}

} // namespace

Word ReadSemaphoreCount(uint32_t n) { return field(ObjectKind::Semaphore, n, 5); }
void ReadSemaphoreRecord(uint32_t n, SemaphoreRecord& out) { out = {field(ObjectKind::Semaphore, n, 1), field(ObjectKind::Semaphore, n, 5)}; }
void ReadSemaphoreStatistics(uint32_t n, SemaphoreStatistics& out) { out = {field(ObjectKind::Semaphore, n, 7)}; }

Word ReadMailboxMessageCount(uint32_t n) { return field(ObjectKind::Mailbox, n, 6); }
void ReadMailboxRecord(uint32_t n, MailboxRecord& out) { out = {field(ObjectKind::Mailbox, n, 1), field(ObjectKind::Mailbox, n, 6)}; }
void ReadMailboxStatistics(uint32_t n, MailboxStatistics& out) { out = {field(ObjectKind::Mailbox, n, 8)}; }

int ReadMailboxMessage(uint32_t n, uint32_t k, MailboxMessage& out)
{
    out = {};
    const Word e = envelopeAt(n, k);
    // A refused envelope is not 0, so it falls through: the caller gets 1 and an empty message.
    if (e.is(0))
        return 0;
    if (e.read())
        out = messageAt(e.valueOr(0));
    return 1; // an envelope not reached is a message whose words are not read
}

Word ReadMailboxMessageAddress(uint32_t n, uint32_t k)
{
    const Word e = envelopeAt(n, k);
    // A refusal or 0 is passed on as is; only a real envelope has its field 8 read.
    return e.refused() || e.is(0) ? e : ReadPointerField(envelopeLayout(), 8, e.valueOr(0));
}

uint32_t ForEachMailboxMessage(uint32_t n, const MailboxMessageVisitor& visit)
{
    // The count the mailbox gives; one not read lists nothing (the walk says it stopped at a refusal).
    const Word countWord = field(ObjectKind::Mailbox, n, 6);
    if (countWord.refused())
        CountRefusedWalk();
    // A refused count gives 0 through valueOr, so the loop below does not run.
    const uint32_t count = countWord.valueOr(0);
    const LayoutTable& l = envelopeLayout();
    Word envelope = wordPointerField(ObjectKind::Mailbox, n, 4);
    BoundedWalk walk(kMaxWalk);
    uint32_t k = 1;
    for (; k <= count; ++k) {
        // The first envelope comes from the mailbox itself; each later one is read from the
        // previous envelope's field 1.
        if (k > 1)
            envelope = ReadWordPointerField(l, 1, envelope.valueOr(0));
        // On a break k is the index that failed, so the k - 1 returned below is the number
        // visited: with a count of 3 and a chain ending after the first envelope, k is 2 and 1 is
        // returned.
        if (!walk.visit(envelope))
            break;
        const MailboxMessage message = messageAt(envelope.valueOr(0));
        // A visitor that stops returns k itself, which counts the message it stopped at: stopping
        // at the second gives 2.
        if (!visit(k, message, message[3]))
            return k;
    }
    return k - 1;
}

Word ReadPartitionAvailable(uint32_t n) { return field(ObjectKind::Partition, n, 6); }

Word ReadPartitionFreeBlock(uint32_t n, uint32_t k)
{
    const Word available = field(ObjectKind::Partition, n, 6);
    const uint32_t a = addressOf(ObjectKind::Partition, n);
    // A missing object or unread count is a refusal, unlike an index out of range, which is 0.
    if (!a || available.refused())
        return Word::refusal();
    if (k == 0 || available.is(0) || available.valueOr(0) < k || k > kMaxWalk)
        return Word::of(0);
    // Each free block holds the address of the next in its first word, read with the width of
    // partition field 4.
    const int32_t size = FieldSize(KindLayout(ObjectKind::Partition), 4);
    return chainElement(ReadPointerField(KindLayout(ObjectKind::Partition), 4, a), k,
                        [size](uint32_t block) { return ReadTargetPointer(PortAddress(block), size); });
}

uint32_t ReadPartitionFreeBlocks(uint32_t n, Word* out, uint32_t maximum)
{
    const auto p = ObjectKind::Partition;
    const uint32_t a = addressOf(p, n);
    if (!a || !out)
        return 0;
    const int32_t size = FieldSize(KindLayout(p), 4);
    const Word available = field(p, n, 6);
    if (available.refused())
        CountRefusedWalk();
    // The limit is the smallest of the caller's room, the free count and kMaxWalk, so out never
    // gets more than maximum entries; a refused count gives a limit of 0 and lists nothing. A
    // limit below kMaxWalkSteps that stops the walk is not counted as a repeated walk.
    BoundedWalk walk(std::min({maximum, available.valueOr(0), kMaxWalk}));
    uint32_t count = 0;
    // The loop condition does the visit, so a null, repeated, refused or over-limit block stops
    // the list before it is stored.
    for (Word block = ReadPointerField(KindLayout(p), 4, a); walk.visit(block);
         block = ReadTargetPointer(PortAddress(block.valueOr(0)), size))
        out[count++] = block;
    return count;
}

void ReadPartitionRecord(uint32_t n, PartitionRecord& out)
{
    const auto k = ObjectKind::Partition;
    out = {field(k, n, 1), pointerField(k, n, 5), field(k, n, 6), field(k, n, 8), field(k, n, 7)};
}

void ReadPartitionStatistics(uint32_t n, PartitionStatistics& out) { out = {field(ObjectKind::Partition, n, 10), field(ObjectKind::Partition, n, 11)}; }

Word ReadQueueCount(uint32_t n) { return field(ObjectKind::Queue, n, 8); }

Word ReadQueueEntryAddress(uint32_t n, uint32_t k)
{
    const auto q = ObjectKind::Queue;
    const Word count = field(q, n, 8);
    if (count.refused())
        return count;
    if (count.valueOr(0) < k)
        return Word::of(0);
    // Field 7 is the ring head, 6 its depth, 4 the buffer and 5 the width of one entry.
    const SignedWord head = signedField(q, n, 7), depth = signedField(q, n, 6);
    const Word buffer = pointerField(q, n, 4), width = field(q, n, 5);
    if (head.refused() || depth.refused() || buffer.refused() || width.refused())
        return Word::refusal();
    // Entries are counted back from the head: head 1, depth 4, k = 2 gives -1, wrapped to slot 3,
    // at buffer + 3 * width.
    int64_t i = int64_t{head.valueOr(0)} - k;
    if (i < 0)
        i += depth.valueOr(0);
    return Word::of(buffer.valueOr(0) + static_cast<uint32_t>(i) * width.valueOr(0));
}

void ReadQueueRecord(uint32_t n, QueueRecord& out)
{
    const auto q = ObjectKind::Queue;
    out = {field(q, n, 1), pointerField(q, n, 4), field(q, n, 5), field(q, n, 6), field(q, n, 8)};
}

void ReadQueueStatistics(uint32_t n, QueueStatistics& out) { out = {field(ObjectKind::Queue, n, 11), field(ObjectKind::Queue, n, 12)}; }

Word ReadMutexOwner(uint32_t n)
{
    // Mutex field 4 points at the owning task, whose field 5 is returned; a null owner gives 0 and
    // a refused one a refusal.
    return linkedField(KindLayout(ObjectKind::Task), 5, wordPointerField(ObjectKind::Mutex, n, 4));
}

Word ReadMutexCount(uint32_t n) { return field(ObjectKind::Mutex, n, 5); }

void ReadMutexRecord(uint32_t n, MutexRecord& out)
{
    const auto m = ObjectKind::Mutex;
    out = {field(m, n, 1), ReadMutexOwner(n), field(m, n, 5), widened(m, n, 6)};
}

void ReadMutexStatistics(uint32_t n, MutexStatistics& out) { out = {field(ObjectKind::Mutex, n, 8), field(ObjectKind::Mutex, n, 9)}; }

void ReadPipeActions(uint32_t n, PipeActions& out)
{
    const auto p = ObjectKind::Pipe;
    out = {widened(p, n, 11), field(p, n, 12), widened(p, n, 13), field(p, n, 14)};
}

Word ReadPipeFreeCount(uint32_t n) { return field(ObjectKind::Pipe, n, 8); }
Word ReadPipeFullCount(uint32_t n) { return field(ObjectKind::Pipe, n, 4); }

void ReadPipeRecord(uint32_t n, PipeRecord& out)
{
    const auto p = ObjectKind::Pipe;
    out = {field(p, n, 1), field(p, n, 2), field(p, n, 3), field(p, n, 4), wordPointerField(p, n, 6), field(p, n, 8)};
}

void ReadPipeStatistics(uint32_t n, PipeStatistics& out) { out = {field(ObjectKind::Pipe, n, 15), field(ObjectKind::Pipe, n, 16)}; }

namespace {

// The ring slot of element k of a pipe's ring: refused when a word it takes is, -1 for none.
std::optional<int64_t> pipeRingIndex(uint32_t n, int headField, int countField, uint32_t k)
{
    const auto p = ObjectKind::Pipe;
    // Pipe field 2 is the depth shared by both rings; only the head and count fields differ
    // between them.
    const SignedWord head = signedField(p, n, headField), count = signedField(p, n, countField), depth = signedField(p, n, 2);
    if (head.refused() || count.refused() || depth.refused())
        return std::nullopt;
    // A depth of 0 or less gives -1, which both callers report as 0.
    return ringIndex(head.valueOr(0), count.valueOr(0), depth.valueOr(0), k);
}

// The pointer in slot i of a ring of pointers at `ring`.
Word ringPointer(const Word& ring, int64_t i)
{
    if (ring.refused())
        return ring;
    // Slots are one pointer wide: slot 3 with 4-byte pointers is read at ring + 12.
    return ReadTargetPointer(ring.valueOr(0) + static_cast<uint32_t>(i) * pointerSize(), static_cast<int32_t>(pointerSize()));
}

} // namespace

// Free buffers use count field 8, head field 9 and the ring at field 10.
Word ReadPipeFreeBuffer(uint32_t n, uint32_t k)
{
    const auto p = ObjectKind::Pipe;
    const Word free = field(p, n, 8);
    if (free.refused())
        return free;
    if (k > free.valueOr(0))
        return Word::of(0);
    const std::optional<int64_t> i = pipeRingIndex(n, 9, 8, k);
    if (!i)
        return Word::refusal();
    return *i < 0 ? Word::of(0) : ringPointer(wordPointerField(p, n, 10), *i);
}

// Full buffers use count field 4, head field 5, the ring at field 6 and a parallel array of sizes
// at field 7; when size is given it always receives 0, a refusal or the read size.
Word ReadPipeFullBuffer(uint32_t n, uint32_t k, Word* size)
{
    const auto p = ObjectKind::Pipe;
    if (size)
        *size = Word::of(0);
    const Word full = field(p, n, 4);
    if (full.refused()) {
        if (size)
            *size = full;
        return full;
    }
    if (k > full.valueOr(0))
        return Word::of(0);
    const std::optional<int64_t> i = pipeRingIndex(n, 5, 4, k);
    if (!i) {
        if (size)
            *size = Word::refusal();
        return Word::refusal();
    }
    if (*i < 0)
        return Word::of(0);
    const int32_t word = GetWordUnits();
    if (size) {
        const Word sizes = wordPointerField(p, n, 7);
        // The width in bytes of one size entry, the word's units times the address unit width.
        const int64_t bytes = int64_t{word} * GetAddressUnitWidth();
        *size = sizes.refused() ? sizes
                                : ReadTargetField(sizes.valueOr(0) + static_cast<uint32_t>(*i) * static_cast<uint32_t>(word), word, true)
                                      .map([bytes](uint32_t value) {
                                          // Entries narrower than 4 bytes are sign-extended: with
                                          // 2 bytes, 0xFFFE becomes 0xFFFFFFFE.
                                          if (bytes > 0 && bytes < 4 && (value & (1u << (8 * bytes - 1))))
                                              value |= ~((1u << (8 * bytes)) - 1);
                                          return value;
                                      });
    }
    return ringPointer(wordPointerField(p, n, 6), *i);
}

// The class attribute bits gate whether fields 11 and 10 exist; without them the address reads as
// 0.
Word ReadThreadArgAddress(uint32_t n) { return (classAttributes(ObjectKind::Thread) & 0x100) ? pointerField(ObjectKind::Thread, n, 11) : Word::of(0); }
Word ReadThreadEnvArgAddress(uint32_t n) { return (classAttributes(ObjectKind::Thread) & 0x80) ? pointerField(ObjectKind::Thread, n, 10) : Word::of(0); }

void ReadThreadGate(uint32_t n, ThreadGate& out)
{
    // Without attribute bit 0x200, out is left as the caller passed it.
    if (!(classAttributes(ObjectKind::Thread) & 0x200))
        return;
    // The third value is field 8's size times the address unit width, the same product the pipe
    // reader uses as a byte count.
    out = {field(ObjectKind::Thread, n, 8), field(ObjectKind::Thread, n, 9),
           Word::of(static_cast<uint32_t>(int64_t{FieldSize(KindLayout(ObjectKind::Thread), 8)} * GetAddressUnitWidth()))};
}

SignedWord ReadThreadOrder(uint32_t n) { return signedField(ObjectKind::Thread, n, 2); }

void ReadThreadRunCount(uint32_t n, ThreadRunCount& out)
{
    // As with the gate, out is left untouched when attribute bit 0x8 is clear.
    if (classAttributes(ObjectKind::Thread) & 0x8)
        out = {widened(ObjectKind::Thread, n, 12)};
}

void ReadThreadRecord(uint32_t n, ThreadRecord& out)
{
    const auto t = ObjectKind::Thread;
    out = {field(t, n, 1), widened(t, n, 2), widened(t, n, 3), widened(t, n, 4), wordPointerField(t, n, 5)};
}

Word ReadEventSourceAccumulator(uint32_t n) { return field(ObjectKind::EventSource, n, 3); }
void ReadEventSourceRecord(uint32_t n, EventSourceRecord& out) { out = {field(ObjectKind::EventSource, n, 1), field(ObjectKind::EventSource, n, 3)}; }

uint32_t ReadEventSourceCounters(uint32_t n, EventSourceCounter* out, uint32_t maximum)
{
    if (!out)
        return 0;
    const LayoutTable& c = KindLayout(ObjectKind::Counter);
    BoundedWalk walk(std::min(maximum, kMaxWalk));
    uint32_t count = 0;
    // The first counter comes from event source field 2 and each next one from counter field 2; a
    // counter gives its fields 6, 7, 8 and 4.
    for (Word link = pointerField(ObjectKind::EventSource, n, 2); walk.visit(link);) {
        const uint32_t at = link.valueOr(0);
        out[count++] = {ReadField(c, 6, at), ReadField(c, 7, at), ReadField(c, 8, at), ReadField(c, 4, at)};
        link = ReadWordPointerField(c, 2, at);
    }
    return count;
}

void ReadCounterRecord(uint32_t n, CounterRecord& out)
{
    const auto c = ObjectKind::Counter;
    out = {field(c, n, 1), field(c, n, 5), field(c, n, 6), field(c, n, 7), field(c, n, 8)};
}

uint32_t ReadCounterAlarms(uint32_t n, CounterAlarm* out, uint32_t maximum)
{
    if (!out)
        return 0;
    const LayoutTable& a = KindLayout(ObjectKind::Alarm);
    const Word accumulator = field(ObjectKind::Counter, n, 8);
    // Narrow when alarm field 6 is two bytes wide, so it wraps at 0x10000 while the accumulator
    // grows.
    const bool narrow = int64_t{FieldSize(a, 6)} * GetAddressUnitWidth() == 2;
    BoundedWalk walk(std::min(maximum, kMaxWalk));
    uint32_t count = 0;
    for (Word link = pointerField(ObjectKind::Counter, n, 9); walk.visit(link);) {
        const uint32_t at = link.valueOr(0);
        const Word left = Both(ReadField(a, 6, at), accumulator, [narrow](uint32_t value, uint32_t acc) {
            // Ticks left with a 16-bit wrap: value 0x0005 and accumulator 0xFFF0 give 0x10005 -
            // 0xFFF0 = 21.
            return (narrow && value < acc ? value + 0x10000 : value) - acc;
        });
        out[count++] = {left, ReadField(a, 7, at), ReadField(a, 8, at), ReadField(a, 9, at),
                        ReadField(a, 10, at), ReadField(a, 11, at), ReadField(a, 13, at), ReadField(a, 14, at),
                        ReadField(a, 15, at), ReadField(a, 16, at)};
        // The alarms of one counter are chained through alarm field 4.
        link = ReadWordPointerField(a, 4, at);
    }
    return count;
}

void ReadAlarmRecord(uint32_t n, AlarmRecord& out)
{
    // Cleared first, so an alarm that cannot be located leaves every field empty.
    out = {};
    const uint32_t alarm = addressOf(ObjectKind::Alarm, n);
    if (!alarm)
        return;
    const LayoutTable& a = KindLayout(ObjectKind::Alarm);
    // The alarm's counter, through field 12; the record takes that counter's field 4.
    const Word counter = ReadWordPointerField(a, 12, alarm);
    out = {ReadField(a, 1, alarm), AlarmTicksLeft(alarm), ReadField(a, 7, alarm), ReadField(a, 8, alarm),
           ReadField(a, 9, alarm), ReadField(a, 10, alarm), ReadSignedField(a, 11, alarm).as<uint32_t>(),
           linkedField(KindLayout(ObjectKind::Counter), 4, counter), ReadField(a, 13, alarm),
           ReadField(a, 14, alarm)};
}

uint32_t ReadAlarmWaiters(uint32_t n, Word* out, uint32_t maximum)
{
    const uint32_t alarm = addressOf(ObjectKind::Alarm, n);
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!alarm || !d)
        return 0;
    // The walk still bounds the count by maximum when out is null, so the function can be used to
    // count waiters only.
    BoundedWalk walk(std::min(maximum, kMaxWalk));
    uint32_t count = 0;
    for (Word link = ReadWordPointerField(d->waitHeader, 2, alarm); walk.visit(link);) {
        const uint32_t at = link.valueOr(0);
        // Each wait node's field 6 points at the waiting task, whose field 5 is stored; nodes are
        // chained through field 1.
        if (out)
            out[count] = linkedField(KindLayout(ObjectKind::Task), 5, ReadWordPointerField(d->waitNode, 6, at));
        ++count;
        link = ReadWordPointerField(d->waitNode, 1, at);
    }
    return count;
}

void ReadExceptionRecord(uint32_t n, ExceptionRecord& out)
{
    const auto e = ObjectKind::Exception;
    out = {field(e, n, 1), field(e, n, 2), field(e, n, 3), wordPointerField(e, n, 4)};
}

void ReadLevelRecord(uint32_t n, LevelRecord& out)
{
    out = {field(ObjectKind::Level, n, 1), field(ObjectKind::Level, n, 3), field(ObjectKind::Level, n, 4)};
}

// Level field 5 is the level's table of thread pointers, indexed by level number. On port 8 it holds a
// word address like the kernel's other list pointers, so both readers below double it after reading;
// the thread pointers in the table are byte addresses and are used as read.
int ReadLevelSchedule(uint32_t n, LevelSchedule& out)
{
    out = {};
    const Word index = field(ObjectKind::Level, n, 10);
    // Field 10 is the scheduled index; 0 means no schedule and returns 0, while a refused index
    // still returns 1 with an empty result.
    if (index.is(0))
        return 0;
    if (index.refused())
        return 1; // a schedule not read: its words are shown as not read
    const Word table = wordPointerField(ObjectKind::Level, n, 5);
    // The thread pointer sits in the table slot of that index, one pointer per slot.
    const Word thread = table.refused() ? table
                                        : ReadTargetPointer(table.valueOr(0) + index.valueOr(0) * pointerSize(),
                                                            static_cast<int32_t>(pointerSize()));
    out = {threadNumber(thread), index};
    return 1;
}

uint32_t ReadLevelScheduledThreads(uint32_t n, ScheduledThread* out, uint32_t maximum, bool* notRead)
{
    // Cleared first, so it is true only when a word needed for the list was not read.
    if (notRead)
        *notRead = false;
    const auto l = ObjectKind::Level;
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!out || !d)
        return 0;
    if (!addressOf(l, n)) {
        if (notRead) // the level class is not read
            *notRead = true;
        return 0;
    }
    // The words that pick the scheduled threads: none of them refused, or nothing is listed.
    const Word tableWord = wordPointerField(l, n, 5), maskWord = field(l, n, 2), modeWord = field(l, n, 1);
    // Field 7 holds the selection only in mode 0x10, so it is read only then.
    const Word selected = modeWord.map([](uint32_t m) { return m & 0x30; }).is(0x10) ? field(l, n, 7) : Word::of(0);
    if (tableWord.refused() || maskWord.refused() || modeWord.refused() || selected.refused()) {
        if (notRead)
            *notRead = true;
        return 0;
    }
    const uint32_t table = tableWord.valueOr(0);
    const uint32_t mask = maskWord.valueOr(0);
    // Level numbers beyond 32 select no bit of a 32-bit word.
    const uint32_t levels = std::min<uint32_t>(d->value3 & 0xFFFF, 32);
    // The top bit follows the level count: up to 8 levels use an 8-bit mask, up to 16 a 16-bit
    // one, up to 24 a 24-bit one, more a 32-bit one.
    const uint32_t top = levels < 9 ? 0x80u : levels <= 16 ? 0x8000u : levels < 25 ? 0x800000u : 0x80000000u;
    const uint32_t mode = modeWord.valueOr(0) & 0x30;
    uint32_t selection = 0;
    // Mode 0 selects every level; any mode other than 0 and 0x10 lists nothing without setting
    // notRead.
    if (mode == 0x10)
        selection = selected.valueOr(0);
    else if (mode == 0)
        selection = 0xFFFFFFFFu;
    else
        return 0;
    uint32_t count = 0;
    // The first pass lists the selected levels, the second the rest; in mode 0 the complement is
    // 0, so the second pass lists nothing.
    for (int pass = 0; pass < 2; ++pass, selection = ~selection) {
        for (uint32_t i = 1; i <= levels && selection && mask && count < maximum; ++i) {
            // Level i takes the bit i places below the top: with 10 levels the top is 0x8000 and
            // level 1 is 0x4000.
            const uint32_t bit = i < 32 ? top >> i : 0;
            if (!((selection & mask) & bit))
                continue;
            // The table holds one thread pointer per level number, and the thread's field 7 gives
            // its number.
            const Word number = threadNumber(ReadTargetPointer(table + i * pointerSize(), static_cast<int32_t>(pointerSize())));
            // The order comes from field 2 of the thread with that number, unless the number
            // itself was refused.
            const Word order = number.refused() ? Word::refusal() : ReadThreadOrder(number.valueOr(0)).as<uint32_t>();
            out[count++] = {number, order, Word::of(mode)};
        }
    }
    return count;
}

} // namespace kernel
