// workers_win.cpp - the batch's workers on Windows: this program started
// again with a hidden option naming three handles it inherits (a mapping
// that holds the counters and the whole job, its own results pipe, and
// the parent process), each worker's results read by a thread of the
// parent's, and Ctrl+C and Ctrl+Break taken as SIGINT is on Linux.
//
// The workers have no console, so an end request reaches the parent
// alone: it stops the workers and removes the temporary files the writer
// left under their process IDs. A worker whose parent is gone removes
// its own and ends.
#include "workers.h"

#include "winsys.h"

#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace convert {

const char kWorkerOption[] = "--batch-worker=";

namespace winsys = win16::winsys;

namespace {

const int kInterrupt = 2; // SIGINT: Ctrl+C and Ctrl+Break
const int kHangUp    = 1; // SIGHUP: the console closes, the session ends

// The head of the shared mapping; the counters follow it, then the job:
// each input's and output's name, a 32-bit length before each.
struct Head {
  uint64_t magic;
  uint64_t size;
  uint64_t workers;
  uint64_t files;
  int64_t width;
  int64_t height;
  int64_t verbosity;
  uint64_t jobOffset;
};
const uint64_t kMagic = 0x31686374616256ull; // "Vbatch1"

// A worker's file for what the engine prints; -1 elsewhere.
int g_capture = -1;

void PutName(char **p, const std::string &name) {
  uint32_t n = (uint32_t)name.size();
  memcpy(*p, &n, sizeof n);
  memcpy(*p + sizeof n, name.data(), n);
  *p += sizeof n + n;
}

bool GetName(const char **p, const char *end, std::string *name) {
  uint32_t n;
  if (end - *p < (ptrdiff_t)sizeof n)
    return false;
  memcpy(&n, *p, sizeof n);
  if ((uint64_t)(end - *p - sizeof n) < n)
    return false;
  name->assign(*p + sizeof n, n);
  *p += sizeof n + n;
  return true;
}

// The one-file form's end: its unfinished output removed, and the exit
// status a shell gives a command ended by the signal.
void EndOneFile(int kind) {
  _lremovetempfiles();
  fflush(stdout);
  fflush(stderr);
  winsys::EndNow(128 + (kind == 0 ? kInterrupt : kHangUp));
}

} // namespace

struct Pool::State {
  void *view        = nullptr;
  uintptr_t mapping = 0;
  uintptr_t parent  = 0;
  struct Slot {
    winsys::Child child;
    std::thread reader;
    bool ended         = false; // the process has ended and is reaped
    unsigned long code = 0;
  };
  std::vector<Slot> slots;

  std::mutex lock;
  std::condition_variable changed;
  std::vector<Result> results;
  bool anyEnded   = false;
  int interrupted = 0;

  // A worker's pipe read to its end, then its process waited for.
  void Read(size_t slot, int fd, uintptr_t process) {
    std::vector<char> pending;
    std::vector<Result> got;
    char buffer[65536];
    int n;
    while ((n = _read(fd, buffer, sizeof buffer)) > 0) {
      pending.insert(pending.end(), buffer, buffer + n);
      TakeRecords(&pending, &got);
      if (got.empty())
        continue;
      std::lock_guard<std::mutex> hold(lock);
      for (Result &r : got)
        results.push_back(std::move(r));
      got.clear();
      changed.notify_all();
    }
    _close(fd);
    unsigned long code = 1;
    winsys::WaitForEnd(process, -1, &code);
    std::lock_guard<std::mutex> hold(lock);
    slots[slot].code  = code;
    slots[slot].ended = true;
    anyEnded          = true;
    changed.notify_all();
  }
};

namespace {

// The running batch's, for the console's handler; held while it is used.
std::mutex g_poolLock;
Pool::State *g_pool = nullptr;

void OnConsole(int kind) {
  {
    std::lock_guard<std::mutex> hold(g_poolLock);
    Pool::State *s = g_pool;
    if (!s)
      return;
    std::lock_guard<std::mutex> holdPool(s->lock);
    if (!s->interrupted)
      s->interrupted = kind == 0 ? kInterrupt : kHangUp;
    s->changed.notify_all();
  }
  // The system ends the process when this returns from the console's
  // close: it waits for the main thread, which ends it cleaned up.
  while (kind != 0)
    std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

Pool::Pool(const BatchJob &job, const std::vector<std::string> &outputs)
    : job_(job), outputs_(outputs), s_(new State) {}

Pool::~Pool() {
  if (g_pool == s_.get()) {
    winsys::WatchConsole(nullptr);
    std::lock_guard<std::mutex> hold(g_poolLock);
    g_pool = nullptr;
  }
  KillAll();
  for (State::Slot &slot : s_->slots) {
    if (slot.reader.joinable())
      slot.reader.join();
    if (slot.child.process)
      winsys::CloseSystemHandle(slot.child.process);
  }
  winsys::Unmap(s_->view);
  if (s_->mapping)
    winsys::CloseSystemHandle(s_->mapping);
  if (s_->parent)
    winsys::CloseSystemHandle(s_->parent);
}

bool Pool::Open(int workers, std::string *error) {
  const size_t files = job_.inputs.size();
  const size_t words = kHeadWords + workers + files;
  uint64_t jobBytes  = 0;
  for (size_t i = 0; i < files; i++)
    jobBytes += 8 + job_.inputs[i].size() + outputs_[i].size();
  const uint64_t jobOffset = sizeof(Head) + words * sizeof(int64_t);
  const uint64_t size      = jobOffset + jobBytes;
  if (size != (size_t)size ||
      !(s_->view = winsys::MapShared((size_t)size, &s_->mapping)) ||
      !(s_->parent = winsys::SelfForChildren())) {
    *error = "not enough memory";
    return false;
  }
  char *base = static_cast<char *>(s_->view);
  Head head  = {kMagic,     size,        (uint64_t)workers, (uint64_t)files,
                job_.width, job_.height, job_.verbosity,    jobOffset};
  memcpy(base, &head, sizeof head);
  auto *slots = reinterpret_cast<std::atomic<int64_t> *>(base + sizeof head);
  for (size_t i = 0; i < words; i++)
    new (&slots[i]) std::atomic<int64_t>(i < kHeadWords ? 0 : -1);
  shared_ = SharedIn(slots, workers);
  char *p = base + jobOffset;
  for (size_t i = 0; i < files; i++) {
    PutName(&p, job_.inputs[i]);
    PutName(&p, outputs_[i]);
  }
  s_->slots = std::vector<State::Slot>(workers);
  {
    std::lock_guard<std::mutex> hold(g_poolLock);
    g_pool = s_.get();
  }
  winsys::WatchConsole(OnConsole);
  return true;
}

bool Pool::Start(int slot) {
  State::Slot &s = s_->slots[slot];
  if (s.reader.joinable())
    s.reader.join();
  if (s.child.process)
    winsys::CloseSystemHandle(s.child.process);
  s = State::Slot();
  shared_.current[slot].store(-1);
  int fds[2];
  if (!winsys::MakePipe(fds))
    return false;
  uintptr_t pipe  = winsys::HandleOf(fds[1]);
  std::string arg = std::string(kWorkerOption) + std::to_string(s_->mapping) +
                    "," + std::to_string(pipe) + "," +
                    std::to_string(s_->parent) + "," + std::to_string(slot);
  bool started =
      winsys::StartSelf({arg}, {s_->mapping, pipe, s_->parent}, &s.child);
  _close(fds[1]); // the worker's end is the worker's alone
  if (!started) {
    _close(fds[0]);
    return false;
  }
  try {
    s.reader = std::thread(&State::Read, s_.get(), (size_t)slot, fds[0],
                           s.child.process);
  } catch (const std::system_error &) { // no thread to hear it: not started
    _close(fds[0]);
    winsys::Kill(s.child.process);
    unsigned long code;
    winsys::WaitForEnd(s.child.process, -1, &code);
    winsys::CloseSystemHandle(s.child.process);
    s.child = winsys::Child();
    return false;
  }
  return true;
}

unsigned long Pool::Id(int slot) const {
  return s_->slots[slot].child.id;
}

Wakeup Pool::Wait(int timeoutMs, std::vector<Result> *results) {
  Wakeup w;
  std::unique_lock<std::mutex> hold(s_->lock);
  auto ready = [this] {
    return !s_->results.empty() || s_->anyEnded || s_->interrupted;
  };
  if (timeoutMs < 0)
    s_->changed.wait(hold, ready);
  else
    s_->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
  for (Result &r : s_->results)
    results->push_back(std::move(r));
  s_->results.clear();
  w.ended       = s_->anyEnded;
  s_->anyEnded  = false;
  w.interrupted = s_->interrupted;
  return w;
}

bool Pool::Ended(int slot, bool wait, WorkerEnd *how) {
  State::Slot &s = s_->slots[slot];
  if (!s.child.process)
    return false;
  {
    std::lock_guard<std::mutex> hold(s_->lock);
    if (!s.ended && !wait)
      return false;
  }
  s.reader.join(); // it ends once the process has
  winsys::CloseSystemHandle(s.child.process);
  s.child.process = 0;
  s.child.id      = 0;
  how->well       = s.code == 0;
  char why[96];
  if (s.code >= 0xC0000000ul) // an exception the process did not catch
    snprintf(why, sizeof why, "the conversion ended by exception 0x%08lX",
             s.code);
  else
    snprintf(why, sizeof why, "the conversion ended with status %lu", s.code);
  how->why = why;
  return true;
}

void Pool::KillAll() {
  for (State::Slot &s : s_->slots)
    if (s.child.process)
      winsys::Kill(s.child.process);
}

int Pool::Drain(std::vector<Result> *results) {
  std::lock_guard<std::mutex> hold(s_->lock);
  for (Result &r : s_->results)
    results->push_back(std::move(r));
  s_->results.clear();
  return s_->interrupted;
}

void Pool::EndBy(int sig) {
  fflush(stdout);
  fflush(stderr);
  winsys::EndNow(128 + sig);
}

void RunWorkerProcess(const char *handles) {
  unsigned long long map, pipe, parent, slot;
  char end;
  const Head *head = nullptr;
  if (sscanf(handles, "%llu,%llu,%llu,%llu%c", &map, &pipe, &parent, &slot,
             &end) == 4)
    head = static_cast<const Head *>(winsys::MapHandedDown(map));
  if (!head || head->magic != kMagic || slot >= head->workers) {
    fprintf(stderr, "%s: %s is for the batch's own use\n", kProgram,
            kWorkerOption);
    exit(kExitUsage);
  }
  // A parent that ends without stopping this worker (killed, say) ends
  // it too, as the one-file form would end.
  std::thread([parent] {
    unsigned long code;
    winsys::WaitForEnd(parent, -1, &code);
    EndOneFile(1);
  }).detach();
  int fd = winsys::DescriptorOf(pipe, true);

  BatchJob job;
  std::vector<std::string> outputs(head->files);
  job.inputs.resize(head->files);
  job.width        = (LONG)head->width;
  job.height       = (LONG)head->height;
  job.verbosity    = (Verbosity)head->verbosity;
  job.jobs         = (int)head->workers;
  const char *base = reinterpret_cast<const char *>(head);
  const char *p    = base + head->jobOffset;
  for (uint64_t i = 0; i < head->files; i++)
    if (!GetName(&p, base + head->size, &job.inputs[i]) ||
        !GetName(&p, base + head->size, &outputs[i]))
      _exit(1);
  auto *words = reinterpret_cast<std::atomic<int64_t> *>(
      const_cast<char *>(base) + sizeof(Head));
  // What the engine prints goes into a scratch file, read after each file.
  g_capture = winsys::ScratchFile();
  if (g_capture >= 0 && _dup2(g_capture, 2) != 0) {
    _close(g_capture);
    g_capture = -1;
  }
  RunWorker(job, outputs, SharedIn(words, (int)head->workers), (int)slot, fd);
}

size_t TakeCaptured(char *buffer, size_t max) {
  if (g_capture < 0)
    return 0;
  long long length = _lseeki64(2, 0, SEEK_CUR);
  if (length <= 0)
    return 0;
  unsigned want = (unsigned)((size_t)length < max ? (size_t)length : max);
  int got       = -1;
  if (_lseeki64(2, 0, SEEK_SET) == 0)
    got = _read(2, buffer, want);
  if (_chsize_s(2, 0) != 0 || _lseeki64(2, 0, SEEK_SET) != 0) {
    // Left as it is: the next file's text then repeats this one's.
  }
  return got > 0 ? (size_t)got : 0;
}

// By the system's identity of an existing file, else the full path in
// the case the system compares names in.
std::string OutputKey(const std::string &output,
                      std::unordered_map<std::string, std::string> *) {
  return winsys::FileKey(output.c_str());
}

// The writer puts a target's temporary file beside it: in the output
// folder.
void RemoveTemporaryFiles(const std::string &outputDir, const std::string &,
                          unsigned long id) {
  std::string prefix = ".~" + std::to_string(id) + "-";
  std::string dir    = outputDir;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
    dir += '\\';
  for (const std::string &name : winsys::FolderNames(outputDir))
    if (name.size() > prefix.size() + 4 &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0)
      winsys::RemoveFile((dir + name).c_str());
}

bool ProgressShown() {
  return winsys::ConsoleTakesEscapes(2);
}

void WarmNames(const std::vector<std::string> &) {}

void RemoveTemporaryFileOnSignals() {
  winsys::WatchConsole(EndOneFile);
}

} // namespace convert
