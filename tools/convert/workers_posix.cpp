// workers_posix.cpp - the batch's workers on Linux: forked processes
// sharing an anonymous mapping, one pipe for every worker's results (a
// record never interleaves with another), and the end signals noted on a
// self-pipe for the parent's loop.
//
// Ctrl+C reaches the workers too (one process group), and they end at
// once, each removing its unfinished output's temporary file (named by
// the writer after the worker's process ID) by the handler that the
// one-file form uses too; the parent removes whatever is left once every
// worker has ended. A worker also ends so when the parent is gone.
#include "workers.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>

static_assert(convert::kRecordMax <= PIPE_BUF,
              "a record must be written in one piece");

namespace convert {

namespace {

const int kSignals[]   = {SIGINT, SIGTERM, SIGHUP};
const int kSignalCount = 3;
// What a worker gets when the parent ends: nobody else sends it.
const int kParentGone = SIGUSR1;

// The batch parent's wake-up pipe; -1 in a worker and in the one-file
// form.
volatile int g_signalPipe = -1;
// A worker's memory file for what the engine prints; -1 elsewhere.
int g_capture = -1;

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

void BlockEndSignals(sigset_t *lpOld) {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kSignals)
    sigaddset(&block, sig);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, lpOld);
}

// Removes the temporary files a writer in process pid left in dir.
void RemoveTemporaryFilesIn(const std::string &dir, pid_t pid) {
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

} // namespace

struct Pool::State {
  void *map      = MAP_FAILED;
  size_t mapSize = 0;
  int results[2] = {-1, -1};
  int signals[2] = {-1, -1};
  struct sigaction previous[kSignalCount], previousChild;
  bool caught = false;
  pid_t parent;
  std::vector<pid_t> workers; // by slot; 0 once it has ended

  // Takes the signals noted since the last look: an end signal's number
  // in *lpInterrupted, a worker's end in *lpChild.
  void TakeSignals(int *lpInterrupted, bool *lpChild) {
    unsigned char bytes[64];
    ssize_t n;
    while ((n = read(signals[0], bytes, sizeof bytes)) > 0)
      for (ssize_t k = 0; k < n; k++) {
        if (bytes[k] == SIGCHLD)
          *lpChild = true;
        else if (!*lpInterrupted)
          *lpInterrupted = bytes[k];
      }
  }

  // Hands the results in the pipe over; false at its end.
  bool ReadResults(std::vector<char> *pending, std::vector<Result> *out) {
    char buffer[65536];
    ssize_t got = read(results[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      return true;
    if (got <= 0)
      return false;
    pending->insert(pending->end(), buffer, buffer + got);
    TakeRecords(pending, out);
    return true;
  }

  std::vector<char> pending;
};

Pool::Pool(const BatchJob &job, const std::vector<std::string> &outputs)
    : job_(job), outputs_(outputs), s_(new State) {}

Pool::~Pool() {
  if (s_->caught) {
    for (int k = 0; k < kSignalCount; k++)
      sigaction(kSignals[k], &s_->previous[k], nullptr);
    sigaction(SIGCHLD, &s_->previousChild, nullptr);
  }
  g_signalPipe = -1;
  for (int fd :
       {s_->results[0], s_->results[1], s_->signals[0], s_->signals[1]})
    if (fd >= 0)
      close(fd);
  if (s_->map != MAP_FAILED)
    munmap(s_->map, s_->mapSize);
}

bool Pool::Open(int workers, std::string *error) {
  const size_t count = kHeadWords + workers + job_.inputs.size();
  s_->mapSize        = sizeof(std::atomic<int64_t>) * count;
  s_->map            = mmap(nullptr, s_->mapSize, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (s_->map == MAP_FAILED || pipe2(s_->results, O_CLOEXEC) != 0 ||
      pipe2(s_->signals, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = strerror(errno);
    return false;
  }
  auto *words = static_cast<std::atomic<int64_t> *>(s_->map);
  for (size_t i = 0; i < count; i++)
    new (&words[i]) std::atomic<int64_t>(i < kHeadWords ? 0 : -1);
  shared_ = SharedIn(words, workers);

  // Blocked until the handlers are in place.
  sigset_t old;
  BlockEndSignals(&old);
  g_signalPipe = s_->signals[1];
  for (int k = 0; k < kSignalCount; k++)
    Catch(kSignals[k], &s_->previous[k]);
  // A worker's end wakes the loop, even where the end was to be ignored.
  struct sigaction sa = {};
  sa.sa_handler       = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_NOCLDSTOP | SA_RESTART; // stdio is never cut short by it
  sigaction(SIGCHLD, &sa, &s_->previousChild);
  s_->caught = true;
  sigprocmask(SIG_SETMASK, &old, nullptr);

  s_->parent = getpid();
  s_->workers.assign(workers, 0);
  return true;
}

bool Pool::Start(int slot) {
  // The end signals wait until the child has its own handling of them.
  sigset_t old;
  BlockEndSignals(&old);
  shared_.current[slot].store(-1);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    g_signalPipe = -1;
    signal(SIGCHLD, SIG_DFL);
    close(s_->results[0]);
    close(s_->signals[0]);
    close(s_->signals[1]);
    // The parent's end signal: this process ends as the one-file form
    // does. A parent that ended before it was asked for is seen at once.
    struct sigaction sa = {};
    sa.sa_handler       = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(kParentGone, &sa, nullptr);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (prctl(PR_SET_PDEATHSIG, kParentGone) != 0 || getppid() != s_->parent)
      _exit(1);
    // What the engine prints goes into a memory file, read after each file.
    g_capture = memfd_create("vestrola-convert-messages", MFD_CLOEXEC);
    if (g_capture >= 0 && dup2(g_capture, STDERR_FILENO) < 0) {
      close(g_capture);
      g_capture = -1;
    }
    RunWorker(job_, outputs_, shared_, slot, s_->results[1]);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0)
    return false;
  s_->workers[slot] = pid;
  return true;
}

unsigned long Pool::Id(int slot) const {
  return (unsigned long)s_->workers[slot];
}

Wakeup Pool::Wait(int timeoutMs, std::vector<Result> *results) {
  Wakeup w;
  struct pollfd fds[2] = {{s_->results[0], POLLIN, 0},
                          {s_->signals[0], POLLIN, 0}};
  int n                = poll(fds, 2, timeoutMs);
  if (n < 0 && errno != EINTR)
    w.broken = true;
  s_->TakeSignals(&w.interrupted, &w.ended);
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) &&
      !s_->ReadResults(&s_->pending, results))
    w.broken = true;
  return w;
}

bool Pool::Ended(int slot, bool wait, WorkerEnd *how) {
  pid_t pid = s_->workers[slot];
  int status;
  pid_t got;
  if (pid == 0)
    return false;
  while ((got = waitpid(pid, &status, wait ? 0 : WNOHANG)) < 0 &&
         errno == EINTR)
    ;
  if (got <= 0)
    return false;
  s_->workers[slot] = 0;
  how->well         = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  char why[96];
  if (WIFSIGNALED(status))
    snprintf(why, sizeof why, "the conversion ended by signal %d (%s)",
             WTERMSIG(status), strsignal(WTERMSIG(status)));
  else
    snprintf(why, sizeof why, "the conversion ended with status %d",
             WEXITSTATUS(status));
  how->why = why;
  return true;
}

void Pool::KillAll() {
  for (pid_t pid : s_->workers)
    if (pid != 0)
      kill(pid, SIGKILL);
}

int Pool::Drain(std::vector<Result> *results) {
  close(s_->results[1]);
  s_->results[1] = -1;
  while (s_->ReadResults(&s_->pending, results))
    ;
  int interrupted = 0;
  bool child      = false;
  s_->TakeSignals(&interrupted, &child);
  return interrupted;
}

void Pool::EndBy(int sig) {
  // Ended by the signal itself, as the shell expects of a command.
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);
}

size_t TakeCaptured(char *buffer, size_t max) {
  if (g_capture < 0)
    return 0;
  off_t length = lseek(STDERR_FILENO, 0, SEEK_CUR);
  if (length <= 0)
    return 0;
  size_t want = (size_t)length < max ? (size_t)length : max;
  ssize_t got = pread(g_capture, buffer, want, 0);
  if (ftruncate(g_capture, 0) != 0 || lseek(STDERR_FILENO, 0, SEEK_SET) != 0) {
    // Left as it is: the next file's text then repeats this one's.
  }
  return got > 0 ? (size_t)got : 0;
}

// An existing file is known by its device and inode (two names, one
// file); a new one by its folder's real path and the name a link in the
// last place leads to.
std::string OutputKey(const std::string &output,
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

void RemoveTemporaryFiles(const std::string &outputDir,
                          const std::string &output, unsigned long id) {
  RemoveTemporaryFilesIn(outputDir, (pid_t)id);
  if (output.empty())
    return;
  std::string folder = TemporaryFolder(outputDir, output);
  if (folder != outputDir)
    RemoveTemporaryFilesIn(folder, (pid_t)id);
}

bool ProgressShown() {
  return isatty(STDERR_FILENO);
}

// The kernel then remembers a name that is free, and the workers' own
// look-ups of it no longer wait for the folder's lock, which every file
// created or renamed there takes.
void WarmNames(const std::vector<std::string> &outputs) {
  for (const std::string &output : outputs) {
    struct stat st;
    lstat(output.c_str(), &st);
  }
}

void RemoveTemporaryFileOnSignals() {
  struct sigaction previous;
  for (int sig : kSignals)
    Catch(sig, &previous);
}

} // namespace convert
