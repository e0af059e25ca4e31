/*
 * Looks up the targets of a list of links on several threads, the caller's among them, which draw
 * indexes from one shared counter and store each result at its link's own place.
 */
#include "cli/link_resolver.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "cli/command_line_failure.h"
#include "cli/link_target.h"

namespace jichuan {
namespace {

std::string WithStop(std::string sentence) {
  if (!sentence.ends_with('.')) sentence += '.';
  return sentence;
}

// Standard exceptions become reasons here, because one that left a helper thread's function would
// terminate the process.
TargetLookup LookUp(const ByteText& link, const ExchangeFunction& exchange) {
  try {
    LinkAnswer answer = ReadLinkAnswer(link, exchange(link));
    return {std::move(answer.target), std::move(answer.reason)};
  } catch (const Failure& failure) {
    return {{}, WithStop(FailureText(failure))};
  } catch (const std::bad_alloc&) {
    return {{}, "Out of memory."};
  } catch (const std::exception& unexpected) {
    return {{}, WithStop(unexpected.what())};
  }
}

}  // namespace

std::vector<TargetLookup> LookUpTargets(std::span<const ByteText> links,
                                        const ExchangeFunction& exchange, size_t at_once) {
  std::vector<TargetLookup> lookups(links.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic step gives each index to one thread, and the vector already has its full size, so
    // the threads write separate elements without a lock.
    for (size_t i = next++; i < links.size(); i = next++) lookups[i] = LookUp(links[i], exchange);
  };
  {
    std::vector<std::jthread> helpers;
    // The calling thread counts as one: 10 links with at_once 4 start 3 helpers.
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

}  // namespace jichuan
