// batch.h - vestrola-convert's batch form: many files converted to one
// size into one folder, by worker processes that each take file after
// file, with failures, a summary and (on a terminal) progress reported
// by the parent alone.
#ifndef VESTROLA_CONVERT_BATCH_H
#define VESTROLA_CONVERT_BATCH_H

#include "dib.h"

#include <string>
#include <vector>

namespace convert {

extern const char kProgram[];
// The exit status of a usage error, and of a batch refused before it
// starts.
const int kExitUsage = 64;

// How much the batch says besides its failures.
enum Verbosity { kQuiet, kNormal, kVerbose };

struct BatchJob {
  std::vector<std::string> inputs; // in the order given
  std::string outputDir;
  LONG width;
  LONG height;
  int jobs; // worker processes, at least 1
  Verbosity verbosity;
};

// The output path of an input in outputDir: the folder, then the input's
// last name (trailing slashes dropped).
std::string OutputPath(const std::string &outputDir, const std::string &input);

// Converts every input. 0 when all succeeded, else the result code of
// the first failing input in the order given (70 for one whose worker
// died), kExitUsage when two inputs lead to one output file. Never
// returns when interrupted by SIGINT, SIGTERM or SIGHUP (on Windows:
// Ctrl+C, Ctrl+Break, the console's end): it ends by that signal (on
// Windows with 128 and the signal's number) once the unfinished outputs'
// temporary files are removed. The signal mask and handlers are as they
// were on every return.
int RunBatch(const BatchJob &job);

#ifdef _WIN32
// The hidden option that makes the program a batch worker, with the
// handles it inherited: its process never returns from RunWorkerProcess.
extern const char kWorkerOption[];
[[noreturn]] void RunWorkerProcess(const char *handles);
#endif

// One file as the one-file form converts it. *lpbOutputFailed tells
// whether the code (not DIB_OK) came from writing rather than reading.
WORD ConvertFile(const char *lpszInput, const char *lpszOutput, LONG lWidth,
                 LONG lHeight, bool *lpbOutputFailed);

// A file name as the messages show it: unchanged, unless it holds
// control bytes or is no valid UTF-8, which could rewrite the terminal;
// then quoted for the shell with escapes, as ls and mv show such names:
// 'a'$'\n''b.bmp'.
std::string ShownName(const std::string &name);

// The one-file form's handling of SIGINT, SIGTERM and SIGHUP (on
// Windows: Ctrl+C, Ctrl+Break and the console's end), which the batch's
// workers share on Linux: the unfinished output's temporary file is
// removed and the program ends by the signal. A signal ignored at start
// stays ignored.
void RemoveTemporaryFileOnSignals();

// The progress line: "412/1000 files, 0 failed, 2,310 files/s, 0:00 left".
std::string ProgressLine(size_t done, size_t total, size_t failed,
                         double seconds);

} // namespace convert

#endif // VESTROLA_CONVERT_BATCH_H
