#include "app/display_guard.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jichuan {
namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

// The context's texts may be null; a held copy keeps that apart from empty.
const char* NullOrText(const QByteArray& text) {
  return text.isNull() ? nullptr : text.constData();
}

struct GuardState {
  const char* sentence = nullptr;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};

GuardState& State() {
  static GuardState state;
  return state;
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  GuardState& state = State();
  if (type == QtFatalMsg) {
    // The toolkit would abort right after this handler returns; nothing has
    // been shown and nothing is left to save, so the process ends here.
    std::fputs(state.sentence, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(0);
  }
  state.held.push_back(
      {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

DisplayGuard::DisplayGuard(const char* no_display_sentence) {
  State().sentence = no_display_sentence;
  State().held.clear();
  State().previous = qInstallMessageHandler(HoldOrEnd);
}

DisplayGuard::~DisplayGuard() {
  GuardState& state = State();
  qInstallMessageHandler(state.previous);
  for (const HeldMessage& message : state.held) {
    const QMessageLogContext context(NullOrText(message.file), message.line,
                                     NullOrText(message.function), NullOrText(message.category));
    qt_message_output(message.type, context, message.text);
  }
  state.held.clear();
}

}  // namespace jichuan
