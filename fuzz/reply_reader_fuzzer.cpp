// The reply reader fed from memory: the same bytes read whole, one byte at a
// time and in fuzzer-chosen pieces must give the same outcome, the same reply
// (status, fields, body, whether the peer closed) or a failure of the same
// kind with the same message. Any difference stops the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "fetch/reply_reader.h"
#include "search/failure.h"
#include "tests/memory_byte_source.h"

namespace {

using jichuan::ByteText;

// What one read gave, in a form that compares as a whole.
struct Outcome {
  std::string failure_kind;  // empty for a reply
  ByteText message;
  int32_t code = 0;
  ByteText reply_text;
  bool names_version_1_0 = false;
  ByteText location;
  ByteText connection;
  jichuan::BodyFraming framing = jichuan::BodyFraming::kNone;
  uint64_t content_length = 0;
  ByteText body;
  bool peer_closed = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Read(const std::string& bytes, std::vector<size_t> pieces,
             const jichuan::ReplyBounds& bounds) {
  jichuan::MemoryByteSource source(bytes, std::move(pieces));
  Outcome outcome;
  try {
    jichuan::Reply reply = jichuan::ReadReply(source, bounds);
    outcome.code = reply.status.code;
    outcome.reply_text = reply.status.reply_text;
    outcome.names_version_1_0 = reply.status.names_version_1_0;
    outcome.location = reply.fields.location;
    outcome.connection = reply.fields.connection;
    outcome.framing = reply.fields.framing;
    outcome.content_length = reply.fields.content_length;
    outcome.body = std::move(reply.body);
    outcome.peer_closed = reply.peer_closed;
  } catch (const jichuan::Failure& failure) {
    outcome.failure_kind = typeid(failure).name();
    outcome.message = failure.Message();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Small bounds now and then, so that passing them is read piecewise too.
  jichuan::ReplyBounds bounds;
  if (input.ConsumeBool()) bounds.max_head_bytes = input.ConsumeIntegralInRange<uint64_t>(0, 256);
  if (input.ConsumeBool()) bounds.max_body_bytes = input.ConsumeIntegralInRange<uint64_t>(0, 256);
  std::vector<size_t> pieces(input.ConsumeIntegralInRange<size_t>(1, 6));
  for (size_t& piece : pieces) piece = input.ConsumeIntegralInRange<size_t>(1, 40);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  const Outcome whole = Read(bytes, {bytes.size() + 1}, bounds);
  if (Read(bytes, {1}, bounds) != whole) abort();
  if (Read(bytes, pieces, bounds) != whole) abort();
  return 0;
}
