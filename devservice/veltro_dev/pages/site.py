"""The member pages the client shows in its web view or opens in the browser.

Under the client base: main.asp (the home page; it greets the logged-in member by the session
cookie) and mywuping.asp (the member's goods: a "GoodIds" list, a "sy"+id button and an
"amount"+id count per item, and an "InfoPanel" the client hides). Under the site root: the
registration, password, shop, storage and album pages the client's links open, and the help page.
Every page is GB2312 HTML, as the service's own are.

Per-account switch (POST /_dev/account): goods_ids: text  the inner text of "GoodIds"
(default "1,2,3,").
"""
import html

from veltro_dev.accounts import store
from veltro_dev.app import Response
from veltro_dev.pages.service import CLIENT_BASE

STYLE = """
body { margin: 0; font: 12px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif; color: #354f00;
       background: #fefdde; }
header { background: #1478a0; color: #fff; padding: 10px 16px; }
header h1 { margin: 0; font-size: 16px; font-weight: 600; }
header p { margin: 4px 0 0; font-size: 12px; opacity: .9; }
main { padding: 10px 16px; }
section { background: #fff; border: 1px solid #d9d6b0; border-radius: 3px; margin-bottom: 10px;
          padding: 8px 12px; box-shadow: inset 0 -2px 0 #f3f1cf; }
h2 { margin: 0 0 6px; font-size: 13px; color: #1478a0; }
ul { margin: 0; padding-left: 18px; }
li { line-height: 1.8; }
table { border-collapse: collapse; width: 100%; }
td, th { padding: 5px 8px; border-bottom: 1px solid #e4fdf3; text-align: left; }
th { background: #f3fde4; font-weight: 600; }
a { color: #1478a0; text-decoration: none; }
button { font: inherit; color: #fff; background: #1478a0; border: 0; border-radius: 2px; padding: 3px 12px; }
.note { color: #6b7d4a; }
"""

GOODS = {1: ("双倍经验卡", "一小时内在线经验加倍。", 3),
         2: ("空间扩容卡", "存储空间增加 100MB。", 1),
         3: ("鲜花礼包", "送出 10 朵鲜花。", 5)}


def page(title, body, heading=None, subtitle=""):
    text = ("<!DOCTYPE html><html><head><meta charset=\"gb2312\"><title>{t}</title>"
            "<style>{s}</style></head><body><header><h1>{h}</h1><p>{sub}</p></header>"
            "<main>{b}</main></body></html>").format(
        t=html.escape(title), s=STYLE, h=html.escape(heading or title), sub=html.escape(subtitle), b=body)
    return Response(text.encode("gbk", errors="xmlcharrefreplace"))


def register(app):
    accounts = store(app)

    def member(req):
        account = accounts.session_account(req)
        accounts.record(req, account)
        return account

    def home(req):
        account = member(req)
        if account:
            name = account.get("PetName") or account["user"]
            greeting = "欢迎回来，{}！".format(html.escape(name))
            status = ("<section><h2>我的账户</h2><p>等级 {lv} 级，金币 {gold}，已用空间 {used} 字节。</p>"
                      "</section>").format(lv=account.get("Level"), gold=account.get("Gold"),
                                           used=html.escape(str(account.get("FileSize"))))
        else:
            greeting = "登录后即可上传、管理和分享您的文件。"
            status = ""
        body = status + """
<section><h2>网站公告</h2><ul>
<li>存储空间免费扩容活动进行中，每日登录即可领取经验。</li>
<li>新版客户端支持断点续传，大文件上传更稳定。</li>
<li>请遵守《文件管理条例》，违规文件将被退回。</li></ul></section>
<section><h2>热门分享</h2><table><tr><th>文件</th><th>分类</th><th>大小</th></tr>
<tr><td>七里香 - 后来.mp3</td><td>音乐 / 流行</td><td>4.21MB</td></tr>
<tr><td>城市夜景壁纸合集.zip</td><td>图片 / 风景</td><td>36.80MB</td></tr>
<tr><td>常用工具箱 2.3.exe</td><td>软件 / 工具</td><td>12.05MB</td></tr></table></section>"""
        return page("VELTRO 首页", body, "VELTRO 网络存储专家", greeting)

    def goods(req):
        account = member(req)
        if account is None:
            return page("我的物品", "<section><p>请先登录。</p></section>")
        ids = accounts.switch(account, "goods_ids", "1,2,3,")
        rows = []
        for gid, (name, what, amount) in GOODS.items():
            rows.append("<tr><td>{n}</td><td class=\"note\">{w}</td><td id=\"amount{i}\">{a}</td>"
                        "<td><button id=\"sy{i}\" type=\"button\">使用</button></td></tr>".format(
                            n=html.escape(name), w=html.escape(what), i=gid, a=amount))
        body = ("<div id=\"GoodIds\" style=\"display:none\">{ids}</div>"
                "<section id=\"InfoPanel\"><p>在客户端中打开本页，可直接使用物品。</p></section>"
                "<section><h2>我的物品</h2><table><tr><th>物品</th><th>说明</th><th>数量</th><th></th></tr>"
                "{rows}</table></section>").format(ids=html.escape(ids), rows="".join(rows))
        return page("我的物品", body)

    def site_page(title, text):
        def handler(req):
            member(req)
            return page(title, "<section><p>{}</p></section>".format(html.escape(text)))
        return handler

    app.route(CLIENT_BASE + "main.asp", home)
    app.route(CLIENT_BASE + "mywuping.asp", goods)
    for path, title, text in [
            ("pay/reg.asp", "注册新用户", "填写用户名、密码和电子邮件即可注册。"),
            ("pay/repassword.asp", "找回密码", "输入注册时的电子邮件，我们会把重设密码的链接发给您。"),
            ("pay/shop.asp", "道具商店", "选购经验卡、扩容卡和礼包。"),
            ("pay/umbox.asp", "我的仓库", "您上传的文件都在这里。"),
            ("pay/useradmin_fileadmin.asp", "文件管理", "查看、修改和删除您的文件。"),
            ("pay/useradmin_special_admin.asp", "专辑管理", "建立专辑，把文件归类分享。"),
            ("soft/help.asp", "文件管理条例", "上传的文件须为您有权分享的内容；违规文件将被退回并扣除经验。")]:
        app.route("/" + path, site_page(title, text))
