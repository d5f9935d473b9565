// Starts the real program repeatedly on the offscreen platform with the
// simulated sound server and measures, per start, the time from launching the
// process to the end of the main window's show sequence (its "ready" line) and
// the process's peak resident memory (from wait4's rusage), and the CPU time
// the whole run took (user and system, the exit included): the CPU time moves
// far less with the machine's load than the wall time does.
//
// The floor is an empty Qt Widgets window (bench_startup_empty_window beside
// this tool), started as often in the same run, each start right after one of
// the program's, so both see the same machine.
//
//   bench_startup [starts] [program]   (defaults: 20, varnelo beside this tool)
//
// Goals: the program's median start within 2 times the empty window's, its
// peak memory within 1.5 times; exits 0 when both hold, 1 when not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Start {
    double ms = 0;
    double peakMb = 0;
    double cpuMs = 0;
};

constexpr double kGoalTimeFactor = 2.0;
constexpr double kGoalPeakFactor = 1.5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string besideThisTool(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

std::string makeTempDir() {
    char pattern[] = "/tmp/varnelo-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

Start runOnce(const std::string& program, const std::vector<std::string>& env) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    // Wait for the "ready" line: the show sequence has ended, both windows are shown.
    std::string text;
    char buffer[256];
    Start result;
    while (text.find("ready\n") == std::string::npos) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    result.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (text.find("ready\n") == std::string::npos || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the program did not come up: %s\n", text.c_str());
        std::exit(1);
    }
    result.peakMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    result.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return result;
}

struct Figures {
    double medianMs = 0;
    double peakMb = 0;
};

Figures report(const char* what, const std::vector<Start>& results) {
    std::vector<double> ms, cpu;
    double peak = 0;
    for (const Start& s : results) {
        ms.push_back(s.ms);
        cpu.push_back(s.cpuMs);
        peak = std::max(peak, s.peakMb);
    }
    std::printf("%s: start to shown min %.1f ms, median %.1f ms, max %.1f ms; CPU of a whole "
                "run median %.1f ms; peak resident memory %.1f MB\n",
                what, *std::min_element(ms.begin(), ms.end()), median(ms),
                *std::max_element(ms.begin(), ms.end()), median(cpu), peak);
    return {median(ms), peak};
}

} // namespace

int main(int argc, char** argv) {
    const int starts = std::max(argc > 1 ? std::atoi(argv[1]) : 20, 1);
    const std::string program = argc > 2 ? argv[2] : besideThisTool("varnelo");
    const std::string runtime = makeTempDir();
    const std::string config = makeTempDir();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char* replaced :
             {"QT_QPA_PLATFORM=", "VARNELO_SOUND_SERVER=", "VARNELO_STARTUP_PROBE=",
              "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME="})
            if (entry.rfind(replaced, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("VARNELO_SOUND_SERVER=simulated");
    env.push_back("VARNELO_STARTUP_PROBE=exit");
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("XDG_CONFIG_HOME=" + config);

    const std::string floor = besideThisTool("bench_startup_empty_window");
    std::vector<Start> programStarts, floorStarts;
    for (int i = 0; i < starts; ++i) {
        programStarts.push_back(runOnce(program, env));
        floorStarts.push_back(runOnce(floor, env));
    }
    std::printf("%d starts each of %s and of an empty Qt Widgets window\n", starts,
                program.c_str());
    const Figures ours = report("program", programStarts);
    const Figures empty = report("empty window", floorStarts);
    const double timeFactor = ours.medianMs / empty.medianMs;
    const double peakFactor = ours.peakMb / empty.peakMb;
    const bool timeMet = timeFactor <= kGoalTimeFactor;
    const bool memoryMet = peakFactor <= kGoalPeakFactor;
    std::printf("median start %.2f times the empty window's (goal <= %.1f): %s\n", timeFactor,
                kGoalTimeFactor, timeMet ? "met" : "NOT met");
    std::printf("peak memory %.2f times the empty window's (goal <= %.1f): %s\n", peakFactor,
                kGoalPeakFactor, memoryMet ? "met" : "NOT met");
    std::filesystem::remove_all(runtime);
    std::filesystem::remove_all(config);
    return timeMet && memoryMet ? 0 : 1;
}
