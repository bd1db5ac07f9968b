// batch.cpp - the batch form of vestrola-convert.
//
// The engine and the KERNEL stand-in keep one picture and one set of
// handles per process, so the work is shared by worker processes rather
// than threads: each takes the next file from a counter in shared memory
// and converts it exactly as the one-file form does, and puts the result
// code there. A worker says nothing itself; what the engine prints for a
// file (the warning for a short one) is caught in a memory file and sent
// with the file's result code over one pipe, and the parent alone writes
// messages, so that they never cut into the progress line. Only files
// with something to say are sent: a parent woken for every file would
// take the processor from the workers once per file.
//
// Ctrl+C reaches the workers too (one process group), and they end at
// once, each removing its unfinished output's temporary file (named by
// the writer after the worker's process ID) by the handler that the
// one-file form uses too; the parent removes whatever is left once every
// worker has ended, and finished outputs stay. A worker also ends so when
// the parent is gone. A worker that dies fails the file it had; a new one
// takes the files that are left.
#include "batch.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <signal.h>
#ifndef _WIN32 // the workers are forked: POSIX only so far
#include <dirent.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <unordered_map>

namespace convert {

const char kProgram[] = "vestrola-convert";

namespace {

#ifndef _WIN32
// The result of a file whose worker ended before reporting it.
const int kExitWorkerLost = 70;
const int kSignals[]      = {SIGINT, SIGTERM, SIGHUP};
const int kSignalCount    = 3;
// What a worker gets when the parent ends: nobody else sends it.
const int kParentGone = SIGUSR1;

// One file's result, written whole in one write: up to PIPE_BUF bytes
// never interleave with another worker's.
struct Record {
  uint32_t index;
  int32_t code;
  uint32_t textLength;
};
const size_t kMaxText = PIPE_BUF - sizeof(Record);

// In memory shared with the workers: the next file to take, the count of
// files done, each worker's current file (-1 between files) and each
// file's result code (-1 until it is in).
struct Shared {
  std::atomic<int64_t> *next;
  std::atomic<int64_t> *done;
  std::atomic<int64_t> *current;
  std::atomic<int64_t> *codes;
};

// The batch parent's wake-up pipe; -1 in a worker and in the one-file
// form.
volatile int g_signalPipe = -1;

// The one handler of the end signals. The batch parent only notes the
// signal for its loop; any other process removes its unfinished output
// and ends by the signal itself, as the shell expects of a command.
void OnSignal(int sig) {
  int saved = errno;
  if (g_signalPipe >= 0) {
    unsigned char byte = (unsigned char)sig;
    if (write(g_signalPipe, &byte, 1) < 0) {
      // The pipe is full: a signal is waiting to be seen already.
    }
    errno = saved;
    return;
  }
  _lremovetempfiles();
  signal(sig, SIG_DFL);
  raise(sig); // delivered once the handler returns
  errno = saved;
}

// Installs OnSignal for sig unless sig was ignored at start (nohup, a
// background job): that stays ignored. *lpPrevious gets what was there.
void Catch(int sig, struct sigaction *lpPrevious) {
  struct sigaction sa = {};
  sa.sa_handler       = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, nullptr, lpPrevious);
  if (lpPrevious->sa_handler != SIG_IGN)
    sigaction(sig, &sa, nullptr);
}

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

bool WriteAll(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// Removes the temporary files a writer in process pid left in dir.
void RemoveTemporaryFiles(const std::string &dir, pid_t pid) {
  DIR *d = opendir(dir.c_str());
  if (!d)
    return;
  char prefix[32];
  snprintf(prefix, sizeof prefix, ".~%ld-", (long)pid);
  size_t prefixLength = strlen(prefix);
  while (struct dirent *e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (n > prefixLength + 4 && strncmp(e->d_name, prefix, prefixLength) == 0 &&
        strcmp(e->d_name + n - 4, ".tmp") == 0)
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The folder the writer puts a target's temporary file in: a symlink's
// final target's folder, otherwise the output folder.
std::string TemporaryFolder(const std::string &outputDir,
                            const std::string &output) {
  char *real = realpath(output.c_str(), nullptr);
  if (!real)
    return outputDir;
  std::string dir = real;
  free(real);
  size_t slash = dir.rfind('/');
  return slash == 0 ? "/" : dir.substr(0, slash);
}

[[noreturn]] void RunWorker(const BatchJob &job,
                            const std::vector<std::string> &outputs,
                            const Shared &shared, int slot, int resultFd,
                            pid_t parent) {
  // The parent's end signal: this process ends as the one-file form does.
  // A parent that ended before it was asked for is seen at once.
  struct sigaction sa = {};
  sa.sa_handler       = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(kParentGone, &sa, nullptr);
  if (prctl(PR_SET_PDEATHSIG, kParentGone) != 0 || getppid() != parent)
    _exit(1);
  // What the engine prints goes into a memory file, read after each file.
  int capture = memfd_create("vestrola-convert-messages", MFD_CLOEXEC);
  if (capture >= 0 && dup2(capture, STDERR_FILENO) < 0) {
    close(capture);
    capture = -1;
  }
  const int64_t total = (int64_t)job.inputs.size();
  char buffer[PIPE_BUF];
  for (;;) {
    int64_t i = shared.next->fetch_add(1);
    if (i >= total)
      break;
    shared.current[slot].store(i);
    bool bOutputFailed;
    WORD code = ConvertFile(job.inputs[i].c_str(), outputs[i].c_str(),
                            job.width, job.height, &bOutputFailed);
    Record r  = {(uint32_t)i, (int32_t)code, 0};
    if (capture >= 0) {
      off_t length = lseek(STDERR_FILENO, 0, SEEK_CUR);
      if (length > 0) {
        size_t want  = (size_t)length < kMaxText ? (size_t)length : kMaxText;
        ssize_t got  = pread(capture, buffer + sizeof r, want, 0);
        r.textLength = got > 0 ? (uint32_t)got : 0;
        if (ftruncate(capture, 0) != 0 ||
            lseek(STDERR_FILENO, 0, SEEK_SET) != 0) {
          // Left as it is: the next file's text then repeats this one's.
        }
      }
    }
    shared.codes[i].store(code);
    if (code != DIB_OK || r.textLength > 0 || job.verbosity == kVerbose) {
      memcpy(buffer, &r, sizeof r);
      if (!WriteAll(resultFd, buffer, sizeof r + r.textLength))
        _exit(1);
    }
    shared.done->fetch_add(1);
    shared.current[slot].store(-1);
  }
  _exit(0);
}

// The parent's side: results as they come, messages, progress.
class Reporter {
public:
  Reporter(const BatchJob &job, const std::vector<std::string> &outputs,
           const Shared &shared)
      : job_(job), outputs_(outputs), shared_(shared), start_(Now()) {
    progress_ = isatty(STDERR_FILENO) && job.inputs.size() > 1 &&
                job.verbosity != kQuiet;
  }

  bool Progress() const { return progress_; }
  // A file the worker sent: its messages.
  void Result(size_t i, int code, const char *text, size_t length) {
    if (i >= job_.inputs.size())
      return;
    if (job_.verbosity != kQuiet) {
      // The engine's own lines (the warning for a short file), named.
      size_t begin = 0;
      while (begin < length) {
        const char *nl =
            (const char *)memchr(text + begin, '\n', length - begin);
        size_t end = nl ? (size_t)(nl - text) : length;
        if (end > begin)
          Say(stderr, std::string(kProgram) + ": " + ShownName(job_.inputs[i]) +
                          ": " + std::string(text + begin, end - begin));
        begin = end + 1;
      }
    }
    if (code != DIB_OK) {
      const char *why = code > 0 && code < DIB_ERR_COUNT ? g_szErrorText[code]
                                                         : "Conversion failed";
      // Counted first: the progress line drawn under the message says so.
      failed_++;
      Say(stderr, std::string(kProgram) + ": " + ShownName(job_.inputs[i]) +
                      ": " + why);
    } else if (job_.verbosity == kVerbose) {
      Say(stdout, ShownName(job_.inputs[i]) + " -> " + ShownName(outputs_[i]));
    }
  }

  // A file no worker could report: its worker ended by a signal.
  void Lost(size_t i, const std::string &why) {
    if (shared_.codes[i].load() != -1)
      return;
    shared_.codes[i].store(kExitWorkerLost);
    failed_++;
    lost_++;
    Say(stderr,
        std::string(kProgram) + ": " + ShownName(job_.inputs[i]) + ": " + why);
  }

  // Redraws the progress line at most ten times a second, or now.
  void Draw(bool force) {
    if (!progress_)
      return;
    double now = Now();
    if (!force && now - drawn_ < 0.1)
      return;
    drawn_           = now;
    std::string line = "\r" +
                       ProgressLine((size_t)shared_.done->load() + lost_,
                                    job_.inputs.size(), failed_, now - start_) +
                       "\033[K";
    WriteAll(STDERR_FILENO, line.data(), line.size());
    shown_ = true;
  }

  void Clear() {
    if (shown_)
      WriteAll(STDERR_FILENO, "\r\033[K", 4);
    shown_ = false;
  }

  // The exit status and the summary line.
  int Finish() {
    Clear();
    const size_t total = job_.inputs.size();
    int status         = 0;
    size_t failed      = 0;
    for (size_t i = 0; i < total; i++) {
      int64_t code = shared_.codes[i].load();
      if (code != DIB_OK && failed++ == 0)
        status = (int)code;
    }
    if (failed > 0)
      fprintf(stderr, "%s: %zu of %zu file%s failed\n", kProgram, failed, total,
              total == 1 ? "" : "s");
    return status;
  }

private:
  void Say(FILE *stream, const std::string &line) {
    Clear();
    fprintf(stream, "%s\n", line.c_str());
    fflush(stream);
    Draw(true);
  }

  const BatchJob &job_;
  const std::vector<std::string> &outputs_;
  const Shared &shared_;
  size_t failed_ = 0; // as reported so far, for the progress line
  size_t lost_   = 0;
  double start_;
  double drawn_  = 0;
  bool progress_ = false;
  bool shown_    = false;
};

#endif

std::string Thousands(unsigned long long value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

} // namespace

std::string OutputPath(const std::string &outputDir, const std::string &input) {
  std::string name = input;
  while (name.size() > 1 && name.back() == '/')
    name.pop_back();
  size_t slash     = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string dir  = outputDir;
  if (dir.empty() || dir.back() != '/')
    dir += '/';
  return dir + base;
}

WORD ConvertFile(const char *lpszInput, const char *lpszOutput, LONG lWidth,
                 LONG lHeight, bool *lpbOutputFailed) {
  WORD code;

  *lpbOutputFailed = false;
  // The reader's warning, if any, comes through the console message box
  // on standard error; the conversion goes on after it.
  code = ReadDIBFile(0, lpszInput, &g_Image);
  if (code != DIB_OK)
    return code;
  g_bImageLoaded = 1;

  code = WriteScaledDIBFile(lpszOutput, &g_Image, lWidth, lHeight);
  FreeDIB();
  *lpbOutputFailed = code != DIB_OK;
  return code;
}

namespace {

// The length of the UTF-8 character at s[i] that may be shown as it is,
// or 0 for a byte to escape: a control (C0, DEL or C1) or no valid UTF-8.
size_t PlainLength(const std::string &s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  if (c < 0x20 || c == 0x7F)
    return 0;
  if (c < 0x80)
    return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n  = 3;
    lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong forms
    hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n  = 4;
    lo = c == 0xF0 ? 0x90 : 0x80;
    hi = c == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (i + n > s.size())
    return 0;
  for (size_t k = 1; k < n; k++) {
    unsigned char b = (unsigned char)s[i + k];
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
      return 0;
  }
  if (c == 0xC2 && (unsigned char)s[i + 1] < 0xA0)
    return 0; // U+0080 to U+009F: C1 controls
  return n;
}

} // namespace

std::string ShownName(const std::string &name) {
  bool plain = true;
  for (size_t i = 0, n; i < name.size() && plain; i += n)
    plain = (n = PlainLength(name, i)) > 0;
  if (plain)
    return name;
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    size_t n = PlainLength(name, i);
    if (n > 0) {
      out += '\'';
      for (; i < name.size() && (n = PlainLength(name, i)) > 0; i += n) {
        if (name[i] == '\'')
          out += "'\\''";
        else
          out.append(name, i, n);
      }
      out += '\'';
      continue;
    }
    out += "$'";
    for (; i < name.size() && PlainLength(name, i) == 0; i++) {
      static const char kNamed[]  = "\a\b\t\n\v\f\r";
      static const char kLetter[] = "abtnvfr";
      const char *named           = name[i] ? strchr(kNamed, name[i]) : nullptr;
      char esc[8];
      if (named)
        snprintf(esc, sizeof esc, "\\%c", kLetter[named - kNamed]);
      else
        snprintf(esc, sizeof esc, "\\%03o", (unsigned char)name[i]);
      out += esc;
    }
    out += '\'';
  }
  return out;
}

std::string ProgressLine(size_t done, size_t total, size_t failed,
                         double seconds) {
  double rate = seconds > 0 ? done / seconds : 0;
  char rateText[32], left[32], line[160];
  if (rate >= 10 || rate == 0)
    snprintf(rateText, sizeof rateText, "%s",
             Thousands((unsigned long long)llround(rate)).c_str());
  else
    snprintf(rateText, sizeof rateText, "%.1f", rate);
  if (done >= total) {
    snprintf(left, sizeof left, "0:00");
  } else if (rate <= 0) {
    snprintf(left, sizeof left, "-:--");
  } else {
    double s = round((total - done) / rate);
    if (s > 359999)
      s = 359999;
    long t = (long)s;
    if (t >= 3600)
      snprintf(left, sizeof left, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60,
               t % 60);
    else
      snprintf(left, sizeof left, "%ld:%02ld", t / 60, t % 60);
  }
  snprintf(line, sizeof line, "%zu/%zu files, %zu failed, %s files/s, %s left",
           done, total, failed, rateText, left);
  return line;
}

#ifdef _WIN32
// Not on Windows yet: its workers would be child processes of its own.
int RunBatch(const BatchJob &) {
  fprintf(stderr, "%s: the batch form is not available on Windows yet\n",
          kProgram);
  return 64;
}

namespace {

// Windows: the one-file form's end signals remove its unfinished output,
// then end the program by the signal as before.
void OnSignal(int sig) {
  _lremovetempfiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

} // namespace

void RemoveTemporaryFileOnSignals() {
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
}
#else
namespace {

// Everything a batch holds while it runs. The destructor gives it back on
// every return: the handlers and the signal mask as they were, the pipes
// and the shared memory.
struct Batch {
  explicit Batch(const BatchJob &j) : job(j) {}
  Batch(const Batch &)            = delete;
  Batch &operator=(const Batch &) = delete;
  ~Batch() {
    if (caught) {
      for (int k = 0; k < kSignalCount; k++)
        sigaction(kSignals[k], &previous[k], nullptr);
      sigaction(SIGCHLD, &previousChild, nullptr);
    }
    g_signalPipe = -1;
    if (masked)
      sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    for (int fd : {results[0], results[1], signals[0], signals[1]})
      if (fd >= 0)
        close(fd);
    if (map != MAP_FAILED)
      munmap(map, mapSize);
  }

  const BatchJob &job;
  std::vector<std::string> outputs;
  void *map      = MAP_FAILED;
  size_t mapSize = 0;
  Shared shared  = {};
  int results[2] = {-1, -1};
  int signals[2] = {-1, -1};
  sigset_t oldMask;
  bool masked = false;
  struct sigaction previous[kSignalCount], previousChild;
  bool caught = false;
  pid_t parent;
  std::vector<pid_t> workers; // by slot; 0 once it has ended
  size_t live     = 0;
  size_t restarts = 0;
};

// What an output name finally leads to, for the clash check: an existing
// file by its device and inode (two names, one file); a new one by its
// folder's real path and the name a link in the last place leads to.
std::string Identity(const std::string &output,
                     std::unordered_map<std::string, std::string> *lpFolders) {
  struct stat st;
  if (stat(output.c_str(), &st) == 0)
    return "file " + std::to_string((unsigned long long)st.st_dev) + ":" +
           std::to_string((unsigned long long)st.st_ino);
  std::string path = output;
  for (int hops = 0;
       hops < 40 && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
       hops++) {
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0)
      break;
    link[n]      = '\0';
    size_t slash = path.rfind('/');
    path         = link[0] == '/' || slash == std::string::npos
                       ? std::string(link)
                       : path.substr(0, slash + 1) + link;
  }
  size_t slash     = path.rfind('/');
  std::string dir  = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  auto known       = lpFolders->find(dir);
  if (known == lpFolders->end()) {
    char *real = realpath(dir.empty() ? "/" : dir.c_str(), nullptr);
    known      = lpFolders->emplace(dir, real ? real : "").first;
    free(real);
  }
  if (known->second.empty())
    return "name " + output;
  return "name " + known->second + "/" + leaf;
}

// The outputs' names, refused when two inputs would be written to one
// file; then the output folder. -1 to go on, else the exit status.
int Plan(Batch *b) {
  const BatchJob &job = b->job;
  const size_t total  = job.inputs.size();
  b->outputs.reserve(total);

  // Two inputs with one output are refused before anything is written:
  // the second would silently replace the first one's copy. Names are
  // compared by what they lead to, so that a link in the folder cannot
  // make two names one file.
  std::unordered_map<std::string, size_t> first;
  std::unordered_map<std::string, std::string> folders;
  bool clash = false;
  for (size_t i = 0; i < total; i++) {
    b->outputs.push_back(OutputPath(job.outputDir, job.inputs[i]));
    auto it = first.emplace(Identity(b->outputs[i], &folders), i);
    if (!it.second) {
      fprintf(stderr, "%s: %s and %s would both be written as %s\n", kProgram,
              ShownName(job.inputs[it.first->second]).c_str(),
              ShownName(job.inputs[i]).c_str(),
              ShownName(b->outputs[i]).c_str());
      clash = true;
    }
  }
  if (clash)
    return kExitUsage;

  if (_lmkdir(job.outputDir.c_str(), 0777) != 0) {
    fprintf(stderr, "%s: %s: cannot make the output folder: %s\n", kProgram,
            ShownName(job.outputDir).c_str(), strerror(errno));
    return DIB_ERR_CREATE;
  }
  return total == 0 ? 0 : -1;
}

// Starts a worker in a slot; false when none could be started.
bool StartWorker(Batch *b, int slot) {
  // The end signals wait until the child has its own handling of them.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kSignals)
    sigaddset(&block, sig);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &old);
  b->shared.current[slot].store(-1);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    g_signalPipe = -1;
    signal(SIGCHLD, SIG_DFL);
    close(b->results[0]);
    close(b->signals[0]);
    close(b->signals[1]);
    sigprocmask(SIG_SETMASK, b->masked ? &b->oldMask : &old, nullptr);
    RunWorker(b->job, b->outputs, b->shared, slot, b->results[1], b->parent);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0)
    return false;
  b->workers[slot] = pid;
  b->live++;
  return true;
}

// The shared memory, the pipes, the handlers, and the workers. -1 to go
// on, else the exit status.
int Start(Batch *b) {
  const size_t total = b->job.inputs.size();
  // Each output's name looked up once before the workers start: the
  // kernel then remembers a name that is free, and the workers' own
  // look-ups of it no longer wait for the folder's lock, which every file
  // created or renamed there takes.
  for (const std::string &output : b->outputs) {
    struct stat st;
    lstat(output.c_str(), &st);
  }

  int workers = b->job.jobs < 1 ? 1 : b->job.jobs;
  if ((size_t)workers > total)
    workers = (int)total;

  size_t count = 2 + workers + total;
  b->mapSize   = sizeof(std::atomic<int64_t>) * count;
  b->map       = mmap(nullptr, b->mapSize, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (b->map == MAP_FAILED || pipe2(b->results, O_CLOEXEC) != 0 ||
      pipe2(b->signals, O_CLOEXEC | O_NONBLOCK) != 0) {
    fprintf(stderr, "%s: cannot start the batch: %s\n", kProgram,
            strerror(errno));
    return DIB_ERR_MEMORY;
  }
  std::atomic<int64_t> *slots = static_cast<std::atomic<int64_t> *>(b->map);
  for (size_t i = 0; i < count; i++)
    new (&slots[i]) std::atomic<int64_t>(i < 2 ? 0 : -1);
  b->shared = {&slots[0], &slots[1], &slots[2], &slots[2 + workers]};

  // Blocked until the handlers are in place.
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kSignals)
    sigaddset(&block, sig);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &b->oldMask);
  b->masked    = true;
  g_signalPipe = b->signals[1];
  for (int k = 0; k < kSignalCount; k++)
    Catch(kSignals[k], &b->previous[k]);
  // A worker's end wakes the loop, even where the end was to be ignored.
  struct sigaction sa = {};
  sa.sa_handler       = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_NOCLDSTOP | SA_RESTART; // stdio is never cut short by it
  sigaction(SIGCHLD, &sa, &b->previousChild);
  b->caught = true;

  b->parent = getpid();
  b->workers.assign(workers, 0);
  for (int w = 0; w < workers; w++) {
    if (!StartWorker(b, w)) {
      if (b->live == 0) {
        fprintf(stderr, "%s: cannot start a worker: %s\n", kProgram,
                strerror(errno));
        return DIB_ERR_MEMORY;
      }
      break; // fewer workers: they share the files all the same
    }
  }
  sigprocmask(SIG_SETMASK, &b->oldMask, nullptr);
  b->masked = false;
  return -1;
}

// Takes the signals noted since the last look: an end signal's number in
// *lpInterrupted, a worker's end in *lpChild.
void TakeSignals(const Batch &b, int *lpInterrupted, bool *lpChild) {
  unsigned char bytes[64];
  ssize_t n;
  while ((n = read(b.signals[0], bytes, sizeof bytes)) > 0)
    for (ssize_t k = 0; k < n; k++) {
      if (bytes[k] == SIGCHLD)
        *lpChild = true;
      else if (!*lpInterrupted)
        *lpInterrupted = bytes[k];
    }
}

// A worker that has ended: its temporary files removed when it did not
// end well, and the file it had failed.
void WorkerEnded(Batch *b, Reporter *r, size_t slot, int status,
                 bool interrupted) {
  pid_t pid        = b->workers[slot];
  int64_t current  = b->shared.current[slot].load();
  bool ended       = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  b->workers[slot] = 0;
  b->live--;
  if (interrupted || ended) {
    RemoveTemporaryFiles(b->job.outputDir, pid);
    if (current >= 0) {
      std::string folder =
          TemporaryFolder(b->job.outputDir, b->outputs[current]);
      if (folder != b->job.outputDir)
        RemoveTemporaryFiles(folder, pid);
    }
  }
  if (!interrupted && ended && current >= 0) {
    char why[96];
    if (WIFSIGNALED(status))
      snprintf(why, sizeof why, "the conversion ended by signal %d (%s)",
               WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
      snprintf(why, sizeof why, "the conversion ended with status %d",
               WEXITSTATUS(status));
    r->Lost((size_t)current, why);
  }
}

// Reaps the workers that have ended; one that ended badly is replaced
// while files are left, so that one bad file never stops the others.
// Every replacement follows a lost file or an early end, so they are
// bounded by the files.
void ReapEnded(Batch *b, Reporter *r) {
  const int64_t total = (int64_t)b->job.inputs.size();
  for (size_t w = 0; w < b->workers.size(); w++) {
    int status;
    if (b->workers[w] == 0 || waitpid(b->workers[w], &status, WNOHANG) <= 0)
      continue;
    WorkerEnded(b, r, w, status, false);
    bool ended = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (ended && b->shared.next->load() < total &&
        b->restarts < (size_t)total) {
      b->restarts++;
      StartWorker(b, (int)w);
    }
  }
}

// Hands the results in the pipe to the reporter; false at its end.
bool ReadResults(Batch *b, Reporter *r, std::vector<char> *pending) {
  char buffer[65536];
  ssize_t got = read(b->results[0], buffer, sizeof buffer);
  if (got < 0 && errno == EINTR)
    return true;
  if (got <= 0)
    return false;
  pending->insert(pending->end(), buffer, buffer + got);
  size_t used = 0;
  while (pending->size() - used >= sizeof(Record)) {
    Record rec;
    memcpy(&rec, pending->data() + used, sizeof rec);
    if (pending->size() - used < sizeof rec + rec.textLength)
      break;
    r->Result(rec.index, rec.code, pending->data() + used + sizeof rec,
              rec.textLength);
    used += sizeof rec + rec.textLength;
  }
  pending->erase(pending->begin(), pending->begin() + used);
  return true;
}

// Results and ends of workers as they come, until every worker has ended
// or an end signal came: its number, or 0.
int Collect(Batch *b, Reporter *r) {
  std::vector<char> pending;
  int interrupted = 0;
  r->Draw(true);
  while (b->live > 0) {
    struct pollfd fds[2] = {{b->results[0], POLLIN, 0},
                            {b->signals[0], POLLIN, 0}};
    int n                = poll(fds, 2, r->Progress() ? 100 : -1);
    if (n < 0 && errno != EINTR)
      break;
    bool child = false;
    TakeSignals(*b, &interrupted, &child);
    if (interrupted)
      return interrupted;
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) &&
        !ReadResults(b, r, &pending))
      break;
    if (child)
      ReapEnded(b, r);
    r->Draw(false);
  }
  // Every worker has ended: what they sent last is read to the pipe's end.
  close(b->results[1]);
  b->results[1] = -1;
  while (ReadResults(b, r, &pending))
    ;
  bool child = false;
  TakeSignals(*b, &interrupted, &child);
  return interrupted;
}

// After an end signal: the workers that still run are stopped and waited
// for, and their temporary files removed.
void StopWorkers(Batch *b, Reporter *r) {
  for (pid_t pid : b->workers)
    if (pid != 0)
      kill(pid, SIGKILL);
  for (size_t w = 0; w < b->workers.size(); w++) {
    int status;
    if (b->workers[w] == 0)
      continue;
    while (waitpid(b->workers[w], &status, 0) < 0 && errno == EINTR)
      ;
    WorkerEnded(b, r, w, status, true);
  }
}

} // namespace

int RunBatch(const BatchJob &job) {
  Batch b(job);
  int status = Plan(&b);
  if (status < 0)
    status = Start(&b);
  if (status >= 0)
    return status;

  Reporter reporter(job, b.outputs, b.shared);
  int interrupted = Collect(&b, &reporter);
  if (interrupted) {
    StopWorkers(&b, &reporter);
    reporter.Clear();
    // Ended by the signal itself, as the shell expects of a command.
    signal(interrupted, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, interrupted);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(interrupted);
    return 128 + interrupted;
  }

  // Files no worker took: every worker ended early.
  const size_t total = job.inputs.size();
  for (size_t i = 0; i < total; i++)
    if (b.shared.codes[i].load() == -1)
      reporter.Lost(i, "not converted: the workers ended early");
  return reporter.Finish();
}

void RemoveTemporaryFileOnSignals() {
  struct sigaction previous;
  for (int sig : kSignals)
    Catch(sig, &previous);
}
#endif

} // namespace convert
