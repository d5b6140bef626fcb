/*
 * Turns the bytes of a web archive into a list of decoded parts and looks parts up in it. parse
 * splits off the top headers, cuts the body at the boundary lines, splits each block into headers
 * and body again, and lets makePart resolve the location and undo the transfer encoding. The
 * lookups return pointers into the archive's own list, or null when nothing matches, so a pointer
 * must not outlive the archive or its replacement.
 */
#include "client/ui/web/MhtmlArchive.h"

#include <QMap>

#include "platform/Charset.h"
#include "platform/Cp936.h"

namespace {

using Headers = QMap<QByteArray, QByteArray>;  // lower-case name -> value (first wins)

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits a block into its header lines and what follows the first empty line.
void splitHead(const QByteArray& block, Headers* headers, QByteArray* body) {
  qsizetype pos = 0;
  QByteArray current;
  // Stores the header collected so far. It runs when the next header begins, since only then is it
  // known that no folded line follows; a line without a name before a colon is dropped.
  const auto flush = [&]() {
    const qsizetype colon = current.indexOf(':');
    if (colon > 0) {
      const QByteArray name = current.left(colon).trimmed().toLower();
      if (!headers->contains(name)) headers->insert(name, current.mid(colon + 1).trimmed());
    }
    current.clear();
  };
  while (pos < block.size()) {
    qsizetype end = block.indexOf('\n', pos);
    if (end < 0) end = block.size();
    QByteArray line = block.mid(pos, end - pos);
    if (line.endsWith('\r')) line.chop(1);
    // When the last line has no line break, pos ends one past the block; the qMin below brings it
    // back into range.
    pos = end + 1;
    if (line.isEmpty()) {
      flush();
      *body = block.mid(qMin(pos, block.size()));
      return;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !current.isEmpty()) {
      // Folded pieces are joined by one space, so a boundary parameter on its own indented line
      // ends up in the content-type value, where parameter() finds it.
      current += ' ' + line.trimmed();  // folded header line
    } else {
      flush();
      current = line;
    }
  }
  // No empty line was found: the whole block counts as headers and the body is empty.
  flush();
  body->clear();
}

// A parameter of a structured header value: boundary="x"; charset=gb2312.
QByteArray parameter(const QByteArray& value, const QByteArray& name) {
  // Names are compared in this lower-case copy, so name must be passed in lower case. The result
  // is cut from the original, because a boundary is case-sensitive.
  const QByteArray lower = value.toLower();
  qsizetype from = 0;
  while (true) {
    const qsizetype semi = value.indexOf(';', from);
    if (semi < 0) return {};
    qsizetype p = semi + 1;
    while (p < value.size() && (value[p] == ' ' || value[p] == '\t')) ++p;
    if (lower.mid(p, name.size()) == name) {
      qsizetype q = p + name.size();
      while (q < value.size() && value[q] == ' ') ++q;
      // The "=" test rejects longer names: looking for "start" in "start-info=x" meets "-" here,
      // and the search moves on to the next semicolon.
      if (q < value.size() && value[q] == '=') {
        ++q;
        while (q < value.size() && value[q] == ' ') ++q;
        if (q < value.size() && value[q] == '"') {
          const qsizetype close = value.indexOf('"', q + 1);
          // A missing closing quote gives length -1, which makes mid() take everything to the end.
          return value.mid(q + 1, close < 0 ? -1 : close - q - 1);
        }
        qsizetype e = q;
        while (e < value.size() && value[e] != ';' && value[e] != ' ' && value[e] != '\t') ++e;
        return value.mid(q, e - q);
      }
    }
    from = semi + 1;
  }
}

QByteArray withoutAngles(QByteArray id) {
  id = id.trimmed();
  if (id.startsWith('<') && id.endsWith('>')) id = id.mid(1, id.size() - 2);
  return id;
}

QByteArray decodeTransfer(const QByteArray& body, const QByteArray& encoding) {
  const QByteArray e = encoding.trimmed().toLower();
  if (e == "quoted-printable") return MhtmlArchive::decodeQuotedPrintable(body);
  if (e == "base64") return MhtmlArchive::decodeBase64(body);
  return body;  // 7bit, 8bit, binary
}

// The bodies between the delimiter lines "--boundary"; the line break before a delimiter
// belongs to the delimiter. Stops at the closing "--boundary--".
QList<QByteArray> splitMultipart(const QByteArray& body, const QByteArray& boundary) {
  QList<QByteArray> blocks;
  const QByteArray dash = "--" + boundary;
  // -1 means that no delimiter has been seen yet, so text before the first one is not taken as a
  // part.
  qsizetype partStart = -1;
  qsizetype pos = 0;
  while (pos <= body.size()) {
    qsizetype end = body.indexOf('\n', pos);
    if (end < 0) end = body.size();
    QByteArray line = body.mid(pos, end - pos);
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith(dash)) {
      const QByteArray rest = line.mid(dash.size()).trimmed();
      // Other text after the boundary makes this an ordinary content line: with boundary "a", the
      // line "--ab" leaves "b" and does not split.
      if (rest.isEmpty() || rest == "--") {
        if (partStart >= 0) {
          // In "--b\r\nX\r\n--b--" the part starts at 5 and the closing delimiter at 8; stop goes
          // back to 6, leaving just "X". The partStart checks keep an empty part from getting a
          // negative length.
          qsizetype stop = pos;  // drop the line break that precedes the delimiter
          if (stop > partStart && body[stop - 1] == '\n') --stop;
          if (stop > partStart && body[stop - 1] == '\r') --stop;
          blocks.append(body.mid(partStart, stop - partStart));
        }
        if (rest == "--") return blocks;
        partStart = end + 1;
      }
    }
    pos = end + 1;
  }
  if (partStart >= 0 && partStart < body.size()) blocks.append(body.mid(partStart));  // unclosed
  return blocks;
}

MhtmlPart makePart(const Headers& headers, const QByteArray& body, const QUrl& base) {
  MhtmlPart part;
  part.contentType = headers.value("content-type", "text/plain");
  part.contentId = withoutAngles(headers.value("content-id"));
  const QByteArray location = headers.value("content-location");
  if (!location.isEmpty()) {
    const QUrl url = QUrl::fromEncoded(location, QUrl::TolerantMode);
    // A part's own Content-Base takes precedence over the archive's base; an absolute location
    // uses neither.
    const QUrl partBase =
        headers.contains("content-base") ? QUrl::fromEncoded(headers.value("content-base"), QUrl::TolerantMode) : base;
    part.location = url.isRelative() && partBase.isValid() ? partBase.resolved(url) : url;
  }
  part.body = decodeTransfer(body, headers.value("content-transfer-encoding"));
  return part;
}

}  // namespace

QByteArray MhtmlPart::mimeType() const {
  const qsizetype semi = contentType.indexOf(';');
  return (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
}

QByteArray MhtmlPart::charset() const { return parameter(contentType, "charset").toLower(); }

QString MhtmlPart::text() const {
  switch (Charset::encodingOfLabel(QString::fromLatin1(charset()))) {
    case Charset::Encoding::Cp936: return Cp936::decode(body);
    case Charset::Encoding::Latin1: return QString::fromLatin1(body);
    case Charset::Encoding::Utf8:
    // Labels Charset does not know are read as UTF-8, where invalid bytes become replacement
    // characters.
    case Charset::Encoding::Unknown: break;
  }
  return QString::fromUtf8(body);
}

QByteArray MhtmlArchive::decodeQuotedPrintable(const QByteArray& encoded) {
  QByteArray out;
  out.reserve(encoded.size());
  qsizetype i = 0;
  while (i < encoded.size()) {
    const char c = encoded[i];
    // The soft break is tested before the hex digits. "a=3Db=\r\nc" becomes "a=bc": 3 * 16 + 13 is
    // 61, the code of "=", and the second "=" vanishes with its line break.
    if (c == '=') {
      // A soft line break: "=" at the end of a line, maybe with padding before the break.
      qsizetype j = i + 1;
      while (j < encoded.size() && (encoded[j] == ' ' || encoded[j] == '\t')) ++j;
      if (j < encoded.size() && (encoded[j] == '\r' || encoded[j] == '\n')) {
        if (encoded[j] == '\r') ++j;
        if (j < encoded.size() && encoded[j] == '\n') ++j;
        i = j;
        continue;
      }
      if (j == encoded.size()) break;
      if (i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 && hexValue(encoded[i + 2]) >= 0) {
        out += char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
        i += 3;
        continue;
      }
      out += c;  // a stray "=" stays as it is
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t') {
      // Whitespace at the end of a line is transport padding.
      qsizetype j = i;
      while (j < encoded.size() && (encoded[j] == ' ' || encoded[j] == '\t')) ++j;
      // Only the padding is skipped; the line break itself is copied by the next round.
      if (j == encoded.size() || encoded[j] == '\r' || encoded[j] == '\n') {
        i = j;
        continue;
      }
      out += encoded.mid(i, j - i);
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

QByteArray MhtmlArchive::decodeBase64(const QByteArray& encoded) {
  QByteArray clean;
  clean.reserve(encoded.size());
  for (char c : encoded) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  }
  // In its default mode fromBase64 skips characters outside the alphabet, so damaged input raises
  // no error here.
  return QByteArray::fromBase64(clean);
}

MhtmlArchive MhtmlArchive::parse(const QByteArray& bytes) {
  MhtmlArchive archive;
  Headers top;
  QByteArray body;
  splitHead(bytes, &top, &body);
  if (top.isEmpty()) return archive;
  const QByteArray type = top.value("content-type");
  // The archive's own Content-Location serves as the base when it has no Content-Base.
  const QUrl base = QUrl::fromEncoded(top.value("content-base", top.value("content-location")), QUrl::TolerantMode);
  if (!type.trimmed().toLower().startsWith("multipart/")) {
    // An empty base is enough here, since makePart reads a Content-Base from these same headers.
    archive.parts_.append(makePart(top, body, QUrl()));  // a page saved without its resources
    return archive;
  }
  const QByteArray boundary = parameter(type, "boundary");
  if (boundary.isEmpty()) return archive;
  for (const QByteArray& block : splitMultipart(body, boundary)) {
    Headers headers;
    QByteArray partBody;
    splitHead(block, &headers, &partBody);
    archive.parts_.append(makePart(headers, partBody, base));
  }
  const QByteArray start = withoutAngles(parameter(type, "start"));
  if (!start.isEmpty()) {
    for (int i = 0; i < archive.parts_.size(); ++i) {
      // Without a match root_ stays 0, the first part; if several parts share the identifier, the
      // last one wins.
      if (archive.parts_[i].contentId == start) archive.root_ = i;
    }
  }
  return archive;
}

const MhtmlPart* MhtmlArchive::root() const { return parts_.isEmpty() ? nullptr : &parts_[root_]; }

const MhtmlPart* MhtmlArchive::partAt(const QUrl& url) const {
  // Apart from the fragment the whole URL must match, query included.
  const QUrl wanted = url.adjusted(QUrl::RemoveFragment);
  for (const MhtmlPart& part : parts_) {
    if (!part.location.isEmpty() && part.location.adjusted(QUrl::RemoveFragment) == wanted) return &part;
  }
  return nullptr;
}

const MhtmlPart* MhtmlArchive::partWithId(const QByteArray& contentId) const {
  const QByteArray wanted = withoutAngles(contentId);
  for (const MhtmlPart& part : parts_) {
    if (!part.contentId.isEmpty() && part.contentId == wanted) return &part;
  }
  return nullptr;
}
