// The judgement of a whole reply on fuzzer-made replies, status codes drawn
// mostly from the edges of each class and of int32_t: JudgeReply gives the
// body exactly for a class 2 code without a Location field and otherwise
// throws ReplyFailure with the code and the reply text; KeepsConnection holds
// exactly when neither HTTP/1.0, nor "close", nor 101, nor the peer's close
// says otherwise. Any difference from these rules stops the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "fetch/fetch_failure.h"
#include "fetch/reply_head.h"

namespace {

using jichuan::ByteText;

int32_t PickCode(FuzzedDataProvider& input) {
  constexpr std::array<int32_t, 16> kEdges = {std::numeric_limits<int32_t>::min(),
                                              -300,
                                              -200,
                                              -1,
                                              0,
                                              99,
                                              100,
                                              101,
                                              199,
                                              200,
                                              299,
                                              300,
                                              304,
                                              399,
                                              2000,
                                              std::numeric_limits<int32_t>::max()};
  const size_t choice = input.ConsumeIntegralInRange<size_t>(0, kEdges.size());
  return choice < kEdges.size() ? kEdges[choice] : input.ConsumeIntegral<int32_t>();
}

bool SaysClose(std::string_view field) {
  while (!field.empty() && static_cast<unsigned char>(field.front()) <= 0x20)
    field.remove_prefix(1);
  while (!field.empty() && static_cast<unsigned char>(field.back()) <= 0x20) field.remove_suffix(1);
  if (field.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(field[i])) != "close"[i]) return false;
  }
  return true;
}

void Check(bool holds) {
  if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  jichuan::Reply reply;
  reply.status.code = PickCode(input);
  reply.status.names_version_1_0 = input.ConsumeBool();
  reply.peer_closed = input.ConsumeBool();
  reply.status.reply_text = ByteText(input.ConsumeRandomLengthString(32));
  reply.fields.location = ByteText(input.ConsumeRandomLengthString(16));
  reply.fields.connection = ByteText(input.ConsumeRandomLengthString(16));
  reply.body = ByteText(input.ConsumeRemainingBytesAsString());

  const bool keeps = !reply.status.names_version_1_0 && !reply.peer_closed &&
                     reply.status.code != 101 && !SaysClose(reply.fields.connection.View());
  Check(jichuan::KeepsConnection(reply) == keeps);

  const int32_t code = reply.status.code;
  const bool accepted = code / 100 == 2 && reply.fields.location.IsEmpty();
  const jichuan::Reply kept = reply;
  try {
    const ByteText body = jichuan::JudgeReply(std::move(reply));
    Check(accepted && body == kept.body);
  } catch (const jichuan::ReplyFailure& failure) {
    Check(!accepted && failure.StatusCode() == code &&
          failure.ReplyText() == kept.status.reply_text);
  }
  return 0;
}
