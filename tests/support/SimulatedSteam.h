// A Steam on the loopback: the Web API (item details, collections, and players' names for a key) on one
// server, and the Workshop's host (item
// pages in today's layout, profiles' XML) on another, which limits clients as steamcommunity.com does in
// 2026: a burst, then one request per interval; a request with no allowance left is answered 429, and a
// client that keeps asking through 429s is answered 403 from then on. Its clock is the caller's, so that a
// client pacing on the test window's clock meets the limit on the same clock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "LoopbackServer.h"

namespace quorvane::testing {

struct SimulatedItem {
  std::string id;
  // 1: available; 9: gone (the API then gives nothing else, the page is Steam's error page).
  int result = 1;
  std::string title{};
  std::string description{};  // BBCode
  std::string previewUrl{};
  std::string creator{};  // SteamID64
  long long timeUpdated = 0;
  // Its page in the older layout (the Workshop of about 2015) rather than today's.
  bool olderLayout = false;
};

class SimulatedSteam {
 public:
  explicit SimulatedSteam(std::function<long long()> clockMs);

  // The base address of the Web API, and the page prefix of the Workshop's host.
  std::string WebApi() const;
  std::string PagePrefix() const;

  void AddItem(SimulatedItem item);
  void AddOwner(const std::string& steamId, const std::string& name);
  // A collection and its children: (id, filetype), 0 an item, 2 a collection.
  void AddCollection(const std::string& id, std::vector<std::pair<std::string, int>> children);
  // The one key GetPlayerSummaries takes; any other is answered 403.
  void AcceptKey(const std::string& key) { key_ = key; }
  // Owners whose accounts are gone: their profiles say so, and GetPlayerSummaries leaves them out.
  void DeleteAccount(const std::string& steamId);
  // The Web API's answers come this long after their requests, as over a real network (benchmarks only: a
  // test's moments come from events, not from waits).
  void DelayApiAnswers(int ms) { apiDelayMs_ = ms; }

  // The Workshop host's limit: burst requests at once, then one per intervalMs; strikesBeforeBlock 429s in
  // a row to one client, and it is blocked (403) for good.
  void Limit(int burst, long long intervalMs, int strikesBeforeBlock = 5);
  void Block() { blocked_ = true; }

  // What each host was asked, and what the Workshop host refused.
  std::vector<RecordedRequest> ApiRequests() const { return api_.Requests(); }
  std::vector<RecordedRequest> CommunityRequests() const { return community_.Requests(); }
  int ProfileRequests() const;
  int PageRequests() const;
  // The Web API's calls by name: "GetPublishedFileDetails", "GetPlayerSummaries", "GetCollectionDetails".
  int ApiCalls(const std::string& name) const;
  int Refusals() const { return refusals_; }
  int Blocks() const { return blocks_; }

 private:
  std::optional<LoopbackAnswer> AnswerApi(const RecordedRequest& request);
  std::optional<LoopbackAnswer> AnswerDetails(const RecordedRequest& request);
  std::optional<LoopbackAnswer> AnswerSummaries(const RecordedRequest& request);
  std::optional<LoopbackAnswer> AnswerCollections(const RecordedRequest& request);
  std::optional<LoopbackAnswer> AnswerCommunity(const RecordedRequest& request);
  // Whether the limit lets this request through; the refusal when not.
  std::optional<LoopbackAnswer> Refusal();

  std::function<long long()> clockMs_;
  LoopbackServer api_;
  LoopbackServer community_;
  mutable std::mutex mutex_;
  std::map<std::string, SimulatedItem> items_;
  std::map<std::string, std::string> owners_;
  std::set<std::string> deletedAccounts_;
  std::map<std::string, std::vector<std::pair<std::string, int>>> collections_;
  std::string key_;
  std::atomic<int> apiDelayMs_{0};
  int burst_ = 1'000'000;
  long long intervalMs_ = 0;
  int strikesBeforeBlock_ = 5;
  double allowance_ = 1'000'000;
  long long lastMs_ = 0;
  int strikes_ = 0;
  std::atomic<bool> blocked_{false};
  std::atomic<int> refusals_{0};
  std::atomic<int> blocks_{0};
};

}  // namespace quorvane::testing
