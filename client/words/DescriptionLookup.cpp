#include "client/words/DescriptionLookup.h"

#include <limits>
#include <memory>
#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "client/service/LookupRequests.h"
#include "client/words/TitleKind.h"
#include "platform/Charset.h"

namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString contentOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

bool isBlank(const QString& text) {
  for (QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      return false;
  }
  return true;
}

// A reply that declares GB2312 is read as code page 936, its superset: the service's pages
// carry that label over GBK text, and a strict GB2312 reading would lose the whole reply to one
// character outside it. Any other declaration, a byte order mark or none is left to the parser.
const char* encodingFor(const QByteArray& xml) {
  return Charset::xmlDeclaredEncoding(xml) == Charset::Encoding::Cp936 ? "CP936" : nullptr;
}

QString previewOf(const QString& text) {
  QString preview = text.left(DescriptionLookup::kPreviewLength);
  // Never end the preview in half of a surrogate pair.
  if (preview.size() < text.size() && !preview.isEmpty() && preview.back().isHighSurrogate()) preview.chop(1);
  return preview;
}

}  // namespace

namespace DescriptionLookup {

QString typeWord(int lType) {
  const std::optional<Titles::Kind> kind = Titles::kindOfNumber(lType);
  if (!kind) return {};
  switch (*kind) {
    case Titles::Music: return QStringLiteral("music");
    case Titles::Film: return QStringLiteral("moie");
    case Titles::Software: return QStringLiteral("soft");
  }
  return {};
}

QString requestUrl(const QString& key, int lType) { return SubM::FileLookUpAddress(key, typeWord(lType)); }

QList<Entry> fetch(const QString& key, int lType) {
  const SubM::RawReply reply = SubM::FileLookUp(key, typeWord(lType));
  if (!reply.received) return {};
  return read(reply.body);
}

QList<Entry> read(const QByteArray& xml) {
  if (xml.isEmpty() || xml.size() > std::numeric_limits<int>::max()) return {};
  // No network, no external entities; quiet about errors (a bad reply simply gives nothing).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlReadMemory(xml.constData(), int(xml.size()), "FileLookUp.xml", encodingFor(xml), options));
  if (!doc) return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return {};
  QList<Entry> entries;
  for (const xmlNode* child = root->children; child && entries.size() < kMaxEntries; child = child->next) {
    if (child->type != XML_ELEMENT_NODE && child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE &&
        child->type != XML_ENTITY_REF_NODE) {
      continue;
    }
    const QString text = contentOf(child);
    if (child->type != XML_ELEMENT_NODE && isBlank(text)) continue;
    entries.append(Entry{previewOf(text), text});
  }
  return entries;
}

QString shownText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  shown.replace(QLatin1String("<BR>"), QLatin1String(""), Qt::CaseSensitive);
  return shown;
}

}  // namespace DescriptionLookup
