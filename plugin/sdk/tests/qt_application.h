#pragma once
// The application object of tests that run widgets or the Qt UI thread.

#include <QApplication>

namespace dk::test {

// Makes it once; it is kept to the end of the run.
inline void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "plugin_sdk_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
        new QApplication(argc, argv);
}

} // namespace dk::test
