// A PostgreSQL cluster of the test program's own, from Debian's "postgresql"
// package: made by initdb in a temporary folder, listening on a Unix socket in
// that folder and on a free port of 127.0.0.1, never the package's own
// cluster. One cluster serves a whole test program: started by the first test
// that asks for it, stopped when the program ends, and, should the program
// crash, by the kernel (the server is told to quit when its parent dies); a
// folder left by a program that died is removed by the next one. The files
// initdb makes are made once and kept in the temporary folder
// ("jichuan-pgtemplate-..."), each program's cluster a copy of them. Run as root,
// the server runs as the "postgres" user the package makes, as initdb refuses
// root. Linux only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace jichuan::test_support {

class PostgresqlCluster {
 public:
  // True when the server's programs (initdb, postgres, psql) can be found:
  // in `pg_config --bindir`, else the newest /usr/lib/postgresql/*/bin.
  static bool Available();

  // This test program's cluster, started on first use. Throws
  // std::runtime_error, with the server's log, when it cannot be started.
  static PostgresqlCluster& Shared();

  ~PostgresqlCluster();
  PostgresqlCluster(const PostgresqlCluster&) = delete;
  PostgresqlCluster& operator=(const PostgresqlCluster&) = delete;

  // Makes a new empty database and gives its name ("jichuan_test_<n>").
  std::string NewDatabase();

  // The database through the cluster's Unix socket, as the superuser
  // "postgres", whom the socket trusts without a password:
  // "postgresql:///NAME?host=FOLDER&port=PORT&user=postgres".
  std::string SocketUri(const std::string& database) const;

  // Makes a role that logs in with `password` (SQL text, no quote) and
  // gives its name ("jichuan_role_<n>"), new in the cluster.
  std::string NewRole(const std::string& password);

  // The database over TCP as `role`, the password in the URI:
  // "postgresql://ROLE:PASSWORD@127.0.0.1:PORT/DATABASE".
  std::string TcpUri(const std::string& role, const std::string& password,
                     const std::string& database) const;

  // The server's process and the cluster's folder.
  pid_t ServerProcess() const { return server_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // The port of 127.0.0.1 the cluster listens on. Connections there must
  // give a password (scram-sha-256).
  uint16_t Port() const { return port_; }

  // Runs `sql` in `database` as the superuser (psql) and gives what it
  // printed: each row's values joined by "|", rows by "\n", no header.
  // Throws std::runtime_error with psql's message when the SQL fails.
  std::string Sql(const std::string& database, const std::string& sql) const;

 private:
  PostgresqlCluster();
  void Start();
  bool TryStartServer();
  void Stop();

  std::filesystem::path bin_;
  std::filesystem::path folder_;
  uint16_t port_ = 0;
  pid_t server_ = -1;
  int databases_made_ = 0;
  int roles_made_ = 0;
};

}  // namespace jichuan::test_support
