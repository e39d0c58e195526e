// Runs a command several times and reports its wall time and peak RSS.
//
//     runstat [-n RUNS] [-C DIR] [-x EXITCODE] -- COMMAND ARGS...
//
// Each run forks, sends the child's standard output and error to /dev/null
// and executes the command; the parent reaps it with wait4.  The wall time
// is read from the monotonic clock around fork and wait4; the peak resident
// set size is the ru_maxrss that wait4 returns for the child (KiB), the
// figure that /usr/bin/time -f %M shows.  The kernel keeps the larger of the
// child's high-water mark before and after exec, and before exec the child
// is a copy of this small program (built statically where possible; its own
// peak is printed as rss_floor_kib, and /bin/true measures about 1 MiB), so
// the figure is the assembler's own.  One unmeasured run comes first.  The
// result is one JSON line with medians over the runs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double seconds(const timespec& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Run {
    double wall;
    double cpu;
    long maxrss;
    int exitCode;
};

Run runOnce(char** argv)
{
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("runstat: fork");
        std::exit(2);
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    Run r{};
    r.wall = seconds(t1) - seconds(t0);
    r.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    r.maxrss = ru.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

void usage()
{
    std::fputs("usage: runstat [-n RUNS] [-C DIR] [-x EXITCODE] -- COMMAND ARGS...\n", stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    int expectExit = 0;
    const char* dir = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            usage();
        if (std::strcmp(argv[i], "-n") == 0)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-C") == 0)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "-x") == 0)
            expectExit = std::atoi(argv[++i]);
        else
            usage();
    }
    if (i >= argc || runs < 1)
        usage();
    if (dir != nullptr && chdir(dir) != 0) {
        std::perror("runstat: chdir");
        return 2;
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);

    std::vector<double> walls, cpus;
    std::vector<long> rss;
    for (int k = 0; k <= runs; ++k) {
        Run r = runOnce(argv + i);
        if (r.exitCode != expectExit) {
            std::fprintf(stderr, "runstat: %s exited with %d, expected %d\n", argv[i], r.exitCode, expectExit);
            return 1;
        }
        if (k == 0)
            continue;
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        rss.push_back(r.maxrss);
    }
    std::printf("{\"runs\": %d, \"wall_median\": %.6f, \"wall_min\": %.6f, \"wall_max\": %.6f, "
                "\"cpu_median\": %.6f, \"rss_max_kib\": %ld, \"rss_median_kib\": %ld, "
                "\"rss_floor_kib\": %ld}\n",
                runs, median(walls), *std::min_element(walls.begin(), walls.end()),
                *std::max_element(walls.begin(), walls.end()), median(cpus),
                *std::max_element(rss.begin(), rss.end()), median(rss), self.ru_maxrss);
    return 0;
}
