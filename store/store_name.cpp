#include "store/store_name.h"

#include <optional>

namespace jichuan {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

size_t SchemeLength(std::string_view name) {
  for (const std::string_view scheme : kSchemes) {
    if (name.substr(0, scheme.size()) == scheme) return scheme.size();
  }
  return 0;
}

// The user information "user:password" ends at an "@" before the path; the last
// such "@" is taken, so that a password holding a bare "@" is hidden whole.
std::string HideInUserInfo(std::string_view authority,
                           const std::optional<std::string_view>& replacement) {
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(authority);
  const size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(authority);
  std::string shown(authority.substr(0, colon));
  if (replacement) shown += ":" + std::string(*replacement);
  return shown + std::string(authority.substr(at));
}

// Each "password=..." parameter of the query.
std::string HideInQuery(std::string_view query,
                        const std::optional<std::string_view>& replacement) {
  std::string shown;
  while (!query.empty()) {
    const size_t end = query.find('&');
    const std::string_view parameter = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    std::string kept(parameter);
    if (parameter.substr(0, 9) == "password=") {
      if (!replacement) continue;
      kept = "password=" + std::string(*replacement);
    }
    shown += (shown.empty() ? "" : "&") + kept;
  }
  return shown;
}

// The one place a password is taken out of a store's name: replaced by
// `replacement`, or left out with none.
std::string WithPasswordAs(std::string_view name,
                           const std::optional<std::string_view>& replacement) {
  const size_t scheme = SchemeLength(name);
  if (scheme == 0) return std::string(name);
  std::string_view rest = name.substr(scheme);
  const size_t query_start = rest.find('?');
  const std::string_view query =
      query_start == std::string_view::npos ? std::string_view() : rest.substr(query_start + 1);
  rest = rest.substr(0, query_start);
  const size_t path_start = rest.find('/');
  std::string shown(name.substr(0, scheme));
  shown += HideInUserInfo(rest.substr(0, path_start), replacement);
  if (path_start != std::string_view::npos) shown += rest.substr(path_start);
  if (query_start != std::string_view::npos) {
    const std::string kept = HideInQuery(query, replacement);
    if (!kept.empty()) shown += "?" + kept;
  }
  return shown;
}

}  // namespace

bool IsPostgresqlStoreName(std::string_view name) { return SchemeLength(name) != 0; }

std::string StoreNameShown(std::string_view name) { return WithPasswordAs(name, "***"); }

std::string StoreNameWithoutPassword(std::string_view name) {
  return WithPasswordAs(name, std::nullopt);
}

}  // namespace jichuan
