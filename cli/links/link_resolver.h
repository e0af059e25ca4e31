// Looks up where the engine's redirect links lead, a few at a time, and fills
// the rows' targets from what is found.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/links/link_target.h"
#include "cli/output/row_writer.h"
#include "fetch/reply_reader.h"
#include "search/byte_text.h"
#include "search/verification_marks.h"

namespace jichuan {

// One GET of an address, its reply unjudged; throws a Failure when none came,
// RunStoppedFailure (cli/run/engine_gate.h) when the run was stopped before it.
using ExchangeFunction = std::function<Reply(const ByteText& address)>;

struct TargetLookup {
  ByteText target;                       // empty when it could not be had
  std::string reason;                    // why not, UTF-8, with its stop; else empty
  std::optional<VerificationMark> mark;  // the engine asked for verification
  bool asked = false;                    // the link was handed to the exchange
  bool stopped = false;                  // the exchange refused: the run was stopped
};

// The most links asked at once.
inline constexpr size_t kMostLinksAtOnce = 4;

// The most addresses one link's lookup asks: the link itself and the
// engine's redirect links it leads on to, one after another.
inline constexpr int kMostLinkHops = 5;

// The target of each of `links` (ReadLinkAnswer of its reply), in the order
// given, each address asked once, at most `at_once` at the same time. A link
// whose exchange fails, or whose reply gives no target, gets an empty target
// and the reason: the failure's text as the error box shows it, or
// ReadLinkAnswer's (the one stop at the end either way). A reply that gives a
// verification mark, and an exchange that throws RunStoppedFailure (then
// `stopped`, without a reason), end the handing out: links asked already
// finish, the others stay not `asked`, with neither target nor reason.
// `exchange` is called from several threads, and so is `verification_met`,
// at once when a reply gives a verification mark, before the lookups still
// under way end: the caller stops its other requests there.
// A reply that points to another redirect link of the engine at
// `engine` (EngineLinks::IsLink; none when its address is empty) is not a target: that
// link is asked in turn, each through `exchange`, up to kMostLinkHops
// addresses in all. A chain still going after them (a loop of links, say)
// gives no target and the reason "the engine's links led on to one another
// kMostLinkHops times without reaching a target."
std::vector<TargetLookup> LookUpTargets(std::span<const ByteText> links,
                                        const ExchangeFunction& exchange,
                                        size_t at_once = kMostLinksAtOnce,
                                        const std::function<void()>& verification_met = {},
                                        const EngineLinks& engine = EngineLinks(ByteText()));

// What the lookups of one page's rows came to.
struct LinkLookupOutcome {
  // One line (without line end) per link whose exchange failed or whose reply
  // gave no target: "jichuan-search: no target for LINK: REASON." A link met
  // by a verification answer, refused by the stopped run or never asked has
  // none.
  std::vector<std::string> reasons;
  // The first verification mark met, in the rows' order.
  std::optional<VerificationMark> mark;
  // A lookup was not sent because the run had been stopped.
  bool stopped = false;
};

// Fills the target of every row: for the engine's redirect links
// (IsEngineLink), the target that LookUpTargets finds (chains of the engine's
// links followed), each distinct link asked once, as the address it names
// (AttributeAddress); other rows get the address their URL names
// (AttributeAddress: "&amp;" is "&" there). A link whose target could not be
// had, was not asked or met a verification answer leaves an empty target.
// `verification_met` is LookUpTargets'.
LinkLookupOutcome FillTargets(std::span<DetailedRow> rows, const EngineLinks& engine,
                              const ExchangeFunction& exchange,
                              const std::function<void()>& verification_met = {});

}  // namespace jichuan
