// Opening one application of 500 objects and one of 4,000 (tasks, queues placed by hand, semaphores and
// mutexes, every symbol distinct) on the demo's CPU. The ratio benchmark opens both in the same run: an
// open linear in the objects gives about 8 for 8 times the objects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/ops/project_manager.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "platform/core/message_service.h"

namespace fs = std::filesystem;

namespace {

// Builds a file's text one line at a time. Every line, the empty one included, ends in "\r\n", so
// `<< ""` writes the blank line that closes each section.
struct Lines {
    std::string text;
    Lines& operator<<(const std::string& line)
    {
        text += line + "\r\n";
        return *this;
    }
};

// One application of `objects` objects, a quarter of each class.
std::string application(int objects)
{
    Lines out;
    out << "[APPLICATION]" << "Name=Big" << "Code File Path=gen/" << "Header File Path=gen/"
        << "Option File Path=gen/" << "Report File Path=gen/" << "Kernel Stack Available=512"
        << "Kernel Stack Manual Placement=1" << "Kernel Stack Label=kernel_stack" << "System Clock Rate Hz=1000"
        << "Instances=1" << "";
    out << "[MODEL OPTIONS]" << "";
    out << "[CLASS TYPES]" << "Task=8" << "Semaphore=9" << "Queue=10" << "Mutex=13" << "";
    // One entry per class: its section name, the prefix that forms each object's symbol (tsk0,
    // sem0, ...), and its own keys as lines separated by '\n'.
    const struct {
        const char* className;
        const char* prefix;
        const char* keys;  // "%" takes the object's number
    } blocks[] = {
        {"Task", "tsk",
         "Entry Point=Task%\nInitial Priority=10\nStack Size=1024\nStarting Order Number=1\nManual=1\n"
         "Label=stack%"},
        {"Semaphore", "sem", "Signal Type=0\nWaiting Order=1"},
        {"Queue", "que", "Width=4\nDepth=16\nWaiting Order=0\nAlignment=4\nManual=1\nLabel=queue%"},
        {"Mutex", "mtx", "Priority Inversion=1\nWaiting Order=0"},
    };
    // Integer division, so 500 gives 125 of each class and 4,000 gives 1,000. A size that is not a
    // multiple of 4 drops the remainder.
    const int each = objects / 4;
    for (const auto& block : blocks) {
        // The class section; its last key, "Objects=OBJS <class>", names the list section written
        // next.
        out << std::string("[") + block.className + "]" << "Statistics=1" << "Diagnostics=0" << "System Trace=0"
            << "Dynamics Allowed=0" << "Number of Dynamics=0" << "Max Key Length=12" << "c file dirty=1"
            << "h file dirty=1" << "m file dirty=0" << std::string("Objects=OBJS ") + block.className << "";
        // The list section has one "<prefix><i>=" line per object, with an empty value.
        out << std::string("[OBJS ") + block.className + "]";
        for (int i = 0; i < each; ++i)
            out << block.prefix + std::to_string(i) + "=";
        out << "";
        // Each object then gets a section of its own, headed by the same symbol as in the list.
        for (int i = 0; i < each; ++i) {
            const std::string number = std::to_string(i);
            out << "[" + (block.prefix + number) + "]" << "Description=" << "Dynamics Allowed=0"
                << "Number of Dynamics=0" << "Is MP=0" << "Trace Object=0" << "Trace Actor=0" << "Enabled=1"
                << std::string("Class Name=") + block.className;
            std::string keys = block.keys;
            // Replaces every '%' with the object's number, so for object 7 "Label=stack%" becomes
            // "Label=stack7". The search resumes where the digits were put, and digits are never
            // '%'.
            for (std::size_t at = keys.find('%'); at != std::string::npos; at = keys.find('%', at))
                keys.replace(at, 1, number);
            // Splits the keys at '\n'. On the last line find returns npos, which min clamps to the
            // size, and start then passes the size and ends the loop: "Width=4\nDepth=16" gives
            // "Width=4", then "Depth=16".
            for (std::size_t start = 0; start < keys.size();) {
                const std::size_t end = std::min(keys.find('\n', start), keys.size());
                out << keys.substr(start, end - start);
                start = end + 1;
            }
            out << "";
        }
    }
    return out.text;
}

// A project folder holding one application of the given size on the demo's CPU and model.
struct OneApplication {
    fs::path folder;
    engine::ConfigRecord config{};

    // The folder's name carries the process id and the size, so the 500- and 4,000-object folders,
    // and folders of concurrent runs, are kept apart. The project lists one CPU, "Main", whose
    // single application "Big" is big.app.
    explicit OneApplication(int objects)
    {
        folder = fs::temp_directory_path() /
                 ("korvane-bench-open-" + std::to_string(::getpid()) + "-" + std::to_string(objects));
        fs::create_directories(folder);
        Lines project;
        project << "[PROJECT]" << "Name=Open" << "Description=" << "" << "[CPUS]" << "Main=" << "" << "[Main]"
                << "Description=" << "Model=Z5 Standard" << "Kernel=main.cpu" << "Applications=APPS Main" << ""
                << "[APPS Main]" << "Big=big.app";
        // Binary mode writes the "\r\n" endings exactly as built.
        std::ofstream(folder / "open.omb", std::ios::binary) << project.text;
        std::ofstream(folder / "big.app", std::ios::binary) << application(objects);
        // Overwriting lets a folder left behind under the same name be reused rather than making
        // copy_file throw.
        fs::copy_file(fs::path(KORVANE_DEMO_DIR) / "main.cpu", folder / "main.cpu", fs::copy_options::overwrite_existing);
        config.modelCount = 1;
        // calloc hands setText a zeroed entry, and the destructor releases it with the matching
        // free.
        config.models = static_cast<engine::ModelEntry*>(std::calloc(1, sizeof(engine::ModelEntry)));
        engine::setText(config.models[0].name, "Z5 Standard");
        engine::setText(config.models[0].path, std::string(KORVANE_DEMO_DIR) + "/models/z5std.mdl");
    }
    ~OneApplication()
    {
        std::free(config.models);
        std::error_code error;
        // The error_code overload keeps remove_all from throwing out of the destructor.
        fs::remove_all(folder, error);
    }
    // A copy would free config.models and remove the folder a second time.
    OneApplication(const OneApplication&) = delete;
    OneApplication& operator=(const OneApplication&) = delete;

    // Opens and frees the project; the seconds the open took, or a negative number when it was refused.
    double open()
    {
        // A fresh manager and project on each call make every open start from nothing. Only
        // OpenProjectFile falls inside the timed span.
        engine::ProjectManager manager;
        engine::ProjectRecord project{};
        engine::ProjectManager::ResetProject(project, true);
        std::string path = (folder / "open.omb").string();
        const auto start = std::chrono::steady_clock::now();
        // A nonzero return is an accepted open.
        const bool ok = manager.OpenProjectFile(project, config, path, true) != 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        engine::ProjectManager::FreeProject(project);
        return ok ? seconds : -1;
    }
};

void BM_OpenApplication(benchmark::State& state)
{
    // The files are written once, before the loop, so the benchmark's timing holds only the opens.
    OneApplication application(static_cast<int>(state.range(0)));
    platform::ScopedScriptedMessages messages;
    for (auto _ : state) {
        if (application.open() < 0) {
            // The first collected message, when there is one, becomes the reason for the skip. The
            // loop then stops at the first refusal.
            state.SkipWithError(messages->texts().empty() ? "open failed" : messages->texts()[0].c_str());
            break;
        }
    }
}
BENCHMARK(BM_OpenApplication)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

// Both sizes in one run, alternating so that a busy machine weighs on both alike: "x_objects" is the
// 4,000-object open's time over the 500-object one's.
void BM_OpenApplicationRatio(benchmark::State& state)
{
    OneApplication small(500);
    OneApplication large(4000);
    platform::ScopedScriptedMessages messages;
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        // Each iteration opens both sizes back to back, so a slowdown of the machine falls on
        // both.
        const double a = small.open();
        const double b = large.open();
        if (a < 0 || b < 0) {
            state.SkipWithError(messages->texts().empty() ? "open failed" : messages->texts()[0].c_str());
            // Returning rather than breaking leaves the counters unset for a failed run.
            return;
        }
        smallSeconds += a;
        largeSeconds += b;
    }
    // The guard keeps the averages and the ratio from dividing by zero.
    if (state.iterations() > 0 && smallSeconds > 0) {
        const double runs = static_cast<double>(state.iterations());
        state.counters["ms_500"] = smallSeconds / runs * 1000;
        state.counters["ms_4000"] = largeSeconds / runs * 1000;
        // For example, 40 ms for 500 objects and 320 ms for 4,000 give 8, the value an open linear
        // in its objects would show.
        state.counters["x_objects"] = largeSeconds / smallSeconds;
    }
}
BENCHMARK(BM_OpenApplicationRatio)->Unit(benchmark::kMillisecond);

}  // namespace
