#pragma once

#include <QString>
#include <QUrl>

// The service's pages that the main window opens in the system browser, built on SiteRoot and
// SearchRoot. Values a user types travel percent-encoded, never as raw query text.
namespace SiteLinks {

QUrl address(const QString& text);  // an address built here or given by the service

QUrl registration();      // SiteRoot + "pay/reg.asp"
QUrl passwordRecovery();  // SiteRoot + "pay/repassword.asp"
QUrl shop();              // SiteRoot + "pay/shop.asp"
QUrl help();              // SiteRoot + "soft/help.asp"
QUrl storage();           // SiteRoot + "pay/umbox.asp"
QUrl fileAdmin();         // SiteRoot + "pay/useradmin_fileadmin.asp"
QUrl albumAdmin();        // SiteRoot + "pay/useradmin_special_admin.asp"
// SiteRoot + "user/special-" + name + ".html"; empty for an empty name.
QUrl album(const QString& loginName);

// The host of SiteRoot without its first label ("www.example.com" gives "example.com"); a host
// of one label or an IP address stays whole.
QString MemberDomain();
// http://<name>.<MemberDomain>/ (SiteRoot's port kept); empty for an empty name.
QUrl memberHome(const QString& loginName);

// SearchRoot + "?action=search&key=" + UrlEncode(text); empty when the trimmed text is empty.
QUrl search(const QString& text);
QUrl advancedSearch();  // SearchRoot

// The goods page shown in the web view: ClientBase + "mywuping.asp".
QString goodsPage();
// The home page: ClientBase + "main.asp".
QString homePage();

}  // namespace SiteLinks
