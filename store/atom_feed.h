// The store's newest results as an Atom 1.0 feed, for a feed reader that
// polls the file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "store/result_store.h"
#include "store/whole_file.h"

namespace jichuan {

// How many results a feed holds: the latest first seen, across runs.
inline constexpr size_t kFeedResults = 200;

// The feed's own title, naming the file it stands for by its name alone
// (never its folder): the --keywords file's when the run read one, else the
// store's. `path` is UTF-8.
//   "/home/u/watch/brands.txt" -> "jichuan-search: brands.txt, results first seen"
std::string FeedTitle(std::string_view path);

// The Atom 1.0 document (UTF-8) of `results`, latest first as
// LatestFirstSeen gives them: the feed's id is `feed_id`, its title `title`
// and its updated the latest first seen (a fixed early time for none); one
// entry per result:
// - id the result's feed_id, updated its first seen;
// - title the row's title as --clean writes it: character references
//   decoded, each run of blanks and line breaks one space, none at either end;
// - link the address the result leads to: its target when known, else its
//   URL, character references decoded either way ("&amp;" is "&"), so that a
//   reader opens the address the page means;
// - content its keyword and when it was first seen:
//   "Keyword: 霁川. First seen 2026-12-16T08:30:05Z."
// Control characters (C0 but tab and line feed, DEL, C1) are left out. The
// same results always give the same bytes.
std::string AtomFeed(std::span<const StoredResult> results, std::string_view feed_id,
                     std::string_view title);

}  // namespace jichuan
