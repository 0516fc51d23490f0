#include "core/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

extern char** environ;

namespace sorvanta {

namespace {

constexpr std::size_t kErrTail = 16 * 1024;

// The variables a child keeps of this process's environment.
bool inherited(const std::string& name) { return name == "PATH" || name == "LANG" || name.starts_with("LC_"); }

// The path and the locale of this process's environment with `extra` set
// over them.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos && inherited(entry.substr(0, eq))) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : extra) vars[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Closes the descriptors it is given when it goes.
struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    int add(int fd) {
        fds.push_back(fd);
        return fd;
    }
    void close(int& fd) {
        std::erase(fds, fd);
        ::close(fd);
        fd = -1;
    }
};

}  // namespace

// One child's whole life in one place (start, both pipes, the stop, the
// wait): split up, its descriptors would be shared across functions.
ProgramRun runProgram(const ProgramCall& call) {
    ProgramRun run;
    Descriptors own;
    int outPipe[2];
    int errPipe[2];
    int execPipe[2];  // the child's exec error; closed by a successful exec
    for (int* p : {outPipe, errPipe, execPipe}) {
        if (pipe2(p, O_CLOEXEC) != 0) {
            run.error = std::strerror(errno);
            return run;
        }
        own.add(p[0]);
        own.add(p[1]);
    }
    const std::string input = call.input.empty() ? "/dev/null" : call.input.string();
    const int in = own.add(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    if (in < 0) {
        run.error = input + ": " + std::strerror(errno);
        return run;
    }
    int outFile = -1;
    if (!call.output.empty()) {
        outFile = own.add(::open(call.output.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        // The lock belongs to the open file, which the child shares: it is
        // held until the child has exited, whatever becomes of this process.
        if (outFile < 0 || ::flock(outFile, LOCK_EX | LOCK_NB) != 0) {
            run.error = call.output.string() + ": " + std::strerror(errno);
            return run;
        }
    }

    std::vector<std::string> argv{call.program.string()};
    argv.insert(argv.end(), call.args.begin(), call.args.end());
    auto envp = environmentWith(call.env);
    auto argvP = pointers(argv);
    auto envpP = pointers(envp);
    const pid_t parent = ::getpid();
    // Between fork and exec only async-signal-safe calls: this process has
    // other threads, whose locks the child would inherit held.
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.error = std::strerror(errno);
        return run;
    }
    if (pid == 0) {
        // The signal comes when the thread that forked ends; this one waits
        // for the child to the end, so it comes when the process dies.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(outFile >= 0 ? outFile : outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // Nothing of this process beyond the three streams and the pipe that
        // reports a failed exec (closed by the exec itself).
        ::syscall(SYS_close_range, 3u, static_cast<unsigned>(execPipe[1]) - 1u, 0u);
        ::syscall(SYS_close_range, static_cast<unsigned>(execPipe[1]) + 1u, ~0u, 0u);
        ::execve(argvP[0], argvP.data(), envpP.data());
        const int error = errno;
        [[maybe_unused]] auto written = ::write(execPipe[1], &error, sizeof error);
        ::_exit(127);
    }
    for (int* fd : {&outPipe[1], &errPipe[1], &execPipe[1], &outFile}) {
        if (*fd >= 0) own.close(*fd);
    }
    int execError = 0;
    ssize_t got = 0;
    while ((got = ::read(execPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        run.error = std::strerror(execError);
        return run;
    }
    run.started = true;

    std::string errLine;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        if (!run.stopped && call.stop && call.stop()) {
            run.stopped = true;
            ::kill(pid, SIGTERM);
        }
        if (::poll(fds, 2, 100) < 0 && errno != EINTR) break;
        for (auto& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
            if (n <= 0) {
                fd.fd = -1;
                --open;
                continue;
            }
            if (&fd == &fds[0]) {
                run.out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            run.err.append(buffer, static_cast<std::size_t>(n));
            if (run.err.size() > kErrTail) run.err.erase(0, run.err.size() - kErrTail);
            errLine.append(buffer, static_cast<std::size_t>(n));
            for (auto nl = errLine.find('\n'); nl != std::string::npos; nl = errLine.find('\n')) {
                if (call.onErrorLine) call.onErrorLine(errLine.substr(0, nl));
                errLine.erase(0, nl + 1);
            }
        }
    }
    if (!errLine.empty() && call.onErrorLine) call.onErrorLine(errLine);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && !run.stopped) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string nullDevice() { return "/dev/null"; }

bool removeIfUnused(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    // A program writing it holds the lock runProgram took.
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = unused && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace sorvanta
