#pragma once

class WebDocument;
class WebView;

// Binds the goods page to the client each time the web view finishes a page: on the page at
// exactly ClientBase + "mywuping.asp", every item listed in "GoodIds" whose button "sy" + id
// exists calls a goods handler (usegood) when clicked, and "InfoPanel" is hidden.
namespace GoodsBinding {

// Binds the document the view shows now; a page at any other address is left alone. Returns
// the number of items bound.
int bind(WebView& view);
// Binds that document (a null one binds nothing).
int bind(const WebDocument& document);

}  // namespace GoodsBinding
