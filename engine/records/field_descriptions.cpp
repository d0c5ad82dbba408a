/*
 * Holds tables that describe each keyed value of the application, kernel, model and project files:
 * its key, its type and its allowed range, grouped by section kind. FindFieldDescription picks a
 * table by file and section kind, then finds the key in it, either as a plain key or as a stem
 * followed by a whole number; sections named after a class type use that class's object keys
 * instead. ReadFieldValue turns text into one stored 32-bit word after checking type and range.
 * FieldValueText and FieldDisplayText turn a stored word back into text, and the check helpers
 * build the messages shown for bad input.
 */
#include "engine/records/field_descriptions.h"

#include <climits>
#include <cstring>
#include <span>

#include "engine/names/identifier.h"
#include "engine/project/object_keys.h"
#include "engine/util/text.h"
#include "sdk/kerneldata/kernel_limits.h"

namespace engine {
namespace {

// The 32-bit limits are widened to 64 bits so that a parsed value beyond them can be compared and
// shifted without overflow.
constexpr std::int64_t kSignedMin = INT32_MIN;
constexpr std::int64_t kSignedMax = INT32_MAX;
constexpr std::int64_t kUnsignedMax = UINT32_MAX;

using fields::count;
using fields::flag;
using fields::flags;
using fields::integer;
using fields::label;
using fields::name;
using fields::size;
using fields::text;

// The copies of an application a multiprocessor project runs, and the application's version number, as the
// General page takes them.
constexpr FieldDescription kInstances{"Instances", FieldType::Signed, 1, 9999999, true, false};
constexpr FieldDescription kUserVersion{"User Version", FieldType::Signed, 0, 65535, true, false};

// The dynamic objects a class or an object may create: a count, never below 0, of a signed 32-bit word, as
// the records and the generated code hold it.
constexpr FieldDescription kNumberOfDynamics = size("Number of Dynamics");

// A class's maximum name length, and the kernel's default of it: what a running kernel's readers take.
constexpr FieldDescription nameLength(const char* key)
{
    // The bounds come from the kernel-data limits, so the tables accept exactly the name lengths a
    // kernel reader takes.
    return {key, FieldType::Signed, kerneldata::kShortestNameLimit, kerneldata::kLongestNameLimit, true, false};
}

// ---- application file

constexpr FieldDescription kApplication[] = {
    name("Name"),
    text("Description"),
    flag("User Trace"),
    text("Code File Path"),
    text("Header File Path"),
    text("Option File Path"),
    text("Report File Path"),
    flag("Kernel h file dirty"),
    flag("Kernel m file dirty"),
    flag("Project h file dirty"),
    integer("Project c file dirty"),
    integer("Project m file dirty"),
    count("System RAM Available"),
    flag("System RAM Manual Placement"),
    label("System RAM Label"),
    size("Kernel Stack Available"),
    flag("Kernel Stack Manual Placement"),
    label("Kernel Stack Label"),
    flag("Anchor Address Fixed"),
    count("Anchor Address Label"),
    count("System Clock Rate Hz"),
    integer("Is MP"),
    integer("Global"),
    kInstances,
    text("Node Name"),
    text("Suffix"),
    text("C Source Extension"),
    text("C Header Extension"),
    text("Assembler Source Extension"),
    text("Assembler Header Extension"),
    flag("Generate Assembler Code"),
    flag("Generate i2symbols"),
    flag("Generate CPP Comments"),
    flag("Generate User ISRs"),
    flag("Extern Const"),
    flag("Generate DOS Files"),
    kUserVersion,
    flags("Extended Context"),
};
// Found under the application file's "MODEL OPTION" kind. Its State is a flag here, while the
// kernel file's OPTION State is a plain integer.
constexpr FieldDescription kApplicationOption[] = {integer("Value"), flag("State")};
constexpr FieldDescription kClassEntry[] = {
    flag("Statistics"),       flag("Diagnostics"),         flag("System Trace"), flag("Dynamics Allowed"),
    kNumberOfDynamics,        nameLength("Max Key Length"),  integer("c file dirty"), integer("h file dirty"),
    integer("m file dirty"),  name("Dependent Class"),     name("Objects"),
};
constexpr FieldDescription kObject[] = {
    text("Description"),   flag("Dynamics Allowed"), kNumberOfDynamics,           integer("Is MP"),
    integer("Global"),     flag("Trace Object"),     flag("Trace Actor"),         flag("Enabled"),
    name("Class Name"),    name("Objects"),
};
// CLASS TYPES: every key is a class name, every value its class type.
constexpr FieldDescription kClassType = integer("");

// ---- kernel (CPU) file

constexpr FieldDescription kKernel[] = {
    flag("Writeable"), nameLength("Name Size"), flag("Enable Kernel Clock"), integer("Framework"),
    flag("h file dirty"), flag("m file dirty"),
};
// An integer State keeps whatever number was read, whereas a flag is reduced to 0 or 1 by
// ReadFieldValue.
constexpr FieldDescription kKernelOption[] = {integer("Value"), integer("State")};
constexpr FieldDescription kSelection[] = {flag("State"), flag("Enable")};
constexpr FieldDescription kService[] = {flag("State"), flag("Enable"), flag("Local"), flag("Outgoing"),
                                         flag("Incoming")};

// ---- model file

constexpr FieldDescription kModelKernel[] = {
    integer("Task Stack Modulus"),
    size("Minimum Kernel Stack Size"),
    size("Maximum Kernel Stack Size"),
    size("Maximum Queue Width"),
    size("Maximum Queue Depth"),
    integer("Alignment"),
    flag("Has Ceiling"),
    flag("Has Origin"),
    integer("Minimum ISR Level"),
    integer("Maximum ISR Level"),
    integer("Minimum ISR Vector"),
    integer("Maximum ISR Vector"),
    integer("Mode"),
    size("Default System RAM"),
    flag("Binary Distribution"),
    flag("Extern Const"),
    flag("Output Task Attributes"),
    flag("Generate DOS Files"),
    flag("Default Service Local"),
    flag("Default Service Incoming"),
    flag("Default Service Outgoing"),
    flag("Scalable Kernel"),
    integer("Binding Number"),
    flag("Enable Statistics"),
    flag("Enable Trace"),
    flag("Enable Diagnostics"),
    flag("Default Statistics"),
    flag("Default Trace"),
    flag("Default Diagnostics"),
    size("Minimum Task Stack Size"),
    size("Maximum Task Stack Size"),
    integer("Model Number"),
    flag("Enable Alignment"),
    integer("FWMask"),
    integer("Default Framework"),
};
constexpr FieldDescription kModelOption[] = {
    flag("Value"), integer("Default"), integer("Base"), integer("Minimum"), integer("Maximum"),
    flag("Show"),  integer("FWMask"),  flag("Domain"),  flag("Override Binary"),
};
constexpr FieldDescription kModelContext[] = {text("Struct Name"),  text("Variable Name"), text("Description"),
                                              text("Abbrev Desc"),  flag("Default Value"), flag("Default Enable")};
constexpr FieldDescription kModelAttribute[] = {text("Enabled Name"), text("Disabled Name"), text("Mask Name"),
                                                flag("Default Enable")};

// ---- project file

constexpr FieldDescription kProject[] = {name("Name"), text("Description")};
// Model and Kernel are the entries that CpusTiedToProjectFile compares with a CPU's current model
// and kernel path.
constexpr FieldDescription kProjectCpu[] = {name("Model"), text("Description"), text("Kernel"), name("Applications")};

// Scans the table in order, and the first match wins. Example: the key "Name" matches the entry
// "Name" but not "Name Size", because after the compared characters the table key must end.
const FieldDescription* findIn(std::span<const FieldDescription> table, std::string_view key)
{
    for (const FieldDescription& field : table) {
        // A plain key is compared as far as the key goes, without measuring the table's text first.
        if (!field.numbered) {
            if (std::strncmp(field.key, key.data(), key.size()) == 0 && field.key[key.size()] == '\0' &&
                key.find('\0') == std::string_view::npos)
                return &field;
            continue;
        }
        const std::string_view stem(field.key);
        // The key must be longer than the stem, so the bare stem never matches; the rest of the
        // key must be what IsWholeNumber accepts.
        if (key.size() > stem.size() && key.substr(0, stem.size()) == stem && IsWholeNumber(key.substr(stem.size())))
            return &field;
    }
    return nullptr;
}

// The same kind name leads to different tables in different files: "KERNEL" and "OPTION" mean one
// thing in a kernel file and another in a model file. Unknown kinds, and every kind of a
// configuration file, give an empty span, so lookups in them find nothing.
std::span<const FieldDescription> tableOf(FieldFile file, std::string_view kind)
{
    switch (file) {
    case FieldFile::Application:
        if (kind == "APPLICATION")
            return kApplication;
        if (kind == "MODEL OPTION")
            return kApplicationOption;
        if (kind == "CLASS")
            return kClassEntry;
        if (kind == "OBJECT")
            return kObject;
        break;
    case FieldFile::Kernel:
        if (kind == "KERNEL")
            return kKernel;
        if (kind == "OPTION")
            return kKernelOption;
        if (kind == "SELECTION")
            return kSelection;
        if (kind == "SERVICE")
            return kService;
        break;
    case FieldFile::Model:
        if (kind == "KERNEL")
            return kModelKernel;
        if (kind == "OPTION")
            return kModelOption;
        if (kind == "CONTEXT")
            return kModelContext;
        if (kind == "TASK ATTRIBUTE")
            return kModelAttribute;
        break;
    case FieldFile::Project:
        if (kind == "PROJECT")
            return kProject;
        if (kind == "CPU")
            return kProjectCpu;
        break;
    case FieldFile::Configuration:
        break;
    }
    return {};
}

// Only these three types are read as numbers; for any other type, non-blank text reads as
// NotANumber.
bool isNumber(const FieldDescription& field)
{
    return field.type == FieldType::Signed || field.type == FieldType::Unsigned || field.type == FieldType::Flag;
}

} // namespace

std::span<const FieldDescription> FieldDescriptionsOf(FieldFile file, std::string_view sectionKind)
{
    return tableOf(file, sectionKind);
}

const FieldDescription* FindFieldDescription(FieldFile file, std::string_view sectionKind, std::string_view key)
{
    // Every key of CLASS TYPES gets the same description, because the keys are class names.
    if (file == FieldFile::Application && sectionKind == "CLASS TYPES")
        return &kClassType;
    if (file == FieldFile::Application) {
        // A section whose kind is a class-type word is searched only among that class's object
        // keys, each used as a one-entry table. It never falls through to tableOf, so an unknown
        // key there gives nullptr.
        if (const int32_t type = classTypeOfWord(sectionKind); type != 0) {
            for (const ObjectKey& objectKey : objectKeysOfClass(type)) {
                if (const FieldDescription* field = findIn({&objectKey.field, 1}, key))
                    return field;
            }
            return nullptr;
        }
    }
    return findIn(tableOf(file, sectionKind), key);
}

const FieldDescription& FieldDescriptionOf(FieldFile file, std::string_view sectionKind, std::string_view key)
{
    static constexpr FieldDescription kAnyNumber = integer("");
    const FieldDescription* field = FindFieldDescription(file, sectionKind, key);
    // An unknown key falls back to integer(""), so callers always get a description to read with.
    return field != nullptr ? *field : kAnyNumber;
}

FieldReading ReadFieldValue(const FieldDescription& field, std::string_view text)
{
    FieldReading reading;
    const std::string_view trimmed = TrimmedView(text);
    // Blank text, or text that is only spaces, is marked blank and reports no problem.
    if (trimmed.empty()) {
        reading.blank = true;
        return reading;
    }
    if (!isNumber(field)) {
        reading.problem = FieldProblem::NotANumber;
        return reading;
    }
    const std::optional<WholeNumber> whole = ParseWholeNumber(trimmed);
    if (!whole) {
        reading.problem = FieldProblem::NotANumber;
        return reading;
    }
    std::int64_t value = whole->value;
    switch (field.type) {
    case FieldType::Unsigned:
        // The negative decimal of a pattern is the same value as its unsigned decimal.
        if (value < 0 && value >= kSignedMin)
            value += std::int64_t{1} << 32;
        break;
    case FieldType::Signed:
    case FieldType::Flag:
        // A hexadecimal or octal number writes the bits of the field.
        if (whole->pattern && value > kSignedMax && value <= kUnsignedMax)
            value -= std::int64_t{1} << 32;
        break;
    default:
        break;
    }
    // A flag takes any signed 32-bit value, ignoring the table's bounds, and is then reduced to 0
    // or 1.
    const std::int64_t low = field.type == FieldType::Flag ? kSignedMin : field.minimum;
    const std::int64_t high = field.type == FieldType::Flag ? kSignedMax : field.maximum;
    if (value < low || value > high) {
        reading.problem = FieldProblem::OutOfRange;
        return reading;
    }
    // Going through uint32 keeps the low 32 bits, so an unsigned 4294967295 is stored as the word
    // -1.
    reading.stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (field.type == FieldType::Flag)
        reading.stored = reading.stored != 0 ? 1 : 0;
    return reading;
}

bool FieldValueFits(const FieldDescription& field, std::int32_t stored)
{
    switch (field.type) {
    case FieldType::Signed:
        return stored >= field.minimum && stored <= field.maximum;
    case FieldType::Unsigned: {
        // The stored word is read back as unsigned before comparing, so a stored -1 counts as
        // 4294967295. Flags and every other type always fit.
        const std::int64_t value = static_cast<std::uint32_t>(stored);
        return value >= field.minimum && value <= field.maximum;
    }
    default:
        return true;
    }
}

std::string FieldValueText(const FieldDescription& field, std::int32_t stored)
{
    if (field.type == FieldType::Flag)
        return stored != 0 ? "1" : "0";
    // Writes the stored word as a signed decimal: an unsigned 4294967295 is written "-1", and
    // ReadFieldValue's unsigned branch reads that back to the same word.
    return std::to_string(stored);
}

std::string FieldDisplayText(const FieldDescription& field, std::int32_t stored)
{
    // Only the displayed text shows unsigned words as unsigned, for example "4294967295".
    if (field.type == FieldType::Unsigned)
        return std::to_string(static_cast<std::uint32_t>(stored));
    return FieldValueText(field, stored);
}

std::string FieldLabelProblem(const FieldDescription& field, std::string_view text)
{
    // The maximum is used as a length limit only when it is positive and below INT32_MAX;
    // otherwise no limit is applied or named. The check runs on a copy, so `text` is unchanged.
    const int limit = field.maximum > 0 && field.maximum < INT32_MAX ? static_cast<int>(field.maximum) : INT32_MAX;
    std::string identifier(text);
    if (MakeValidIdentifier(identifier, limit) == IdentifierValid)
        return {};
    return "is not an identifier" + (limit < INT32_MAX ? " of at most " + std::to_string(limit) + " characters" : "");
}

std::string FieldRangeBounds(const FieldDescription& field)
{
    // Example: kUserVersion gives "0 to 65535".
    return std::to_string(field.minimum) + " to " + std::to_string(field.maximum);
}

std::string FieldRangeText(const FieldDescription& field)
{
    return " must be in the range of " + FieldRangeBounds(field);
}

std::string CheckTypedValue(const FieldDescription& field, std::string_view typed, std::string_view label,
                            std::int32_t* stored)
{
    const FieldReading reading = ReadFieldValue(field, typed);
    // Every problem, including text that is not a number, gets the same range message; on a
    // problem, *stored is left untouched.
    if (reading.problem != FieldProblem::None)
        return std::string(label) + FieldRangeText(field);
    if (stored != nullptr)
        *stored = reading.stored;
    return {};
}

} // namespace engine
