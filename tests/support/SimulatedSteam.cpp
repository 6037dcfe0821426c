/*
 * Answers two LoopbackServers' requests as Steam's Web API and Workshop host would: the
 * constructor installs AnswerApi and AnswerCommunity as their handlers, which route by method and
 * target to builders of JSON, XML or HTML from the items, owners, collections and deleted accounts
 * that tests add under mutex_. Web API bodies are URL-encoded forms read by FormFields and
 * AskedIds, and malformed asks get 400. Every Workshop host request first passes Refusal, a token
 * bucket on the caller's clock set up by Limit. The counters read the servers' recorded requests.
 */
#include "SimulatedSteam.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "WorkshopPages.h"

namespace quorvane::testing {
namespace {

constexpr std::string_view kDetailsPath = "/ISteamRemoteStorage/GetPublishedFileDetails/v1/";
constexpr std::string_view kCollectionsPath = "/ISteamRemoteStorage/GetCollectionDetails/v1/";
constexpr std::string_view kSummariesPath = "/ISteamUser/GetPlayerSummaries/v2/";
constexpr std::string_view kProfilePath = "/profiles/";
constexpr std::string_view kPagePath = "/sharedfiles/filedetails/?id=";

// Undoes URL encoding: each %XX becomes that hex byte and '+' a space, so "a%2Fb+c" gives "a/b c";
// a '%' with fewer than two characters after it is kept as it is.
std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// The form's fields, names and values decoded.
std::map<std::string, std::string> FormFields(std::string_view form) {
  std::map<std::string, std::string> fields;
  // Splits on '&'; a piece without '=' is skipped and a repeated name keeps its last value, so
  // "a=1&b&a=2" gives only a = "2".
  while (!form.empty()) {
    const size_t amp = form.find('&');
    const std::string_view pair = form.substr(0, amp);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos)
      fields[Decoded(pair.substr(0, equals))] = Decoded(pair.substr(equals + 1));
    form = amp == std::string_view::npos ? std::string_view() : form.substr(amp + 1);
  }
  return fields;
}

// Quotes text as a JSON string literal, escaping only quotes, backslashes, newlines and carriage
// returns.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Takes 1 to 20 decimal digits that are not all zeros: "" and "0" fail, "007" passes.
bool PositiveNumber(const std::string& id) {
  return !id.empty() && id.size() <= 20 && std::all_of(id.begin(), id.end(), ::isdigit) &&
         id.find_first_not_of('0') != std::string::npos;
}

// The ids a POST form asks about (countName=N&publishedfileids[i]=...), or nothing where Steam answers 400.
std::optional<std::vector<std::string>> AskedIds(const std::string& form, const std::string& countName) {
  // Field names are decoded first, so an encoded "%5B0%5D" counts as "[0]". The count must itself
  // be a positive number, so a count of 0 is 400; then each index from 0 to count-1 must be there
  // and valid, or the whole request fails. E.g.
  // itemcount=2&publishedfileids[0]=5&publishedfileids[1]=7 gives {"5","7"}; indexes past the
  // count are ignored.
  const auto fields = FormFields(form);
  const auto count = fields.find(countName);
  if (count == fields.end() || !PositiveNumber(count->second)) return std::nullopt;
  std::vector<std::string> ids;
  for (int i = 0; i < std::stoi(count->second); ++i) {
    const auto id = fields.find("publishedfileids[" + std::to_string(i) + "]");
    if (id == fields.end() || !PositiveNumber(id->second)) return std::nullopt;
    ids.push_back(id->second);
  }
  return ids;
}

}  // namespace

SimulatedSteam::SimulatedSteam(std::function<long long()> clockMs) : clockMs_(std::move(clockMs)) {
  // The handlers capture this and run on the servers' threads, which is why the shared maps are
  // read under mutex_ and the counters are atomic.
  api_.HandleWith([this](const RecordedRequest& request) { return AnswerApi(request); });
  community_.HandleWith([this](const RecordedRequest& request) { return AnswerCommunity(request); });
}

std::string SimulatedSteam::WebApi() const {
  // Url("") is the bare base with no trailing slash; the API paths here all begin with '/'.
  return api_.Url("");
}

std::string SimulatedSteam::PagePrefix() const {
  // Ends in "?id=", so a caller appends only the item id.
  return community_.Url(std::string(kPagePath));
}

void SimulatedSteam::AddItem(SimulatedItem item) {
  std::lock_guard lock(mutex_);
  items_[item.id] = std::move(item);
}

void SimulatedSteam::AddOwner(const std::string& steamId, const std::string& name) {
  std::lock_guard lock(mutex_);
  owners_[steamId] = name;
}

void SimulatedSteam::AddCollection(const std::string& id, std::vector<std::pair<std::string, int>> children) {
  std::lock_guard lock(mutex_);
  collections_[id] = std::move(children);
}

void SimulatedSteam::DeleteAccount(const std::string& steamId) {
  std::lock_guard lock(mutex_);
  deletedAccounts_.insert(steamId);
}

int SimulatedSteam::ApiCalls(const std::string& name) const {
  const auto requests = api_.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
    // Matches "/name/" anywhere in the target, so "GetPlayerSummaries" counts
    // "/ISteamUser/GetPlayerSummaries/v2/?key=..." while a mere prefix of a method name matches
    // nothing.
    return r.target.find("/" + name + "/") != std::string::npos;
  }));
}

void SimulatedSteam::Limit(int burst, long long intervalMs, int strikesBeforeBlock) {
  std::lock_guard lock(mutex_);
  burst_ = burst;
  // Refills the allowance to the full burst and restarts the refill clock now; strikes_ and
  // blocked_ are left as they are, so Limit does not lift a block.
  allowance_ = burst;
  intervalMs_ = intervalMs;
  strikesBeforeBlock_ = strikesBeforeBlock;
  lastMs_ = clockMs_();
}

int SimulatedSteam::ProfileRequests() const {
  const auto requests = community_.Requests();
  // Counts every recorded request, those Refusal answered 429 or 403 included.
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [](const auto& r) { return r.target.starts_with(kProfilePath); }));
}

int SimulatedSteam::PageRequests() const {
  const auto requests = community_.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [](const auto& r) { return r.target.starts_with(kPagePath); }));
}

std::optional<LoopbackAnswer> SimulatedSteam::Refusal() {
  // A blocked client is refused before the bucket is touched, so its requests neither spend
  // allowance nor move lastMs_.
  if (blocked_) {
    ++blocks_;
    return LoopbackAnswer::Status(403, "<html>Access Denied</html>");
  }
  std::lock_guard lock(mutex_);
  const long long now = clockMs_();
  // Allowance grows by one per intervalMs of elapsed time, capped at burst_: with burst 2 and
  // interval 1000, two requests at t=0 spend it all, one at t=500 finds 0.5 and gets 429, and one
  // at t=1000 finds 1.0 and passes. With intervalMs_ 0 nothing refills.
  if (intervalMs_ > 0) {
    allowance_ = std::min<double>(burst_, allowance_ + static_cast<double>(now - lastMs_) / intervalMs_);
  }
  // lastMs_ moves on refusals too, so credit already added stays in allowance_ and is not counted
  // again.
  lastMs_ = now;
  if (allowance_ >= 1) {
    allowance_ -= 1;
    // A pass resets the run of strikes, so only refusals in a row lead to a block.
    strikes_ = 0;
    return std::nullopt;
  }
  ++refusals_;
  // With strikesBeforeBlock 5, the fifth 429 in a row sets blocked_ and every later request gets
  // 403.
  if (++strikes_ >= strikesBeforeBlock_) blocked_ = true;
  return LoopbackAnswer::Status(429, "<html>Too Many Requests</html>");
}

std::optional<LoopbackAnswer> SimulatedSteam::AnswerApi(const RecordedRequest& request) {
  // The delay comes before routing, so every API request waits, including those that end in 400 or
  // 404.
  if (apiDelayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(apiDelayMs_));
  // The POST targets must match exactly, so one with a query string falls to 404;
  // GetPlayerSummaries is a GET whose parameters follow '?'.
  if (request.method == "POST" && request.target == kDetailsPath) return AnswerDetails(request);
  if (request.method == "POST" && request.target == kCollectionsPath) return AnswerCollections(request);
  if (request.method == "GET" && request.target.starts_with(std::string(kSummariesPath) + "?"))
    return AnswerSummaries(request);
  return LoopbackAnswer::Status(404);
}

std::optional<LoopbackAnswer> SimulatedSteam::AnswerSummaries(const RecordedRequest& request) {
  // The query after '?' is read with the same decoding as POST bodies.
  const auto query = FormFields(std::string_view(request.target).substr(kSummariesPath.size() + 1));
  std::lock_guard lock(mutex_);
  const auto key = query.find("key");
  // Until AcceptKey sets a key, key_ is empty and every call is 403, whatever key it carries.
  if (key == query.end() || key_.empty() || key->second != key_)
    return LoopbackAnswer::Status(403, "<html><head><title>Forbidden</title></head></html>");
  const auto ids = query.find("steamids");
  if (ids == query.end()) return LoopbackAnswer::Status(400, "<html>Bad Request</html>");
  std::string players;
  int count = 0;
  // steamids is split on commas; a piece that is not a positive number (such as the empty one in
  // "1,,2") or a 101st id makes the whole call 400, while ids with no owner or a deleted account
  // are left out of players.
  for (std::string_view rest = ids->second; !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string id(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (++count > 100 || !PositiveNumber(id)) return LoopbackAnswer::Status(400, "<html>Bad Request</html>");
    const auto owner = owners_.find(id);
    if (owner == owners_.end() || deletedAccounts_.contains(id)) continue;
    if (!players.empty()) players += ",";
    players += "{\"steamid\":\"" + id +
               "\",\"communityvisibilitystate\":3,\"personaname\":" + JsonString(owner->second) +
               ",\"profileurl\":\"https://steamcommunity.com/profiles/" + id + "/\"}";
  }
  return LoopbackAnswer::Ok("{\"response\":{\"players\":[" + players + "]}}");
}

std::optional<LoopbackAnswer> SimulatedSteam::AnswerCollections(const RecordedRequest& request) {
  const auto ids = AskedIds(request.body, "collectioncount");
  if (!ids) return LoopbackAnswer::Status(400, "<html>Bad Request</html>");
  std::string entries;
  std::lock_guard lock(mutex_);
  for (const std::string& id : *ids) {
    if (!entries.empty()) entries += ",";
    const auto collection = collections_.find(id);
    if (collection == collections_.end()) {
      // An item that is no collection has no children; an id Steam does not know is result 9.
      entries += "{\"publishedfileid\":\"" + id + "\",\"result\":" + (items_.contains(id) ? "1" : "9") + "}";
      continue;
    }
    std::string children;
    // sortorder counts from 1 in the order the children were added.
    int order = 0;
    for (const auto& [child, type] : collection->second) {
      if (!children.empty()) children += ",";
      children += "{\"publishedfileid\":\"" + child + "\",\"sortorder\":" + std::to_string(++order) +
                  ",\"filetype\":" + std::to_string(type) + "}";
    }
    entries += "{\"publishedfileid\":\"" + id + "\",\"result\":1,\"children\":[" + children + "]}";
  }
  // resultcount is the number of ids asked, those answered 9 included.
  return LoopbackAnswer::Ok("{\"response\":{\"result\":1,\"resultcount\":" + std::to_string(ids->size()) +
                            ",\"collectiondetails\":[" + entries + "]}}");
}

std::optional<LoopbackAnswer> SimulatedSteam::AnswerDetails(const RecordedRequest& request) {
  const auto ids = AskedIds(request.body, "itemcount");
  if (!ids) return LoopbackAnswer::Status(400, "<html>Bad Request</html>");
  const size_t n = ids->size();
  std::string entries;
  std::lock_guard lock(mutex_);
  for (const std::string& id : *ids) {
    const auto item = items_.find(id);
    if (!entries.empty()) entries += ",";
    // An unknown id reports result 9 and an item added with another result reports that one;
    // either way no other fields are sent.
    if (item == items_.end() || item->second.result != 1) {
      const int result = item == items_.end() ? 9 : item->second.result;
      entries += "{\"publishedfileid\":\"" + id + "\",\"result\":" + std::to_string(result) + "}";
      continue;
    }
    const SimulatedItem& it = item->second;
    // Only the id, creator, preview URL, title, description and timeUpdated come from the item;
    // the other fields are the same for every item.
    entries +=
        "{\"publishedfileid\":\"" + it.id + "\",\"result\":1,\"creator\":\"" + it.creator +
        "\",\"creator_app_id\":255710,\"consumer_app_id\":255710,\"file_size\":\"12345\",\"preview_url\":" +
        JsonString(it.previewUrl) + ",\"title\":" + JsonString(it.title) +
        ",\"description\":" + JsonString(it.description) +
        ",\"time_created\":1500000000,\"time_updated\":" + std::to_string(it.timeUpdated) +
        ",\"visibility\":0,\"banned\":0,\"ban_reason\":\"\",\"tags\":[]}";
  }
  return LoopbackAnswer::Ok("{\"response\":{\"result\":1,\"resultcount\":" + std::to_string(n) +
                            ",\"publishedfiledetails\":[" + entries + "]}}");
}

std::optional<LoopbackAnswer> SimulatedSteam::AnswerCommunity(const RecordedRequest& request) {
  // Refusal runs before mutex_ is taken because it locks mutex_ itself; every Workshop request is
  // charged against the limit, even one that ends in 404.
  if (auto refusal = Refusal()) return refusal;
  std::lock_guard lock(mutex_);
  if (request.target.starts_with(kProfilePath)) {
    const std::string rest = request.target.substr(kProfilePath.size());
    const std::string id = rest.substr(0, rest.find('/'));
    const auto owner = owners_.find(id);
    // Only "/profiles/<id>/?xml=1" exactly gets a profile; an unknown or deleted owner, or any
    // other suffix, gets the not-found XML, still with status 200.
    if (owner == owners_.end() || deletedAccounts_.contains(id) || rest.substr(id.size()) != "/?xml=1") {
      return LoopbackAnswer::Ok(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><response><error><![CDATA[The "
          "profile could not be found.]]></error></response>");
    }
    return LoopbackAnswer::Ok(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<profile>\n\t<steamID64>" + id +
        "</steamID64>\n\t<steamID><![CDATA[" + owner->second +
        "]]></steamID>\n\t<onlineState>offline</onlineState>\n</profile>");
  }
  if (request.target.starts_with(kPagePath)) {
    // Everything after "?id=" is taken as the id, so an extra query parameter makes the item
    // unknown and yields the error page.
    const auto item = items_.find(request.target.substr(kPagePath.size()));
    if (item == items_.end() || item->second.result != 1) return LoopbackAnswer::Ok(SteamErrorPage());
    const SimulatedItem& it = item->second;
    const auto owner = owners_.find(it.creator);
    // A creator with no added owner is shown as "Someone"; a deleted account's name is still used
    // here.
    const std::string author = owner == owners_.end() ? "Someone" : owner->second;
    if (it.olderLayout)
      return LoopbackAnswer::Ok(OlderPage{it.title, author, it.description, it.previewUrl}.Html());
    return LoopbackAnswer::Ok(TodaysPage{it.title, {author}, it.description, it.previewUrl}.Html());
  }
  return LoopbackAnswer::Status(404);
}

}  // namespace quorvane::testing
