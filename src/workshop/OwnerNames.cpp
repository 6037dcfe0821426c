/*
 * Finds display names for owners known only by SteamID64 and writes each name into every record
 * that waits on that owner. Ask walks the owners in the map's order. With a key, it asks
 * GetPlayerSummaries in batches and collects the owners left unnamed. Then, unless the pool ended
 * early or a stop was asked, it asks each remaining owner's profile page one job at a time. Both
 * paths end in Name, which remembers the name in the table before writing it. key_ is the shared
 * state: once cleared, no later batch uses the key.
 */
#include "workshop/OwnerNames.h"

#include "text/Encoding.h"
#include "workshop/PageDownload.h"
#include "workshop/Profile.h"
#include "workshop/WebApi.h"

namespace quorvane::workshop {
namespace {

using text::Decimal;
using text::Gbk;
using text::Text;

class OwnerNames {
 public:
  OwnerNames(index::TableRun& run, FetchPool& pool, const index::Workspace& workspace, long long intervalMs,
             const WaitingForOwner& waiting)
      : run_(run),
        pool_(pool),
        workspace_(workspace),
        intervalMs_(intervalMs),
        waiting_(waiting),
        key_(workspace.steam.webApiKey) {}

  long long Ask() {
    std::vector<std::string> owners;
    for (const auto& [steamId, records] : waiting_) owners.push_back(steamId);
    // Without a key, every owner goes straight to the profiles.
    std::vector<std::string> left = key_.empty() ? owners : AskWithKey(owners);
    if (!pool_.EndedEarly() && !run_.StopRequested()) AskProfiles(left);
    return named_;
  }

 private:
  // Remembers the name and writes it into every record of its owner.
  void Name(const std::string& steamId, const Text& name) {
    // An empty name, or one the table declines to remember, writes nothing and is not counted.
    if (name.empty() || !run_.table().RememberOwner(steamId, name)) return;
    ++named_;
    for (long long r : waiting_.at(steamId)) run_.WriteFields(r, {{index::kAuthor, name}});
  }

  // The owners the API did not name, for their profiles.
  std::vector<std::string> AskWithKey(const std::vector<std::string>& owners) {
    std::vector<std::string> left;
    size_t next = 0;
    long long batch = 0;
    pool_.Run([&]() -> std::optional<FetchPool::Job> {
      if (next >= owners.size() || !run_.BetweenItems()) return std::nullopt;
      if (key_.empty()) {
        // The key was refused: the owners not asked yet go the slow way too.
        left.insert(left.end(), owners.begin() + static_cast<long>(next), owners.end());
        next = owners.size();
        return std::nullopt;
      }
      const size_t count = std::min(kIdsPerRequest, owners.size() - next);
      std::vector<std::string> ids(owners.begin() + static_cast<long>(next),
                                   owners.begin() + static_cast<long>(next + count));
      next += count;
      run_.progress().Item(Gbk("正在向Steam批量查询作者名称，第") + Decimal(++batch) + Gbk("批，共") +
                           Decimal(static_cast<long long>(count)) + Gbk("个"));
      return FetchPool::Job{
          SummariesAddress(workspace_.steam.webApi, key_, ids),
          [&, ids = std::move(ids)](HttpResult&& result) { OnSummaries(result, ids, left); }};
    });
    return left;
  }

  void OnSummaries(const HttpResult& result, const std::vector<std::string>& ids,
                   std::vector<std::string>& left) {
    const std::optional<std::map<std::string, std::string>> names =
        result.Storable() ? ParseSummaries(result.body) : std::nullopt;
    // The key is cleared before the failure check below, so a refused key is logged once here and
    // not again as a failed batch. Its ids, unnamed, fall through to left.
    if (result.Complete() && (result.status == 401 || result.status == 403) && !key_.empty()) {
      key_.clear();
      run_.Log(Gbk("\r\n\r\nSteam拒绝了CSLinfo.txt中的Web API密钥（HTTP ") + Decimal(result.status) +
               Gbk("），本次其余的作者名称改为逐个查询，会慢一些。请检查密钥是否正确。"));
    }
    if (!names && !key_.empty()) {
      // The address carries the key: nothing said of the request may show it.
      const std::string reason = !result.Complete()     ? Hidden(result.errorText, key_)
                                 : result.status != 200 ? "HTTP " + std::to_string(result.status)
                                                        : std::string("not the expected answer");
      run_.Log(Gbk("\r\n\r\n作者名称查询失败（") + reason + Gbk("），这") +
               Decimal(static_cast<long long>(ids.size())) + Gbk("个作者改为逐个查询。"));
    }
    for (const std::string& id : ids) {
      // The default iterator is never compared, since names is checked first on the next line.
      const auto name = names ? names->find(id) : std::map<std::string, std::string>::const_iterator();
      if (names && name != names->end()) {
        Name(id, text::Utf8ToGbk(name->second));
        // Only owners named here count as done. The rest are counted when their profile answer
        // comes.
        run_.progress().Done();
      } else {
        // Left out (a deleted account), or the request failed: its profile may still say.
        left.push_back(id);
      }
    }
  }

  void AskProfiles(const std::vector<std::string>& owners) {
    const std::string host = OriginOf(workspace_.PagePrefix());
    size_t next = 0;
    pool_.Run([&]() -> std::optional<FetchPool::Job> {
      if (next >= owners.size() || !run_.BetweenItems()) return std::nullopt;
      const std::string& steamId = owners[next];
      // The note counts the current owner too: with 3 left at 1500 ms, 3 × 1500 / 1000 gives about
      // 4 seconds.
      run_.progress().Item(Gbk("正在获取作者名称，SteamID：") + steamId +
                           TimeLeftNote(static_cast<long long>(owners.size() - next), intervalMs_));
      ++next;
      return FetchPool::Job{host + "/profiles/" + steamId + "/?xml=1", [this, steamId](HttpResult&& result) {
                              // Each profile answer advances progress, named or not. A missing
                              // name becomes "" and Name ignores it.
                              run_.progress().Done();
                              if (result.Storable())
                                Name(steamId, text::Utf8ToGbk(ProfileName(result.body).value_or("")));
                            }};
    });
  }

  index::TableRun& run_;
  FetchPool& pool_;
  const index::Workspace& workspace_;
  long long intervalMs_;
  const WaitingForOwner& waiting_;
  // A copy of the workspace's key, so clearing it after a refusal leaves the workspace unchanged.
  std::string key_;
  // Owners remembered and written; this is the count Ask returns.
  long long named_ = 0;
};

}  // namespace

long long AskOwnerNames(index::TableRun& run, FetchPool& pool, const index::Workspace& workspace,
                        long long intervalMs, const WaitingForOwner& waiting) {
  return OwnerNames(run, pool, workspace, intervalMs, waiting).Ask();
}

}  // namespace quorvane::workshop
