// Looks up where the engine's redirect links lead, a few at a time.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fetch/reply_reader.h"
#include "search/byte_text.h"

namespace jichuan {

// One GET of an address, its reply unjudged; throws a Failure when none came.
using ExchangeFunction = std::function<Reply(const ByteText& address)>;

struct TargetLookup {
  ByteText target;     // empty when it could not be had
  std::string reason;  // why not, UTF-8, with its stop; empty when the target was had
};

// The most links asked at once.
inline constexpr size_t kMostLinksAtOnce = 4;

// The target of each of `links` (ReadLinkAnswer of its reply), in the order
// given, each address asked once, at most `at_once` at the same time. A link
// whose exchange fails, or whose reply gives no target, gets an empty target
// and the reason: the failure's text as the error box shows it, or
// ReadLinkAnswer's (the one stop at the end either way). `exchange` is called
// from several threads.
std::vector<TargetLookup> LookUpTargets(std::span<const ByteText> links,
                                        const ExchangeFunction& exchange,
                                        size_t at_once = kMostLinksAtOnce);

}  // namespace jichuan
