#include "cli/live_fetch.h"

#include <memory>

#include "fetch/http_client.h"

namespace jichuan {

FetchPageFunction MakeLiveFetch(std::optional<std::chrono::milliseconds> timeout) {
  // std::function copies its target, and a client is not copyable.
  auto client = std::make_shared<HttpClient>();
  if (timeout) {
    client->Bounds().connect = *timeout;
    client->Bounds().idle_read = *timeout;
  }
  return [client](const ByteText& address) { return client->FetchPage(address); };
}

}  // namespace jichuan
