"""Pages for the web view's tests under /_dev/web/. Each page is served twice: at /_dev/web/NAME
and at /_dev/web/veltro/client/NAME, so a test whose SiteRoot is /_dev/web/ has one copy under
its ClientBase and one outside it. main.asp and mywuping.asp are the elements page under the names
of the service's pages that the host channel is given to."""
import html

from veltro_dev.app import Response

ELEMENTS = """<!DOCTYPE html>
<html><head><meta charset="gb2312"><title>elements</title></head><body>
<div id="box">Hello <b>world</b></div>
<textarea id="ta">initial text</textarea>
<button id="btn" onclick="var o=document.getElementById('out');o.textContent=String(Number(o.textContent)+1)">Go</button>
<div id="out">0</div>
<div id="hideme">to hide</div>
<div id="after">below</div>
<div id="cn">中文内容</div>
<button id="sy7">use</button><span id="amount7">3</span>
<div id="pageclicks"></div>
<a id="download" href="/_dev/web/file.bin">download</a>
<script>
document.getElementById('sy7').addEventListener('click', function () {
  document.getElementById('pageclicks').textContent += 'x';
});
</script>
</body></html>"""

COOKIES = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>cookies</title></head><body>
<div id="server">%(server)s</div>
<div id="script"></div>
<script>
document.getElementById('script').textContent = document.cookie;
document.cookie = 'pagecookie=fromPage; path=/';
</script>
</body></html>"""

DIALOGS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>dialogs</title></head><body>
<div id="result">waiting</div>
<script>
alert('an alert');
var c = confirm('a question');
var p = prompt('a prompt', 'default');
document.getElementById('result').textContent = 'done ' + c + ' ' + p;
</script>
</body></html>"""

# One colour over the whole view: what reaches the screen of a page can be read off it.
COLOUR = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>colour</title></head>
<body style="margin:0; background:#1e7bb4"></body></html>"""

# Windows asked for with a click and without one: four on load and one from a timer, three per
# click of a button and of a button in a frame, a link to a local file, and one each for a
# plain button and a link. "state" says what the page has done.
WINDOWS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>windows</title>
<style>body{margin:0} .at{position:absolute;left:20px;width:160px;height:30px;display:block}</style></head><body>
<button id="open" class="at" style="top:10px" onclick="window.open('%(base)s?by=open')">open</button>
<a id="blank" class="at" style="top:50px" href="%(base)s?by=blank" target="_blank">blank</a>
<button id="triple" class="at" style="top:90px"
  onclick="for (var i = 1; i <= 3; i++) window.open('%(base)s?by=triple' + i)">triple</button>
<a id="local" class="at" style="top:130px" href="file:///etc/hostname" target="_blank">local</a>
<iframe id="frame" style="position:absolute;left:20px;top:170px;width:300px;height:80px;border:0"
  srcdoc="<body style='margin:0'><button id='inner' style='width:160px;height:30px'
  onclick='for (var i = 1; i &lt;= 3; i++) window.open(&quot;%(base)s?by=frame&quot; + i)'>frame</button></body>"></iframe>
<div id="state" style="position:absolute;top:260px"></div>
<script>
for (var i = 1; i <= 4; i++) window.open('%(base)s?by=load' + i);
document.getElementById('state').textContent = 'loaded';
setTimeout(function () {
  window.open('%(base)s?by=timer');
  document.getElementById('state').textContent += ' timer';
}, 50);
</script>
</body></html>"""


def register(app):
    def elements(req):
        return Response(ELEMENTS)

    def cookies(req):
        seen = "; ".join("%s=%s" % kv for kv in sorted(req.cookies.items()))
        return Response(COOKIES % {"server": html.escape(seen)}, content_type="text/html; charset=utf-8")

    def set_cookie(req):
        """Sets the cookie named by ?name= to ?value= on a plain text reply."""
        return Response("set", 200, "text/plain", cookies={req.arg("name"): req.arg("value")})

    def dialogs(req):
        return Response(DIALOGS, content_type="text/html; charset=utf-8")

    def colour(req):
        return Response(COLOUR, content_type="text/html; charset=utf-8")

    def windows(req):
        host = req.headers.get("Host", "127.0.0.1")
        return Response(WINDOWS % {"base": "http://%s/_dev/web/elements.html" % host},
                        content_type="text/html; charset=utf-8")

    def download(req):
        return Response(b"\x00\x01 not for the client " * 64, 200, "application/octet-stream",
                        {"Content-Disposition": 'attachment; filename="file.bin"'})

    for prefix in ("/_dev/web/", "/_dev/web/veltro/client/"):
        app.route(prefix + "elements.html", elements)
        app.route(prefix + "cookies.html", cookies)
        app.route(prefix + "dialogs.html", dialogs)
        app.route(prefix + "windows.html", windows)
        app.route(prefix + "colour.html", colour)
        app.route(prefix + "main.asp", elements)
        app.route(prefix + "mywuping.asp", elements)
    app.route("/_dev/web/setcookie", set_cookie)
    app.route("/_dev/web/file.bin", download)
