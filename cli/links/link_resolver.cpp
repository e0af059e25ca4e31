/*
 * Finds the targets of a page's rows by asking the engine's redirect links, several at a time.
 * FillTargets gathers the distinct links, LookUpTargets spreads them over threads, and LookUp
 * follows each one until it leaves the engine or fails. A LinkDealer shared by the threads hands
 * out the work and is closed as soon as one lookup meets a verification mark or a stopped run.
 * After the threads are joined, FillTargets turns the lookups into reason lines and copies the
 * targets back to the rows.
 */
#include "cli/links/link_resolver.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "cli/command_line_failure.h"
#include "cli/links/link_target.h"
#include "cli/run/engine_gate.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

std::string WithStop(std::string sentence) {
  if (!sentence.ends_with('.')) sentence += '.';
  return sentence;
}

// The answer at the end of the engine's links that `link` leads through.
LinkAnswer FollowedAnswer(const ByteText& link, const ExchangeFunction& exchange,
                          const EngineLinks& engine) {
  ByteText asked = link;
  for (int hop = 1;; ++hop) {
    LinkAnswer answer = ReadLinkAnswer(asked, exchange(asked));
    // An empty target covers both a verification mark and a plain reason, and either is passed on
    // as it is. With an engine of empty address nothing counts as a link, so the first answer is
    // final.
    if (answer.target.IsEmpty() || !engine.IsLink(answer.target)) return answer;
    // Checked after the exchange: a fifth reply that still points to an engine link ends the
    // chain, so a sixth address is never asked.
    if (hop == kMostLinkHops) {
      return {{},
              std::nullopt,
              "the engine's links led on to one another " + std::to_string(kMostLinkHops) +
                  " times without reaching a target."};
    }
    asked = std::move(answer.target);
  }
}

// Turns standard exceptions into fields of the result, since one escaping a helper thread would
// terminate the process. The handler for RunStoppedFailure stands ahead of the one for Failure, so
// a stopped run is flagged and gets no reason.
TargetLookup LookUp(const ByteText& link, const ExchangeFunction& exchange,
                    const EngineLinks& engine) {
  TargetLookup lookup;
  lookup.asked = true;
  try {
    LinkAnswer answer = FollowedAnswer(link, exchange, engine);
    lookup.target = std::move(answer.target);
    lookup.mark = std::move(answer.mark);
    lookup.reason = std::move(answer.reason);
  } catch (const RunStoppedFailure&) {
    lookup.stopped = true;
  } catch (const Failure& failure) {
    lookup.reason = WithStop(FailureText(failure));
  } catch (const std::bad_alloc&) {
    lookup.reason = "Out of memory.";
  } catch (const std::exception& unexpected) {
    lookup.reason = WithStop(unexpected.what());
  }
  return lookup;
}

// Hands out the links' places one at a time, until every link is out or the
// handing out is ended.
class LinkDealer {
 public:
  explicit LinkDealer(size_t count) : count_(count) {}

  std::optional<size_t> Next() {
    const std::lock_guard lock(mutex_);
    // The test and the step happen under one lock, so once End has returned no further place is
    // handed out.
    if (ended_ || next_ == count_) return std::nullopt;
    return next_++;
  }

  void End() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }

 private:
  std::mutex mutex_;
  const size_t count_;
  size_t next_ = 0;
  bool ended_ = false;
};

std::string ReasonLine(const ByteText& link, const std::string& reason) {
  return "jichuan-search: no target for " + GbkToUtf8(link.View()) + ": " + reason;
}

}  // namespace

std::vector<TargetLookup> LookUpTargets(std::span<const ByteText> links,
                                        const ExchangeFunction& exchange, size_t at_once,
                                        const std::function<void()>& verification_met,
                                        const EngineLinks& engine) {
  std::vector<TargetLookup> lookups(links.size());
  LinkDealer dealer(links.size());
  const auto work = [&] {
    while (const std::optional<size_t> i = dealer.Next()) {
      // Each place goes to one thread and the vector never grows, so this write needs no lock.
      lookups[*i] = LookUp(links[*i], exchange, engine);
      if (lookups[*i].mark && verification_met) verification_met();
      // Threads busy with other links finish those, then get nothing from Next and leave their
      // loops.
      if (lookups[*i].mark || lookups[*i].stopped) dealer.End();
    }
  };
  {
    std::vector<std::jthread> helpers;
    // The calling thread is one of these: 10 links with at_once 4 start 3 helpers, and at_once 0
    // still works on the caller alone.
    const size_t threads = std::min(std::max<size_t>(at_once, 1), links.size());
    try {
      for (size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer helpers only make the lookups slower.
    }
    work();
  }  // the helpers are joined here, before the lookups are handed on
  return lookups;
}

LinkLookupOutcome FillTargets(std::span<DetailedRow> rows, const EngineLinks& engine,
                              const ExchangeFunction& exchange,
                              const std::function<void()>& verification_met) {
  std::vector<ByteText> links;
  std::map<std::string, size_t> link_index;
  for (const DetailedRow& row : rows) {
    // links.size() is read before the push, so the stored number is the link's place: URLs A, B, A
    // give links A, B and the index A to 0, B to 1. The key is the URL as the row holds it,
    // because the last loop searches by the same bytes.
    if (engine.IsLink(row.url) && link_index.emplace(row.url.Bytes(), links.size()).second) {
      links.push_back(AttributeAddress(row.url));
    }
  }
  const std::vector<TargetLookup> lookups =
      LookUpTargets(links, exchange, kMostLinksAtOnce, verification_met, engine);
  LinkLookupOutcome outcome;
  for (size_t i = 0; i < links.size(); ++i) {
    if (!lookups[i].reason.empty())
      outcome.reasons.push_back(ReasonLine(links[i], lookups[i].reason));
    // The first in link order, whichever thread met its mark earliest.
    if (!outcome.mark) outcome.mark = lookups[i].mark;
    outcome.stopped = outcome.stopped || lookups[i].stopped;
  }
  for (DetailedRow& row : rows) {
    const auto link = link_index.find(row.url.Bytes());
    row.target =
        link == link_index.end() ? AttributeAddress(row.url) : lookups[link->second].target;
  }
  return outcome;
}

}  // namespace jichuan
