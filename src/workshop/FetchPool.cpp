#include "workshop/FetchPool.h"

#include <algorithm>
#include <cctype>

#include "window/WorkTrace.h"
#include "workshop/Transfer.h"

namespace quorvane::workshop {

// Longest wait on the network before the window's events run again.
constexpr int kPollWaitMs = 10;
// Longest single pause while waiting out a back-off or the pacing with nothing in flight.
constexpr int kPauseSliceMs = 100;

bool AsksToBackOff(const HttpResult& result) {
  return result.Complete() && (result.status == 429 || result.status == 503);
}

std::string OriginOf(const std::string& url) {
  if (!IsWebAddress(url)) return {};
  const size_t hostStart = url.find("://") + 3;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  std::string origin = url.substr(0, hostEnd);
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

text::Text FetchPool::RefusalNote() const {
  if (blocked_) {
    return text::Gbk(
        "\r\nSteam暂时封锁了来自本机地址的请求（403），本次已停止，没有再发送请求。请过一天再试，没有下载到的"
        "下次会接着"
        "下载。");
  }
  if (retryAfterTooLongSeconds_ > 0) {
    return text::Gbk("\r\nSteam要求约") + text::Decimal((retryAfterTooLongSeconds_ + 59) / 60) +
           text::Gbk(
               "分钟后再试（429或503），本次已提前停止，没有再发送请求。请到时再试，没有下载到的下次会接着下"
               "载。");
  }
  if (!gaveUp_) return {};
  return text::Gbk(
      "\r\nSteam一再拒绝请求（429或503），本次已提前停止。请稍后再试，没有下载到的下次会接着下载。");
}

struct FetchPool::Active {
  Active(Job j, int a, bool p, const HttpLimits& limits)
      : job(std::move(j)), attempt(a), paced(p), transfer(job.url, limits, job.form) {}
  Job job;
  int attempt;
  bool paced;
  detail::Transfer transfer;
};

FetchPool::FetchPool(window::EventLoop& window, const FetchOptions& options)
    : window_(window), options_(options) {
  detail::EnsureCurlReady();
  multi_ = curl_multi_init();
  options_.parallel = std::max(1, options_.parallel);
}

FetchPool::~FetchPool() {
  AbandonAll();
  curl_multi_cleanup(multi_);
}

void FetchPool::Submit(Job job) {
  queued_.push_back({std::move(job), 0, std::nullopt});
}

bool FetchPool::IsPaced(const Job& job) const {
  return !options_.pacing.origin.empty() && OriginOf(job.url) == options_.pacing.origin;
}

int FetchPool::SlotLimit(long long now) const {
  return now < slowUntilMs_ ? 1 : options_.parallel;
}

bool FetchPool::CanStart(const Job& job, long long now) const {
  return CanStartKind(IsPaced(job), now);
}

bool FetchPool::CanStartKind(bool paced, long long now) const {
  if (paced) return !pacedInFlight_ && now >= pacedNextMs_;
  const auto others = std::count_if(active_.begin(), active_.end(), [](const auto& a) { return !a->paced; });
  return now >= pauseUntilMs_ && others < SlotLimit(now);
}

void FetchPool::Start(Job job, int attempt) {
  if (!IsWebAddress(job.url)) {
    HttpResult refused;
    refused.error = FetchError::kUnsupportedAddress;
    refused.errorText = "not an http or https address";
    if (job.done) job.done(std::move(refused));
    return;
  }
  const bool paced = IsPaced(job);
  if (paced) {
    pacedInFlight_ = true;
    pacedNextMs_ = window_.TickMs() + std::max(options_.pacing.intervalMs, pacedPauseMs_);
    ++pacedRequests_;
  }
  auto active = std::make_unique<Active>(std::move(job), attempt, paced, options_.limits);
  curl_multi_add_handle(multi_, active->transfer.handle());
  active_.push_back(std::move(active));
}

bool FetchPool::StartNext(const JobSource& source, long long now) {
  // Jobs already taken go first, in order, each as soon as its host allows.
  for (auto it = queued_.begin(); it != queued_.end(); ++it) {
    if (!CanStart(it->job, now)) continue;
    Queued next = std::move(*it);
    queued_.erase(it);
    Start(std::move(next.job), next.attempt);
    return true;
  }
  // The source is asked only once every taken job has gone, and only when a job like its last one could
  // go: for the paced host, once its request in flight has been answered (the pacing is waited out after).
  // An item is taken when its turn comes, so a prefix edited during the run applies from the next item on.
  const bool ready = lastFromSourcePaced_ ? !pacedInFlight_ : CanStartKind(false, now);
  if (!queued_.empty() || sourceDone_ || !ready) return false;
  std::optional<Job> job;
  {
    window::WorkSpan span("next item: table read, file check, progress line");
    job = source();
  }
  if (!job) {
    sourceDone_ = true;
    return false;
  }
  lastFromSourcePaced_ = IsPaced(*job);
  queued_.push_back({std::move(*job), 0, std::nullopt});
  return StartNext(source, now);
}

long long FetchPool::NextWakeMs(long long now) const {
  long long wake = now + kPauseSliceMs;
  for (const Queued& waiting : queued_)
    wake = std::min(wake, IsPaced(waiting.job) ? pacedNextMs_ : pauseUntilMs_);
  if (queued_.empty() && !sourceDone_ && !lastFromSourcePaced_) wake = std::min(wake, pauseUntilMs_);
  return std::max(wake, now + 1);
}

namespace {

// The pause a Retry-After asks for, within cap; fallback when there was none.
long long AskedPauseMs(const HttpResult& result, long long fallback, long long capMs) {
  if (result.retryAfterSeconds < 0) return std::min(fallback, capMs);
  return result.retryAfterSeconds > capMs / 1000 ? capMs : result.retryAfterSeconds * 1000LL;
}

}  // namespace

bool FetchPool::OnRefusal(const Active& finished, const HttpResult& result) {
  const long long now = window_.TickMs();
  if (finished.paced) {
    // The Workshop sends no Retry-After: the pause doubles with each refusal in a row, from at least the
    // first pause, up to the cap. It is never shorter than the interval, nor than a Retry-After, which is
    // waited out whole unless it asks for longer than a run should wait: then the run ends.
    const Pacing& pacing = options_.pacing;
    const long long doubled =
        std::min(pacing.capMs, std::max({pacing.intervalMs * 2, pacedPauseMs_ * 2, pacing.firstPauseMs}));
    pacedPauseMs_ = std::max(doubled, pacing.intervalMs);
    if (result.retryAfterSeconds * 1000LL > pacing.longestRetryAfterMs) {
      retryAfterTooLongSeconds_ = result.retryAfterSeconds;
      gaveUp_ = true;
    } else if (result.retryAfterSeconds > 0) {
      pacedPauseMs_ = std::max(pacedPauseMs_, result.retryAfterSeconds * 1000LL);
    }
    pacedNextMs_ = now + pacedPauseMs_;
    if (++pacedRefusalsInRow_ >= pacing.refusalsBeforeGivingUp) gaveUp_ = true;
  } else {
    if (++refusalsInRow_ >= options_.backOff.refusalsBeforeGivingUp) gaveUp_ = true;
    const long long capMs = options_.backOff.capMs;
    pauseUntilMs_ = std::max(pauseUntilMs_, now + AskedPauseMs(result, options_.backOff.defaultMs, capMs));
    slowUntilMs_ = pauseUntilMs_ + options_.backOff.slowMs;
  }
  const int retries = finished.job.retries >= 0 ? finished.job.retries : options_.backOff.retries;
  return !gaveUp_ && finished.attempt < retries;
}

void FetchPool::CollectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const auto& a) { return a->transfer.handle() == message->easy_handle; });
    if (it == active_.end()) continue;
    const CURLcode code = message->data.result;
    std::unique_ptr<Active> finished = std::move(*it);
    active_.erase(it);
    curl_multi_remove_handle(multi_, finished->transfer.handle());
    if (finished->paced) pacedInFlight_ = false;
    HttpResult result = finished->transfer.Finish(code);
    if (finished->paced && result.Complete() && result.status == 403) {
      // The address is blocked: asking again would only lengthen the block.
      ++refusals_;
      blocked_ = true;
      if (finished->job.done) finished->job.done(std::move(result));
      AbandonAll();
      return;
    }
    if (AsksToBackOff(result)) {
      ++refusals_;
      if (OnRefusal(*finished, result)) {
        // Asked again first, once the pause is over. A refusal page can be large and is never needed.
        result.body.clear();
        queued_.push_front({std::move(finished->job), finished->attempt + 1, std::move(result)});
        continue;
      }
    } else if (result.Complete()) {
      if (finished->paced) {
        pacedRefusalsInRow_ = 0;
        pacedPauseMs_ = 0;
      } else {
        refusalsInRow_ = 0;
      }
    }
    if (finished->job.done) {
      window::WorkSpan span("answer handled: file written");
      finished->job.done(std::move(result));
    }
    // Each answer's write may be held up by the disk; the window answers between two of them.
    if (left > 0) window_.ProcessPendingEvents();
  }
}

void FetchPool::AnswerQueuedRefusals() {
  std::deque<Queued> queued = std::move(queued_);
  queued_.clear();
  for (Queued& waiting : queued) {
    if (waiting.refusal && waiting.job.done) waiting.job.done(std::move(*waiting.refusal));
  }
}

void FetchPool::AbandonAll() {
  for (auto& active : active_) curl_multi_remove_handle(multi_, active->transfer.handle());
  active_.clear();
  queued_.clear();
  pacedInFlight_ = false;
}

void FetchPool::Run(const JobSource& source) {
  // A pool may run several sources in turn (the items, then their owners); what a refusal or a block
  // decided holds for the whole run.
  sourceDone_ = false;
  for (;;) {
    if (window_.StopRequested() || blocked_) {
      AbandonAll();
      return;
    }
    long long now = window_.TickMs();
    while (!gaveUp_ && !window_.StopRequested() && StartNext(source, now)) now = window_.TickMs();
    if (window_.StopRequested()) continue;
    if (active_.empty()) {
      if (gaveUp_) {
        AnswerQueuedRefusals();
        return;
      }
      if (queued_.empty() && sourceDone_) return;
      // Nothing in flight: wait for the host's next turn with the window answering.
      window_.PumpEvents(static_cast<int>(NextWakeMs(now) - now));
      continue;
    }
    int running = 0;
    {
      window::WorkSpan span("transfers: curl_multi_perform");
      curl_multi_perform(multi_, &running);
    }
    CollectFinished();
    if (!active_.empty()) {
      window::WorkSpan span("waiting on the network: curl_multi_poll");
      curl_multi_poll(multi_, nullptr, 0, kPollWaitMs, nullptr);
    }
    window_.ProcessPendingEvents();
  }
}

}  // namespace quorvane::workshop
