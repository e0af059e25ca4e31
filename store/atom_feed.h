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

// The Atom 1.0 document (UTF-8) of `results`, latest first as
// LatestFirstSeen gives them: the feed's id is `feed_id` and its updated the
// latest first seen (a fixed early time for none); one entry per result, its
// id the result's feed_id, updated its first seen, its title the row's title,
// its link the target when known, else the URL, and the keyword in its
// content. The same results always give the same bytes.
std::string AtomFeed(std::span<const StoredResult> results, std::string_view feed_id);

}  // namespace jichuan
