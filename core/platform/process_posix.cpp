#include "core/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace sorvanta {

namespace {

constexpr std::size_t kErrTail = 16 * 1024;

// This process's environment with `extra` set over it.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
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

}  // namespace

// One child's whole life in one place (start, both pipes, the stop, the
// wait): split up, its descriptors would be shared across functions.
ProgramRun runProgram(const ProgramCall& call) {
    ProgramRun run;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string input = call.input.empty() ? "/dev/null" : call.input.string();
    const std::string output = call.output.string();
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    if (call.output.empty())
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<std::string> argv{call.program.string()};
    argv.insert(argv.end(), call.args.begin(), call.args.end());
    auto envp = environmentWith(call.env);
    auto argvP = pointers(argv);
    auto envpP = pointers(envp);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvP.data(), envpP.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        run.error = std::strerror(spawned);
        close(outPipe[0]);
        close(errPipe[0]);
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
            kill(pid, SIGTERM);
        }
        if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
        for (auto& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fd.fd);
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
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    if (!errLine.empty() && call.onErrorLine) call.onErrorLine(errLine);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && !run.stopped) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace sorvanta
