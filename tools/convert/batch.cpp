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
// once. An unfinished output is then a temporary file beside its target,
// named by the writer after the worker's process ID; the parent removes
// those once every worker has ended, and finished outputs stay.
#include "batch.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#ifndef _WIN32 // the workers are forked: POSIX only so far
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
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

int g_signalPipe = -1;

void OnSignal(int sig) {
  int saved          = errno;
  unsigned char byte = (unsigned char)sig;
  if (write(g_signalPipe, &byte, 1) < 0) {
    // The pipe is full: a signal is waiting to be seen already.
  }
  errno = saved;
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

// Makes the folder and its missing parents, as mkdir -p does.
bool MakeFolder(const std::string &dir, std::string *lpWhy) {
  for (size_t end = 1; end <= dir.size(); end++) {
    if (end < dir.size() && dir[end] != '/')
      continue;
    std::string part = dir.substr(0, end);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *lpWhy = strerror(errno);
      return false;
    }
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *lpWhy = strerror(ENOTDIR);
    return false;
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
                            const Shared &shared, int slot, int resultFd) {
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
          Say(stderr, std::string(kProgram) + ": " + job_.inputs[i] + ": " +
                          std::string(text + begin, end - begin));
        begin = end + 1;
      }
    }
    if (code != DIB_OK) {
      const char *why = code > 0 && code < DIB_ERR_COUNT ? g_szErrorText[code]
                                                         : "Conversion failed";
      Say(stderr, std::string(kProgram) + ": " + job_.inputs[i] + ": " + why);
      failed_++;
    } else if (job_.verbosity == kVerbose) {
      Say(stdout, job_.inputs[i] + " -> " + outputs_[i]);
    }
  }

  // A file no worker could report: its worker ended by a signal.
  void Lost(size_t i, const std::string &why) {
    if (shared_.codes[i].load() != -1)
      return;
    Say(stderr, std::string(kProgram) + ": " + job_.inputs[i] + ": " + why);
    shared_.codes[i].store(kExitWorkerLost);
    failed_++;
    lost_++;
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
#else
int RunBatch(const BatchJob &job) {
  const size_t total = job.inputs.size();
  std::vector<std::string> outputs;
  outputs.reserve(total);

  // Two inputs with one output name are refused before anything is
  // written: the second would silently replace the first one's copy.
  std::unordered_map<std::string, size_t> first;
  bool clash = false;
  for (size_t i = 0; i < total; i++) {
    outputs.push_back(OutputPath(job.outputDir, job.inputs[i]));
    auto it = first.emplace(outputs[i], i);
    if (!it.second) {
      fprintf(stderr, "%s: %s and %s would both be written as %s\n", kProgram,
              job.inputs[it.first->second].c_str(), job.inputs[i].c_str(),
              outputs[i].c_str());
      clash = true;
    }
  }
  if (clash)
    return 64;

  std::string why;
  if (!MakeFolder(job.outputDir, &why)) {
    fprintf(stderr, "%s: %s: cannot make the output folder: %s\n", kProgram,
            job.outputDir.c_str(), why.c_str());
    return DIB_ERR_CREATE;
  }
  if (total == 0)
    return 0;

  // Each output's name looked up once before the workers start: the
  // kernel then remembers a name that is free, and the workers' own
  // look-ups of it no longer wait for the folder's lock, which every file
  // created or renamed there takes.
  for (const std::string &output : outputs) {
    struct stat st;
    lstat(output.c_str(), &st);
  }

  int workers = job.jobs < 1 ? 1 : job.jobs;
  if ((size_t)workers > total)
    workers = (int)total;

  size_t sharedSize = sizeof(std::atomic<int64_t>) * (2 + workers + total);
  void *map         = mmap(nullptr, sharedSize, PROT_READ | PROT_WRITE,
                           MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int results[2], signals[2];
  if (map == MAP_FAILED || pipe2(results, O_CLOEXEC) != 0 ||
      pipe2(signals, O_CLOEXEC | O_NONBLOCK) != 0) {
    fprintf(stderr, "%s: cannot start the batch: %s\n", kProgram,
            strerror(errno));
    return DIB_ERR_MEMORY;
  }
  std::atomic<int64_t> *slots = static_cast<std::atomic<int64_t> *>(map);
  for (size_t i = 0; i < 2 + workers + total; i++)
    new (&slots[i]) std::atomic<int64_t>(i < 2 ? 0 : -1);
  const Shared shared = {&slots[0], &slots[1], &slots[2], &slots[2 + workers]};

  // Blocked until the handlers are in place; the workers get the mask and
  // the dispositions the program started with.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kSignals)
    sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);

  fflush(stdout);
  fflush(stderr);
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; w++) {
    pid_t pid = fork();
    if (pid == 0) {
      sigprocmask(SIG_SETMASK, &old, nullptr);
      close(results[0]);
      close(signals[0]);
      close(signals[1]);
      RunWorker(job, outputs, shared, w, results[1]);
    }
    if (pid < 0) {
      if (pids.empty()) {
        fprintf(stderr, "%s: cannot start a worker: %s\n", kProgram,
                strerror(errno));
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return DIB_ERR_MEMORY;
      }
      break; // fewer workers: they share the files all the same
    }
    pids.push_back(pid);
  }
  close(results[1]);

  // A signal ignored at start (nohup, a background job) stays ignored.
  g_signalPipe        = signals[1];
  struct sigaction sa = {}, previous[3];
  sa.sa_handler       = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int k = 0; k < 3; k++) {
    sigaction(kSignals[k], nullptr, &previous[k]);
    if (previous[k].sa_handler != SIG_IGN)
      sigaction(kSignals[k], &sa, nullptr);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);

  Reporter reporter(job, outputs, shared);
  reporter.Draw(true);
  std::vector<char> pending;
  char buffer[65536];
  int interrupted = 0;
  unsigned char sig;
  for (;;) {
    struct pollfd fds[2] = {{results[0], POLLIN, 0}, {signals[0], POLLIN, 0}};
    int n                = poll(fds, 2, reporter.Progress() ? 100 : -1);
    if (n < 0 && errno != EINTR)
      break;
    if ((fds[1].revents & POLLIN) && read(signals[0], &sig, 1) == 1) {
      interrupted = sig;
      break;
    }
    if (n <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      reporter.Draw(false);
      continue;
    }
    ssize_t got = read(results[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break; // every worker has ended
    pending.insert(pending.end(), buffer, buffer + got);
    size_t used = 0;
    while (pending.size() - used >= sizeof(Record)) {
      Record r;
      memcpy(&r, pending.data() + used, sizeof r);
      if (pending.size() - used < sizeof r + r.textLength)
        break;
      reporter.Result(r.index, r.code, pending.data() + used + sizeof r,
                      r.textLength);
      used += sizeof r + r.textLength;
    }
    pending.erase(pending.begin(), pending.begin() + used);
    reporter.Draw(false);
  }

  // A signal that reached the workers first may be seen only now: their
  // pipe ended before the parent's own byte came.
  if (!interrupted && read(signals[0], &sig, 1) == 1)
    interrupted = sig;
  if (interrupted)
    for (pid_t pid : pids)
      kill(pid, SIGKILL);
  std::vector<int> statuses(pids.size());
  for (size_t w = 0; w < pids.size(); w++)
    while (waitpid(pids[w], &statuses[w], 0) < 0 && errno == EINTR)
      ;
  if (!interrupted && read(signals[0], &sig, 1) == 1)
    interrupted = sig;

  for (size_t w = 0; w < pids.size(); w++) {
    int status      = statuses[w];
    int64_t current = shared.current[w].load();
    bool ended      = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (interrupted || ended) {
      RemoveTemporaryFiles(job.outputDir, pids[w]);
      if (current >= 0) {
        std::string folder = TemporaryFolder(job.outputDir, outputs[current]);
        if (folder != job.outputDir)
          RemoveTemporaryFiles(folder, pids[w]);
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
      reporter.Lost((size_t)current, why);
    }
  }

  if (interrupted) {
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
  for (size_t i = 0; i < total; i++)
    if (shared.codes[i].load() == -1)
      reporter.Lost(i, "not converted: the workers ended early");
  for (int k = 0; k < 3; k++)
    sigaction(kSignals[k], &previous[k], nullptr);
  return reporter.Finish();
}

#endif

} // namespace convert
