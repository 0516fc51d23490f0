// Running another program (PostgreSQL's own pg_dump and pg_restore): its
// arguments passed as a list, never through a shell; its standard error line
// by line as it comes, and a stop on request. It gets only what it needs:
// no descriptor or handle of this process but its three standard streams,
// and an environment of the path, the locale (on Windows also SystemRoot,
// without which its sockets do not start) and the call's own variables (a
// password goes there, never among the arguments, which other users may
// read). It ends with this process: a program left running after the
// program that started it died would go on writing a backup nobody waits
// for, or finish a restore nobody records (Linux: the parent-death signal;
// Windows: a job object that kills its processes when its last handle
// closes).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sorvanta {

struct ProgramCall {
    std::filesystem::path program;
    std::vector<std::string> args;                         // UTF-8, without the program itself
    std::vector<std::pair<std::string, std::string>> env;  // its variables besides the path and the locale
    // Files given as its standard input and output (none: nothing to read,
    // output collected). Opened here, so a path the program's own argument
    // handling could not take (letters outside Windows' ANSI code page)
    // never reaches it; the output file is emptied first and keeps its
    // access rights, and stays locked while the program runs, so a file
    // left behind can be told from one being written (removeIfUnused).
    std::filesystem::path input;
    std::filesystem::path output;
    std::function<void(const std::string& line)> onErrorLine;  // each line of standard error
    // Asked about ten times a second while the program runs: true stops it.
    std::function<bool()> stop;
};

struct ProgramRun {
    bool started = false;  // false: it could not be started (`error` says why)
    bool stopped = false;  // stopped on request
    int exitCode = -1;     // its exit code; -1 when it did not exit by itself
    std::string out;       // standard output, when not sent to a file
    std::string err;       // the last lines of standard error
    std::string error;
};

// Runs the call to its end (or its stop) and answers how it went.
ProgramRun runProgram(const ProgramCall& call);

// The device that takes any output and keeps none ("/dev/null", "NUL").
std::string nullDevice();

// Removes `file` unless a running program (of this process or another)
// still writes it as its output; true when it is gone.
bool removeIfUnused(const std::filesystem::path& file);

}  // namespace sorvanta
