// The page fetch behind a search of jichuan-search.
#pragma once

#include <chrono>
#include <optional>

#include "search/search_run.h"

namespace jichuan {

// FetchPage over one HttpClient kept for the life of the function; `timeout`,
// when given, bounds connecting and each read that receives nothing.
FetchPageFunction MakeLiveFetch(std::optional<std::chrono::milliseconds> timeout);

}  // namespace jichuan
