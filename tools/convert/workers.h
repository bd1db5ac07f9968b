// workers.h - what the batch form needs of the system for its worker
// processes: memory shared with them, starting and stopping one, the
// channel their results come by, how one ended, the end requests (signals
// on Linux, Ctrl+C and the console's end on Windows), and the file names
// the writer leaves behind. workers_posix.cpp and workers_win.cpp hold
// the two systems' forms; batch.cpp plans, starts, collects and reaps
// with these alone.
#ifndef VESTROLA_CONVERT_WORKERS_H
#define VESTROLA_CONVERT_WORKERS_H

#include "batch.h"

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace convert {

// One file's result as a worker sends it, followed by textLength bytes
// of what the engine printed for it. Sent whole in one write of at most
// kRecordMax bytes (PIPE_BUF on Linux), which never interleaves with
// another worker's.
struct Record {
  uint32_t index;
  int32_t code;
  uint32_t textLength;
};
const size_t kRecordMax = 4096;
const size_t kMaxText   = kRecordMax - sizeof(Record);

// A record as the parent takes it.
struct Result {
  size_t index;
  int code;
  std::string text;
};

// Takes the whole records at the front of *pending into *results,
// leaving a partial one for the next read.
void TakeRecords(std::vector<char> *pending, std::vector<Result> *results);

// The counters in memory shared with the workers: the next file to take,
// the count of files done, each worker's current file (-1 between files)
// and each file's result code (-1 until it is in). kHeadWords + workers +
// files of them, in that order.
struct Shared {
  std::atomic<int64_t> *next;
  std::atomic<int64_t> *done;
  std::atomic<int64_t> *current;
  std::atomic<int64_t> *codes;
};
const size_t kHeadWords = 2;

inline Shared SharedIn(std::atomic<int64_t> *words, int workers) {
  return {&words[0], &words[1], &words[kHeadWords],
          &words[kHeadWords + workers]};
}

// A worker's whole life: file after file until none are left, each
// result put in shared memory and sent when it has something to say.
// Ends the process. Defined in batch.cpp; the systems' files start it.
[[noreturn]] void RunWorker(const BatchJob &job,
                            const std::vector<std::string> &outputs,
                            const Shared &shared, int slot, int resultFd);

// In a worker: what the engine printed since the last call (at most max
// bytes of it), caught from standard error; 0 when nothing or no capture.
size_t TakeCaptured(char *buffer, size_t max);

// How a worker process ended.
struct WorkerEnd {
  bool well; // exited with status 0
  std::string why;
};

// What a wait saw: an end request (its signal number, SIGINT for Ctrl+C
// and Ctrl+Break), an ended worker, or that the results channel failed.
struct Wakeup {
  int interrupted = 0;
  bool ended      = false;
  bool broken     = false;
};

// The system's side of one batch. Its destructor gives back everything
// on every return: the end requests' handling as it was, the memory, the
// pipes and what is left of the workers.
class Pool {
public:
  Pool(const BatchJob &job, const std::vector<std::string> &outputs);
  ~Pool();
  Pool(const Pool &)            = delete;
  Pool &operator=(const Pool &) = delete;

  // The shared memory for `workers` workers, the results channel and the
  // handling of end requests; false with the reason in *error.
  bool Open(int workers, std::string *error);
  const Shared &Memory() const { return shared_; }
  // Starts a worker in a slot; false when none could be started.
  bool Start(int slot);
  // The process ID of the slot's worker (temporary files are named after
  // it), 0 when none runs there.
  unsigned long Id(int slot) const;
  // Waits at most timeoutMs (-1: until something comes) for results, the
  // end of a worker or an end request.
  Wakeup Wait(int timeoutMs, std::vector<Result> *results);
  // Whether the slot's worker has ended (waiting for it when wait); then
  // the slot is free and *how says how it ended.
  bool Ended(int slot, bool wait, WorkerEnd *how);
  // Stops every worker at once.
  void KillAll();
  // Once every worker has ended: the results still on their way; an end
  // request that came meanwhile, or 0.
  int Drain(std::vector<Result> *results);
  // Ends the program as the end request sig would have ended it.
  [[noreturn]] void EndBy(int sig);

  struct State; // the system's own

private:
  const BatchJob &job_;
  const std::vector<std::string> &outputs_;
  Shared shared_ = {};
  std::unique_ptr<State> s_;
};

// What an output name finally leads to, for the clash check: two names
// with one key are one file. *lpFolders remembers folders looked up.
std::string OutputKey(const std::string &output,
                      std::unordered_map<std::string, std::string> *lpFolders);

// Removes the temporary files the writer in process id left for outputs
// in outputDir, the folder of output included where that is another.
void RemoveTemporaryFiles(const std::string &outputDir,
                          const std::string &output, unsigned long id);

// Whether standard error shows the progress line: a terminal that takes
// its escapes.
bool ProgressShown();

// Looks each output name up once before the workers start, where that
// makes the workers' own look-ups cheaper.
void WarmNames(const std::vector<std::string> &outputs);

} // namespace convert

#endif // VESTROLA_CONVERT_WORKERS_H
