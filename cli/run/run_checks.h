// The files a jichuan-search run names, checked before its first request, so
// a run of many keywords does not end at its last one over a file it could
// have refused at once.
#pragma once

#include "cli/cli_options.h"

namespace jichuan {

// Checks the files of `options`, throwing RefusedInputFailure at the first
// that cannot be used, named with its option and the problem (the system's
// reason where there is one):
//   --cacert: a readable file holding at least one PEM certificate
//     ("-----BEGIN CERTIFICATE-----");
//     "jichuan-search: the --cacert file a.pem holds no PEM certificate."
//   --save-page, --failed, --feed and --output: the folder exists and the
//     file can be written; for --feed, a new file can be made in the folder
//     it is written in (a link's target's), as the feed is written through
//     one; with --start-at, --output's end must be one its
//     format can go on from (OutputFileContinuation);
//   --store (of a search): the folder exists and the store is not a folder;
//     a store that cannot be written is the run's to tell;
//     "jichuan-search: cannot write the --failed file d/f.txt: there is no
//      folder d."
//     "jichuan-search: cannot write the --save-page file p.html: Permission
//      denied."
// The check leaves the files as it found them: an existing one is opened for
// appending and left unchanged, one the check itself made is removed.
// Options not given are not checked.
void CheckRunFiles(const CliOptions& options);

}  // namespace jichuan
