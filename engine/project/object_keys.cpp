/*
 * Holds one constant table of keys per object class, each pairing a field description with the
 * byte offset of its value in that class's data block, and hands them out by class number through
 * objectKeysOfClass. Every other function here goes through that lookup: keyValueOf finds a
 * sibling key by name and copies its number out of the block. That is how a label, an alignment
 * range or a dialog correction can depend on another key such as "Manual". objectKeyRange starts
 * from the description's own range and swaps in the CPU kernel's limits where the key's bound asks
 * for them. objectKeyValueInRange, objectKeyValueMeetsModulus and objectKeyRangeText then test a
 * value against that range and word it.
 */
#include "engine/project/object_keys.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/names/identifier.h"
#include "engine/names/kernel_lookup.h"
#include "engine/records/text_field.h"
#include "engine/records/model_bounds.h"
#include "engine/records/records.h"

namespace engine {
namespace {

using K = ObjectKeyKind;
using D = ObjectKeyDefault;
using B = ObjectKeyBound;
using S = ObjectKeySymbol;

using fields::count;
using fields::flag;
using fields::integer;
using fields::label;
using fields::size;
using fields::text;
// The order in which a task starts among the application's tasks, as the Task dialog takes it.
constexpr FieldDescription kStartingOrder{"Starting Order Number", FieldType::Signed, -99, 99, true, false};
// A counter's modulus: never 0, as the Counter dialog keeps it and a new counter starts with 1.
constexpr FieldDescription kModulus{"Modulus", FieldType::Unsigned, 1, UINT32_MAX, true, false};
// A size or a count the dialogs hold to at least 1.
constexpr FieldDescription positive(const char* key) { return {key, FieldType::Unsigned, 1, UINT32_MAX, true, false}; }
// A task's priority, as the Task dialog takes it.
constexpr FieldDescription kInitialPriority{"Initial Priority", FieldType::Signed, 1, 126, true, false};
// A choice between two radio buttons: 0 for the first, 1 for the second.
constexpr FieldDescription choice(const char* key) { return {key, FieldType::Signed, 0, 1, true, false}; }
// The task's rows of extended-context and attribute flags.
constexpr FieldDescription rows(const char* key) { return fields::flags(key); }

// The rows of each table come back from objectKeysOfClass in this order, and every caller walks
// them that way; offsetof ties each row to its struct member, so moving a row never moves where
// its value lands.
constexpr ObjectKey kLevelKeys[] = {
    {choice("Scheduling Policy"), K::Number, offsetof(LevelData, schedulingPolicy), D::Zero},
};
constexpr ObjectKey kThreadKeys[] = {
    {text("Entry Point"), K::Text, offsetof(ThreadData, entryPoint), D::Zero, B::Fixed, S::EntryPoint},
};
// The level and the vector are bounded by the kernel's ISR limits in objectKeyRange, and the
// vector may also be -1; the ISR address is checked as an identifier, like an entry point.
constexpr ObjectKey kExceptionKeys[] = {
    {integer("Interrupt Level"), K::Number, offsetof(ExceptionData, interruptLevel), D::Zero, B::IsrLevel},
    {integer("Vector Number"), K::Number, offsetof(ExceptionData, vectorNumber), D::Zero, B::IsrVector},
    {text("ISR Address"), K::Text, offsetof(ExceptionData, isrAddress), D::Zero, B::Fixed, S::EntryPoint},
};
// kModulus keeps the modulus at 1 or more, and the two flags are stored as 32-bit numbers.
constexpr ObjectKey kCounterKeys[] = {
    {kModulus, K::Number, offsetof(CounterData, modulus), D::Zero},
    {flag("System Timebase"), K::Flag, offsetof(CounterData, systemTimebase), D::Zero},
    {flag("Tickslice Counter"), K::Flag, offsetof(CounterData, ticksliceCounter), D::Zero},
};
constexpr ObjectKey kAlarmKeys[] = {
    {positive("Initial Count"), K::Number, offsetof(AlarmData, initialCount), D::Zero},
    {count("Recycle Count"), K::Number, offsetof(AlarmData, recycleCount), D::Zero},
    {text("Initial Expression"), K::Text, offsetof(AlarmData, initialExpression), D::Zero},
    {text("Recycle Expression"), K::Text, offsetof(AlarmData, recycleExpression), D::Zero},
};
// "Manual" switches between two keys: at 0, the alignment's range applies (when the CPU supports
// placement); at non-zero, the label becomes a symbol that must be an identifier.
constexpr ObjectKey kPipeKeys[] = {
    {positive("Number of Buffers"), K::Number, offsetof(PipeData, numberOfBuffers), D::Zero},
    {count("Max Buffer Size"), K::Number, offsetof(PipeData, maxBufferSize), D::Zero},
    {text("Number of Buffers Expression"), K::Text, offsetof(PipeData, numberOfBuffersExpression), D::Zero},
    {text("Max Buffer Size Expression"), K::Text, offsetof(PipeData, maxBufferSizeExpression), D::Zero},
    {count("Alignment"), K::Number, offsetof(PipeData, alignment), D::KernelAlignment, B::Alignment},
    {choice("Manual"), K::Number, offsetof(PipeData, manual), D::Zero},
    {label("Label"), K::Text, offsetof(PipeData, label), D::Zero, B::Fixed, S::Label},
    {choice("Suppress Buffer Allocation"), K::Number, offsetof(PipeData, suppressBufferAllocation), D::Zero},
};
// The two flag rows take their defaults per index from the kernel (KernelRows), and the stack size
// takes the kernel's stack limits and modulus.
constexpr ObjectKey kTaskKeys[] = {
    {text("Entry Point"), K::Text, offsetof(TaskData, entryPoint), D::Zero, B::Fixed, S::EntryPoint},
    {kInitialPriority, K::Number, offsetof(TaskData, initialPriority), D::Zero},
    {size("Stack Size"), K::Number, offsetof(TaskData, stackSize), D::Zero, B::TaskStack},
    {kStartingOrder, K::Number, offsetof(TaskData, startingOrder), D::Zero},
    {rows("Extended Context"), K::ContextFlags, offsetof(TaskData, extendedContext), D::KernelRows},
    {choice("Manual"), K::Number, offsetof(TaskData, manual), D::Zero},
    {label("Label", INT32_MAX), K::Text, offsetof(TaskData, label), D::Zero, B::Fixed, S::Label},
    {rows("Attribute"), K::AttributeFlags, offsetof(TaskData, attributes), D::KernelRows},
};
// Waiting Order is shown corrected when Signal Type is 1; see kCorrections.
constexpr ObjectKey kSemaphoreKeys[] = {
    {choice("Signal Type"), K::Number, offsetof(SemaphoreData, signalType), D::Zero},
    {choice("Waiting Order"), K::Number, offsetof(SemaphoreData, waitingOrder), D::Zero},
};
// Width and Depth run from 1 to the kernel's maximum queue width and depth, in place of the size
// description's range.
constexpr ObjectKey kQueueKeys[] = {
    {size("Width"), K::Number, offsetof(QueueData, width), D::Zero, B::QueueWidth},
    {size("Depth"), K::Number, offsetof(QueueData, depth), D::Zero, B::QueueDepth},
    {choice("Waiting Order"), K::Number, offsetof(QueueData, waitingOrder), D::Zero},
    {text("Width Expression"), K::Text, offsetof(QueueData, widthExpression), D::Zero},
    {text("Depth Expression"), K::Text, offsetof(QueueData, depthExpression), D::Zero},
    {count("Alignment"), K::Number, offsetof(QueueData, alignment), D::KernelAlignment, B::Alignment},
    {choice("Manual"), K::Number, offsetof(QueueData, manual), D::Zero},
    {label("Label"), K::Text, offsetof(QueueData, label), D::Zero, B::Fixed, S::Label},
};
constexpr ObjectKey kMailboxKeys[] = {
    {choice("Waiting Order"), K::Number, offsetof(MailboxData, waitingOrder), D::Zero},
};
constexpr ObjectKey kPartitionKeys[] = {
    {positive("Block Size"), K::Number, offsetof(PartitionData, blockSize), D::Zero},
    {positive("Number of Blocks"), K::Number, offsetof(PartitionData, numberOfBlocks), D::Zero},
    {choice("Waiting Order"), K::Number, offsetof(PartitionData, waitingOrder), D::Zero},
    {text("Block Size Expression"), K::Text, offsetof(PartitionData, blockSizeExpression), D::Zero},
    {text("Number of Blocks Expression"), K::Text, offsetof(PartitionData, numberOfBlocksExpression), D::Zero},
    {count("Alignment"), K::Number, offsetof(PartitionData, alignment), D::KernelAlignment, B::Alignment},
    {choice("Manual"), K::Number, offsetof(PartitionData, manual), D::Zero},
    {label("Label"), K::Text, offsetof(PartitionData, label), D::Zero, B::Fixed, S::Label},
};
// Waiting Order is shown as 0 while Priority Inversion is 1; see kCorrections.
constexpr ObjectKey kMutexKeys[] = {
    {choice("Priority Inversion"), K::Number, offsetof(MutexData, priorityInversion), D::Zero},
    {choice("Waiting Order"), K::Number, offsetof(MutexData, waitingOrder), D::Zero},
};

}  // namespace

// Each case converts a whole table to a span, so the span's length is the table's row count.
std::span<const ObjectKey> objectKeysOfClass(int32_t classType)
{
    switch (classType) {
    case ClassLevel: return kLevelKeys;
    case ClassThread: return kThreadKeys;
    case ClassException: return kExceptionKeys;
    case ClassCounter: return kCounterKeys;
    case ClassAlarm: return kAlarmKeys;
    case ClassPipe: return kPipeKeys;
    case ClassTask: return kTaskKeys;
    case ClassSemaphore: return kSemaphoreKeys;
    case ClassQueue: return kQueueKeys;
    case ClassMailbox: return kMailboxKeys;
    case ClassPartition: return kPartitionKeys;
    case ClassMutex: return kMutexKeys;
    // An unknown class yields an empty span, so callers loop zero times and find no key.
    default: return {};
    }
}

namespace {

// The word of each class by its number (none for Event Source and Special Service), with its length.
constexpr std::string_view kClassWords[] = {"",      "Level", "Thread",    "Exception", "",          "Counter",
                                            "Alarm", "Pipe",  "Task",      "Semaphore", "Queue",     "Mailbox",
                                            "Partition", "Mutex", ""};
// Makes indexing by any class number from kFirstClassType to kLastClassType stay inside the array.
static_assert(std::size(kClassWords) == kLastClassType + 1);

}  // namespace

// A linear scan over the class numbers that returns the first index whose word matches; for
// example, "Task" sits at index 8 and yields 8.
int32_t classTypeOfWord(std::string_view word)
{
    for (int32_t type = kFirstClassType; type <= kLastClassType; ++type) {
        if (word == kClassWords[type])
            return type;
    }
    // No match, including words that differ only in case, gives 0.
    return 0;
}

const char* objectClassWord(int32_t classType)
{
    // The entries are string literals, so data() points at null-terminated text and can be
    // returned as a C string; any number outside the bounds gives "".
    return classType >= kFirstClassType && classType <= kLastClassType ? kClassWords[classType].data() : "";
}


namespace {

// The number the class's key `name` holds in the object's data block; 0 without one.
int32_t keyValueOf(int32_t classType, const void* block, std::string_view name)
{
    // Stays 0 when the block is null or the class has no key of that name.
    int32_t value = 0;
    // memcpy reads the 32-bit value at the key's offset without assuming the block is aligned for
    // int32_t.
    for (const ObjectKey& key : objectKeysOfClass(classType)) {
        if (block != nullptr && std::string_view(key.field.key) == name)
            std::memcpy(&value, static_cast<const char*>(block) + key.offset, sizeof value);
    }
    return value;
}

// The class's "Manual" key in the object's data block; 0 without one.
int32_t manualOf(int32_t classType, const void* block)
{
    // Classes without a "Manual" key read as 0, which counts as automatic placement both here and
    // in objectKeyRange.
    return keyValueOf(classType, block, "Manual");
}

}  // namespace

// The class is ignored; only a Label-type field has a length limit (its description's maximum),
// and every other key gets INT32_MAX.
int objectSymbolLimit(int32_t, const ObjectKey& key)
{
    return key.field.type == FieldType::Label ? static_cast<int>(key.field.maximum) : INT32_MAX;
}

// An entry point always applies; a label applies only under manual placement, so a null block
// (Manual read as 0) leaves a label unchecked.
bool objectSymbolApplies(int32_t classType, const ObjectKey& key, const void* block)
{
    return key.symbol == ObjectKeySymbol::EntryPoint ||
           (key.symbol == ObjectKeySymbol::Label && manualOf(classType, block) != 0);
}

// Returns "" for a null block and for any key that does not apply, including free text.
std::string objectSymbolProblem(int32_t classType, const void* block, const ObjectKey& key)
{
    if (block == nullptr || !objectSymbolApplies(classType, key, block))
        return {};
    // Reads the text at the key's offset, at most kNameSize characters.
    const std::string_view value = textOf(static_cast<const char*>(block) + key.offset, kNameSize);
    // A label is judged by its description, which brings its length limit along.
    if (key.field.type == FieldType::Label)
        return FieldLabelProblem(key.field, value);
    std::string identifier(value);
    // Any other symbol is tested on a copy as an identifier with no length limit; every result
    // other than IdentifierValid is reported.
    return MakeValidIdentifier(identifier, INT32_MAX) == IdentifierValid ? std::string() : "is not an identifier";
}

namespace {

// A mutex with priority inheritance waits in priority order; a semaphore of the second signal type
// (Multiple) waits in FIFO order.
constexpr ObjectKeyCorrection kCorrections[] = {
    {ClassMutex, "Waiting Order", "Priority Inversion", 1, 0},
    {ClassSemaphore, "Waiting Order", "Signal Type", 1, 1},
};

}  // namespace

std::span<const ObjectKeyCorrection> objectKeyCorrections()
{
    return kCorrections;
}

// Returns the stored number unless a correction of this class and key has its condition key
// holding whenValue. For a mutex whose Priority Inversion is 1, Waiting Order shows 0 whatever is
// stored; for a semaphore whose Signal Type is 1, it shows 1.
int32_t objectKeyShownValue(int32_t classType, const ObjectKey& key, const void* block)
{
    int32_t value = 0;
    // A null block shows 0 without consulting the corrections.
    if (block == nullptr)
        return value;
    std::memcpy(&value, static_cast<const char*>(block) + key.offset, sizeof value);
    for (const ObjectKeyCorrection& correction : kCorrections) {
        if (correction.classType == classType && std::string_view(correction.key) == key.field.key &&
            keyValueOf(classType, block, correction.when) == correction.whenValue)
            return correction.corrected;
    }
    return value;
}

// Returns the first key at that exact offset; an offset inside a field, or an unknown class, gives
// null.
const ObjectKey* objectKeyAt(int32_t classType, std::size_t offset)
{
    for (const ObjectKey& key : objectKeysOfClass(classType)) {
        if (key.offset == offset)
            return &key;
    }
    return nullptr;
}

ObjectKeyRange objectKeyRange(const CpuRecord& cpu, int32_t classType, const ObjectKey& key, const void* block)
{
    const KernelRecord& kernel = cpu.kernel;
    // Begins from the description's range; Fixed keeps it unchanged, with applies still true and
    // no modulus.
    ObjectKeyRange range{key.field.minimum, key.field.maximum};
    switch (key.bound) {
    case ObjectKeyBound::Fixed:
        break;
    case ObjectKeyBound::QueueWidth:
        range.fromModel = true;
        range.minimum = 1;
        // A kernel whose maximum is below 1 leaves an empty range that no value fits.
        range.maximum = kernel.maxQueueWidth;
        break;
    case ObjectKeyBound::QueueDepth:
        range.fromModel = true;
        range.minimum = 1;
        range.maximum = kernel.maxQueueDepth;
        break;
    case ObjectKeyBound::IsrLevel:
        range.fromModel = true;
        range.minimum = kernel.minIsrLevel;
        range.maximum = kernel.maxIsrLevel;
        break;
    case ObjectKeyBound::IsrVector:
        range.fromModel = true;
        range.minimum = kernel.minIsrVector;
        range.maximum = kernel.maxIsrVector;
        // -1 is accepted besides the kernel's vectors; objectKeyValueInRange checks this before
        // the bounds.
        range.none = true;
        break;
    case ObjectKeyBound::TaskStack:
        range.fromModel = true;
        range.minimum = kernel.minTaskStackSize;
        // A maximum below the minimum lifts the ceiling: a minimum of 256 with a maximum of 0
        // gives 256 to INT32_MAX.
        range.maximum = kernel.maxTaskStackSize >= kernel.minTaskStackSize ? kernel.maxTaskStackSize : INT32_MAX;
        // The kernel's modulus is kept for objectKeyValueMeetsModulus.
        range.modulus = static_cast<std::uint32_t>(kernel.taskStackModulus);
        break;
    case ObjectKeyBound::Alignment: {
        // A positive signed number, where it applies.
        range.minimum = 1;
        range.maximum = INT32_MAX;
        // The range does not apply under manual placement or on a CPU without the placement
        // option; then every value passes.
        range.applies = manualOf(classType, block) == 0 && CpuSupportsPlacementOption(&cpu);
        break;
    }
    }
    return range;
}

bool objectKeyValueInRange(const ObjectKeyRange& range, const FieldDescription& field, std::int32_t value)
{
    // A range that does not apply accepts everything, and a range with none accepts -1 before any
    // bound is compared.
    if (!range.applies || (range.none && value == -1))
        return true;
    // An unsigned field reads its bits as unsigned: -1 becomes 4294967295, which fits kModulus's 1
    // to UINT32_MAX, while a signed -1 fails a 1 to 126 range.
    const std::int64_t read = field.type == FieldType::Unsigned ? std::int64_t{static_cast<std::uint32_t>(value)}
                                                                 : std::int64_t{value};
    return read >= range.minimum && read <= range.maximum;
}

bool objectKeyValueMeetsModulus(const ObjectKeyRange& range, std::int32_t value)
{
    // The modulus test is skipped whenever the range does not apply.
    return !range.applies || stackMeetsModulus(value, static_cast<int32_t>(range.modulus));
}

std::string objectKeyRangeText(const ObjectKeyRange& range, bool sayWhoGivesIt)
{
    // For example, a vector range reads "0 to 255 the model gives, or -1"; the phrase about the
    // model appears only when it is asked for and the model set the range.
    return std::to_string(range.minimum) + " to " + std::to_string(range.maximum) +
           (sayWhoGivesIt && range.fromModel ? " the model gives" : "") + (range.none ? ", or -1" : "");
}

}  // namespace engine
