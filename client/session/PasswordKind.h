#pragma once

#include <QtGlobal>

// What a login's password value is; the values are those of pMode.
enum class PasswordKind : qint16 {
  Typed = 0,             // typed by the user: the login sends its digest
  RememberedDigest = 1,  // the remembered digest: sent as it is
};
