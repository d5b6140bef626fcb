#include "client/tasks/MessionStoreEncoding.h"

#include <optional>
#include <utility>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "client/tasks/MessionStoreRecord.h"
#include "platform/Charset.h"
#include "platform/Cp936.h"

namespace TaskStore {

namespace {

void initLibxml() {
  static const bool done = [] {
    xmlInitParser();
    return true;
  }();
  (void)done;
}

// The declared encoding decides how the bytes are read. The GB2312 label of our own files is
// read as code page 936, its superset, so a store written byte-wise in that code page reads too.
const char* readEncodingFor(const QByteArray& bytes) {
  return Charset::xmlDeclaredEncoding(bytes) == Charset::Encoding::Cp936 ? "CP936" : nullptr;
}

bool isAscii(const xmlChar* text) {
  for (; *text; ++text) {
    if (*text >= 0x80) return false;
  }
  return true;
}

// The shape every store this program writes has: the declaration without "standalone", then the
// document element alone, without attributes or namespaces, under a plain name.
bool hasPlainShape(xmlDoc* doc, xmlNode* root) {
  return doc->version && xmlStrEqual(doc->version, X("1.0")) && doc->standalone != 0 && doc->standalone != 1 &&
         !doc->intSubset && !doc->extSubset && doc->children == root && doc->last == root && !root->properties &&
         !root->nsDef && !root->ns && isAscii(root->name);
}

// The parser's end of an element, keeping each record's runnable() answer as the record closes:
// its fields are in the cache then, and a first search of a large store need not walk them all.
void endElementKeepingRunnable(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  xmlNode* closing = static_cast<xmlParserCtxt*>(context)->node;
  xmlSAX2EndElementNs(context, localName, prefix, uri);
  const bool record = closing && closing->parent && closing->parent->parent &&
                      closing->parent->parent->type == XML_DOCUMENT_NODE && isElement(closing, "Mession");
  if (!record) return;
  if (const std::optional<bool> decided = runnableByDigits(closing)) keepRunnable(closing, *decided);
}

struct XmlBufferFree {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

}  // namespace

Parsed parse(const QByteArray& bytes) {
  initLibxml();
  Parsed out;
  xmlParserCtxt* ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    out.error = QStringLiteral("out of memory");
    return out;
  }
  if (ctxt->sax) ctxt->sax->endElementNs = endElementKeepingRunnable;
  // Short texts (numbers, states) inside their nodes: fewer allocations on a large store.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  const char* encoding = readEncodingFor(bytes);
  // Our own tables read code page 936 several times faster than the system's converter; what they
  // cannot read goes to the converter, so a damaged file is judged as before.
  const std::optional<QByteArray> utf8 = encoding ? Cp936::toUtf8(bytes) : std::nullopt;
  if (utf8) {
    // The text is UTF-8 already, whatever the declaration says: read as it stands, rather than
    // passed through the parser's UTF-8 "converter" (a copy of the whole text).
    options |= XML_PARSE_IGNORE_ENC;
    encoding = nullptr;
  }
  const QByteArray& text = utf8 ? *utf8 : bytes;
  xmlDoc* doc = xmlCtxtReadMemory(ctxt, text.constData(), int(text.size()), nullptr, encoding, options);
  if (doc && !xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  if (doc) {
    out.doc.reset(doc);
  } else {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    out.error = e && e->message ? fromXml(X(e->message)).trimmed() : QStringLiteral("no document element");
    if (e) out.error += QStringLiteral(" (%1)").arg(e->code);
  }
  xmlFreeParserCtxt(ctxt);
  return out;
}

// What the whole-document dump writes, piece by piece: the declaration and the element's tags
// around its children, each child as libxml2 saves it with the GB2312 encoder (what GB2312
// cannot hold becomes a character reference, as in the dump), and the template's line ends.
bool StoreText::encodePlain(xmlDoc* doc, std::unordered_map<const xmlNode*, QByteArray>& texts) {
  xmlNode* element = xmlDocGetRootElement(doc);
  if (!hasPlainShape(doc, element)) return false;
  const QByteArray name(reinterpret_cast<const char*>(element->name));
  QByteArray head = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<" + name;
  QByteArray tail;
  if (element->children) {
    head += ">";
    tail = "</" + name + ">\r\n";
  } else {
    head += "/>\r\n";
  }
  // The children not encoded yet, into one buffer through one encoder.
  std::vector<std::pair<const xmlNode*, int>> fresh;
  std::unique_ptr<xmlBuffer, XmlBufferFree> buffer;
  xmlSaveCtxt* save = nullptr;
  for (xmlNode* child = element->children; child; child = child->next) {
    if (texts.count(child)) continue;
    if (!save) {
      buffer.reset(xmlBufferCreate());
      save = buffer ? xmlSaveToBuffer(buffer.get(), "GB2312", 0) : nullptr;
      if (!save) return false;
    }
    if (xmlSaveTree(save, child) < 0 || xmlSaveFlush(save) < 0) {
      xmlSaveClose(save);
      return false;
    }
    fresh.emplace_back(child, xmlBufferLength(buffer.get()));
  }
  if (save && xmlSaveClose(save) < 0) return false;
  int from = 0;
  for (const auto& [child, to] : fresh) {
    texts[child] = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())) + from, to - from);
    from = to;
  }
  head_ = std::move(head);
  tail_ = std::move(tail);
  shared_ = {head_};
  for (xmlNode* child = element->children; child; child = child->next) shared_ << texts[child];
  shared_ << tail_;
  parts_.clear();
  for (const QByteArray& piece : std::as_const(shared_)) parts_ << QByteArrayView(piece);
  return true;
}

bool StoreText::encodeWhole(xmlDoc* doc) {
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &memory, &size, "GB2312");
  if (!memory) return false;
  dump_.reset(memory);
  const QByteArrayView all(reinterpret_cast<const char*>(memory), size);
  // Line ends as the template has them: CR LF after the declaration and at the end. Written in
  // pieces around them, so a large store is not copied to change two bytes.
  qsizetype at = 0;
  if (const qsizetype end = all.indexOf("?>\n"); end >= 0) {
    parts_ << all.first(end) << QByteArrayView("?>\r\n");
    at = end + 3;
  }
  const QByteArrayView rest = all.sliced(at);
  const bool bareEnd =
      rest.endsWith('\n') && !rest.endsWith("\r\n") && !(rest.size() == 1 && at > 0 && all[at - 1] == '\r');
  if (bareEnd) parts_ << rest.chopped(1) << QByteArrayView("\r\n");
  else parts_ << rest;
  return true;
}

QList<QByteArray> StoreText::sharedParts() const {
  if (!shared_.isEmpty()) return shared_;
  QByteArray whole;
  for (const QByteArrayView part : parts_) whole.append(part);
  return {whole};
}

void StoreText::XmlFree::operator()(xmlChar* memory) const { xmlFree(memory); }

}  // namespace TaskStore
