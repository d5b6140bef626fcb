#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/Command.h"

// --json: the answer as one JSON document on stdout (its shapes are listed in the README).
namespace Cli {

inline int printJson(const QJsonObject& document) {
  out() << QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)) << Qt::flush;
  return Exit::Success;
}

}  // namespace Cli
