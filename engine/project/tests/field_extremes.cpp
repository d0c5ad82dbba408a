/*
 * Helpers that rewrite every numeric field of an application file to an extreme of its range and
 * record the text each field is expected to read back as. fieldLines maps each object section to
 * its kind through its Class Name line and collects the key lines that have a field description.
 * OpenedProject opens a project so that rangeOf can replace a field's described range with the
 * range the object itself takes. setExtremes combines these, applies the value pairs that a dialog
 * corrects, writes the file back with CR kept, and returns the expected texts keyed by section, a
 * newline, then key.
 */
#include "engine/project/tests/field_extremes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/names/project_walk.h"
#include "engine/project/object_keys.h"
#include "engine/records/text_field.h"

namespace fs = std::filesystem;

namespace engine::testing {

// Picks the text for one extreme: the least value, or the greatest written as decimal, as a
// pattern, or as hex; for example a maximum of 255 in hex form gives "0xFF".
std::string extremeText(const FieldDescription& field, const FieldRange& range, ExtremeForm form)
{
    const bool unsignedField = field.type == FieldType::Unsigned;
    switch (form) {
    case ExtremeForm::Least:
        return std::to_string(range.minimum);
    case ExtremeForm::GreatestAsDecimal:
        return std::to_string(range.maximum);
    case ExtremeForm::GreatestAsPattern:
        // Only an unsigned field whose maximum is UINT32_MAX is written as "-1" in the pattern
        // form; every other field gets decimal text.
        return unsignedField && range.maximum == UINT32_MAX ? std::string("-1") : std::to_string(range.maximum);
    case ExtremeForm::GreatestAsHex: {
        std::ostringstream hex;
        hex << "0x" << std::hex << std::uppercase << range.maximum;
        return hex.str();
    }
    }
    // Reached only for a form outside the four cases, and then it gives an empty text.
    return {};
}

// Only signed and unsigned fields take extremes; the keys listed here and any key that contains
// "dirty" are left as they are.
bool takesExtremes(const FieldDescription& field)
{
    const std::string key = field.key;
    return (field.type == FieldType::Signed || field.type == FieldType::Unsigned) && key != "Kernel Stack Available" &&
           key != "Manual" && key != "Is MP" && key != "Global" && key.find("dirty") == std::string::npos;
}

// getline splits on '\n' only, so each line keeps its trailing '\r'; joinLines adds a '\n' after
// every line, so CRLF endings survive the round trip, and a file that lacks a final newline gains
// one.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

std::vector<FieldLine> fieldLines(const std::vector<std::string>& lines)
{
    // APPLICATION is seeded because it has no Class Name line; sections never mapped here, such as
    // class and OBJS sections, yield no fields.
    std::map<std::string, std::string> kindOf{{"APPLICATION", "APPLICATION"}};
    std::string section;
    for (const std::string& line : lines) {
        if (line.rfind("[", 0) == 0)
            section = line.substr(1, line.find(']') - 1);
        else if (line.rfind("Class Name=", 0) == 0)
            kindOf[section] = line.substr(11, line.find('\r') - 11);
    }
    std::vector<FieldLine> fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The '\r' is dropped so that neither the key nor the value carries it.
        const std::string line = lines[i].substr(0, lines[i].find('\r'));
        if (line.rfind("[", 0) == 0) {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || !kindOf.count(section))
            continue;
        const std::string key = line.substr(0, equals);
        // Only keys that have a field description for their kind are collected, together with
        // their line index so that they can be rewritten in place.
        if (const FieldDescription* field = FindFieldDescription(FieldFile::Application, kindOf[section], key))
            fields.push_back({i, section, kindOf[section], key, line.substr(equals + 1), field});
    }
    return fields;
}

OpenedProject::OpenedProject(const fs::path& configFile, const fs::path& projectFile)
{
    ProjectManager::ResetProject(m_project, true);
    std::string path = projectFile.string();
    // The project is opened only when the config file has been read; m_opened stays false if
    // either step fails.
    m_opened = ConfigFile::Read(m_config, configFile.string()) &&
               m_manager.OpenProjectFile(m_project, m_config, path, true) == 1;
}

OpenedProject::~OpenedProject()
{
    ProjectManager::FreeProject(m_project);
    ConfigFile::FreeConfigRecord(m_config);
}

FieldRange OpenedProject::rangeOf(const std::string& section, const std::string& kind, const FieldDescription& field)
{
    // Starts from the described range and keeps it unless an object with this name and kind has a
    // key on this very description (compared by address) whose object range applies.
    FieldRange range{field.minimum, field.maximum};
    const int32_t type = classTypeOfWord(kind);
    VisitProjectObjects(m_project, [&](const ObjectPlace& place) {
        if (textOf(place.object->name) != section || place.entry->classType != type)
            return 0;
        for (const ObjectKey& key : objectKeysOfClass(type)) {
            if (&key.field != &field)
                continue;
            const ObjectKeyRange taken = objectKeyRange(*place.cpu, type, key, place.object->data);
            if (taken.applies)
                range = {taken.minimum, taken.maximum};
        }
        return 1;
    });
    return range;
}

std::map<std::string, std::string> setExtremes(const fs::path& file, ExtremeForm form, OpenedProject& ranges)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines = linesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    std::map<std::string, std::string> expected;
    for (const FieldLine& at : fieldLines(lines)) {
        if (!takesExtremes(*at.field))
            continue;
        const std::string text = extremeText(*at.field, ranges.rangeOf(at.section, at.kind, *at.field), form);
        // Each chosen text must read without a problem; the expected value is the field's own text
        // of the stored value, so forms such as hex or "-1" are compared by value.
        const FieldReading reading = ReadFieldValue(*at.field, text);
        EXPECT_EQ(reading.problem, FieldProblem::None) << at.key << "=" << text;
        // The '\r' is put back to match the other lines, which keep theirs.
        lines[at.line] = at.key + "=" + text + "\r";
        expected[at.section + "\n" + at.key] = FieldValueText(*at.field, reading.stored);
    }
    // A pair that the object's dialog corrects is the pairs' own case: the field takes the corrected value.
    for (const FieldLine& at : fieldLines(lines)) {
        for (const ObjectKeyCorrection& pair : objectKeyCorrections()) {
            const auto when = expected.find(at.section + "\n" + pair.when);
            if (pair.classType != classTypeOfWord(at.kind) || at.key != pair.key || when == expected.end() ||
                when->second != std::to_string(pair.whenValue))
                continue;
            lines[at.line] = at.key + "=" + std::to_string(pair.corrected) + "\r";
            expected[at.section + "\n" + at.key] = std::to_string(pair.corrected);
        }
    }
    // The file is truncated and rewritten with every changed line in place.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << joinLines(lines);
    return expected;
}

} // namespace engine::testing
