// Which result a gathered row is, for the store: the same result gives the
// same identity in every run, whatever the engine's redirect link of the day
// and whether the rows were cleaned.
#pragma once

#include <string>

#include "cli/links/link_target.h"
#include "cli/output/row_writer.h"
#include "search/byte_text.h"

namespace jichuan {

// What a row's identity rests on.
enum class IdentityBasis {
  // Where the result leads: its looked-up target, or its URL when that is not
  // one of the engine's redirects.
  kTarget,
  // The engine's /link?url= redirect, not looked up: the engine may give the
  // same result another link in a later search, and it is then new again.
  kEngineLink,
  // The engine's /baidu.php?url= advertisement redirect, new at every search:
  // the title stands for it.
  kAdvertisement,
};

struct ResultIdentity {
  // UTF-8: the basis ("target", "link" or "ad"), a tab, the keyword (each
  // backslash written twice, each tab as a backslash and "t"), a tab, and the
  // address or title.
  std::string text;
  IdentityBasis basis = IdentityBasis::kTarget;
};

// The identity of `row` (GBK, as gathered) from a search of the engine whose
// links `engine` tells: its keyword with
// - for an advertisement (IsEngineAdLink of its URL), its title, with runs of
//   blanks and line breaks made one space and trimmed;
// - else its URL when that is not an engine link (IsEngineLink);
// - else its target when one was looked up;
// - else the engine link itself.
// Texts are read as GBK (their UTF-8 taken from row.utf8 when made already)
// and their character references decoded, as the cleaned rows show them, so
// a row and its cleaned form have one identity.
//   kw, "http://a.example/?x=1&amp;y=2"             -> "target\tkw\thttp://a.example/?x=1&y=2"
//   kw, engine link, target "http://a.example/"     -> "target\tkw\thttp://a.example/"
//   kw, "http://www.baidu.com/link?url=Q"           -> "link\tkw\thttp://www.baidu.com/link?url=Q"
//   kw, title " Big\n  sale ", engine's ad redirect -> "ad\tkw\tBig sale"
ResultIdentity IdentifyResult(const DetailedRow& row, const EngineLinks& engine);

}  // namespace jichuan
