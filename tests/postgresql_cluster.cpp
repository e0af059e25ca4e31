#include "tests/postgresql_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/loopback_port.h"

namespace jichuan::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFolderPrefix = "jichuan-postgresql-";
constexpr int kStartAttempts = 3;

// The account the server runs as: none when this process is not root.
struct ServerAccount {
  uid_t uid;
  gid_t gid;
};

std::optional<ServerAccount> AccountToRunAs() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* entry = getpwnam("postgres");
  if (entry == nullptr) throw std::runtime_error("no user postgres to run PostgreSQL as");
  return ServerAccount{entry->pw_uid, entry->pw_gid};
}

bool HasServerPrograms(const fs::path& bin) {
  std::error_code error;
  return fs::exists(bin / "initdb", error) && fs::exists(bin / "postgres", error) &&
         fs::exists(bin / "psql", error);
}

std::optional<fs::path> PgConfigBin() {
  FILE* pipe = popen("pg_config --bindir 2>/dev/null", "r");
  if (pipe == nullptr) return std::nullopt;
  char line[4096] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  if (!read) return std::nullopt;
  std::string bin(line);
  while (!bin.empty() && (bin.back() == '\n' || bin.back() == '\r')) bin.pop_back();
  return fs::path(bin);
}

// Debian keeps the server's programs off PATH, one folder per major version.
std::optional<fs::path> FindServerBin() {
  if (const auto bin = PgConfigBin(); bin && HasServerPrograms(*bin)) return bin;
  std::optional<fs::path> newest;
  int newest_version = -1;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string name = entry.path().filename().string();
    const int version = std::atoi(name.c_str());
    if (version > newest_version && HasServerPrograms(entry.path() / "bin")) {
      newest_version = version;
      newest = entry.path() / "bin";
    }
  }
  return newest;
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the folders of clusters whose test program died without stopping
// them (their servers quit with it).
void SweepAbandonedFolders(const fs::path& temp) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(temp, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(kFolderPrefix)));
    if (owner > 0 && ProcessGone(owner)) fs::remove_all(entry.path(), error);
  }
}

// In a forked child: becomes the server's account, sends output to `log`
// (stdout too unless `output` is given) and runs `args`. Never returns.
[[noreturn]] void BecomeAndRun(std::vector<std::string>& args,
                               const std::optional<ServerAccount>& account, int log, int output,
                               int quit_with_parent) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  dup2(output >= 0 ? output : log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
  if (account &&
      (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0)) {
    _exit(126);
  }
  // After the change of user, which clears the death signal.
  if (quit_with_parent != 0) prctl(PR_SET_PDEATHSIG, quit_with_parent);
  execv(argv[0], argv.data());
  _exit(127);
}

int OpenLog(const fs::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs `args` to its end; gives its exit status, its output in `output`.
int RunToEnd(std::vector<std::string> args, const std::optional<ServerAccount>& account,
             const fs::path& log_path, std::string* output) {
  int pipe_ends[2] = {-1, -1};
  if (output != nullptr && pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  const int log = OpenLog(log_path);
  const pid_t pid = fork();
  if (pid == 0) BecomeAndRun(args, account, log, pipe_ends[1], 0);
  close(log);
  if (output != nullptr) {
    close(pipe_ends[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) output->append(buffer, got);
    close(pipe_ends[0]);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The status the server writes last into its pid file once it takes
// connections.
bool ServerReady(const fs::path& data) {
  std::istringstream pid_file(ReadWhole(data / "postmaster.pid"));
  std::string line;
  while (std::getline(pid_file, line)) {
    if (line.rfind("ready", 0) == 0) return true;
  }
  return false;
}

// A cluster's files as initdb makes them, kept from one test program to the
// next: each program's cluster is a copy, which costs a fraction of
// initdb's second. One for each user and server version (the folder of its
// programs); the leading "v1" names the options initdb is given.
fs::path TemplateFolder(const fs::path& temp, const fs::path& bin) {
  std::string key = bin.string();
  std::replace(key.begin(), key.end(), '/', '_');
  return temp / ("jichuan-pgtemplate-v1-" + std::to_string(geteuid()) + key);
}

// Made beside its place and renamed into it, so that a program copying it
// meets it whole, whichever of several programs made it first.
void MakeTemplateUnlessMade(const fs::path& bin, const fs::path& cluster_template,
                            const std::optional<ServerAccount>& account, const fs::path& log) {
  std::error_code error;
  if (fs::exists(cluster_template / "PG_VERSION", error)) return;
  const fs::path making = cluster_template.string() + "-" + std::to_string(getpid());
  fs::remove_all(making, error);
  const int status = RunToEnd(
      {(bin / "initdb").string(), "--no-sync", "--no-instructions", "-D", making.string(), "-U",
       "postgres", "-E", "UTF8", "--locale=C", "--auth-local=trust", "--auth-host=scram-sha-256"},
      account, log, nullptr);
  if (status != 0) {
    fs::remove_all(making, error);
    throw std::runtime_error("initdb failed:\n" + ReadWhole(log));
  }
  fs::rename(making, cluster_template, error);
  if (error) fs::remove_all(making, error);
}

}  // namespace

bool PostgresqlCluster::Available() { return FindServerBin().has_value(); }

PostgresqlCluster& PostgresqlCluster::Shared() {
  static PostgresqlCluster cluster;
  return cluster;
}

PostgresqlCluster::PostgresqlCluster() {
  const auto bin = FindServerBin();
  if (!bin) throw std::runtime_error("PostgreSQL's server programs are not installed");
  bin_ = *bin;
  const fs::path temp = fs::temp_directory_path();
  SweepAbandonedFolders(temp);
  folder_ = temp / (kFolderPrefix + std::to_string(getpid()) + "-" +
                    std::to_string(std::random_device()()));
  fs::create_directories(folder_);
  try {
    Start();
  } catch (...) {
    Stop();
    throw;
  }
}

PostgresqlCluster::~PostgresqlCluster() { Stop(); }

void PostgresqlCluster::Start() {
  const auto account = AccountToRunAs();
  if (account && chown(folder_.c_str(), account->uid, account->gid) != 0) {
    throw std::runtime_error("cannot give " + folder_.string() + " to the user postgres");
  }
  const fs::path cluster_template = TemplateFolder(folder_.parent_path(), bin_);
  MakeTemplateUnlessMade(bin_, cluster_template, account, folder_ / "initdb.log");
  const fs::path log = folder_ / "copy.log";
  if (RunToEnd({"/bin/cp", "-a", cluster_template.string(), (folder_ / "data").string()}, account,
               log, nullptr) != 0) {
    throw std::runtime_error("cannot copy the cluster's template:\n" + ReadWhole(log));
  }
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (TryStartServer()) return;
  }
  throw std::runtime_error("PostgreSQL did not start:\n" + ReadWhole(folder_ / "server.log"));
}

// Starts the server on a free port; false when it ended at once (another
// program took the port first).
bool PostgresqlCluster::TryStartServer() {
  port_ = UnusedLoopbackPort();
  std::vector<std::string> args = {(bin_ / "postgres").string(),
                                   "-D",
                                   (folder_ / "data").string(),
                                   "-k",
                                   folder_.string(),
                                   "-p",
                                   std::to_string(port_),
                                   "-c",
                                   "listen_addresses=127.0.0.1",
                                   "-c",
                                   "fsync=off",
                                   "-c",
                                   "synchronous_commit=off",
                                   "-c",
                                   "full_page_writes=off",
                                   "-c",
                                   "shared_buffers=16MB"};
  const auto account = AccountToRunAs();
  const int log = OpenLog(folder_ / "server.log");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (getppid() != parent) _exit(127);
    // Immediate shutdown: the server's own processes end with it.
    BecomeAndRun(args, account, log, -1, SIGQUIT);
  }
  close(log);
  if (pid < 0) return false;
  server_ = pid;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < give_up) {
    if (ServerReady(folder_ / "data")) return true;
    int status = 0;
    if (waitpid(server_, &status, WNOHANG) == server_) {
      server_ = -1;
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  Stop();
  return false;
}

void PostgresqlCluster::Stop() {
  if (server_ > 0) {
    // Immediate shutdown: the cluster is thrown away, so nothing is written
    // back, and connections still open are ended, not waited for.
    kill(server_, SIGQUIT);
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (waitpid(server_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(server_, SIGKILL);
        waitpid(server_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    server_ = -1;
  }
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string PostgresqlCluster::NewDatabase() {
  const std::string name = "jichuan_test_" + std::to_string(++databases_made_);
  Sql("postgres", "CREATE DATABASE " + name);
  return name;
}

std::string PostgresqlCluster::NewRole(const std::string& password) {
  const std::string name = "jichuan_role_" + std::to_string(++roles_made_);
  Sql("postgres", "CREATE ROLE " + name + " LOGIN PASSWORD '" + password + "'");
  return name;
}

std::string PostgresqlCluster::TcpUri(const std::string& role, const std::string& password,
                                      const std::string& database) const {
  return "postgresql://" + role + ":" + password + "@127.0.0.1:" + std::to_string(port_) + "/" +
         database;
}

std::string PostgresqlCluster::SocketUri(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + folder_.string() +
         "&port=" + std::to_string(port_) + "&user=postgres";
}

std::string PostgresqlCluster::Sql(const std::string& database, const std::string& sql) const {
  std::string output;
  const fs::path log = folder_ / "psql.log";
  const int status = RunToEnd(
      {(bin_ / "psql").string(), "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
       folder_.string(), "-p", std::to_string(port_), "-U", "postgres", "-d", database, "-c", sql},
      std::nullopt, log, &output);
  if (status != 0) throw std::runtime_error("psql failed on " + sql + ":\n" + ReadWhole(log));
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

}  // namespace jichuan::test_support
