#pragma once

#include <optional>

#include <QString>

// The side pages under ClientBase that know the user by the session cookie: blocked keywords,
// the refused-files and unread-messages counters, and using an item ("good") of the item page.
namespace SubM {

// Loads Variable::BlockKeys from "blockkey.asp": up to four requests until one body is not
// empty, split at every "|" (empty pieces kept). Four empty bodies keep the previous list.
void getBlockKeys();
constexpr int kBlockKeyTries = 4;

// "您有" + body + "个文件审核未通过。" when the body of "bh.asp" leads with a number other than 0;
// "" otherwise (also after a failure).
QString CheckBhCount();
// The same for "msg.asp", ending "未读消息。".
QString CheckMsgCount();

// ClientBase + "goodusebox.asp?mid=" + the item's number.
QString GoodUseBoxAddress(qint32 goodId);
// What the item page answered for one item.
struct GoodUse {
  enum class Outcome {
    NoConnection,  // no status at all
    Refused,       // a status other than 200, or a body whose head is not "Success"; text says why
    Redirect,      // "Success:Redirect->" + the address in text
    Message,       // "Success:Message->" + the message in text
    Used,          // "Success:OK->..."
    Unknown,       // "Success:" with any other kind
  };
  Outcome outcome = Outcome::NoConnection;
  QString text;
};
GoodUse GoodUseBox(qint32 goodId);

}  // namespace SubM

// The page that shows the items: the web view binds it to the document (elements by id).
class GoodsPage {
 public:
  virtual ~GoodsPage() = default;
  // The element's content; nothing when the page has no such element.
  virtual std::optional<QString> elementContent(const QString& id) = 0;
  virtual void setElementContent(const QString& id, const QString& content) = 0;
};

// One usable item on the item page. The page calls the object (its default method) when the
// user clicks the item's button; the answer goes to a message box, the notice window or the
// system browser through the front end, and a used item's count on the page drops by one.
class usegood {
 public:
  qint32 GoodID = 0;
  GoodsPage* doc = nullptr;  // not owned: the page outlives its items

  void operator()();

  // The request's address for this item.
  QString address() const;
};
