/*
 * Holds one FTP account, created at the first call; callers assign through the reference.
 */
#include "client/session/FtpAccount.h"

FtpAccount& uploadAccount() {
  static FtpAccount account;
  return account;
}
