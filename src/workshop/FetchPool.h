// Several transfers at once in one curl multi handle, driven from the UI thread: between short waits on
// the network the window's pending events run, so the window repaints and answers during a run.
//
// The Workshop's host (the page prefix's scheme, host and port) limits clients hard: every request to it
// goes one at a time and at least an interval apart; a 429 or 503 doubles the pause and asks once more,
// and a few refusals in a row end the run; a 403 (the address blocked) ends it at once, with nothing more
// sent. Other hosts (the picture servers) take several transfers at once; one that answers 429 or 503 is
// given the pause it asks for and then one transfer at a time for a while, and one that keeps refusing is
// given up on, so that a run ends instead of asking again and again.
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

// The pacing of the one host that limits clients hard.
struct Pacing {
  // "scheme://host[:port]" in lower case (OriginOf); empty: no host is paced.
  std::string origin;
  // The least time from the start of one request to the host to the start of the next.
  long long intervalMs = 2'000;
  // The pause after a refusal doubles at each refusal in a row, from at least firstPauseMs (even with no
  // interval) up to capMs; it is never shorter than the interval.
  long long firstPauseMs = 2'000;
  long long capMs = 60'000;
  // A Retry-After is waited out whole up to this; one that asks for longer ends the run.
  long long longestRetryAfterMs = 600'000;
  // This many 429 or 503 answers in a row end the run.
  int refusalsBeforeGivingUp = 3;
};

struct FetchOptions {
  HttpLimits limits;
  BackOff backOff;
  int parallel = 4;
  Pacing pacing;
};

// True for the answers that say "try later": 429 and 503.
bool AsksToBackOff(const HttpResult& result);

// "scheme://host[:port]" of an address, in lower case; empty for one that is not http or https.
std::string OriginOf(const std::string& url);

class FetchPool {
 public:
  struct Job {
    std::string url;
    // Called once with the answer; never called for a transfer abandoned at a stop request or a block,
    // nor for a job not yet started when the pool gave up on a refusing server.
    std::function<void(HttpResult&&)> done;
    // How many times a 429 or 503 is asked again; -1 for the pool's BackOff::retries.
    int retries = -1;
    // A form to send as a POST (application/x-www-form-urlencoded); empty: a GET.
    std::string form{};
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
  // then no transfer is started and those in flight are abandoned. When a server keeps refusing, no
  // transfer is started either; those in flight finish, and a job waiting to ask again after a refusal is
  // given that refusal as its answer. A 403 from the paced host abandons everything at once.
  void Run(const JobSource& source);

  // True once the paced host answered 403: nothing more is sent in this run.
  bool Blocked() const { return blocked_; }
  // True once the run ended early because a server kept refusing or blocked this address.
  bool EndedEarly() const { return gaveUp_ || blocked_; }
  // What a summary ends with: "\r\n" and a line saying why the run ended early, nothing otherwise.
  text::Text RefusalNote() const;

  // The paced host's requests started so far, and the refusals (429, 503, 403) it answered.
  long long pacedRequests() const { return pacedRequests_; }
  long long refusals() const { return refusals_; }

 private:
  struct Active;
  struct Queued {
    Job job;
    int attempt;                        // how many times it was already asked
    std::optional<HttpResult> refusal;  // the answer that sent it back, for a job asked again
  };
  bool IsPaced(const Job& job) const;
  bool CanStart(const Job& job, long long now) const;
  bool CanStartKind(bool paced, long long now) const;
  bool StartNext(const JobSource& source, long long now);
  long long NextWakeMs(long long now) const;
  void AnswerQueuedRefusals();
  void Start(Job job, int attempt);
  void CollectFinished();
  // Whether a refused job is asked again.
  bool OnRefusal(const Active& finished, const HttpResult& result);
  void AbandonAll();
  int SlotLimit(long long now) const;

  window::EventLoop& window_;
  FetchOptions options_;
  CURLM* multi_;
  std::deque<Queued> queued_;
  std::deque<std::unique_ptr<Active>> active_;
  bool sourceDone_ = false;
  bool lastFromSourcePaced_ = false;
  int refusalsInRow_ = 0;
  bool gaveUp_ = false;
  bool blocked_ = false;
  long long pauseUntilMs_ = 0;
  long long slowUntilMs_ = 0;
  // The paced host: a request in flight, the earliest start of the next, the pause after refusals.
  bool pacedInFlight_ = false;
  long long pacedNextMs_ = 0;
  long long pacedPauseMs_ = 0;
  int pacedRefusalsInRow_ = 0;
  long long pacedRequests_ = 0;
  long long refusals_ = 0;
  // The Retry-After of the paced host that ended the run, in seconds; 0 when none did.
  long retryAfterTooLongSeconds_ = 0;
};

}  // namespace quorvane::workshop
