/*
 * Answers name questions through three routes: symbol clashes through ApplicationSymbols,
 * section-name clashes through MovedObjectNameClash, and clashes across multiprocessor
 * applications through the project walks. Each call walks the records afresh and keeps no state
 * between calls.
 */
#include "engine/names/name_conflicts.h"

#include "engine/names/application_sections.h"
#include "engine/names/application_symbols.h"
#include "engine/names/kernel_lookup.h"
#include "engine/names/project_walk.h"
#include "engine/records/text_field.h"

namespace engine {

// All six conditions must hold, from the CPU down to the object itself.
bool IsGlobalObject(const ObjectPlace& place)
{
    return IsCpuMpEnabled(*place.cpu) && place.application->isMp && place.entry->enabled &&
           IsKindOtherThanOne(place.entry->classType) && place.object->isMp && place.object->enabled;
}

bool IsObjectNameUnique(ApplicationRecord& application, const ObjectRecord& object)
{
    // An empty clash description means the name fits.
    return MovedObjectNameClash(application, object).empty();
}

bool IsObjectNameUnique(const ProjectRecord& project, const ObjectRecord& object)
{
    ApplicationRecord* application = FindApplicationOfObject(project, object);
    // An object that no application of the project holds is treated as unique.
    return !application || IsObjectNameUnique(*application, object);
}

bool FindLabelConflict(ApplicationRecord& application, const std::string& name, std::string& what,
                       const ObjectRecord* ignore, bool checkSystemRamLabel, bool checkKernelStackLabel)
{
    const ApplicationSymbols symbols(application);
    const SymbolOwner* owner = symbols.find(name, ignore, checkSystemRamLabel, checkKernelStackLabel);
    if (owner == nullptr)
        return false;
    what = SymbolOwnerText(*owner);
    return true;
}

ObjectRecord* FindGlobalNameConflict(const ProjectRecord& project, const ObjectRecord& object,
                                     ApplicationRecord** application)
{
    // Names are compared exactly, so case counts, and the object itself is skipped.
    const std::string_view name = textOf(object.name);
    ObjectRecord* found = nullptr;
    VisitProjectObjects(project, [&](const ObjectPlace& place) {
        if (place.object == &object || textOf(place.object->name) != name ||
            !IsGlobalObject(place))
            return 0;
        found = place.object;
        // application is written only when a match is found.
        if (application)
            *application = place.application;
        return 1;
    });
    return found;
}

bool IsNodeNameUnique(const ProjectRecord& project, const ApplicationRecord& application,
                      const std::string& nodeName)
{
    return VisitProjectApplications(project, [&](CpuRecord&, ApplicationRecord& other) {
               // Only other MP applications count, and their node names are compared exactly; the
               // name is unique when the walk returns 0.
               return &other != &application && other.isMp && textOf(other.nodeName) == nodeName;
           }) == 0;
}

std::string ObjectDisplayName(const ObjectRecord& object, bool withMarkers)
{
    std::string name(textOf(object.name));
    return withMarkers && object.isMp ? "*" + name : name;
}

} // namespace engine
