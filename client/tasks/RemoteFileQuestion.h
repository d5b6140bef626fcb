#pragma once

#include "client/ftp/ftpCtrl.h"

// The user decides what happens to a file the FTP server already holds under the remote name:
// the FTP layer reports it to the upload, and the upload asks here.
namespace RemoteFileQuestion {

// Asks through the front end: for a larger remote file OK overwrites and Cancel gives up; for a
// smaller one Yes overwrites, No resumes and Cancel gives up.
ftpCtrl::RemoteChoice ask(ftpCtrl::RemoteFound found);

}  // namespace RemoteFileQuestion
