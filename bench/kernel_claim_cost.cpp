// What a kernel session costs against the demo's: Initialize, every kernel window and its detail windows
// opened, a stop, and every window closed, through the plug-in and the stand-in debugger. Four kernels, each
// in a process of its own so that each one's peak memory is its own: the demo; the demo whose semaphore
// class claims 2^20 objects over 48 MB of zeros (records no check tells from a kernel's); a healthy kernel
// of as many named semaphores; and the largest healthy kernel the demo's models configure (every class at
// its model's Maximum). Reports each session's peak resident memory growth, time and debugger read calls
// as ratios to the demo's, and the growth and reads per object listed beyond the demo's; fails when these
// exceed what a list of few words a row costs, or when a kernel is not listed whole.
#include "bench/quick.h"
#include "bench/sim_session.h"
#include "plugin/kernel/class_record.h"
#include "plugin/kernel/object_classes.h"
#include "plugin/kernel/target_access.h"
#include "plugin/views/object_list_window.h"
#include "plugin/views/registry_settings.h"
#include "plugin/views/window_manager.h"
#include "platform/core/message_service.h"
#include "platform/core/profile_store.h"
#include "standins/debugger/simtarget/kernel_objects.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// Memory freed is given back at once, so a session's peak is what it holds, not what the sanitizer keeps.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }
#endif

namespace {

using K = simtarget::ObjectKind;

// What one session cost, as the process that ran it reports it.
struct SessionCost {
    double seconds = 0;
    uint64_t reads = 0;      // debugger read calls
    uint64_t growthKb = 0;   // the most resident memory the session added to what its target held
    uint64_t listed = 0;     // objects the lists show, over every class
    char error[128] = {};
};

// A value of /proc/self/status in kB ("VmRSS", "VmHWM").
uint64_t statusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stoull(line.substr(key.size() + 1));
    return 0;
}

void drain()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The session, in this process: the target built and in the debugger first, then what the windows add.
SessionCost session(const std::function<simtarget::GeneratedTarget(simtarget::TargetBuilder&)>& build)
{
    SessionCost cost;
    simtarget::KernelSpec spec;
    spec.port = 3;
    simtarget::TargetBuilder builder(spec);
    bench::SimSession sim(build(builder));
    if (!sim.error().empty()) {
        std::snprintf(cost.error, sizeof cost.error, "%s", sim.error().c_str());
        return cost;
    }
    int argc = 1;
    char name[] = "kernel_claim_cost";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::ScopedScriptedMessages messages;
    platform::ProfileStore settings{""};
    platform::Profile* previous = views::setSettingsProfile(&settings);
    kernel::FreeClassRecords(); // classes load at their first use, as after Initialize
    kernel::DropTargetReadCache();
    const uint64_t before = statusKb("VmRSS");
    const uint64_t readsBefore = sim.readCalls();
    const auto start = std::chrono::steady_clock::now();
    {
        views::WindowManager manager;
        for (uint32_t command = 1; command <= 16; ++command) {
            manager.OnDisplayCommand(command);
            drain();
        }
        for (views::ObjectWindow* window : std::vector<views::ObjectWindow*>(manager.windows()))
            if (auto* list = dynamic_cast<views::ObjectListWindow*>(window))
                for (int button : {1018, 1032, 1052, 1056, 1066})
                    if (list->button(button) != nullptr) {
                        list->onCommand(button);
                        drain();
                    }
        manager.OnTargetRunning();
        manager.OnTargetStopped();
        drain();
        for (int k = 0; k < kernel::kObjectKindCount; ++k) {
            kernel::ClassCounts counts{};
            const int cls = kernel::ClassOf(static_cast<kernel::ObjectKind>(k));
            if (kernel::LoadClassRecord(cls))
                kernel::FillClassCounts(counts, cls);
            cost.listed += uint64_t{counts[1]} + counts[2];
        }
        cost.reads = sim.readCalls() - readsBefore;
        manager.CloseAllWindows();
        drain();
    }
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t peak = statusKb("VmHWM");
    cost.growthKb = peak > before ? peak - before : 0;
    views::setSettingsProfile(previous);
    return cost;
}

// Runs the session in a child process and hands back what it reports.
SessionCost isolated(const std::function<simtarget::GeneratedTarget(simtarget::TargetBuilder&)>& build)
{
    SessionCost cost;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::snprintf(cost.error, sizeof cost.error, "no pipe");
        return cost;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const SessionCost own = session(build);
        const ssize_t written = write(pipeEnds[1], &own, sizeof own);
        _exit(written == static_cast<ssize_t>(sizeof own) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const ssize_t got = child > 0 ? read(pipeEnds[0], &cost, sizeof cost) : -1;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof cost) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::snprintf(cost.error, sizeof cost.error, "the session's process failed");
    return cost;
}

// The demo whose semaphore class claims `claimed` static objects in records of 48 zero bytes, names not
// kept: records a kernel may hold (no wait list), so only their count tells them from a kernel's.
simtarget::GeneratedTarget zeroClaim(simtarget::TargetBuilder& b, uint32_t claimed)
{
    simtarget::BuildDemo(b);
    simtarget::GeneratedTarget target = b.build();
    constexpr uint32_t kStride = 48;
    const uint32_t area = b.allocate((claimed + 1) * kStride, 16);
    b.memory().fill(area, (claimed + 1) * kStride, 0);
    const uint32_t table = b.kwsAddress() + static_cast<uint32_t>(b.layout(simtarget::Structure::Kws).offsets[11]);
    const uint32_t entry = b.memory().get(table + static_cast<uint32_t>(b.classNumber(K::Semaphore)) * 4, 4);
    const simtarget::LayoutTable& e = b.layout(simtarget::Structure::ClassEntry);
    b.setStructField(e, entry, 2, claimed);
    b.setStructField(e, entry, 3, claimed);
    b.setStructField(e, entry, 4, kStride);
    b.setStructField(e, entry, 5, area);
    b.setStructField(e, entry, 6, 0);
    b.setStructField(e, entry, 7, 0);
    target.memory = b.memory().blocks();
    return target;
}

// Every class at the Maximum the demo's standard model gives it (samples/demo/models/z5std.mdl), each
// object named, the tasks ready with stacks of their own.
simtarget::GeneratedTarget largestConfigured(simtarget::TargetBuilder& b, uint32_t scale)
{
    const struct {
        K kind;
        uint32_t maximum;
    } classes[] = {{K::Semaphore, 255}, {K::Mailbox, 128}, {K::Partition, 64}, {K::Queue, 128},
                   {K::Mutex, 128},     {K::Pipe, 64},      {K::Thread, 255},   {K::Level, 32},
                   {K::EventSource, 32}, {K::Counter, 32},  {K::Alarm, 128},    {K::Exception, 64}};
    const uint32_t tasks = 255 / scale;
    b.addClass(K::Task, tasks, 0, 0x4C);
    std::vector<uint32_t> ready;
    for (uint32_t n = 1; n <= tasks; ++n) {
        b.setName(K::Task, n, "Task" + std::to_string(n));
        simtarget::TaskOptions t;
        t.stackSize = 256;
        simtarget::MakeTask(b, n, t);
        ready.push_back(n);
    }
    simtarget::LinkReadyList(b, ready);
    for (const auto& c : classes) {
        const uint32_t count = c.maximum / scale;
        b.addClass(c.kind, count, 0, 0x08);
        for (uint32_t n = 1; n <= count; ++n)
            b.setName(c.kind, n, "Obj" + std::to_string(n));
    }
    return b.build();
}

// Loose bounds on what an object listed beyond the demo's adds: memory and debugger read calls, never time.
constexpr double kMostBytesPerObject = 2048;
constexpr double kMostReadsPerObject = 64;

void BM_SessionAgainstTheDemo(benchmark::State& state)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const uint32_t claimed = bench::Sized(1u << 20, 1u << 14);
    const uint32_t scale = bench::Sized(1u, 4u);
    SessionCost demo, claim, many, largest;
    for (auto _ : state) {
        demo = isolated([](simtarget::TargetBuilder& b) {
            simtarget::BuildDemo(b);
            return b.build();
        });
        claim = isolated([claimed](simtarget::TargetBuilder& b) { return zeroClaim(b, claimed); });
        many = isolated([claimed](simtarget::TargetBuilder& b) {
            simtarget::BuildManySemaphores(b, claimed);
            return b.build();
        });
        largest = isolated([scale](simtarget::TargetBuilder& b) { return largestConfigured(b, scale); });
    }
    for (const SessionCost* c : {&demo, &claim, &many, &largest})
        if (c->error[0] != 0) {
            state.SkipWithError(c->error);
            return;
        }
    auto ratio = [](double a, double b) { return a / std::max(b, 1e-9); };
    const double demoKb = std::max<double>(static_cast<double>(demo.growthKb), 1);
    const std::pair<const char*, const SessionCost*> runs[] = {{"claim", &claim}, {"many", &many}, {"largest", &largest}};
    for (const auto& [name, c] : runs) {
        const std::string n = name;
        state.counters[n + "_listed"] = static_cast<double>(c->listed);
        state.counters[n + "_memory_ratio"] = ratio(static_cast<double>(c->growthKb), demoKb);
        state.counters[n + "_time_ratio"] = ratio(c->seconds, demo.seconds);
        state.counters[n + "_reads_ratio"] = ratio(static_cast<double>(c->reads), static_cast<double>(demo.reads));
        std::printf("%s: %llu objects listed, peak memory %.2fx, time %.2fx, reads %.2fx the demo's (%llu kB, "
                    "%.2f s, %llu reads against %llu kB, %.2f s, %llu reads for %llu objects)\n",
                    name, static_cast<unsigned long long>(c->listed), ratio(static_cast<double>(c->growthKb), demoKb),
                    ratio(c->seconds, demo.seconds),
                    ratio(static_cast<double>(c->reads), static_cast<double>(demo.reads)),
                    static_cast<unsigned long long>(c->growthKb), c->seconds, static_cast<unsigned long long>(c->reads),
                    static_cast<unsigned long long>(demo.growthKb), demo.seconds,
                    static_cast<unsigned long long>(demo.reads), static_cast<unsigned long long>(demo.listed));
    }
    // What an object listed beyond the demo's adds: memory and read calls. Wall time is reported, not judged.
    bool tooCostly = false;
    for (const auto& [name, c] : {std::pair{"claim", &claim}, std::pair{"many", &many}}) {
        const std::string n = name;
        const double extra = static_cast<double>(std::max<uint64_t>(c->listed, demo.listed + 1) - demo.listed);
        const double bytes = 1024.0 * (static_cast<double>(c->growthKb) - static_cast<double>(demo.growthKb)) / extra;
        const double reads = (static_cast<double>(c->reads) - static_cast<double>(demo.reads)) / extra;
        state.counters[n + "_bytes_per_object"] = bytes;
        state.counters[n + "_reads_per_object"] = reads;
        std::printf("%s: %.0f bytes and %.1f read calls a listed object beyond the demo's\n", name, bytes, reads);
        tooCostly = tooCostly || bytes > kMostBytesPerObject || reads > kMostReadsPerObject;
    }
    if (claim.listed < claimed)
        state.SkipWithError("the claim over zeros, records a kernel may hold, was not listed whole");
    else if (many.listed < claimed)
        state.SkipWithError("the healthy kernel of as many semaphores was not listed whole");
    else if (largest.listed == 0)
        state.SkipWithError("the largest configured kernel listed nothing");
    else if (tooCostly)
        state.SkipWithError("a listed object costs more memory or reads than a row's few words and its record");
}

BENCHMARK(BM_SessionAgainstTheDemo)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
