/*
 * Keeps one account for the whole process, created on first use.
 */
#include "client/tasks/FtpAccount.h"

FtpAccount& uploadAccount() {
  static FtpAccount account;
  return account;
}
