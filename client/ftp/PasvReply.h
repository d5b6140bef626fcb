#pragma once

#include <optional>

#include <QString>
#include <QStringView>

// The address in a 227 reply: "(h1,h2,h3,h4,p1,p2)", six decimal numbers 0-255 between the
// first "(" and the first ")" after it; port = p1 * 256 + p2, never 0.
namespace PasvReply {

struct Address {
  QString host;  // "h1.h2.h3.h4"
  quint16 port = 0;
};

std::optional<Address> parse(QStringView reply);

}  // namespace PasvReply
