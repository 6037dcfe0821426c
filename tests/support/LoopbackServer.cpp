#include "LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quorvane::testing {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  // Header names are compared without regard to case, as HTTP treats them.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// No single answer may hold the server longer than this, whatever a test asks.
constexpr int kLongestDelayMs = 30'000;

}  // namespace

LoopbackAnswer LoopbackAnswer::Ok(std::string body) {
  LoopbackAnswer answer;
  answer.body = std::move(body);
  return answer;
}

LoopbackAnswer LoopbackAnswer::Status(int status, std::string body) {
  LoopbackAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

LoopbackAnswer LoopbackAnswer::Redirect(const std::string& location) {
  LoopbackAnswer answer;
  answer.status = 302;
  answer.headers.emplace_back("Location", location);
  return answer;
}

LoopbackAnswer LoopbackAnswer::TooManyRequests(int retryAfterSeconds) {
  LoopbackAnswer answer;
  answer.status = 429;
  answer.body = "slow down";
  answer.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
  return answer;
}

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

int RecordedRequest::HeaderCount(const std::string& name) const {
  return static_cast<int>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); }));
}

LoopbackServer::LoopbackServer(int lifetimeSeconds) : server_(std::make_unique<httplib::Server>()) {
  // Enough workers that a test of parallel transfers is never limited by the server.
  server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.version = request.version;
    recorded.headers.insert(request.headers.begin(), request.headers.end());
    recorded.body = request.body;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(recorded);
      // inFlight_ rises as a request starts and falls in finished once its body is done, so
      // mostAtOnce_ is the peak number of requests being served together.
      mostAtOnce_ = std::max(mostAtOnce_, ++inFlight_);
    }
    const LoopbackAnswer answer = Next(recorded);
    // Wait returns early once the destructor sets stopped_, so a long delay never holds up
    // shutdown.
    Wait(std::min(answer.delayMs, kLongestDelayMs));
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    // The body is shared because the content providers run after this lambda has returned.
    auto body = std::make_shared<std::string>(answer.body);
    auto finished = [this](bool) {
      std::lock_guard lock(mutex_);
      --inFlight_;
    };
    if (answer.cutAfterBytes >= 0) {
      // With cutAfterBytes 10 and a 100-byte body, a length of 100 is announced but only bytes 0
      // to 9 are written.
      const size_t sent = std::min(body->size(), static_cast<size_t>(answer.cutAfterBytes));
      response.set_content_provider(
          body->size(), "text/html",
          [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < sent) sink.write(body->data() + offset, sent - offset);
            return false;  // the connection closes short of the announced length
          },
          finished);
    } else if (answer.trickleBytes > 0 || answer.unannouncedLength) {
      // Without trickleBytes, an unannounced length sends the whole body as one piece. Either way
      // the provider is called with a growing offset until sink.done ends the body.
      const size_t piece = answer.trickleBytes > 0 ? static_cast<size_t>(answer.trickleBytes) : body->size();
      const int everyMs = std::min(answer.trickleEveryMs, kLongestDelayMs);
      response.set_content_provider(
          "text/html",
          [this, body, piece, everyMs](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
              sink.done();
              return true;
            }
            // There is no wait before the first piece, so a body sent in 3 pieces every 100 ms
            // waits twice.
            if (offset > 0) Wait(everyMs);
            const size_t count = std::min(piece, body->size() - offset);
            return sink.write(body->data() + offset, count);
          },
          finished);
    } else {
      response.set_content(*body, "text/html");
      // A plain body is complete as soon as it is set, so the in-flight count drops here.
      finished(true);
    }
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  // The port is picked by the system, and Url reports it.
  port_ = server_->bind_to_any_port("127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  // Until the accept loop runs, stop() would not reach it; connections wait in the backlog meanwhile.
  while (!server_->is_running()) std::this_thread::yield();
  // The one place the server is stopped (httplib asserts that it is stopped once): at the end of its
  // lifetime, or earlier when the destructor wakes it.
  watchdog_ = std::thread([this, lifetimeSeconds] {
    // Wait returns after lifetimeSeconds or as soon as the destructor sets stopped_, whichever
    // comes first. stop then ends listen_after_bind, letting the listener thread finish.
    Wait(lifetimeSeconds * 1000);
    server_->stop();
  });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // stopped_ is set under the mutex before the notify, so a Wait about to sleep sees it. Joining
    // the watchdog first ensures stop was called before the listener is joined.
    stopped_ = true;
  }
  stopping_.notify_all();
  watchdog_.join();
  listener_.join();
}

void LoopbackServer::Wait(int ms) {
  if (ms <= 0) return;
  std::unique_lock lock(mutex_);
  stopping_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_; });
}

std::string LoopbackServer::Url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LoopbackServer::Answer(const std::string& target, LoopbackAnswer answer) {
  AnswerInTurn(target, {std::move(answer)});
}

void LoopbackServer::AnswerInTurn(const std::string& target, std::vector<LoopbackAnswer> answers) {
  std::lock_guard lock(mutex_);
  answers_[target] = std::move(answers);
  // Replacing a target's queue starts its turns again from the first answer.
  turns_[target] = 0;
}

void LoopbackServer::AnswerOthers(LoopbackAnswer answer) {
  std::lock_guard lock(mutex_);
  others_ = std::move(answer);
}

void LoopbackServer::HandleWith(Handler handler) {
  std::lock_guard lock(handling_);
  handler_ = std::move(handler);
}

LoopbackAnswer LoopbackServer::Next(const RecordedRequest& request) {
  {
    std::lock_guard lock(handling_);
    if (handler_) {
      // A handler that returns nullopt falls through to the queues. handling_ is held while it
      // runs, so handler calls never overlap.
      if (std::optional<LoopbackAnswer> answer = handler_(request)) return *answer;
    }
  }
  const std::string& target = request.target;
  std::lock_guard lock(mutex_);
  auto it = answers_.find(target);
  // A target with no queue, or an empty queue, gets others_.
  if (it == answers_.end() || it->second.empty()) return others_;
  size_t& turn = turns_[target];
  // The last answer repeats. With two answers queued, turns 0, 1 and 2 give the first, the second
  // and the second again.
  const LoopbackAnswer& answer = it->second[std::min(turn, it->second.size() - 1)];
  ++turn;
  return answer;
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> LoopbackServer::RequestsFor(const std::string& target) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> found;
  for (const auto& request : requests_) {
    if (request.target == target) found.push_back(request);
  }
  return found;
}

int LoopbackServer::MostAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

std::string LoopbackServer::ClosedPortUrl(const std::string& target) {
  // httplib.h brings the socket headers of each system (and starts Winsock on Windows).
  const auto probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free loopback port, which getsockname reads back. The socket is
  // closed without ever listening, so a connection to that port is expected to be refused.
  address.sin_port = 0;
#ifdef _WIN32
  int length = sizeof address;
#else
  socklen_t length = sizeof address;
#endif
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
#ifdef _WIN32
  ::closesocket(probe);
#else
  ::close(probe);
#endif
  // The URL is built like Url's, on the port the probe was given.
  return "http://127.0.0.1:" + std::to_string(port) + target;
}

}  // namespace quorvane::testing
