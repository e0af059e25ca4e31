// Ports of 127.0.0.1 for tests that need one nobody listens on.
#pragma once

#include <cstdint>
#include <string>

namespace jichuan::test_support {

// A port of 127.0.0.1 that nothing listens on right now. Another process may
// take it a moment later; a caller that binds it must retry on a lost race.
uint16_t UnusedLoopbackPort();

// "http://127.0.0.1:PORT" followed by `path`.
std::string LoopbackAddress(uint16_t port, const std::string& path);

}  // namespace jichuan::test_support
