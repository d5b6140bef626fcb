#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// How outside text names its encoding: the labels that mean code page 936, the encoding an XML
// document declares, the charset of an HTTP body. One place, so the task store, the service's
// pages and the description lookup read the same bytes the same way.
namespace Charset {

enum class Encoding {
  Unknown,  // nothing usable was declared: the reader decides
  Utf8,
  Cp936,
  Latin1,
};

// The labels read as code page 936 (its GB2312 subset travels under most of them), without
// regard to case or surrounding spaces: gb2312, gbk, cp936, euc-cn, x-gbk, x-euc-cn, csgb2312,
// gb_2312, gb_2312-80, chinese, iso-ir-58, csiso58gb231280, windows-936, ms936.
bool isCp936Label(QStringView label);

// What a label names (Unknown for a label outside the ones we decode ourselves).
Encoding encodingOfLabel(QStringView label);

// True when bytes start with the UTF-8 byte order mark.
bool hasUtf8Bom(QByteArrayView bytes);

// The encoding an XML document's declaration names, for the parser to read it with. A byte
// order mark decides by itself (Unknown: the parser follows the mark); the declaration must
// open the document.
Encoding xmlDeclaredEncoding(QByteArrayView document);

// The encoding of an HTTP body: a UTF-8 byte order mark wins, then the charset parameter of its
// Content-Type; Unknown when neither says.
Encoding httpBodyEncoding(QByteArrayView body, QByteArrayView contentType);

}  // namespace Charset
