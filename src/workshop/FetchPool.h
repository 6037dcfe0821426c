// Several transfers at once in one curl multi handle, driven from the UI thread: between short waits on
// the network the window's pending events run, so the window repaints and answers during a run. A server
// that answers 429 or 503 is given the pause it asks for and then one transfer at a time for a while; one
// that keeps refusing is given up on, so that a run ends instead of asking again and again.
#pragma once

#include <curl/curl.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "text/Text.h"
#include "window/Window.h"
#include "workshop/HttpClient.h"

namespace quorvane::workshop {

struct BackOff {
  // The pause after a 429 or 503: Retry-After when given, else defaultMs; never more than capMs.
  long long defaultMs = 5'000;
  long long capMs = 60'000;
  // After a pause, one transfer at a time until this long after it ended.
  long long slowMs = 60'000;
  // How many times one request is asked again after a 429 or 503 before its answer is given up: a run never
  // sends one request more than twice.
  int retries = 1;
  // After this many 429 or 503 answers in a row, with no other whole answer between them, no further request
  // is started.
  int refusalsBeforeGivingUp = 6;
};

struct FetchOptions {
  HttpLimits limits;
  BackOff backOff;
  int parallel = 4;
};

// True for the answers that say "try later": 429 and 503.
bool AsksToBackOff(const HttpResult& result);

class FetchPool {
 public:
  struct Job {
    std::string url;
    // Called once with the answer; never called for a transfer abandoned at a stop request, nor for a job
    // not yet started when the pool gave up on a refusing server.
    std::function<void(HttpResult&&)> done;
    // How many times a 429 or 503 is asked again; -1 for the pool's BackOff::retries.
    int retries = -1;
  };
  // Gives the next job, or nothing once there are no more. Called whenever a transfer slot is free.
  using JobSource = std::function<std::optional<Job>()>;

  explicit FetchPool(window::EventLoop& events, const FetchOptions& options = {});
  ~FetchPool();
  FetchPool(const FetchPool&) = delete;
  FetchPool& operator=(const FetchPool&) = delete;

  // A job to run before the source's next ones (a follow-up request made from a done callback).
  void Submit(Job job);

  // Runs until the source is exhausted and every transfer has finished, or until the user asks to stop:
  // then no transfer is started and those in flight are abandoned. When the server keeps refusing, no
  // transfer is started either; those in flight finish, and a job waiting to ask again after a refusal is
  // given that refusal as its answer.
  void Run(const JobSource& source);

  // What a summary ends with: "\r\n" and a line saying so when the run ended early because the server kept
  // refusing, nothing otherwise.
  text::Text RefusalNote() const;

 private:
  struct Active;
  struct Queued {
    Job job;
    int attempt;                        // how many times it was already asked
    std::optional<HttpResult> refusal;  // the answer that sent it back, for a job asked again
  };
  bool StartNext(const JobSource& source);
  void AnswerQueuedRefusals();
  void Start(Job job, int attempt);
  void CollectFinished();
  void AbandonAll();
  int SlotLimit(long long now) const;

  window::EventLoop& window_;
  FetchOptions options_;
  CURLM* multi_;
  std::deque<Queued> queued_;
  std::deque<std::unique_ptr<Active>> active_;
  bool sourceDone_ = false;
  int refusalsInRow_ = 0;
  bool gaveUp_ = false;
  long long pauseUntilMs_ = 0;
  long long slowUntilMs_ = 0;
};

}  // namespace quorvane::workshop
