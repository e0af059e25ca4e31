// The program as started by the user: no command line is read, and the exit
// status is 0 even when no window can open.
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/app_test_support.h"

namespace {

QProcessEnvironment EnvironmentWithout(const QStringList& names) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : names) environment.remove(name);
  return environment;
}

}  // namespace

class JichuanProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void WithoutADisplayItSaysSoAndEndsWithZero() {
    QProcess program;
    program.setProcessEnvironment(
        EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
    program.start(QStringLiteral(JICHUAN_PROGRAM), {});
    QVERIFY(program.waitForFinished(30'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardError().contains("no display"));
  }

  void CommandLineArgumentsChangeNothing() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // Were these read, the toolkit would look for a platform that does not
    // exist and abort at once.
    program.start(QStringLiteral(JICHUAN_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
    QVERIFY(program.waitForStarted(30'000));
    QVERIFY2(!program.waitForFinished(2'000), program.readAllStandardError().constData());
    program.kill();
    program.waitForFinished(30'000);
  }
};

JICHUAN_APP_TEST_MAIN(JichuanProgramTest)
#include "jichuan_program_test.moc"
